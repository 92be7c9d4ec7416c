/*
 * Checks which rows the drawer makes, in what order the writer is called, and how a stop or
 * failure ends a run. Small builders turn a list of entities into a recipe and a matching plan,
 * since Run looks each planned table up in the recipe by name. Most tests pair them with a
 * scripted value source that logs its requests and a sink that records calls and rows, then
 * compare those logs with hand-written expectations. The agreement check is also called directly,
 * on a row with nothing drawn. The closing tests use the programs' own value source and a prepared
 * plan, comparing whole rows with a stored text and between two table sizes.
 */
#include "internal/app/generate/draw.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "internal/adapter/values/values.h"
#include "internal/app/generate/drawvalues_test.h"
#include "internal/app/generate/fakevalues_test.h"
#include "internal/app/generate/plan.h"

namespace vesk::generate {
namespace {

using testing::Asked;
using testing::CountingHalt;
using testing::DrawGenerator;
using testing::DrawValues;
using testing::Entity;
using testing::Gen;
using testing::Listed;
using testing::RecordingSink;
using testing::Typed;

// A table without a parent; its records come out with Parent -1. The columns are taken from the
// entity, so plan and recipe agree on field order.
dataset::Table TableOf(const recipe::Entity& e, int64_t rows) {
  return dataset::Table{e.Name, e.FieldNames(), rows, "", {}};
}

// Shares give the number of child rows for each parent row in turn. {2, 0, 1} makes three rows
// whose parents are 0, 0 and 2; parent 1 gets none.
dataset::Table ChildOf(const recipe::Entity& e, std::string parent, std::vector<int64_t> shares) {
  dataset::Table t = TableOf(e, 0);
  t.Parent = std::move(parent);
  t.Ownership = dataset::OwnershipOf(shares);
  // The row count is derived from the shares, replacing the 0 passed above, so the two cannot
  // disagree.
  t.Rows = t.Ownership.Rows();
  return t;
}

// The order of entities here need not match the plan's, because tables are drawn in plan order.
recipe::Recipe RecipeOf(std::vector<recipe::Entity> entities, std::string seed = "7") {
  recipe::Recipe r;
  r.Seed = std::move(seed);
  r.Locale = "en-US";
  r.Entities = std::move(entities);
  return r;
}

// The plan's own seed is left unset: the drawer takes its seed from the recipe.
Plan PlanOf(std::vector<dataset::Table> tables) {
  Plan p;
  p.Entities = std::move(tables);
  return p;
}

// A source with one plain generator that reads no partner, so a value it makes can be predicted
// with WordAt from the coordinate alone.
DrawValues Words() {
  DrawValues v;
  v.generators["word"] = {};
  return v;
}

// For tests where stopping is not the point: the halt is made here, so its count of questions is
// lost to the caller. Tests that need the count or a stop call Run themselves.
fault::Status Drawn(const Plan& plan, const recipe::Recipe& rec, const Values& values, RecordingSink& sink) {
  CountingHalt halt;
  return generate::Run(plan, rec, values, sink, halt);
}

// The recipe lists the entities in the reverse of plan order, so a drawer that followed the recipe
// would begin with z. Table z has no rows and must still get its Begin and End.
TEST(Run, WritesEveryTableFromBeginToEndInPlanOrderThenFinishes) {
  const auto a = Entity("a", {Gen("w", "word")});
  const auto b = Entity("b", {Gen("w", "word")});
  const auto z = Entity("z", {Gen("w", "word")});
  const DrawValues values = Words();
  RecordingSink sink;
  ASSERT_TRUE(Drawn(PlanOf({TableOf(a, 2), ChildOf(b, "a", {2, 0, 1}), TableOf(z, 0)}), RecipeOf({z, b, a}),
                    values, sink));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin a", "write", "write", "end a", "begin b", "write", "write",
                                                  "write", "end b", "begin z", "end z", "finish"}));
  std::vector<int64_t> parents;
  for (const auto& r : sink.records) parents.push_back(r.Parent);
  // The two rows of a have no parent. The three rows of b follow from {2, 0, 1}: parent row 0
  // twice, then parent row 2.
  EXPECT_EQ(parents, (std::vector<int64_t>{-1, -1, 0, 0, 2}));
}

