// Keys compared with each other: each comparison with a small recipe that
// shows it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/recipeyaml/print_test.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;
using ::testing::IsEmpty;

// An entity t whose field f holds the keys given in flow form; f's key
// stands on line 5.
std::string FieldWith(std::string_view keys) {
  return "version: \"0.1\"\nentities:\n  t:\n    fields:\n      f: {" + std::string(keys) + "}\n";
}

// The place of the field itself. A test adds ".values" or another key to it where the problem
// belongs to that key.
const std::string kF = "entities.t.fields.f";

// The name appears only in the failure message. An empty want means that the recipe must decode
// without any problem.
struct Case {
  std::string name, text;
  std::vector<Problem> want;
};

void ExpectEach(std::span<const Case> cases) {
  // The whole list is compared, so a missing, additional or differently ordered problem fails the
  // case. EXPECT lets the cases after a failed one still run. Notes are not looked at here.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text).Problems, c.want) << c.name;
}

TEST(FieldChecks, RequiredOrUniqueAndPartlyEmpty) {
  // The place is the field and not one of its keys, because the fault lies between two keys. The
  // last value is the line.
  const Problem required{kF, "the field is required and is also asked to be empty in some rows",
                         "either required: true or a share under empty, not both",
                         "drop required if some rows should be empty, or drop empty if none should be", 5};
  const Problem unique{kF, "the field is asked to be unique and is also asked to be empty in some rows",
                       "either unique: true or a share under empty, not both",
                       "drop unique if some rows should be empty, or drop empty if every value has to differ", 5};
  // The edge is at nought: 0% leaves no row empty and passes, while 10% clashes. With both
  // settings the unique problem is expected first although checkField reports required first,
  // because the problems of a place come back sorted by text and "is asked" precedes "is
  // required". The share of 120% yields only its own problem, since nothing is kept for required
  // to clash with.
  const Case cases[] = {
      {"required with 0%", FieldWith("type: text, required: true, empty: 0%"), {}},
      {"required with 10%", FieldWith("type: text, required: true, empty: 10%"), {required}},
      {"unique with 10%", FieldWith("type: text, unique: true, empty: 10%"), {unique}},
      {"both with 10%", FieldWith("type: text, required: true, unique: true, empty: 10%"), {unique, required}},
      {"required false with 10%", FieldWith("type: text, required: false, empty: 10%"), {}},
      // A refused share is no share.
      {"required with a refused share", FieldWith("type: text, required: true, empty: 120%"),
       {{kF + ".empty", "the share is outside nought to a hundred percent", "a share such as 15%", "", 5}}},
  };
  ExpectEach(cases);
}

TEST(FieldChecks, AUnitWithoutALength) {
  // Placed at counted_in, the key that has no use without a length.
  const Problem unit{kF + ".counted_in", "the field says how to count a length it does not declare", "",
                     "add max_length, or remove counted_in", 5};
  // A maximum of 0 is refused and so counts as undeclared: one wrong value gives two problems, the
  // unit without a length and the length itself. A refused unit goes the other way and leaves
  // nothing to compare, so only its own problem remains.
  const Case cases[] = {
      {"with a length", FieldWith("type: text, counted_in: bytes, max_length: 4"), {}},
      {"without", FieldWith("type: text, counted_in: bytes"), {unit}},
      {"with a refused length", FieldWith("type: text, counted_in: bytes, max_length: 0"),
       {unit, {kF + ".max_length", "the maximum length is not above zero", "one or more",
               "remove the limit instead, because no value can be shorter than nothing", 5}}},
      // A refused unit is no unit.
      {"a refused unit", FieldWith("type: text, counted_in: runes"),
       {{kF + ".counted_in", "this build does not know runes", "characters, bytes, graphemes", "", 5}}},
  };
  ExpectEach(cases);
}

