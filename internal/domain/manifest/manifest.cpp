/*
 * Checks the parts of a manifest against each other and builds it only when nothing is wrong. New
 * collects messages from the run, from each defect and from comparing the two; it returns either
 * the filled manifest or an empty one with the sorted messages. Checking answers the same question
 * for defects that arrive one at a time: Add keeps only hashes, row pairs and entity names, and
 * Clean then gives a yes or no against the run. Clean may say no where New finds nothing, so New
 * has the last word and supplies the messages.
 */
#include "internal/domain/manifest/manifest.h"

#include <algorithm>
#include <array>

#include "internal/text/text.h"

namespace vesk::manifest {
namespace {

// White space alone counts as missing, so a required text can't be met with a space.
bool Blank(std::string_view s) { return text::TrimSpace(s).empty(); }

std::string Of(const Defect& d, std::string_view rest) { return d.ID + ": " + std::string(rest); }

// Listing entities is optional, and without a list nothing is checked here. With one, the rows
// have to use up the total exactly: for a total of 10, entities of 4 and 6 leave 6 and then 0.
void EntityProblems(const Run& r, std::vector<std::string>& out) {
  if (r.Entities.empty()) return;
  std::set<std::string_view> seen;
  // Counting down from the total, with each count compared before it is subtracted, avoids the
  // overflow that adding up huge counts could cause.
  int64_t remainder = r.RowsTotal;
  bool tooLarge = false;
  for (const auto& e : r.Entities) {
    if (Blank(e.Name)) {
      out.push_back("the envelope lists an entity with no name");
    } else if (!seen.insert(e.Name).second) {
      out.push_back("the envelope lists the entity " + text::Quote(e.Name) + " twice");
    }
    if (e.Rows < 0) {
      out.push_back("the envelope counts a negative number of rows of " + text::Quote(e.Name));
    } else if (e.Rows > remainder) {
      // An oversized count is not subtracted, so later counts could still bring the remainder to
      // 0; the flag keeps the mismatch from being lost.
      tooLarge = true;
    } else {
      remainder -= e.Rows;
    }
  }
  if (tooLarge || remainder != 0) {
    out.push_back("the rows the envelope lists for its entities do not add up to the " + std::to_string(r.RowsTotal) +
                  " rows it counts in the dataset");
  }
}

// Each column and relation gives at most one message, the first that applies, because the later
// ones quote names the earlier checks found present. An empty list of what was not inferred is
// itself a problem.
void InferenceProblems(const Inference& inf, std::vector<std::string>& out) {
  if (Blank(inf.Method)) {
    out.push_back(
        "the envelope infers a schema without saying how, so nobody reading it can tell one way of looking from "
        "another");
  }
  if (inf.Columns.empty()) out.push_back("the envelope infers a schema and names no column it decided anything about");
  for (const auto& c : inf.Columns) {
    if (Blank(c.Field)) {
      out.push_back("an inferred column has no name, so nothing says which column was looked at");
    } else if (Blank(c.Basis)) {
      out.push_back("the inference about " + c.Field + " carries no basis, so it is a conclusion nobody can argue with");
    }
  }
  for (const auto& rel : inf.Relations) {
    if (Blank(rel.Field) || Blank(rel.With)) {
      out.push_back("an inferred relation does not name both of the columns it holds between");
    } else if (Blank(rel.Kind)) {
      out.push_back("the relation between " + rel.Field + " and " + rel.With + " does not say what agrees");
    } else if (Blank(rel.Basis)) {
      out.push_back("the relation between " + rel.Field + " and " + rel.With +
                    " carries no basis, so it is a conclusion nobody can argue with");
    }
  }
  if (inf.NotInferred.empty()) {
    out.push_back(
        "the envelope infers a schema without saying what it does not infer, which would read as a complete account "
        "of the file");
  }
  // Describing fewer columns than the file has is allowed: 3 described of 5 passes, 5 described of
  // 3 does not. A total of zero or less counts as not given.
  const auto described = static_cast<int64_t>(inf.Columns.size());
  if (inf.ColumnsTotal <= 0) {
    out.push_back(
        "the envelope infers a schema without saying how many columns the file has, so nothing tells an account of "
        "the whole file from an account of the part of it this build describes");
  } else if (inf.ColumnsTotal < described) {
    out.push_back("the envelope says the file has " + std::to_string(inf.ColumnsTotal) + " columns and describes " +
                  std::to_string(described) + " of them, which is more than there are");
  }
}

// These checks don't depend on each other, so a defect with several bad words gets a message for
// each in one pass.
void VocabularyProblems(const Defect& d, std::vector<std::string>& out) {
  if (Blank(d.Mutator)) out.push_back(Of(d, "no mutator identifier, so nothing says what was done"));
  if (!catalog::KnownLayer(d.Layer)) {
    out.push_back(Of(d, "layer " + text::Quote(d.Layer) + " is not one this build knows"));
  }
  if (!catalog::KnownExpectation(d.Expectation)) {
    out.push_back(
        Of(d, "expectation " + text::Quote(d.Expectation) + " is not one of rejection, acceptance or warning"));
  }
  if (!catalog::KnownConfidence(d.Confidence)) {
    out.push_back(Of(d, "confidence " + text::Quote(d.Confidence) + " is neither hard nor soft"));
  }
  if (Blank(d.Rationale)) {
    out.push_back(Of(d, "no rationale, and the entry exists to be read by somebody who was not here"));
  }
}

// An applied defect may carry neither a failure reason nor a failure kind, and gets one message
// even when it carries both. One that was not applied needs a reason and a known kind, and may
// carry no values before or after.
void OutcomeProblems(const Defect& d, std::vector<std::string>& out) {
  if (d.Applied) {
    if (!Blank(d.FailureReason)) {
      out.push_back(Of(d, "applied and carrying a failure reason, so the entry says both things at once"));
    } else if (!d.FailureKind.empty()) {
      out.push_back(Of(d, "applied and carrying a failure kind, so the entry says both things at once"));
    }
    return;
  }
  if (Blank(d.FailureReason)) {
    out.push_back(Of(d, "not applied and no reason given, which is the silence this format exists to prevent"));
  }
  if (d.FailureKind.empty()) {
    out.push_back(Of(d, "not applied and no failure kind given, so nothing but the prose says what happened"));
  } else if (!d.FailureKind.Known()) {
    out.push_back(Of(d, text::Quote(d.FailureKind.Text()) + " is not a failure kind this format defines"));
  }
  if (d.HasValueBefore || d.HasValueAfter) {
    out.push_back(Of(d, "not applied and carrying values, so it describes a change nobody made"));
  }
}

// What counts as a place depends on the layer. L0 needs none, L1 a row or a path, and L5 some
// place plus related records. Other layers, unknown ones included, need a path or else entity, row
// and field together: entity "people" with row 4 but no field is not enough.
void PlaceProblems(const Defect& d, std::vector<std::string>& out) {
  const Location& at = d.Location;
  if (d.Layer == "L0") return;
  if (d.Layer == "L1") {
    if (at.Row <= 0 && at.Path.empty()) out.push_back(Of(d, "a container defect names neither a row nor a path"));
    return;
  }
  if (d.Layer == "L5") {
    // Related records count as a place, so a location without anything in it gets this message and
    // the next one as well.
    if (at.Empty()) out.push_back(Of(d, "a set integrity defect names no place at all"));
    if (at.Related.empty()) {
      out.push_back(Of(d,
                       "a set integrity defect spans more than one record, and naming one of them is useless to "
                       "whoever has to look"));
    }
    return;
  }
  const bool byValue = !at.Entity.empty() && at.Row > 0 && !at.Field.empty();
  if (at.Path.empty() && !byValue) {
    out.push_back(Of(d, "a defect in a value needs an entity, a row and a field, or a path"));
  }
}

std::vector<std::string> DefectProblems(const std::vector<Defect>& defects) {
  std::vector<std::string> out;
  // The views point into the defects' own identifiers, so the list must not change while the set
  // is in use.
  std::set<std::string_view> seen;
  for (size_t i = 0; i < defects.size(); ++i) {
    const Defect& d = defects[i];
    if (Blank(d.ID)) {
      out.push_back("the entry at position " + std::to_string(i + 1) +
                    " has no identifier, so no test can refer to it");
      // Messages about a defect begin with its identifier, so an entry without one is reported by
      // position, counted from 1, and its other checks are skipped.
      continue;
    }
    if (!seen.insert(d.ID).second) out.push_back(d.ID + ": two entries carry this identifier");
    auto own = d.Problems();
    out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  return out;
}

// Counts distinct pairs of entity and row. Two applied defects in row 4 of one entity count once;
// row 4 in two entities counts twice. Defects that were not applied or name no positive row add
// nothing, so the result is the least number of rows the run must have changed.
int64_t CountRowsMutated(const std::vector<Defect>& defects) {
  std::set<std::pair<std::string_view, int64_t>> rows;
  for (const auto& d : defects) {
    if (d.Applied && d.Location.Row > 0) rows.emplace(d.Location.Entity, d.Location.Row);
  }
  return static_cast<int64_t>(rows.size());
}

}  // namespace

bool FailureKind::Known() const {
  static constexpr std::array<std::string_view, 6> kinds{kUndescribed,         kUnimplemented,    kRunLacksCapability,
                                                         kFieldTypeNotCovered, kSchemeNotCovered, kDeclinedByMutator};
  return std::find(kinds.begin(), kinds.end(), word_) != kinds.end();
}

bool Location::Empty() const {
  // A byte offset is tested by its flag, since an offset of 0 is a real place.
  return Entity.empty() && Row == 0 && Field.empty() && Path.empty() && !HasByteOffset && Related.empty();
}

std::vector<std::string> Run::Problems() const {
  std::vector<std::string> out;
  // Pairs each required text with its field name and the consequence of leaving it out; the loop
  // joins these into the message. Pointers avoid copying the texts.
  const std::pair<const std::string*, std::pair<std::string_view, std::string_view>> fields[] = {
      {&GeneratedAt, {"generated_at", "nothing says when this ran"}},
      {&Seed, {"seed", "the run cannot be reproduced"}},
      {&Locale, {"locale", "nothing explains which mutators were even available"}},
      {&CatalogVersion, {"catalog_version", "nothing says which catalog these identifiers came from"}},
  };
  for (const auto& [value, words] : fields) {
    if (Blank(*value)) {
      out.push_back("the envelope has no " + std::string(words.first) + ", so " + std::string(words.second));
    }
  }
  if (RowsTotal < 0 || RowsMutated < 0) out.push_back("the envelope counts a negative number of rows");
  if (RowsTotal < RowsMutated) {
    out.push_back("the envelope says " + std::to_string(RowsMutated) + " of " + std::to_string(RowsTotal) +
                  " rows were mutated");
  }
  EntityProblems(*this, out);
  if (Inference) InferenceProblems(*Inference, out);
  return out;
}

// The names come from NameEntities, where an empty name stands for a row given without its entity.
// With one listed entity that is unambiguous and passes; with more than one it is a problem. A run
// that lists no entities has nothing to compare with.
std::vector<std::string> Run::Unlisted(const std::set<std::string>& named) const {
  std::vector<std::string> out;
  if (Entities.empty()) return out;
  for (const auto& name : named) {
    if (name.empty()) {
      if (Entities.size() > 1) {
        out.push_back("an entry stands in a row without naming its entity, and the envelope lists " +
                      std::to_string(Entities.size()));
      }
      continue;
    }
    const bool listed =
        std::any_of(Entities.begin(), Entities.end(), [&](const Entity& e) { return e.Name == name; });
    if (!listed) {
      out.push_back("an entry stands in the entity " + text::Quote(name) + ", which the envelope does not list");
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Defect::Problems() const {
  std::vector<std::string> out;
  VocabularyProblems(*this, out);
  OutcomeProblems(*this, out);
  PlaceProblems(*this, out);
  return out;
}

void Defect::NameEntities(std::set<std::string>& into) const {
  // The type is qualified because inside Defect the plain name Location means the member.
  auto add = [&](const manifest::Location& at) {
    // An empty entity is recorded when a row is given, so that Unlisted can judge it. A location
    // with neither is left out.
    if (!at.Entity.empty() || at.Row > 0) into.insert(at.Entity);
  };
  add(Location);
  // Goes one level deep: records related to a related record are not visited.
  for (const auto& related : Location.Related) add(related);
}

int64_t Manifest::Applied() const {
  return std::count_if(defects_.begin(), defects_.end(), [](const Defect& d) { return d.Applied; });
}

std::vector<Defect> Manifest::Unapplied() const {
  std::vector<Defect> out;
  std::copy_if(defects_.begin(), defects_.end(), std::back_inserter(out), [](const Defect& d) { return !d.Applied; });
  return out;
}

// The run and the defects are only read until the problems are known and are moved last, as the
// checks need them whole.
std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run, std::vector<Defect> defects) {
  std::vector<std::string> problems = run.Problems();
  auto entries = DefectProblems(defects);
  problems.insert(problems.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  if (Blank(specVersion)) problems.push_back("the manifest carries no format version, so nobody can tell how to read it");
  const int64_t counted = CountRowsMutated(defects);
  // The envelope may claim more rows than the entries show, since some defects name no row, but
  // not fewer: entries touching 3 rows need at least 3.
  if (run.RowsMutated < counted) {
    problems.push_back("the envelope says " + std::to_string(run.RowsMutated) + " rows were mutated and the entries name " +
                       std::to_string(counted));
  }
  std::set<std::string> named;
  for (const auto& d : defects) d.NameEntities(named);
  auto unlisted = run.Unlisted(named);
  problems.insert(problems.end(), std::make_move_iterator(unlisted.begin()), std::make_move_iterator(unlisted.end()));

  if (!problems.empty()) {
    // Sorting makes the list independent of the order in which the checks ran.
    std::sort(problems.begin(), problems.end());
    return {Manifest(), std::move(problems)};
  }
  Manifest m;
  m.specVersion_ = std::move(specVersion);
  m.run_ = std::move(run);
  m.defects_ = std::move(defects);
  // Both parts named as values, so the pair moves the manifest in rather than copying it.
  return {std::move(m), std::vector<std::string>{}};
}

void Checking::Add(const Defect& d) {
  // One problem settles the answer for good, so later defects cost nothing and the collected data
  // stops growing.
  if (problem_) return;
  if (Blank(d.ID) || !d.Problems().empty()) {
    problem_ = true;
    return;
  }
  // Keeps a hash in place of the text. Equal identifiers have equal hashes, so a repeat can't be
  // missed; a chance collision of two different ones only makes Clean say no.
  ids_.push_back(std::hash<std::string>{}(d.ID));
  if (d.Applied && d.Location.Row > 0) {
    auto at = std::find(entities_.begin(), entities_.end(), d.Location.Entity);
    // A manifest names few entities; more than a handful goes to New.
    if (at == entities_.end()) {
      // The search above is linear, so the list stops at 64 names; an applied row in a 65th entity
      // turns the answer to no.
      if (entities_.size() >= 64) {
        problem_ = true;
        return;
      }
      at = entities_.insert(entities_.end(), d.Location.Entity);
    }
    // The position in entities_ stands for the name, which keeps the pairs small. It stays valid
    // because names are only added at the end.
    mutated_.emplace_back(static_cast<uint32_t>(at - entities_.begin()), d.Location.Row);
  }
  d.NameEntities(named_);
}

// Sorts copies of the collected data, so the call changes nothing and more defects may be added
// afterwards.
bool Checking::Clean(std::string_view specVersion, const Run& run) const {
  if (problem_ || Blank(specVersion) || !run.Problems().empty() || !run.Unlisted(named_).empty()) return false;
  std::vector<uint64_t> ids = ids_;
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
  std::vector<std::pair<uint32_t, int64_t>> rows = mutated_;
  std::sort(rows.begin(), rows.end());
  // Sorting brings equal pairs together for unique to drop: (0, 4), (0, 4), (1, 4) count as 2
  // rows, the same number CountRowsMutated gives.
  const auto counted = static_cast<int64_t>(std::unique(rows.begin(), rows.end()) - rows.begin());
  return run.RowsMutated >= counted;
}

}  // namespace vesk::manifest