// With two rows in a and one in b the questions are: table a, its row 0, its row 1, table b, its
// row 0. The count of answered questions therefore fixes exactly which writer calls come before
// the stop.
TEST(Run, AsksTheHaltBeforeEachTableAndEachRow) {
  const auto a = Entity("a", {Gen("w", "word")});
  const auto b = Entity("b", {Gen("w", "word")});
  const DrawValues values = Words();
  struct Case {
    int64_t after;  // questions answered before the stop
    std::vector<std::string> calls;
  };
  // A stop inside a table leaves it without its End. After three answers a is complete, so its End
  // is called and the refusal falls before b's Begin; after four, b has begun but gets no row.
  const Case cases[] = {
      {0, {}},
      {1, {"begin a"}},
      {2, {"begin a", "write"}},
      {3, {"begin a", "write", "write", "end a"}},
      {4, {"begin a", "write", "write", "end a", "begin b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    RecordingSink sink;
    CountingHalt halt(c.after);
    const auto got = generate::Run(PlanOf({TableOf(a, 2), TableOf(b, 1)}), RecipeOf({a, b}), values, sink, halt);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), fault::Kind::Interrupted);
    EXPECT_EQ(got.error().Text(), "stopped by the test");
    EXPECT_EQ(sink.calls, c.calls);
  }
  RecordingSink sink;
  CountingHalt halt;
  ASSERT_TRUE(generate::Run(PlanOf({TableOf(a, 2), TableOf(b, 1)}), RecipeOf({a, b}), values, sink, halt));
  // Two tables and three rows make five questions; none is asked before Finish.
  EXPECT_EQ(halt.asked, 5);
}