TEST(FieldChecks, WhereTheValueComesFrom) {
  // This clash is placed at the list, whereas the two below concern the field as a whole and stand
  // at its own place.
  const Problem listAndMore{kF + ".values", "the field draws from the list under values and also names a generator or an expression",
                            "values on its own, or values with a type", "keep the one you meant", 5};
  const Problem none{kF, "the field does not say where its value comes from", "type, generator, expression, values",
                     "give the field one of them", 5};
  const Problem twice{kF, "the field says twice where its value comes from", "exactly one of type, generator, expression",
                      "keep the one you meant", 5};
  // Covers both branches of checkSource. With a list, a type is welcome and a generator or an
  // expression is not. Without one, exactly one source is wanted: pattern alone counts as 0, and
  // two or three sources give the same single problem. The unusable list shows that writing values
  // is enough to take the first branch, while an empty or refused type counts as absent.
  const Case cases[] = {
      {"type", FieldWith("type: text"), {}},
      {"generator", FieldWith("generator: email"), {}},
      {"expression", FieldWith("expression: x"), {}},
      {"values alone", FieldWith("values: [a]"), {}},
      {"values and type", FieldWith("values: [a], type: text"), {}},
      {"values and generator", FieldWith("values: [a], generator: email"), {listAndMore}},
      {"values and expression", FieldWith("values: [a], expression: x"), {listAndMore}},
      {"an unusable list still counts", FieldWith("values: a, generator: email"),
       {listAndMore,
        {kF + ".values", "this has to be a list", "", "write each entry on its own line starting with a dash", 5}}},
      {"type and generator", FieldWith("type: text, generator: email"), {twice}},
      {"all three", FieldWith("type: text, generator: email, expression: x"), {twice}},
      {"only settings", FieldWith("pattern: x"), {none}},
      {"an empty text is no source", FieldWith("type: ''"), {none}},
      {"a refused text is no source", FieldWith("type: 5"),
       {none, {kF + ".type", "the value has to be text and YAML read 5 as a number", "",
               "put the value in quotes, because YAML reads 010 as 8 and 1.0 as 1", 5}}},
  };
  ExpectEach(cases);
}

TEST(FieldChecks, BoundsOnlyWhereTheTypeDraws) {
  // Builds the expected problem from the two parts that vary: the bound it is placed at and the
  // source that ends its sentence.
  auto bound = [](std::string at, std::string source) {
    return Problem{kF + "." + at,
                   "min_value and max_value bound a number drawn from the type of the field, and this field takes its "
                   "value from " + source,
                   "a field described by type: integer or type: decimal",
                   "remove the bound, or describe the field by its type alone", 5};
  };
  // With both bounds given, one problem is expected, at min_value; with only a maximum it moves to
  // max_value. The list case also has a type, which does not excuse the bound because the list is
  // named first. The refused minimum leaves its text empty, so the clash is placed at max_value
  // while the minimum keeps its own problem.
  const Case cases[] = {
      {"type alone", FieldWith("type: integer, min_value: 1, max_value: 9"), {}},
      // Whether text can be bounded is for the number spans, not here.
      {"a type that is not a number", FieldWith("type: text, max_value: 9"), {}},
      {"a generator with both", FieldWith("generator: age, min_value: 1, max_value: 9"),
       {bound("min_value", "the generator age")}},
      {"a generator with a maximum", FieldWith("generator: age, max_value: 9"), {bound("max_value", "the generator age")}},
      {"a list", FieldWith("values: [a], type: text, max_value: 9"), {bound("max_value", "the list under values")}},
      {"an expression", FieldWith("expression: x, min_value: 1"), {bound("min_value", "an expression")}},
      // A refused minimum was not read: the maximum names the place.
      {"a refused minimum", FieldWith("generator: age, min_value: '1', max_value: 9"),
       {bound("max_value", "the generator age"),
        {kF + ".min_value", "the bound has to be a number and the recipe gives the text \"1\"", "a number such as 1 or 99.99",
         "write it in plain digits without quotes, such as max_value: 100", 5}}},
  };
  ExpectEach(cases);
}

