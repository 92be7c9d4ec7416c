// The entities section: each entity with its fields, rules and parents.
#include <algorithm>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

// Shared by two cases: a fields key with an empty mapping, and an entity without the key at all.
constexpr std::string_view kNoFields = "the entity declares no fields";
constexpr std::string_view kNoFieldsHint = "an entity without fields produces empty records";
constexpr std::string_view kSpelling = "remove the line or check the spelling";

// Lists the known keys of a field, so that someone who wrote uniqe can find unique in the note.
std::string settingReason() {
  return "nothing asked the generator whether it takes this setting. A misspelling of " + joined(fieldKeys) +
         " also lands here";
}

// Stores one key of a field. A text or bound that cannot be read leaves its member as it was, and
// the reading goes on with the next key, so one run can report several mistakes.
void fieldKey(reader& r, recipe::Field& f, std::string_view name, std::string_view place, yaml::NodeId value) {
  if (name == "type") {
    if (auto t = text(r, place, value)) f.Type = std::move(*t);
  } else if (name == "generator") {
    if (auto t = text(r, place, value)) f.Generator = std::move(*t);
  } else if (name == "expression") {
    if (auto t = text(r, place, value)) f.Expression = std::move(*t);
  } else if (name == "unique") {
    f.Unique = flag(r, place, value);
  } else if (name == "required") {
    f.Required = flag(r, place, value);
  } else if (name == "max_length") {
    // 0 stands in for a length that could not be read, so code that uses MaxLength has to look at
    // HasMaxLength first. EmptyShare and its flag work the same way.
    const auto n = maxLength(r, place, value);
    f.MaxLength = n.value_or(0);
    f.HasMaxLength = n.has_value();
  } else if (name == "counted_in") {
    f.LengthUnit = oneOf(r, place, value, lengthUnits);
  } else if (name == "empty") {
    const auto s = share(r, place, value);
    f.EmptyShare = s.value_or(0);
    f.HasEmptyShare = s.has_value();
  } else if (name == "values") {
    f.Values = valueList(r, place, value);
  } else if (name == "min_value") {
    if (auto b = bound(r, place, value)) f.MinValue = std::move(*b);
  } else if (name == "max_value") {
    if (auto b = bound(r, place, value)) f.MaxValue = std::move(*b);
  } else {
    // Only the generator can say whether it takes the setting.
    f.Parameters.push_back(recipe::Parameter{std::string(name), plainText(r, value)});
    // A note and not a problem: a recipe with unknown settings still decodes without a refusal,
    // and the setting is kept for the generator.
    r.note(place, "the setting " + std::string(name), settingReason());
  }
}

// Returns a field even when its value is not a mapping. It then holds just the name, and
// checkField is not run on it.
recipe::Field field(reader& r, std::string_view name, std::string_view place, yaml::NodeId value) {
  recipe::Field f;
  f.Name = name;
  const auto pairs = mapping(r, place, value);
  if (!pairs) return f;
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    fieldKey(r, f, *k, placeOf(place, *k), pair.value);
  }
  // Waits until the loop is done, because keys come in any order and a check across several of
  // them needs the whole field.
  checkField(r, place, f);
  return f;
}

void readFields(reader& r, recipe::Entity& e, std::string_view place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  // No return is needed here: the loop below has nothing to do for an empty mapping.
  if (pairs->empty()) r.report(place, kNoFields, "", kNoFieldsHint);
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    if (k->empty()) {
      // An empty header cell, and an identifier databases refuse.
      r.reportOn(place, r.node(pair.key).line, "a field has an empty name, and a column needs one", "",
                 "write the field's name before its colon, such as email:");
      // Skips this field alone; the ones after it are still read.
      continue;
    }
    e.Fields.push_back(field(r, *k, placeOf(place, *k), pair.value));
  }
}

// A rule that names nothing, or its own field, says nothing. When reading
// the names recorded a problem, that problem speaks for an empty list.
bool ruleSaysSomething(reader& r, std::string_view place, const std::string& follower,
                       const std::vector<std::string>& with, bool withRefused) {
  // With withRefused set, an empty list passes here, and the rule is kept without names beside the
  // problem already recorded.
  if (with.empty() && !withRefused) {
    r.report(place, "the rule does not say what " + follower + " has to agree with", "at least one field name",
             "write it as " + follower + " matches: [birth_date, gender], or remove the rule");
    return false;
  }
  // One mention of the follower is enough to refuse the rule, even among other names: pesel
  // matches: [gender, pesel] is dropped whole.
  if (std::find(with.begin(), with.end(), follower) != with.end()) {
    r.report(place, "the rule says " + follower + " has to agree with itself", "the names of other fields",
             "name the field it really follows, or remove the rule");
    return false;
  }
  return true;
}

constexpr std::string_view kRuleHint = "write it as pesel matches: [birth_date, gender]";