// Each case breaks one step and expects the kind and text of the failure unaltered, along with the
// calls that succeeded before it. The refused call itself is not in the sink's list, which is why
// a refused Begin leaves the list empty.
TEST(Run, EndsAtTheFirstFailureAndPassesItOnUnchanged) {
  const auto a = Entity("a", {Gen("w", "word"), Gen("x", "word")});
  const auto b = Entity("b", {Gen("w", "word")});
  DrawValues values = Words();
  struct Case {
    const char* name;
    std::string failOn;
    int64_t writes;
    std::string produceFails;
    std::string recipeLacks;
    fault::Kind kind;
    std::string text;
    std::vector<std::string> calls;
  };
  // For the refused Write, one write is let through and the second fails, so the list holds a
  // single write and no End. The entity missing from the recipe is noticed when its table's turn
  // comes: a is already complete and b has not begun.
  const Case cases[] = {
      {"a refused Begin", "begin a", -1, "", "", fault::Kind::IO, "refused begin a", {}},
      {"a refused Write", "write", 1, "", "", fault::Kind::IO, "disk full", {"begin a", "write"}},
      {"a refused End", "end a", -1, "", "", fault::Kind::IO, "refused end a", {"begin a", "write", "write"}},
      {"a refused Finish",
       "finish",
       -1,
       "",
       "",
       fault::Kind::IO,
       "refused finish",
       {"begin a", "write", "write", "end a", "begin b", "write", "end b"}},
      {"a failure of Produce", "", -1, "x", "", fault::Kind::Data, "no x today", {"begin a"}},
      {"an entity the recipe does not have",
       "",
       -1,
       "",
       "b",
       fault::Kind::Runtime,
       "the plan names an entity the recipe does not have: b",
       {"begin a", "write", "write", "end a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    sink.failOn = c.failOn;
    sink.failAfterWrites = c.writes;
    // The cases share one value source, so a failure set by an earlier case has to be cleared or
    // it would leak into the next.
    values.produceFails.clear();
    if (!c.produceFails.empty()) values.produceFails[c.produceFails] = "no x today";
    // The plan below still names b, so leaving it out of the recipe makes the two disagree.
    const auto rec = c.recipeLacks.empty() ? RecipeOf({a, b}) : RecipeOf({a});
    const auto got = Drawn(PlanOf({TableOf(a, 2), TableOf(b, 1)}), rec, values, sink);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().Text(), c.text);
    EXPECT_EQ(fault::InsteadOf(got.error()), "");
    EXPECT_EQ(sink.calls, c.calls);
  }
}

// The plan carries a different seed on purpose. A share of 50 over 40 rows gives a pattern of
// empty and filled rows that depends on the seed, so drawing with the plan's seed would show up as
// a different pattern.
TEST(Run, DrawsWithTheRecipesSeedNotThePlans) {
  recipe::Field n = Typed("n", "integer");
  n.HasEmptyShare = true;
  n.EmptyShare = 50;
  const auto e = Entity("a", {n});
  Plan plan = PlanOf({TableOf(e, 40)});
  plan.Seed = "other";
  // Which rows a share of half leaves empty follows the recipe's seed alone.
  std::vector<bool> want;
  // The share is made once, at row 0, and then asked about each row. The coordinate and purpose
  // must be the ones the drawer uses, or the expected pattern would be unrelated to the drawn one.
  const auto share = seed::Source("mine").MakeShare({"a", 0, "n", "empty:block"}, 50);
  for (int64_t r = 0; r < 40; ++r) want.push_back(share.Takes(r));
  const DrawValues values;
  RecordingSink sink;
  ASSERT_TRUE(Drawn(plan, RecipeOf({e}, "mine"), values, sink));
  std::vector<bool> got;
  for (const auto& r : sink.records) got.push_back(r.AbsentAt(0));
  EXPECT_EQ(got, want);
}

// Separates absent from empty: a value is absent because of its share, an expression or the lack
// of a source, while an empty text that a generator produced still counts as present.
TEST(Rows, LeaveValuesAbsentByShareExpressionOrWantOfSource) {
  recipe::Field gone = Gen("gone", "word");
  gone.HasEmptyShare = true;
  gone.EmptyShare = 100;
  // Copies the share of 100 as well, so only Required explains why this field keeps its value.
  recipe::Field kept = gone;
  kept.Name = "kept";
  kept.Required = true;
  recipe::Field expr = Gen("expr", "word");
  expr.Expression = "a + b";
  DrawValues values = Words();
  values.generators["blank"] = DrawGenerator().Constant("");
  struct Case {
    const char* name;
    std::vector<recipe::Field> fields;
    std::vector<bool> absent;  // of every row
  };
  // The second case expects no flags at all rather than a list of false ones, because a record
  // without absent values carries an empty flag list.
  const Case cases[] = {
      {"a share of 100, a required field with that share, an expression, a filled type, an unfilled type",
       {gone, kept, expr, Typed("typed", "integer"), Typed("plain", "text")},
       {true, false, true, false, true}},
      {"no value absent, an empty text produced included", {Gen("b", "blank"), Gen("w", "word")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = Entity("t", c.fields);
    RecordingSink sink;
    ASSERT_TRUE(Drawn(PlanOf({TableOf(e, 4)}), RecipeOf({e}), values, sink));
    ASSERT_EQ(sink.records.size(), 4u);
    for (const auto& r : sink.records) {
      EXPECT_EQ(r.Absent, c.absent);
      ASSERT_EQ(r.Values.size(), c.fields.size());
      // An absent field still has its slot, holding an empty text, so values stay aligned with
      // columns. With no flags expected, this loop checks nothing.
      for (size_t i = 0; i < c.absent.size(); ++i) {
        EXPECT_EQ(r.Values[i].empty(), c.absent[i]) << "column " << i;
      }
    }
  }
}

// The rules are listed in the wrong order for drawing: region needs city, and city needs country.
// The unbound w and country come first, by field position, then city, then region.
TEST(Rows, BoundFieldsFollowTheOthersInAgreementOrderSeeingTheirValues) {
  DrawValues values = Words();
  values.generators["country"] = DrawGenerator().Role("country");
  values.generators["city"] = DrawGenerator().Role("city").Reads({"country"});
  values.generators["region"] = DrawGenerator().Role("region").Reads({"city"});
  // The rule on region reads city, so it waits for the rule on city.
  const auto e = Entity("t", {Gen("region", "region"), Gen("w", "word"), Gen("city", "city"), Gen("country", "country")},
                        {{"region", "matches", {"city"}}, {"city", "matches", {"country"}}});
  RecordingSink sink;
  ASSERT_TRUE(Drawn(PlanOf({TableOf(e, 1)}), RecipeOf({e}), values, sink));
  const std::string w = values.WordAt({"t", 0, "w", "value"});
  const std::string country = values.WordAt({"t", 0, "country", "value"});
  // A generator that reads a role writes the value it was given into its own text, so the result
  // shows what was agreed on. The region text nests the city text, which nests the country.
  const std::string city = "city(country=" + country + ";)";
  EXPECT_EQ(values.produced, (std::vector<Asked>{{"t", 0, "w", "value", {}},
                                                 {"t", 0, "country", "value", {}},
                                                 {"t", 0, "city", "value", {{"country", country}}},
                                                 {"t", 0, "region", "value", {{"city", city}}}}));
  ASSERT_EQ(sink.records.size(), 1u);
  // Drawing order does not leak into the record: values sit in field order, with region first
  // although it was drawn last.
  EXPECT_EQ(sink.records[0].Values,
            (std::vector<std::string>{"region(city=" + city + ";)", w, city, country}));
}

// Partners a and b both play gender, and the rule names b last, so b's value replaces a's. When b
// comes out empty it contributes nothing and a's value stands.
TEST(Rows, AgreeOnTheLaterPartnerOfARoleAndOnNothingWithAnEmptyOne) {
  DrawValues values = Words();
  values.generators["gender"] = DrawGenerator().Role("gender");
  values.generators["blank"] = DrawGenerator().Role("gender").Constant("");
  values.generators["pesel"] = DrawGenerator().Reads({"gender"});
  struct Case {
    const char* name;
    std::string second;  // the later partner's generator
    std::string agreed;  // the partner whose value is agreed on
  };
  for (const Case& c : {Case{"the later partner wins", "gender", "b"}, Case{"an empty partner agrees on nothing",
                                                                          "blank", "a"}}) {
    SCOPED_TRACE(c.name);
    values.produced.clear();
    const auto e = Entity("t", {Gen("p", "pesel"), Gen("a", "gender"), Gen("b", c.second)},
                          {{"p", "matches", {"a", "b"}}});
    RecordingSink sink;
    ASSERT_TRUE(Drawn(PlanOf({TableOf(e, 1)}), RecipeOf({e}), values, sink));
    const std::string want = values.WordAt({"t", 0, c.agreed, "value"});
    // Field p is first in the entity but bound by the rule, so it is drawn after a and b and its
    // request is the last one logged.
    EXPECT_EQ(values.produced.back().agrees, (std::map<std::string, std::string>{{"gender", want}}));
  }
}

// Calls the check directly, because a run orders its rules beforehand and would not reach this
// state.
TEST(AgreementFor, RefusesToDrawAFieldBeforeABoundPartnerItReads) {
  DrawValues values = Words();
  values.generators["gender"] = DrawGenerator().Role("gender");
  values.generators["pesel"] = DrawGenerator().Reads({"gender"});
  const auto e = Entity("people", {Gen("p", "pesel"), Gen("g", "gender")});
  const recipe::Rule rule{"p", "matches", {"g"}};
  built row;
  // Two slots, neither drawn yet: the state in which p would wrongly be asked for before g.
  row.reset(2);
  const auto refused = agreementFor(rule, e, row, {"p", "g"}, values);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(refused.error().Text(),
            "entities.people: p was about to be drawn before g, whose value it reads, so the rules of this table were "
            "not put in order");
  // A partner that is not bound, or whose value the field does not read, is merely not agreed on yet.
  struct Case {
    std::set<std::string, std::less<>> bound;
    std::string generator;
  };
  // Each case removes one of the two conditions for refusal: first g is not bound, then p's
  // generator reads no role. Either way the result is an empty agreement, not a failure.
  for (const auto& c : {Case{{"p"}, "pesel"}, Case{{"p", "g"}, "word"}}) {
    SCOPED_TRACE(c.generator);
    auto other = e;
    other.Fields[0].Generator = c.generator;
    const auto got = agreementFor(rule, other, row, c.bound, values);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_TRUE(got->Fields().empty());
  }
}

// Each field reads the role the other plays, so neither can go first. Begin has been called by the
// time the circle is found, and no row is written.
TEST(Run, RefusesRulesInACircleWhenTheTableRunIsMade) {
  DrawValues values = Words();
  values.generators["x"] = DrawGenerator().Role("rx").Reads({"ry"});
  values.generators["y"] = DrawGenerator().Role("ry").Reads({"rx"});
  const auto e = Entity("t", {Gen("a", "x"), Gen("b", "y")}, {{"a", "matches", {"b"}}, {"b", "matches", {"a"}}});
  RecordingSink sink;
  const auto got = Drawn(PlanOf({TableOf(e, 2)}), RecipeOf({e}), values, sink);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), fault::Kind::Config);
  EXPECT_EQ(got.error().Text(),
            "entities.t.consistency: the rules of a, b wait on each other in a circle, so no row can draw them in any "
            "order");
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin t"}));
}

// The generator gives the same text for the plain purpose and a real word for a key attempt's
// purpose, so row 1 collides once and succeeds on its next attempt.
TEST(Rows, ARepeatedKeyIsDrawnAgainChangingOnlyItsParts) {
  DrawValues values = Words();
  values.generators["same"] = DrawGenerator().Constant("x").DrawnFor({"value:key#"});
  auto e = Entity("t", {Gen("k", "same"), Gen("w", "word")});
  e.PrimaryKey = {"k"};
  RecordingSink sink;
  ASSERT_TRUE(Drawn(PlanOf({TableOf(e, 2)}), RecipeOf({e}), values, sink));
  // Skips row 0's two requests, one for k and one for w.
  const std::vector<Asked> row1(values.produced.begin() + 2, values.produced.end());
  // The second attempt asks for the whole row again, but only the key part gets a new purpose. The
  // request for w is at the same coordinate as before, so its value does not change.
  EXPECT_EQ(row1, (std::vector<Asked>{{"t", 1, "k", "value", {}},
                                      {"t", 1, "w", "value", {}},
                                      {"t", 1, "k", "value:key#1", {}},
                                      {"t", 1, "w", "value", {}}}));
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].Values[0], "x");
  EXPECT_EQ(sink.records[1].Values,
            (std::vector<std::string>{values.WordAt({"t", 1, "k", "value:key#1"}), values.WordAt({"t", 1, "w", "value"})}));
}

