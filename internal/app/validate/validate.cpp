/*
 * Checks a recipe against the generators and the damage catalog the caller hands in. Run decodes
 * the bytes once, starts the report with the decoder's problems and notes, then adds the findings
 * of four checks: three give problems and the last gives notes. The checks leave the line at 0,
 * and Run fills it in from the decoder's map of places. Notes do not affect the outcome, while a
 * single problem makes a failure accompany the report.
 */
#include "internal/app/validate/validate.h"

#include <algorithm>
#include <set>

#include "internal/text/text.h"

namespace vesk::validate {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

// The place must match the keys of Decoded.Lines, such as entities.t.fields.f, or Run finds no
// line for the problem.
std::string fieldPlace(const recipe::Entity& e, std::string_view field) {
  return "entities." + e.Name + ".fields." + std::string(field);
}

std::string kindsOfDamage(int count) {
  if (count == 1) return "one kind of damage";
  return std::to_string(count) + " kinds of damage";
}

}  // namespace

// Appends a bare s, so the word must form its plural that way.
std::string plural(int64_t count, std::string_view word) {
  if (count == 1) return "1 " + std::string(word);
  return std::to_string(count) + " " + std::string(word) + "s";
}

std::vector<recipe::Problem> unknownGenerators(const recipe::Recipe& rec, const Generators* generators) {
  std::vector<recipe::Problem> out;
  // Without an answerer nothing can be judged, so the fields pass instead of being refused.
  if (!generators) return out;
  for (const auto& e : rec.Entities) {
    for (const auto& f : e.Fields) {
      if (f.Generator.empty()) continue;
      // Known comes first, so CanProduce is asked about known names alone. A known generator that
      // cannot work in the recipe's locale is reported with the answerer's own reason; an unknown
      // name gets the list of names to pick from.
      if (generators->Known(f.Generator)) {
        Judged can = generators->CanProduce(f.Generator, rec.Locale);
        if (!can.Yes) {
          out.push_back({fieldPlace(e, f.Name), std::move(can.Reason), "",
                         "generate this recipe for a locale this build carries, or drop the field", 0});
        }
        continue;
      }
      out.push_back({fieldPlace(e, f.Name), "this build has no generator called " + text::Quote(f.Generator),
                     joined(generators->Names()), "pick one of the names above, or drop the generator and give the field a type",
                     0});
    }
  }
  return out;
}

// ParentColumnCollision gives at most one name, so an entity that clashes with two parents still
// gets a single problem.
std::vector<recipe::Problem> collidingParentColumns(const recipe::Recipe& rec) {
  std::vector<recipe::Problem> out;
  for (const auto& e : rec.Entities) {
    const auto name = e.ParentColumnCollision();
    if (!name) continue;
    out.push_back({fieldPlace(e, *name),
                   "this entity belongs to " + text::Quote(*name) + " and also has a field of " +
                       "that name, so the relation and the field would need the same column",
                   "", "rename the field. The column carrying the relation takes the name of the entity it points at",
                   0});
  }
  return out;
}

// Layer names are compared exactly, so l3 does not match L3. Problems follow the order of the
// policy.
std::vector<recipe::Problem> unusableLayers(const recipe::Recipe& rec, const Catalog* described) {
  std::vector<recipe::Problem> out;
  if (!described || rec.Policy.Layers.empty()) return out;
  const auto layers = described->Layers();
  const std::set<std::string, std::less<>> known(layers.begin(), layers.end());
  for (const auto& layer : rec.Policy.Layers) {
    if (known.contains(layer)) continue;
    out.push_back({"policy.layers", "this build describes no damage in " + text::Quote(layer),
                   joined(described->Layers()), "name a layer from the list above, or remove it from the policy", 0});
  }
  return out;
}

std::vector<recipe::Unchecked> whatThePolicyWillNotDo(const recipe::Recipe& rec, const Catalog* described) {
  std::vector<recipe::Unchecked> out;
  if (!described || rec.Policy.Layers.empty()) return out;
  for (const auto& layer : rec.Policy.Layers) {
    const int missing = described->Unimplemented(layer);
    // A layer with no gaps needs no note. One that the catalog does not describe is for
    // unusableLayers to report, and a count of 0 for it keeps it out of here.
    if (missing <= 0) continue;
    out.push_back({"policy.layers", kindsOfDamage(missing) + " in " + layer,
                   "described in the catalog and not implemented in this build yet, so the manifest will record "
                   "every one as not applied"});
  }
  return out;
}

// The decoder runs once, and its result stays whole until the end because the checks read its
// recipe and the line lookup reads its map.
std::pair<Report, fault::Status> Run(const Decoder& decode, const Source& source, const Generators* generators,
                                     const Catalog* described) {
  const Decoded decoded = decode(source.Data);
  const recipe::Recipe& rec = decoded.Recipe;

  Report report;
  report.Name = source.Name;
  report.Problems = decoded.Problems;
  report.Unchecked = decoded.Unchecked;
  report.Entities = static_cast<int64_t>(rec.Entities.size());
  for (const auto& e : rec.Entities) report.Fields += static_cast<int64_t>(e.Fields.size());

  // The check's own findings follow the reader's sorted list in the order
  // the checks run; they are not sorted in among them.
  auto append = [&report](std::vector<recipe::Problem> more) {
    for (auto& p : more) report.Problems.push_back(std::move(p));
  };
  append(unknownGenerators(rec, generators));
  append(collidingParentColumns(rec));
  append(unusableLayers(rec, described));

  // This runs after the checks so that their problems are placed too. A line already set is kept,
  // and a place missing from the map stays at 0: with entities.t.fields.f mapped to 6, a problem
  // there moves from 0 to 6.
  for (auto& p : report.Problems) {
    if (p.Line != 0) continue;
    if (auto it = decoded.Lines.find(p.Where); it != decoded.Lines.end()) p.Line = it->second;
  }

  for (auto& n : whatThePolicyWillNotDo(rec, described)) report.Unchecked.push_back(std::move(n));

  if (report.Problems.empty()) return {std::move(report), {}};
  // The message counts the problems, so it is built before the report is moved into the result.
  auto failure = fault::New(fault::Kind::Config,
                            plural(static_cast<int64_t>(report.Problems.size()), "problem") + " in " + source.Name);
  return {std::move(report), fault::Fail(std::move(failure))};
}

}  // namespace vesk::validate
