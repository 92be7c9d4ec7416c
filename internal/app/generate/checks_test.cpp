/*
 * Runs the planning checks against a FakeValues whose answers each test sets by hand, so a refusal
 * can be traced to one setting. Refusals are compared by kind, full sentence and suggestion, and
 * notes by their whole list in order, which makes the wording part of what is tested. Most tests
 * change one thing between a passing and a failing call, to show that this thing alone decides.
 * Each test builds its own values, so none depends on another having run.
 */
#include "internal/app/generate/checks.h"

#include <gtest/gtest.h>

#include "internal/app/generate/fakevalues_test.h"

namespace vesk::generate {
namespace {

using testing::Entity;
using testing::FakeValues;
using testing::Gen;
using testing::Listed;
using testing::PeopleValues;
using testing::Typed;

struct Refusal {
  fault::Kind kind;
  std::string text;
  // Empty when the error is expected to carry no suggestion.
  std::string instead;
};

void ExpectRefused(const fault::Status& s, const Refusal& want) {
  // Stops this helper when the check passed, because there would be no error to read below. It
  // does not stop the calling test, so later cases of a table still run.
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind(), want.kind);
  EXPECT_EQ(s.error().Text(), want.text);
  EXPECT_EQ(fault::InsteadOf(s.error()), want.instead);
}

TEST(CheckGenerators, RefusesTheFirstFieldThatCannotBeGenerated) {
  FakeValues values = PeopleValues();
  values.refusedEntries = {{"toolong", "is 7 characters, over the max_length of 5"}};
  values.generators["zip"] = {std::nullopt, {}, "this generator makes US postal codes, not ones for pl-PL", 10};
  // The fake's refusals are keyed by type name, so any integer field with a bound gets this
  // answer, suggestion included. The decimal entry has no suggestion, which covers the branch that
  // adds none.
  values.typeFitsFails["integer"] = {"min_value 9 is above max_value 1", "swap the bounds"};
  values.typeFitsFails["decimal"] = {"max_length 1 leaves no room for a decimal", ""};
  recipe::Field bounded = Typed("n", "integer");
  bounded.MinValue = "9";
  bounded.MaxValue = "1";
  recipe::Field shortDecimal = Typed("d", "decimal");
  // No minimum or maximum is set on this field, so only HasMaxLength can lead the check to
  // TypeFits.
  shortDecimal.HasMaxLength = true;
  shortDecimal.MaxLength = 1;
  struct Case {
    const char* name;
    recipe::Field field;
    Refusal want;
  };
  const Case cases[] = {
      {"the first listed entry that does not suit, at position 0",
       Listed("code", {"toolong", "ok", "toolong"}),
       {fault::Kind::Config, "entities.t.fields.code.values[0]: is 7 characters, over the max_length of 5",
        "change the entry, or the type or max_length it has to fit"}},
      {"a later entry at its own position",
       Listed("code", {"ok", "fine", "toolong"}),
       {fault::Kind::Config, "entities.t.fields.code.values[2]: is 7 characters, over the max_length of 5",
        "change the entry, or the type or max_length it has to fit"}},
      {"an unknown generator, the names listed",
       Gen("code", "nope"),
       {fault::Kind::Config,
        "entities.t.fields.code: this build has no generator called \"nope\". It has birth_date, city, gender, pesel, "
        "word, zip",
        ""}},
      {"a generator that cannot produce in the locale",
       Gen("code", "zip"),
       {fault::Kind::Config, "entities.t.fields.code: this generator makes US postal codes, not ones for pl-PL", ""}},
      {"a bounded type that cannot be filled, its try sentence kept",
       bounded,
       {fault::Kind::Config, "entities.t.fields.n: min_value 9 is above max_value 1", "swap the bounds"}},
      {"a maximum length counts as a bound",
       shortDecimal,
       {fault::Kind::Config, "entities.t.fields.d: max_length 1 leaves no room for a decimal", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plan plan;
    // A field before the faulty one passes, so the check goes on in order.
    const recipe::Entity e = Entity("t", {Gen("ok", "word"), c.field});
    ExpectRefused(checkGenerators(e, values, "pl-PL", plan), c.want);
  }
}

// With nothing to list, the sentence must end in "none" and not break off after "It has".
TEST(CheckGenerators, NamesNoneWhenThereIsNoGenerator) {
  FakeValues values;
  Plan plan;
  auto s = checkGenerators(Entity("t", {Gen("code", "x")}), values, "", plan);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "entities.t.fields.code: this build has no generator called \"x\". It has none");
}

TEST(CheckGenerators, NotesWhatWillStayEmptyAndChecksListsAlone) {
  FakeValues values = PeopleValues();
  values.generators["zip"] = {std::nullopt, {}, "not in this locale", 10};
  recipe::Field listedUnknown = Listed("size", {"S", "M"});
  // The unknown name would be refused if it were looked up. The test passes because the list is
  // taken first.
  listedUnknown.Generator = "no-such-generator";
  recipe::Field expression = Gen("total", "zip");
  // The generator named here cannot produce, so a refusal would show that the expression had not
  // been taken before it.
  expression.Expression = "a + b";
  // The quote inside the type name shows that the note escapes it.
  recipe::Field unbounded = Typed("flag", "bool\"ean");
  const recipe::Entity e = Entity("t", {listedUnknown, expression, unbounded, Typed("n", "integer")});
  Plan plan;
  ASSERT_TRUE(checkGenerators(e, values, "", plan));
  // Only two of the four fields leave a note: the list is filled from its entries, and integer is
  // a type these values produce. The order is that of the recipe.
  const std::vector<Note> want{
      {"entities.t.fields.total", "expressions are not evaluated by this build, so the column will be empty"},
      {"entities.t.fields.flag",
       "this build produces no value for a field declared only as \"bool\\\"ean\", so the column will be empty"},
  };
  EXPECT_EQ(plan.Notes, want);
}

// Takes its field by value, so it can wrap a freshly made field and leaves a named one unchanged.
recipe::Field Unique(recipe::Field f) {
  f.Unique = true;
  return f;
}

TEST(CheckDomains, RefusesAUniqueFieldWithTooFewValues) {
  FakeValues values = PeopleValues();
  struct Case {
    const char* name;
    recipe::Field field;
    int64_t rows;
    std::string refused;  // empty: passes
  };
  // Three values for four rows would be refused if this field were counted. The copy below differs
  // only in being required, which cancels the empty share and brings the refusal back.
  recipe::Field emptied = Unique(Listed("c", {"a", "b", "c"}));
  emptied.HasEmptyShare = true;
  emptied.EmptyShare = 100;
  recipe::Field required = emptied;
  required.Required = true;
  recipe::Field expression = Unique(Listed("c", {"a"}));
  // One listed value cannot serve four rows, so the case passes only because an expression leaves
  // the column blank.
  expression.Expression = "x";
  const Case cases[] = {
      {"three listed values for three rows", Unique(Listed("c", {"a", "b", "c"})), 3, ""},
      {"three listed values for four rows", Unique(Listed("c", {"a", "b", "c"})), 4,
       "entities.t.fields.c is unique and can take 3 different values, and the table has 4 rows"},
      {"values that cannot be counted", Unique(Gen("c", "word")), 1000000, ""},
      {"a field that is always empty", emptied, 4, ""},
      {"a required field is not always empty", required, 4,
       "entities.t.fields.c is unique and can take 3 different values, and the table has 4 rows"},
      {"a field left blank", expression, 4, ""},
      {"a table of no rows", Unique(Listed("c", {"a"})), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = checkDomains(Entity("t", {c.field}), c.rows, values);
    if (c.refused.empty()) {
      // The error is read only when the expectation fails, so a passing status is not asked for
      // one.
      EXPECT_TRUE(s) << s.error().Text();
    } else {
      ExpectRefused(s, {fault::Kind::Data, c.refused, "lower the count, drop unique, or widen what the field draws from"});
    }
  }
}

TEST(CheckDomains, PassesOnTheGeneratorsFailureForAnEmptySet) {
  FakeValues values = PeopleValues();
  values.fieldSizes["c"] = 0;
  // An empty set alone is not what ends the check: the failure of Produce does, and its sentence
  // comes back without a place in front.
  values.produceFails["c"] = "no city in this region";
  auto s = checkDomains(Entity("t", {Gen("c", "word")}), 5, values);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind(), fault::Kind::Data);
  EXPECT_EQ(s.error().Text(), "no city in this region");

  // A value produced all the same lets the check go on; no rows, no question.
  values.produceFails.clear();
  EXPECT_TRUE(checkDomains(Entity("t", {Gen("c", "word")}), 5, values));
  recipe::Field unique = Gen("c", "word");
  // The same empty set now meets the unique rule. Since a value was produced, the check goes on to
  // compare 0 with 5 rows and refuses in its own words.
  unique.Unique = true;
  auto refused = checkDomains(Entity("t", {unique}), 5, values);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "entities.t.fields.c is unique and can take 0 different values, and the table has 5 rows");
  // Cleared so that the count below covers only the call with no rows.
  values.domainQuestions = 0;
  EXPECT_TRUE(checkDomains(Entity("t", {Gen("c", "word")}), 0, values));
  EXPECT_EQ(values.domainQuestions, 0);
}

TEST(CheckDomains, DoesNotCountBoundFields) {
  FakeValues values = PeopleValues();
  // sex is unique with 2 values, but a rule binds it, so it is not counted.
  recipe::Entity e = Entity("p", {Unique(Gen("sex", "gender")), Gen("born", "birth_date")},
                            {{"sex", "derived_from", {"born"}}});
  EXPECT_TRUE(checkDomains(e, 10, values));
  // Without the rule the same field is counted, and its 2 values fall short of 10 rows. This shows
  // that the rule was the reason for the pass above.
  e.Consistency.clear();
  EXPECT_FALSE(checkDomains(e, 10, values));
}

TEST(CheckKey, CountsTheKeysTheFieldsCanMake) {
  FakeValues values = PeopleValues();
  // Sizes are set per field name. Field c is left out on purpose: its generator's values cannot be
  // counted, which the case with key a and c relies on.
  values.fieldSizes = {{"a", 10}, {"b", 5}, {"z", 0}};
  const auto entity = [](std::vector<recipe::Field> fields, std::vector<std::string> key) {
    recipe::Entity e = Entity("t", std::move(fields));
    e.PrimaryKey = std::move(key);
    return e;
  };
  recipe::Field blank = Gen("x", "word");
  blank.Expression = "1";
  struct Case {
    const char* name;
    recipe::Entity e;
    int64_t rows;
    int64_t keys;  // 0 with refused false: passes
    bool refused;
  };
  // The first two cases stand on either side of the limit: 10 x 5 makes 50 keys, enough for 50
  // rows and one short for 51. With 9 rows field a suffices alone, so b is not needed. In the
  // empty-set case z comes first and brings the product to 0, and the 10 values of a leave it
  // there.
  const Case cases[] = {
      {"10 x 5 for 50 rows", entity({Gen("a", "word"), Gen("b", "word")}, {"a", "b"}), 50, 0, false},
      {"10 x 5 for 51 rows", entity({Gen("a", "word"), Gen("b", "word")}, {"a", "b"}), 51, 50, true},
      {"a unique part: nothing checked", entity({Gen("a", "word"), Unique(Gen("b", "word"))}, {"a", "b"}), 51, 0, false},
      {"a part that cannot be counted passes", entity({Gen("a", "word"), Gen("c", "word")}, {"a", "c"}), 51, 0, false},
      {"enough keys before the last part", entity({Gen("a", "word"), Gen("b", "word")}, {"a", "b"}), 9, 0, false},
      {"names that are no field and blank fields are passed over",
       entity({Gen("a", "word"), blank}, {"gone", "x", "a"}), 11, 10, true},
      {"an empty set makes no key", entity({Gen("z", "word"), Gen("a", "word")}, {"z", "a"}), 3, 0, true},
      {"no part left", entity({blank}, {"x"}), 3, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = checkKey(c.e, c.rows, {}, values);
    if (!c.refused) {
      EXPECT_TRUE(s) << s.error().Text();
      continue;
    }
    ExpectRefused(s, {fault::Kind::Data,
                      "entities.t.primary_key: the fields of the key can make " + std::to_string(c.keys) +
                          " different keys, and the table has " + std::to_string(c.rows) + " rows",
                      "lower the count, add a field to the key, or widen what its fields draw from"});
  }
  // A bound part makes the keys uncountable here.
  EXPECT_TRUE(checkKey(entity({Gen("a", "word"), Gen("b", "word")}, {"a", "b"}), 51, {"b"}, values));
}

TEST(KeyParts, TakesTheFieldsThatCanBeFilled) {
  FakeValues values = PeopleValues();
  recipe::Field expression = Gen("e", "word");
  expression.Expression = "1";
  recipe::Entity e = Entity("t", {Gen("a", "word"), expression, Typed("n", "integer"), Typed("f", "flag")});
  // The key order differs from the field order on purpose: a is declared first but must come out
  // last. Three names drop out, one for naming no field, one for its expression and one for a type
  // that is not produced.
  e.PrimaryKey = {"n", "missing", "e", "f", "a"};
  auto parts = keyParts(e, values);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].Name, "n");
  EXPECT_EQ((*parts)[1].Name, "a");

