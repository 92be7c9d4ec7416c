/*
 * Turns one order to damage a value into a manifest defect, and looks for another column when the
 * value does not suit the damage. The work for one column is done in attempt: it finds the catalog
 * entry, asks refuse for an objection, runs the mutator, checks the result with overruns and
 * describes what happened. Apply hands that result on as it is, while ApplyInRow goes through
 * applyAt and retries as long as attempts come back unfit. The engine keeps nothing from one order
 * to the next; its methods are const and read what New put in place.
 */
#include "internal/app/corrupt/engine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "internal/app/corrupt/cannot.h"
#include "internal/text/text.h"

namespace vesk::corrupt {

// The outcome of one attempt on one column. unfit is what lets ApplyInRow try another column; a
// refusal that leaves it false is final. wrote and change are filled in by applyAt, so a plain
// attempt leaves them at their defaults.
struct Engine::attemptAt {
  manifest::Defect entry;
  corrupt::Change change;
  bool wrote = false;
  bool unfit = false;
  std::string value;  // what the cell holds after the attempt
};

namespace {

constexpr std::string_view kMaxLength = capability::kSchemaMaxLength;
// Begins with a full stop because it is appended to the first refusal's reason, which carries none
// at its end.
constexpr std::string_view kTriedOthers =
    ". The other columns of this row that this damage covers were tried as well, and none of them could carry it";

std::string joined(const std::vector<std::string>& words, std::string_view by) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out += by;
    out += words[i];
  }
  return out;
}

manifest::Location locationOf(const Order& order) {
  manifest::Location at;
  at.Entity = order.Entity;
  at.Row = order.Row;
  at.Field = order.Field;
  // Partner 0 means the order involves no second row. Otherwise the partner becomes a related
  // location with an entity and a row but no field.
  if (order.Partner != 0) {
    manifest::Location partner;
    partner.Entity = order.Entity;
    partner.Row = order.Partner;
    at.Related.push_back(std::move(partner));
  }
  return at;
}

// Built from the order alone, since there is no catalog entry to take the layer, expectation or
// rationale from.
manifest::Defect undescribed(const Order& order) {
  manifest::Defect d;
  d.ID = order.ID;
  d.Location = locationOf(order);
  d.Mutator = order.Mutator;
  const size_t point = order.Mutator.find('.');
  // The layer is what stands before the first dot: "L3.nothing.here" gives "L3". With no dot, or
  // with the dot in first place, the whole identifier is used, so the layer is not cut down to an
  // empty string.
  d.Layer = point == std::string::npos || point == 0 ? order.Mutator : order.Mutator.substr(0, point);
  d.Expectation = "rejection";
  d.Confidence = "soft";
  d.Rationale = "Damage this build cannot describe was ordered.";
  d.FailureReason = "no entry in the corruption catalog carries this identifier";
  d.FailureKind = manifest::kUndescribed;
  return d;
}

manifest::Defect described(const Order& order, const catalog::Entry& e) {
  manifest::Defect d;
  d.ID = order.ID;
  d.Location = locationOf(order);
  d.Mutator = e.ID;
  d.Layer = e.Layer;
  d.Expectation = e.Expectation;
  d.Confidence = e.Confidence;
  d.Rationale = e.Summary;
  return d;
}

// Starts from described, so a refused order still carries the layer, expectation, confidence and
// rationale of its entry; Applied is left at its default.
manifest::Defect refused(const Order& order, const catalog::Entry& e, std::string_view kind, std::string reason) {
  manifest::Defect d = described(order, e);
  d.FailureKind = kind;
  d.FailureReason = std::move(reason);
  return d;
}

struct refusal {
  std::string_view kind;
  std::string reason;
};

// Checks whether the damage may be tried at all, without looking at the value. The first objection
// wins, so the order of the checks decides which reason the manifest shows: implementation, run,
// column, field type, numbering scheme.
std::optional<refusal> refuse(const catalog::Entry& e, const mutator::Mutator* m, const capability::Set& can,
                              const recipe::FieldInfo& field) {
  if (m == nullptr) {
    return refusal{manifest::kUnimplemented, "this build carries no implementation of this damage, only its description"};
  }
  // The run is asked before the column. A column declared as required still gets the run's refusal
  // when the run itself lacks that capability.
  if (const auto missing = can.Missing(e.Requires); !missing.empty()) {
    std::vector<std::string> words;
    for (const auto& n : missing) words.push_back(n.Words());
    return refusal{manifest::kRunLacksCapability,
                   "this damage needs " + inWords(words) + ", which this run does not have"};
  }
  if (const auto lacking = columnCannot(e.Requires, field); !lacking.empty()) {
    std::vector<std::string> words;
    for (const auto& n : lacking) words.push_back(n.ColumnWords());
    return refusal{manifest::kRunLacksCapability,
                   "this damage needs to land on a column " + inWords(words) + ", and the column " +
                       text::Quote(field.Name) + " is not one"};
  }
  if (!e.CoversFieldType(field.Type)) {
    // A type of nothing but blanks counts as undeclared, which keeps the message from reading "the
    // field is   and".
    const std::string is = text::TrimSpace(field.Type).empty() ? "of no declared type" : field.Type;
    return refusal{manifest::kFieldTypeNotCovered, "the field is " + is + " and this damage applies to " +
                                                   joined(e.AppliesTo.FieldTypes, " or ")};
  }
  if (!e.CoversProvider(field.Scheme)) {
    const std::string holds =
        text::TrimSpace(field.Scheme).empty() ? "values of no numbering scheme" : field.Scheme + " values";
    return refusal{manifest::kSchemeNotCovered, "the field holds " + holds + " and this damage applies to " +
                                                 joined(e.AppliesTo.Providers, " or ")};
  }
  return std::nullopt;
}