// Through the value source that the programs use. Wide: a key and a unique
// field with room for 300 rows, instead of a unique field over five entries.
recipe::Recipe Orders(int64_t orders, bool wide = false) {
  recipe::Field id = Typed("id", "integer");
  id.MinValue = "1";
  // The key has to stay larger than the table: 500 values for 300 rows when wide, 99 for a handful
  // otherwise.
  id.MaxValue = wide ? "500" : "99";
  recipe::Field total = Typed("total", "decimal");
  total.MinValue = "0.50";
  total.MaxValue = "250";
  recipe::Field status = Listed("status", {"new", "paid", "sent", "paid"});
  recipe::Field tag = Listed("tag", {"red", "green", "blue", "grey", "gold"});
  // When unique, five entries allow at most five orders. Wide tables drop the uniqueness and rely
  // on code instead.
  tag.Unique = !wide;
  recipe::Field code = Typed("code", "integer");
  // The range holds 400 values. By the last of 300 rows, 299 are taken, so retries of unique
  // values are well exercised without running out.
  code.MinValue = "1000";
  code.MaxValue = "1399";
  code.Unique = true;
  recipe::Field account = Gen("account", "iban");
  account.HasEmptyShare = true;
  account.EmptyShare = 40;
  recipe::Field note = Gen("note", "uuid");
  // The expression leaves this field absent in the drawn rows even though it has a generator.
  note.Expression = "status";
  recipe::Field ref = Typed("ref", "uuid");
  recipe::Field pesel = Gen("pesel", "pesel");
  recipe::Field ean = Gen("ean", "ean");
  // Required outweighs the share of 100, so this field has a value in each row.
  ean.Required = true;
  ean.HasEmptyShare = true;
  ean.EmptyShare = 100;
  auto order = Entity("order", {id, total, status, tag, account, note, ref, pesel, ean});
  // Added only when wide, so the columns of the narrow table, and with them the stored rows, stay
  // as they are.
  if (wide) order.Fields.push_back(code);
  order.PrimaryKey = {"id"};
  order.Count = orders;
  order.HasCount = true;
  recipe::Field qty = Typed("qty", "integer");
  qty.MinValue = "1";
  qty.MaxValue = "9";
  auto line = Entity("line", {qty, Gen("currency", "currency"), Gen("card", "card")});
  line.Parents.push_back({"order", 0, 3});
  // The child is listed before its parent; the order in which the tables are drawn comes from the
  // prepared plan.
  return RecipeOf({line, order}, "golden");
}

