// Keys compared with each other once they are read: a field's sources and
// bounds, the names a rule or a key gives, parents and the references of
// expressions.
#include <unordered_set>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

// Looks for contradictions between recipe values that have already been read, and hands what it
// finds to the shared reader instead of returning it. A field is judged on its own settings, while
// rules and the primary key are held against the fields of their entity. checkReferences takes the
// whole recipe and needs its entities read first, because a parent may be declared after the child
// that names it. Nothing here changes the recipe, and a finding in one check does not keep the
// next from running.
constexpr std::string_view kSpelling = "check the spelling";

// A share written as 0% does not count, so required: true beside empty: 0% is accepted.
bool partlyEmpty(const recipe::Field& f) { return f.HasEmptyShare && f.EmptyShare > 0; }

std::string fieldNames(const recipe::Entity& e) { return joined(e.FieldNames()); }

void checkSource(reader& r, std::string_view place, const recipe::Field& f) {
  // An empty text stands for a key that gave nothing usable, so type: '' is the same as no type.
  const bool type = !f.Type.empty(), generator = !f.Generator.empty(), expression = !f.Expression.empty();
  // The list is settled first because a type may stand beside it. Counted below, values with type:
  // text and values alone would look like one source and none.
  if (f.Values) {
    if (generator || expression)
      r.report(placeOf(place, "values"), "the field draws from the list under values and also names a generator or an expression",
               "values on its own, or values with a type", "keep the one you meant");
    return;
  }
  // Each source present adds one, so the sum runs from 0 to 3 and only 1 passes. A type with a
  // generator gives 2 and is reported once, as are all three.
  const int sources = int{type} + int{generator} + int{expression};
  if (sources == 0) {
    r.report(place, "the field does not say where its value comes from", "type, generator, expression, values",
             "give the field one of them");
  } else if (sources > 1) {
    r.report(place, "the field says twice where its value comes from", "exactly one of type, generator, expression",
             "keep the one you meant");
  }
}

// Bounds narrow a number drawn from the type; whether the type is a number
// and the bounds fit it is for the number spans of the generators.
void checkBounds(reader& r, std::string_view place, const recipe::Field& f) {
  if (!f.Bounded()) return;
  std::string source;
  // The order decides which source the message names: values: [a] with type: text and a maximum
  // blames the list, although a type is set.
  if (f.Values) {
    source = "the list under values";
  } else if (!f.Generator.empty()) {
    source = "the generator " + f.Generator;
  } else if (!f.Expression.empty()) {
    source = "an expression";
  } else {
    // Either the type is the only source, where bounds belong, or there is no source at all, which
    // checkSource reports.
    return;
  }
  // One report covers both bounds. It sits at min_value unless that text is empty, which also
  // happens when the minimum was refused.
  r.report(placeOf(place, f.MinValue.empty() ? "max_value" : "min_value"),
           "min_value and max_value bound a number drawn from the type of the field, and this field takes its value "
           "from " + source,
           "a field described by type: integer or type: decimal", "remove the bound, or describe the field by its type alone");
}

// The names between "${" and the next "}", blanks around them removed. A
// "${" with no "}" after it ends the search: no later one has one either.
std::vector<std::string_view> reference(std::string_view expression) {
  std::vector<std::string_view> names;
  for (size_t at = 0;;) {
    const size_t open = expression.find("${", at);
    if (open == std::string_view::npos) break;
    // The search starts after the two characters of "${". In "${y}-${ y }" the first pair is at 0
    // and 3 and gives "y"; the next search starts at 4 and gives "y" again once trimmed.
    const size_t close = expression.find('}', open + 2);
    if (close == std::string_view::npos) break;
    // The names are views into the expression, so they may be used only while its text lives.
    names.push_back(text::TrimSpace(expression.substr(open + 2, close - open - 2)));
    at = close + 1;
  }
  return names;
}

// Compares declared names only. A parent the recipe lacks still counts as declared here, so its
// missing entity is reported once, by checkReferences, and not again for each expression.
bool belongsTo(const recipe::Entity& e, std::string_view parent) {
  for (const recipe::Parent& p : e.Parents)
    if (p.Entity == parent) return true;
  return false;
}

void checkParentField(reader& r, std::string_view where, const recipe::Entity& parent, std::string_view field) {
  if (parent.Field(field)) return;
  r.report(where, parent.Name + " has no field " + std::string(field), fieldNames(parent), kSpelling);
}