// An objection to a damaged value that breaks the column's declared length.
std::optional<std::string> overruns(const catalog::Entry& e, const recipe::FieldInfo& field, std::string_view value) {
  if (!field.HasMaxLength || field.Fits(value)) return std::nullopt;
  // Damage that requires the maximum-length capability is about the length itself, so breaking the
  // limit is its purpose and no objection to it.
  if (std::find(e.Requires.begin(), e.Requires.end(), capability::Name(kMaxLength)) != e.Requires.end()) {
    return std::nullopt;
  }
  const recipe::LengthUnit unit = field.Unit();
  // Graphemes are counted as characters here, which can overstate the length: two letters each
  // followed by a combining accent count as 4, and are refused by a limit of 3. The wording
  // therefore admits doubt instead of claiming that the value is too long.
  if (unit.Name == "graphemes") {
    return "with this damage the value would be " + std::to_string(text::CountRunes(value)) +
           " characters long, and the column allows at most " + std::to_string(field.MaxLength) +
           " graphemes. This build counts a grapheme as a character, so it cannot promise that the value fits";
  }
  return "with this damage the value would be " + std::to_string(unit.Count(value)) + " " + unit.Name +
         " long, and the column allows at most " + std::to_string(field.MaxLength) +
         ", so the application would be right to refuse it for its length rather than for this damage";
}

mutator::Parameters parametersOf(const catalog::Entry& e) {
  mutator::Parameters::Map values;
  // insert_or_assign lets the later default win when an entry declares a parameter name twice.
  for (const catalog::Parameter& p : e.Parameters) values.insert_or_assign(p.Name, p.Default);
  return mutator::Parameters(std::move(values));
}

}  // namespace

std::vector<capability::Name> columnCannot(std::span<const capability::Name> required,
                                           const recipe::FieldInfo& field) {
  const std::vector<capability::Name> scoped = capability::FieldScoped(required);
  // Without field-level requirements each column qualifies, so the column's own capabilities need
  // not be worked out.
  if (scoped.empty()) return {};
  return capability::NewSet(recipe::CapabilitiesOfField(field)).Missing(scoped);
}

std::string inWords(std::span<const std::string> words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    // The last gap gets " and ", the earlier ones a comma. With three words, i = 1 adds ", " and i
    // = 2 adds " and "; with two, i = 1 is already the last.
    if (i > 0) out += i + 1 == words.size() ? " and " : ", ";
    out += words[i];
  }
  return out;
}

Engine New(catalog::Catalog described, std::shared_ptr<const Mutators> implementations,
           std::shared_ptr<const Providers> schemes, capability::Set can, seed::Source source) {
  Engine e;
  auto byID = std::make_shared<std::map<std::string, catalog::Entry, std::less<>>>();
  for (catalog::Entry& entry : described.Entries()) {
    // The identifier is copied out first because the entry it belongs to is moved into the map.
    // When two entries share an identifier, emplace keeps the first.
    std::string id = entry.ID;
    byID->emplace(std::move(id), std::move(entry));
  }
  e.catalog = std::move(byID);
  e.mutators = std::move(implementations);
  e.providers = std::move(schemes);
  e.can = std::move(can);
  e.source = std::move(source);
  return e;
}