// Lays a run out as text: a heading per table with its planned row count and columns, then one
// line per row, such as "0 parent=-1:" followed by its values. An absent value is shown as a dash,
// so it differs from a present but empty one. The stored rows depend on this exact layout.
std::string Shown(const RecordingSink& sink, const Plan& plan) {
  std::ostringstream out;
  for (const auto& t : plan.Entities) {
    out << "# " << t.Entity << " (" << t.Rows << " rows)";
    for (const auto& c : t.Columns) out << " " << c;
    out << "\n";
    int64_t n = 0;
    for (const auto& r : sink.Of(t.Entity)) {
      out << n++ << " parent=" << r.Parent << ":";
      for (size_t i = 0; i < r.Values.size(); ++i) out << " " << (r.AbsentAt(static_cast<int64_t>(i)) ? "-" : r.Values[i]);
      out << "\n";
    }
  }
  return out.str();
}

// The plan and the run use the same recipe and value source, and a failure of either is handed
// back instead of text.
fault::Result<std::string> DrawnOrders(int64_t orders) {
  const recipe::Recipe rec = Orders(orders);
  const values::Source source = values::New(rec.Locale, rec.Seed);
  CountingHalt halt;
  auto plan = Prepare(rec, source, halt);
  if (!plan) return fault::Fail(plan.error());
  RecordingSink sink;
  if (auto s = generate::Run(*plan, rec, source, sink, halt); !s) return fault::Fail(s.error());
  return Shown(sink, *plan);
}