TEST(FieldChecks, AFieldThatIsNoSectionGetsNone) {
  // Only the wrong shape is reported. If the field checks also ran on f, a second problem would
  // say that it has no source.
  EXPECT_EQ(Decode("version: \"0.1\"\nentities:\n  t:\n    fields:\n      f: x\n").Problems,
            (std::vector<Problem>{{kF, "this has to be a section with keys under it", "", "", 5}}));
}

// An entity t with fields a, b (b partly empty) and the lines given, from
// line 7.
std::string EntityWith(std::string_view lines) {
  // The fields stand in the order a, b, which is why the messages about unknown names list "a, b".
  // The share of 5% on b serves the primary key tests.
  return "version: \"0.1\"\nentities:\n  t:\n    fields:\n      a: {type: text}\n      b: {type: text, empty: 5%}\n" +
         std::string(lines);
}

TEST(EntityChecks, RulesNameFieldsOfTheEntity) {
  // Rules have no name of their own, so their place is an index counted from nought.
  const std::string at = "entities.t.consistency[0]";
  // The list of fields and the hint are the same for each unknown name; only the place, the name
  // and the line change.
  auto noField = [&](std::string where, std::string name, int64_t line) {
    return Problem{where, "the entity has no field " + name, "a, b", "check the spelling", line};
  };
  const Case cases[] = {
      {"fields of the entity", EntityWith("    consistency:\n      - a matches: b\n"), {}},
      {"the following field missing", EntityWith("    consistency:\n      - z matches: b\n"), {noField(at, "z", 8)}},
      {"both missing", EntityWith("    consistency:\n      - z matches: [a, y]\n"),
       {noField(at, "y", 8), noField(at, "z", 8)}},
      {"each rule at its place",
       EntityWith("    consistency:\n      - a matches: b\n      - b derived_from: [q]\n"),
       {noField("entities.t.consistency[1]", "q", 9)}},
      // A dropped rule is not compared.
      {"a dropped rule", EntityWith("    consistency:\n      - z matches: z\n"),
       {{at, "the rule says z has to agree with itself", "the names of other fields",
         "name the field it really follows, or remove the rule", 8}}},
  };
  ExpectEach(cases);
}

TEST(EntityChecks, PrimaryKeyNamesEachRealFieldOnceAndNoneEmpty) {
  const std::string at = "entities.t.primary_key";
  const Problem noField{at, "the entity has no field z", "a, b", "check the spelling", 7};
  const Problem twiceA{at, "the key names a twice", "", "name each field once, or name the second field you meant", 7};
  const Problem twiceB{at, "the key names b twice", "", "name each field once, or name the second field you meant", 7};
  const Problem emptyB{at, "the key includes b, which is asked to be empty in some rows", "",
                       "drop empty from b, or take it out of the key", 7};
  // For [b, b] the share is reported on both passes and the repetition on the second, which makes
  // three problems; "the key includes" sorts before "the key names". An empty key is no fault, as
  // checkPrimaryKey returns at once.
  const Case cases[] = {
      {"one field", EntityWith("    primary_key: a\n"), {}},
      {"no such field", EntityWith("    primary_key: [a, z]\n"), {noField}},
      {"a name twice", EntityWith("    primary_key: [a, a]\n"), {twiceA}},
      {"a partly empty field", EntityWith("    primary_key: b\n"), {emptyB}},
      // Once for each time the key names it; sorted by text, before the repetition.
      {"a partly empty field twice", EntityWith("    primary_key: [b, b]\n"), {emptyB, emptyB, twiceB}},
      {"an empty key", EntityWith("    primary_key: []\n"), {}},
  };
  ExpectEach(cases);
}

// A parent p with fields id and name, and a child c whose lines follow.
std::string Family(std::string_view child) {
  return "version: \"0.1\"\nentities:\n  p:\n    fields: {id: {type: text}, name: {type: text}}\n  c:\n" +
         std::string(child);
}