Engine::attemptAt Engine::attempt(const Order& order, const recipe::FieldInfo& field, std::string_view value,
                                  const seed::Coordinate& at, bool present) const {
  attemptAt out;
  // Starts as the given value and is replaced at the very end, so each early return hands the
  // original back.
  out.value = value;
  const catalog::Entry* entry = nullptr;
  // An engine made by the default constructor has no catalog. It answers as for an unknown
  // identifier and returns before the equally null mutators are used.
  if (catalog) {
    if (const auto it = catalog->find(order.Mutator); it != catalog->end()) entry = &it->second;
  }
  if (entry == nullptr) {
    out.entry = undescribed(order);
    return out;
  }
  const catalog::Entry& e = *entry;
  const mutator::Mutator* m = mutators->Lookup(e.ID);
  // Runs before the check for a missing column, so damage that could not land on this field anyway
  // reports that reason and is not marked unfit.
  if (auto no = refuse(e, m, can, field)) {
    out.entry = refused(order, e, no->kind, std::move(no->reason));
    return out;
  }
  // A field with no column in this row has no value to damage; a mutator that
  // "applied" here would promise a change the data does not hold.
  if (!present) {
    out.entry = refused(order, e, manifest::kFieldTypeNotCovered,
                        "the row has no column " + text::Quote(order.Field) + ", so this damage has no value here to land on");
    out.unfit = true;
    return out;
  }
  mutator::Target target;
  target.Value = value;
  target.Field = field;
  target.At = at;
  target.Source = source;
  // The provider stays null when the engine has no schemes or the field names none, so a mutator
  // must expect that.
  if (providers != nullptr && !field.Scheme.empty()) target.Provider = providers->ProviderNamed(field.Scheme);
  target.Params = parametersOf(e);
  const mutator::Outcome outcome = m->Damage(target);
  if (!outcome.Applied()) {
    out.entry = refused(order, e, manifest::kDeclinedByMutator, outcome.Reason());
    // The mutator says whether its refusal is about this value, which another column may cure, or
    // about something a retry would not change.
    out.unfit = outcome.ValueUnfit();
    return out;
  }
  // The length can be judged only now, on the damaged value. The result is dropped and marked
  // unfit, since a column with more room may still take the damage.
  if (auto objection = overruns(e, field, outcome.Value())) {
    out.entry = refused(order, e, manifest::kDeclinedByMutator, std::move(*objection));
    out.unfit = true;
    return out;
  }
  out.entry = described(order, e);
  out.entry.Applied = true;
  // The old value is recorded for reversible damage only; HasValueBefore tells an empty old value
  // from one that was not recorded.
  if (e.Reversible) {
    out.entry.ValueBefore = value;
    out.entry.HasValueBefore = true;
  }
  out.entry.ValueAfter = outcome.Value();
  out.entry.HasValueAfter = true;
  out.value = outcome.Value();
  return out;
}

std::pair<std::string, manifest::Defect> Engine::Apply(const Order& order, const recipe::FieldInfo& field,
                                                       std::string_view value, const seed::Coordinate& at) const {
  attemptAt a = attempt(order, field, value, at, true);
  return {std::move(a.value), std::move(a.entry)};
}

Engine::attemptAt Engine::applyAt(const Order& order, std::string_view field, const Cell& found, bool present) const {
  // The other fields are left out of the copy: a wide row would otherwise copy
  // every column's name for every column tried.
  Order here;
  here.Mutator = order.Mutator;
  here.Entity = order.Entity;
  here.Row = order.Row;
  here.Field = field;
  here.ID = order.ID;
  here.Partner = order.Partner;
  attemptAt a = attempt(here, found.Field, found.Value, found.At, present);
  // A change exists only when the damage was applied to a column the row has, so wrote can be used
  // directly as the signal to write.
  if (present && a.entry.Applied) {
    a.change = Change{std::string(field), a.value};
    a.wrote = true;
  }
  return a;
}

std::tuple<manifest::Defect, Change, bool> Engine::ApplyInRow(const Order& order, const CellLookup& cell) const {
  const auto [firstCell, firstPresent] = cell(order.Field);
  attemptAt first = applyAt(order, order.Field, firstCell, firstPresent);
  // Success and final refusals both end here. The alternatives are drawn for only when the value,
  // or its absence, was the obstacle.
  if (!first.unfit) return {std::move(first.entry), std::move(first.change), first.wrote};

  std::vector<std::string> remaining = order.Instead;
  bool tried = false;
  for (int64_t pass = 1; !remaining.empty(); ++pass) {
    // Each pass draws under its own purpose, so the order of the alternatives follows from the
    // seed, entity, row and mutator. Renaming the purpose or starting the count elsewhere would
    // change which column an existing seed picks.
    const std::string purpose = "corrupt:field:" + std::to_string(pass);
    const int64_t k = source.IntN(seed::CoordinateRef(order.Entity, order.Row, order.Mutator, purpose),
                                  static_cast<int64_t>(remaining.size()));
    // The name is taken out before the erase, so no alternative is drawn twice. From b, c, d a
    // draw of 1 takes c and leaves b, d for a draw below 2.
    const std::string field = std::move(remaining[static_cast<size_t>(k)]);
    remaining.erase(remaining.begin() + k);
    const auto [found, present] = cell(field);
    // A name the row lacks uses up its pass but does not count as tried.
    if (!present) continue;
    attemptAt a = applyAt(order, field, found, present);
    // Anything but an unfit value ends the search, a refusal over type or scheme included, and the
    // defect returned then names this column.
    if (!a.unfit) return {std::move(a.entry), std::move(a.change), a.wrote};
    tried = true;
  }
  // The first column's refusal is the one reported. The extra sentence is added only if at least
  // one alternative was really attempted.
  if (tried) first.entry.FailureReason += kTriedOthers;
  return {std::move(first.entry), Change{}, false};
}

}  // namespace vesk::corrupt