// Compares the full text, so a change to a seed coordinate, a purpose, a value list or the layout
// fails here. Five orders use up all five unique tags: the last row can only take the one that is
// left.
TEST(Run, GivesTheGoldenRowsForItsSeed) {
  const auto got = DrawnOrders(5);
  ASSERT_TRUE(got) << got.error().Text();
  std::ifstream in("testdata/first_rows.txt");
  // The path is relative, so the test must run from the directory that holds testdata. When the
  // file cannot be opened, the message prints the drawn rows.
  ASSERT_TRUE(in) << "testdata/first_rows.txt is missing; the rows drawn are:\n" << *got;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(*got, want.str());
}

// The 3-row table is drawn first and kept; the 300-row table must then start with the same three
// rows, values and absent flags alike.
TEST(Run, FirstRowsAreTheSameWhateverTheTablesRowCount) {
  const values::Source source = values::New("en-US", "golden");
  std::vector<dataset::Record> first;
  for (const int64_t rows : {3, 300}) {
    SCOPED_TRACE(rows);
    // The wide form is needed because five unique tags could not fill 300 rows.
    const recipe::Recipe rec = Orders(rows, true);
    CountingHalt halt;
    auto plan = Prepare(rec, source, halt);
    ASSERT_TRUE(plan) << plan.error().Text();
    RecordingSink sink;
    ASSERT_TRUE(generate::Run(*plan, rec, source, sink, halt));
    const auto orders = sink.Of("order");
    ASSERT_EQ(orders.size(), static_cast<size_t>(rows));
    if (first.empty()) {
      first = orders;
      continue;
    }
    // Runs over the three kept rows; the size check above guarantees the larger table has them.
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(orders[i].Values, first[i].Values) << "row " << i;
      EXPECT_EQ(orders[i].Absent, first[i].Absent) << "row " << i;
    }
  }
}

}  // namespace
}  // namespace vesk::generate