void checkExpressions(reader& r, const recipe::Recipe& built, const recipe::Entity& e, std::string_view entityPlace) {
  for (const recipe::Field& f : e.Fields) {
    if (f.Expression.empty()) continue;
    const std::string where = placeOf(placeOf(placeOf(entityPlace, "fields"), f.Name), "expression");
    for (std::string_view name : reference(f.Expression)) {
      // "${}" and "${  }" name nothing and are passed over in silence.
      if (name.empty()) continue;
      // Only the first point splits, so "p.a.b" asks entity p for a field called "a.b".
      if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        const std::string_view parent = name.substr(0, dot);
        if (!belongsTo(e, parent)) {
          r.report(where, e.Name + " does not belong to " + std::string(parent), "",
                   "declare the relation under belongs_to or use a field of this entity");
        } else if (const recipe::Entity* p = built.Entity(parent)) {
          checkParentField(r, where, *p, name.substr(dot + 1));
        }
        continue;
      }
      if (e.Field(name)) continue;
      // A note and not a problem: an unknown bare name cannot be judged here, so it must not make
      // the recipe faulty.
      r.note(where, "the reference to " + std::string(name),
             "it is not a field of this entity, so it is either a value the tool supplies or a misspelling, and "
             "telling those apart needs the generators");
    }
  }
}

}  // namespace

void checkField(reader& r, std::string_view place, const recipe::Field& f) {
  if (f.Required && partlyEmpty(f))
    r.report(place, "the field is required and is also asked to be empty in some rows",
             "either required: true or a share under empty, not both",
             "drop required if some rows should be empty, or drop empty if none should be");
  if (f.Unique && partlyEmpty(f))
    r.report(place, "the field is asked to be unique and is also asked to be empty in some rows",
             "either unique: true or a share under empty, not both",
             "drop unique if some rows should be empty, or drop empty if every value has to differ");
  // A max_length that was refused also leaves HasMaxLength unset, so the unit is reported beside
  // it.
  if (!f.LengthUnit.empty() && !f.HasMaxLength)
    r.report(placeOf(place, "counted_in"), "the field says how to count a length it does not declare", "",
             "add max_length, or remove counted_in");
  checkSource(r, place, f);
  checkBounds(r, place, f);
}

void checkRules(reader& r, const recipe::Entity& e, std::span<const std::string> rulePlaces) {
  // The places run parallel to the rules: rulePlaces[i] must belong to Consistency[i]. The second
  // condition keeps the index inside the shorter of the two.
  for (size_t i = 0; i < e.Consistency.size() && i < rulePlaces.size(); ++i) {
    const recipe::Rule& rule = e.Consistency[i];
    auto check = [&](const std::string& name) {
      if (!e.Field(name))
        r.report(rulePlaces[i], "the entity has no field " + name, fieldNames(e), kSpelling);
    };
    check(rule.Field);
    for (const std::string& name : rule.With) check(name);
  }
}

void checkPrimaryKey(reader& r, std::string_view place, const recipe::Entity& e) {
  if (e.PrimaryKey.empty()) return;
  const std::string where = placeOf(place, "primary_key");
  // Holds views of the strings in e.PrimaryKey, which stay unchanged throughout the loop.
  std::unordered_set<std::string_view> named;
  for (const std::string& name : e.PrimaryKey) {
    const recipe::Field* f = e.Field(name);
    // There is no early exit for an unknown name, so its repetition is still noticed; that is why
    // f is tested again before its share is read.
    if (!f) r.report(where, "the entity has no field " + name, fieldNames(e), kSpelling);
    // insert gives false for a name already seen, so [a, a] is reported once and [a, a, a] twice.
    if (!named.insert(name).second)
      r.report(where, "the key names " + name + " twice", "", "name each field once, or name the second field you meant");
    if (f && partlyEmpty(*f))
      r.report(where, "the key includes " + name + ", which is asked to be empty in some rows", "",
               "drop empty from " + name + ", or take it out of the key");
  }
}

void checkReferences(reader& r, const recipe::Recipe& built) {
  const std::string entityNames = joined(built.EntityNames());
  for (const recipe::Entity& e : built.Entities) {
    const std::string place = placeOf("entities", e.Name);
    for (const recipe::Parent& p : e.Parents) {
      if (built.Entity(p.Entity)) continue;
      r.report(placeOf(placeOf(place, "belongs_to"), p.Entity), "the recipe has no such entity", entityNames,
               "check the spelling or declare it");
    }
    // Runs even when a parent above is missing, so the other references of the entity are still
    // checked.
    checkExpressions(r, built, e, place);
  }
}

}  // namespace vesk::recipeyaml