// One entry of consistency; the rule is kept only when it says something.
void readRule(reader& r, recipe::Entity& e, std::vector<std::string>& places, std::string place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  // "- pesel matches: [birth_date, gender]" is a mapping with a single pair. Two rules under one
  // dash make two pairs and are refused, as is an empty mapping, so front() below has an element
  // to return.
  if (pairs->size() != 1) {
    r.report(place, "a rule has to be one line saying which field follows which", "",
             "write one rule per line, such as pesel matches: [birth_date, gender]");
    return;
  }
  const yaml::Pair& pair = pairs->front();
  const auto k = key(r, place, pair.key);
  if (!k) return;
  // The key holds both the field and the kind of rule: "pesel matches" splits into two words,
  // while "pesel" alone or three words are refused.
  const std::vector<std::string_view> words = text::Fields(*k);
  if (words.size() != 2) {
    r.report(place, "a rule needs a field and a way it follows the others", joined(ruleKinds), kRuleHint);
    return;
  }
  if (words[1] != "matches" && words[1] != "derived_from") {
    r.report(place, "there is no such way of following a field", joined(ruleKinds), "");
    return;
  }
  const std::string follower(words[0]);
  // Taken before the names are read: if the count has grown afterwards, listOrOne has already
  // reported why the list may be empty.
  const size_t before = r.problems.size();
  std::vector<std::string> with = listOrOne(r, place, pair.value);
  if (!ruleSaysSomething(r, place, follower, with, r.problems.size() > before)) return;
  e.Consistency.push_back(recipe::Rule{follower, std::string(words[1]), std::move(with)});
  // Pushed together with the rule, so places[i] is the place of e.Consistency[i]. checkRules
  // receives both and depends on the two staying in step.
  places.push_back(std::move(place));
}

void readConsistency(reader& r, recipe::Entity& e, std::vector<std::string>& places, std::string_view place,
                     yaml::NodeId value) {
  const auto entries = sequence(r, place, value);
  if (!entries) return;
  // An entry that is refused does not stop the loop, and i counts the entries as written, so a
  // reported place keeps its index in the file even when earlier rules were dropped.
  for (size_t i = 0; i < entries->size(); ++i) readRule(r, e, places, entryOf(place, i), (*entries)[i]);
}

// "0-5", " 1 - 4 ": two whole numbers around the first "-".
std::optional<std::pair<int64_t, int64_t>> parseSpan(std::string_view s) {
  // A text without a dash, such as 5, is no span. The order of the two numbers is not judged here:
  // 5-0 comes back as {5, 0} and the caller reports it.
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto low = text::ParseInt(text::TrimSpace(s.substr(0, dash)));
  const auto high = text::ParseInt(text::TrimSpace(s.substr(dash + 1)));
  if (!low || !high) return std::nullopt;
  return std::pair{*low, *high};
}

// "order: 0-5" gives a parent named order with Min 0 and Max 5. Equal bounds such as 2-2 pass.
void readBelongsTo(reader& r, recipe::Entity& e, std::string_view place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    const std::string where = placeOf(place, *k);
    const std::optional<std::string> t = text(r, where, pair.value);
    // A value that is not a text drops the parent, unlike a text with a bad range, which keeps it.
    if (!t) continue;
    recipe::Parent p{std::string(*k), 0, 0};
    // The first branch takes the case without a span, so the ones after it may dereference it.
    if (const auto span = parseSpan(*t); !span) {
      r.report(where, "the number of children per parent is not a range", "a range such as 0-5",
               "write how many children one parent has, such as 0-5");
    } else if (span->second < span->first) {
      r.report(where, "the range runs backwards", "", "write the smaller number first");
    } else {
      p.Min = span->first;
      p.Max = span->second;
    }
    // Reached after a bad range too, with 0 and 0 as bounds: the name of the parent is still known
    // to later checks.
    e.Parents.push_back(std::move(p));
  }
}

recipe::Entity entity(reader& r, std::string_view name, std::string_view place, yaml::NodeId value) {
  recipe::Entity e;
  e.Name = name;
  const auto pairs = mapping(r, place, value);
  if (!pairs) return e;
  // Records that the key was there, not that it was read well. A fields key with a bad value is
  // then reported once, not a second time as missing.
  bool sawFields = false;
  std::vector<std::string> rulePlaces;
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    const std::string where = placeOf(place, *k);
    if (*k == "count") {
      // Set before the value is read, so a count that is refused still counts as given.
      e.HasCount = true;
      e.Count = count(r, where, pair.value);
    } else if (*k == "primary_key") {
      e.PrimaryKey = listOrOne(r, where, pair.value);
    } else if (*k == "fields") {
      sawFields = true;
      readFields(r, e, where, pair.value);
    } else if (*k == "consistency") {
      readConsistency(r, e, rulePlaces, where, pair.value);
    } else if (*k == "belongs_to") {
      readBelongsTo(r, e, where, pair.value);
    } else {
      r.report(where, "an entity has no such key", joined(entityKeys), kSpelling);
    }
  }
  if (!sawFields) r.report(placeOf(place, "fields"), kNoFields, "", kNoFieldsHint);
  // Both checks come after the loop because consistency and primary_key may stand above fields in
  // the file, and a name can be looked up only when all fields are known.
  checkRules(r, e, rulePlaces);
  checkPrimaryKey(r, place, e);
  return e;
}

}  // namespace

// Entities keep the order of the file. One with problems is added as well, so the rest of the
// recipe can still be checked against its name.
void readEntities(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  if (pairs->empty())
    r.report(place, "the entities section is empty", "", "declare at least one entity with its fields");
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    if (k->empty()) {
      // Uses the line of the key itself, because the place names the whole section and would point
      // at its start.
      r.reportOn(place, r.node(pair.key).line, "an entity has an empty name, and a table needs one", "",
                 "write the entity's name before its colon, such as customer:");
      continue;
    }
    into.Entities.push_back(entity(r, *k, placeOf(place, *k), pair.value));
  }
}

}  // namespace vesk::recipeyaml
