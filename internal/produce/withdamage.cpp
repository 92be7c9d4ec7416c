/*
 * Puts damage between the row drawing and the dataset writer, and describes the run for the
 * manifest. withDamage gathers what the damage run needs, starts it around the dataset writer and
 * returns both the writer to draw into and the run itself. Once the rows have been written,
 * closeManifest takes the count of changed rows from that run and finishes it with the envelope.
 * envelopeRefused builds the same envelope ahead of time, so both paths judge it by the same
 * members.
 */
#include "internal/produce/withdamage.h"

#include <algorithm>
#include <set>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/adapter/values/capabilities.h"
#include "internal/adapter/values/schema.h"

namespace vesk::produce {

// The schema and capabilities the value source knows of a generated recipe:
// the types, schemes and name parts its generators imply.
std::shared_ptr<const recipe::SchemaView> schemaOf(const recipe::Recipe& rec, const values::Source& source) {
  return std::make_shared<values::Schema>(values::SchemaOf(rec, source));
}

std::vector<capability::Name> capabilitiesOf(const recipe::Recipe& rec, const values::Source& source) {
  return values::CapabilitiesOf(rec, source);
}

// Joins three lists: the output form, the schema and the generators. Json and csv each add a
// format capability, an empty format counts as csv, and sql adds none.
capability::Set canDo(const recipe::Recipe& rec, const recipe::SchemaView& view, const values::Source& source) {
  std::vector<capability::Name> names;
  if (rec.Output.Format == "json") {
    names.emplace_back(capability::kFormatJSON);
  } else if (rec.Output.Format != "sql") {
    names.emplace_back(capability::kFormatCSV);
  }
  for (auto& n : recipe::CapabilitiesOf(view)) names.push_back(std::move(n));
  for (auto& n : capabilitiesOf(rec, source)) names.push_back(std::move(n));
  return capability::Set().With(std::span<const capability::Name>(names));
}

// Looks at the counts the recipe states, not at planned rows. An entity with a count of 7 and
// children at 4-5 each gives 7, though the child table may reach 35 rows.
int64_t widestCount(const recipe::Recipe& rec) {
  int64_t widest = 1;
  for (const auto& e : rec.Entities) widest = std::max(widest, e.Count);
  return widest;
}

fault::Result<Damaging> withDamage(const recipe::Recipe& rec, const values::Source& source,
                                   std::shared_ptr<generate::Writer> dataset, store::Set& files,
                                   std::string_view form) {
  // Leaves before the catalog is loaded, so a run without layers cannot fail on it.
  if (!rec.Policy.Asks()) return Damaging{std::move(dataset), std::nullopt};
  auto described = catalogyaml::Load();
  if (!described) return fault::Fail(std::move(described.error()));
  auto view = schemaOf(rec, source);

  damage::Ask ask;
  // Passed on by address, so the set has to outlive the damage run.
  ask.Files = &files;
  ask.Next = std::move(dataset);
  ask.Described = std::move(*described);
  ask.Schema = view;
  ask.Policy = rec.Policy;
  // A name is the field it names in normal form C, written as the field is.
  for (auto& name : ask.Policy.ExcludeFields) {
    // Taken once before the loops, as name itself may be rewritten inside them. An exclusion
    // spelled with U+00E9 matches a field spelled with e and U+0301, and then takes the field's
    // two code points.
    const std::string n = unicode::Normalize(unicode::Form::NFC, name);
    for (const auto& e : rec.Entities) {
      for (const auto& f : e.Fields) {
        if (f.Name != name && unicode::Normalize(unicode::Form::NFC, f.Name) == n) name = f.Name;
      }
    }
  }
  ask.Seed = rec.Seed;
  ask.Can = canDo(rec, *view, source);
  // A copy of its own, since the caller's source is held here just by reference.
  ask.Schemes = std::make_shared<values::Source>(source);
  ask.Form = std::string(form);
  ask.WidestRows = widestCount(rec);
  auto run = damage::Start(std::move(ask));
  if (!run) return fault::Fail(std::move(run.error()));
  // Fetched while run still holds the damage run, which the next line moves away.
  auto writer = run->Writer();
  return Damaging{std::move(writer), std::move(*run)};
}

manifest::Run envelopeOf(const recipe::Recipe& rec, const generate::Plan& plan, text::TimePoint at,
                         int64_t rowsMutated) {
  manifest::Run envelope;
  envelope.GeneratedAt = text::FormatRFC3339(at);
  envelope.Seed = rec.Seed;
  envelope.Locale = rec.Locale;
  envelope.CatalogVersion = "0.1";
  envelope.Recipe = rec.Name;
  envelope.Tag = rec.Tag;
  envelope.RowsTotal = plan.TotalRows();
  envelope.RowsMutated = rowsMutated;
  for (const auto& t : plan.Entities) envelope.Entities.push_back({t.Entity, t.Rows});
  return envelope;
}

fault::Status envelopeRefused(const recipe::Recipe& rec, const generate::Plan& plan) {
  // No row has been changed at this point, so the count is 0 and the time is the epoch. Just the
  // first problem is reported.
  const auto problems = envelopeOf(rec, plan, text::TimePoint{}, 0).Problems();
  if (problems.empty()) return {};
  return fault::Fail(fault::New(fault::Kind::Config, "the manifest envelope is not usable: " + problems.front()));
}

fault::Status closeManifest(damage::Run& run, const recipe::Recipe& rec, const generate::Plan& plan,
                            text::TimePoint at) {
  // The count is read here, so a call before the last row is written would record too few.
  return run.Finish(envelopeOf(rec, plan, at, run.RowsMutated()));
}

}  // namespace vesk::produce