TEST(References, ParentsAndExpressions) {
  // Findings about a reference are placed at the expression that holds it, not at the parent or
  // field it names.
  const std::string expr = "entities.c.fields.x.expression";
  const std::string reason =
      "it is not a field of this entity, so it is either a value the tool supplies or a misspelling, and telling "
      "those apart needs the generators";
  // Has notes as well, because a bare name that is no field goes to Unchecked and not to Problems.
  struct RefCase {
    std::string name, text;
    std::vector<Problem> want;
    std::vector<recipe::Unchecked> notes;
  };
  // A name with a point is a problem if the relation or the field is missing; a bare unknown name
  // is only a note. For the undeclared q, belongsTo succeeds but no entity is found, so the wrong
  // field zzz adds nothing to the missing parent. In the text with five openings, the two of u
  // give two notes, the two blank ones give none, and the unclosed one ends the search.
  const RefCase cases[] = {
      {"a parent's field", Family("    belongs_to: {p: 1-2}\n    fields: {x: {expression: '${p.name}'}}\n"), {}, {}},
      {"a field of the entity", Family("    fields: {y: {type: text}, x: {expression: '${y}-${ y }'}}\n"), {}, {}},
      {"a missing parent",
       Family("    belongs_to: {q: 1-2}\n    fields: {x: {expression: '${q.name}'}}\n"),
       {{"entities.c.belongs_to.q", "the recipe has no such entity", "p, c", "check the spelling or declare it", 6}},
       {}},
      {"an entity it does not belong to", Family("    fields: {x: {expression: '${p.name}'}}\n"),
       {{expr, "c does not belong to p", "", "declare the relation under belongs_to or use a field of this entity", 6}},
       {}},
      {"a parent without that field", Family("    belongs_to: {p: 1-2}\n    fields: {x: {expression: '${p.nme}'}}\n"),
       {{expr, "p has no field nme", "id, name", "check the spelling", 7}},
       {}},
      {"the rest after the first point is the field",
       Family("    belongs_to: {p: 1-2}\n    fields: {x: {expression: '${p.a.b}'}}\n"),
       {{expr, "p has no field a.b", "id, name", "check the spelling", 7}},
       {}},
      {"a name that is no field is a note", Family("    fields: {x: {expression: '${ today }'}}\n"), {},
       {{expr, "the reference to today", reason}}},
      {"each reference checked, twice when written twice",
       Family("    fields: {x: {expression: 'a ${u} ${} ${  } ${u} ${unclosed'}}\n"), {},
       {{expr, "the reference to u", reason}, {expr, "the reference to u", reason}}},
      {"a parent that is no entity adds nothing further",
       Family("    belongs_to: {q: 1-2}\n    fields: {x: {expression: '${q.zzz}'}}\n"),
       {{"entities.c.belongs_to.q", "the recipe has no such entity", "p, c", "check the spelling or declare it", 6}},
       {}},
      {"a dollar without a brace is text", Family("    fields: {x: {expression: '$u {u}'}}\n"), {}, {}},
  };
  for (const RefCase& c : cases) {
    // One decoding gives both lists, and both are compared in full, so a note that turned into a
    // problem would fail twice.
    const Result r = Decode(c.text);
    EXPECT_EQ(r.Problems, c.want) << c.name;
    EXPECT_EQ(r.Unchecked, c.notes) << c.name;
  }
}

TEST(References, ALineIsGivenWhereTheExpressionHasOne) {
  // In block form the expression has a line of its own: fields is on 6, x on 7 and expression on
  // 8. The flow cases above cannot tell these apart, since all three share a line there.
  const Result r = Decode(Family("    fields:\n      x:\n        expression: '${p.id}'\n"));
  // ASSERT stops the test here if the count is wrong, because the first element is read next.
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_EQ(r.Problems[0].What, "c does not belong to p");
  EXPECT_EQ(r.Problems[0].Line, 8);
}

}  // namespace
}  // namespace vesk::recipeyaml