  // One unique part is enough to give nothing back, although n still qualifies.
  e.Fields[0].Unique = true;
  EXPECT_FALSE(keyParts(e, values));
  // Both names are blank fields, so no part remains. The unique field is no longer in the key and
  // plays no part in this answer.
  e.PrimaryKey = {"e", "f"};
  EXPECT_FALSE(keyParts(e, values));
}

TEST(NotesFor, SaysWhichPartnersAreGeneratedIndependently) {
  FakeValues values = PeopleValues();
  // Of the four partners of pesel, born gets no note because its role is one pesel reads, and
  // ghost gets none because no such field exists. Field n has no generator, so its partner town,
  // which has a role, passes in silence and only nick is noted.
  const recipe::Entity e = Entity(
      "person", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("town", "city"), Gen("nick", "word"),
                 Typed("n", "integer")},
      {{"pesel", "matches", {"born", "town", "nick", "ghost"}}, {"n", "matches", {"town", "nick"}}});
  const std::vector<Note> want{
      {"entities.person.consistency.pesel",
       "pesel is asked to agree with town, and pesel takes no account of city, so the two are generated independently"},
      {"entities.person.consistency.pesel",
       "pesel is asked to agree with nick, and nick plays no role an identifier can read, so the two are generated "
       "independently"},
      {"entities.person.consistency.n",
       "n is asked to agree with nick, and nick plays no role an identifier can read, so the two are generated "
       "independently"},
  };
  EXPECT_EQ(notesFor(e, values), want);
}

}  // namespace
}  // namespace vesk::generate
