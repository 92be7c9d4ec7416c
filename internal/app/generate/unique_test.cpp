/*
 * Checks the bookkeeping that keeps unique values and primary keys from repeating, first piece by
 * piece and then through table runs. The run tests hand Drawn an entity, a row count and a
 * DrawValues whose generators they script; the rows land in a RecordingSink that Column reads
 * back, and a failed status goes to ExpectData. DrawValues also records what it was asked, which
 * shows the retries and domain questions behind a row. The last two tests build a table run
 * themselves to look at its key set.
 */
#include "internal/app/generate/unique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "internal/app/generate/draw.h"
#include "internal/app/generate/drawvalues_test.h"
#include "internal/app/generate/fakevalues_test.h"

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

// A hand-made plan of one table: planning would refuse many of these counts.
fault::Status Drawn(const recipe::Entity& e, int64_t rows, const Values& values, RecordingSink& sink) {
  recipe::Recipe rec;
  // Tests that work out a walk's start use seed::Source("7") themselves, so this seed and theirs
  // have to change together.
  rec.Seed = "7";
  rec.Entities = {e};
  Plan plan;
  plan.Entities = {dataset::Table{e.Name, e.FieldNames(), rows, "", {}}};
  CountingHalt halt;
  return generate::Run(plan, rec, values, sink, halt);
}

// The column is the field's position in the entity, and the values come back in the order the rows
// were written. Callers sort them where the seed decides which row gets which value.
std::vector<std::string> Column(const RecordingSink& sink, size_t column) {
  std::vector<std::string> got;
  for (const auto& r : sink.records) got.push_back(r.Values[column]);
  return got;
}

void ExpectData(const fault::Status& got, const std::string& text, const std::string& instead) {
  // A failed ASSERT leaves only this helper, not the calling test; it keeps error() from being
  // read on a status that succeeded.
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), fault::Kind::Data);
  EXPECT_EQ(got.error().Text(), text);
  EXPECT_EQ(fault::InsteadOf(got.error()), instead);
}

TEST(KeyOf, KeepsApartWhatAPlainJoinRunsTogether) {
  // Joined plainly, the first two cases would both be abc. In the last one z and a take one byte
  // each in UTF-8 and the other four letters two each, which makes 10.
  const struct {
    std::vector<std::string> parts;
    std::string key;
  } cases[] = {
      {{"ab", "c"}, "2:ab1:c"},
      {{"a", "bc"}, "1:a2:bc"},
      {{"", "x"}, "0:1:x"},
      {{"zażółć"}, "10:zażółć"},  // bytes, not characters
  };
  for (const auto& c : cases) EXPECT_EQ(keyOf(c.parts), c.key);
}

TEST(Walker, FindsTheNextFreePositionAscendingWithWrapAroundAndShortenedByJumps) {
  walker w = newWalker(6);
  std::set<int64_t> taken{1, 2, 3, 5};
  // Records each position the walker tests, in order, so that the positions a jump skipped show up
  // as missing.
  std::vector<int64_t> tested;
  auto freeOf = [&](int64_t at) {
    tested.push_back(at);
    return !taken.contains(at);
  };
  EXPECT_EQ(w.next(1, freeOf), 4);
  EXPECT_EQ(tested, (std::vector<int64_t>{1, 2, 3, 4}));
  // Every passed position now points at 4; the found one itself is tested again.
  EXPECT_EQ(w.jump, (std::unordered_map<int64_t, int64_t>{{1, 4}, {2, 4}, {3, 4}}));
  // The walker is not told that 4 was taken. The jump from 2 still leads there, 4 and then 5 turn
  // out taken, and the walk wraps round to 0. Skipping 3 untested is right only because a taken
  // position stays taken.
  taken.insert(4);
  tested.clear();
  EXPECT_EQ(w.next(2, freeOf), 0);
  EXPECT_EQ(tested, (std::vector<int64_t>{4, 5, 0}));
  taken.insert(0);
  tested.clear();
  EXPECT_EQ(w.next(3, freeOf), std::nullopt);
  // Only 0, found last time and so without a jump of its own, is tested.
  EXPECT_EQ(tested, (std::vector<int64_t>{0}));
  // With no positions there is nothing to find, even though the callback calls every position
  // free.
  walker none = newWalker(0);
  EXPECT_EQ(none.next(0, [](int64_t) { return true; }), std::nullopt);
}

// The claimed texts against a plain set over a long seeded run of inserts,
// withdrawals and look-ups: texts of every length on both sides of the ones
// kept in a slot, the empty one, texts that differ only at the end or by a
// trailing NUL, and a set that grows many times over.
TEST(TextSet, AgreesWithAPlainSetThroughGrowthAndWithdrawals) {
  textSet set;
  std::set<std::string> want;
  // The standard fixes this engine's output for a given seed, so the run is the same with every
  // library. The draws are reduced with % because the results of the standard distributions may
  // differ between libraries.
  std::mt19937_64 draw(7);
  auto textOf = [](uint64_t n) {
    // For example 5003 gives 3xxxxx, six bytes that fit in a slot, and 4997 gives 4997xxxxxx, ten
    // bytes that go to the buffer. Clearing comes before the NUL is added, so 11 gives the empty
    // text and 143 a text of one NUL.
    std::string t = std::to_string(n % 5000);
    t.append(n % 7, 'x');  // lengths from one digit to well past a slot
    if (n % 11 == 0) t.clear();
    if (n % 13 == 0) t.push_back('\0');
    return t;
  };
  for (int step = 0; step < 60000; ++step) {
    const std::string t = textOf(draw());
    // Half of the steps insert and a quarter erase, so the set keeps growing while erased slots
    // are left among the live ones.
    switch (draw() % 4) {
      case 0:
        set.erase(t);
        want.erase(t);
        break;
      case 1:
        ASSERT_EQ(set.contains(t), want.contains(t)) << t;
        break;
      default:
        ASSERT_EQ(set.insert(t), want.insert(t).second) << t;
    }
    // Checked after every step, so an erase of a text that was not there, or a repeated insert, is
    // caught if it moves the count.
    ASSERT_EQ(set.size(), want.size());
  }
  // The sweep looks up texts that were inserted, erased or never drawn, so it also finds an entry
  // lost or wrongly revived without its own step noticing.
  for (uint64_t n = 0; n < 40000; ++n) EXPECT_EQ(set.contains(textOf(n)), want.contains(textOf(n)));
}

TEST(UniqueSet, ClaimsOfARefusedAttemptAreWithdrawnAndOfAnAcceptedOneLast) {
  uniqueSet u;
  // Creating the empty set is what makes the field tracked. The field free gets none, so its
  // repeated claim succeeds.
  u.seen["code"];
  EXPECT_TRUE(u.claim("code", "a"));
  EXPECT_FALSE(u.claim("code", "a"));
  EXPECT_TRUE(u.claim("free", "a"));  // not tracked
  EXPECT_TRUE(u.claim("free", "a"));
  // Splits the claims into two attempts: a is kept here, so the later release withdraws b alone.
  u.keep();
  EXPECT_TRUE(u.claim("code", "b"));
  u.release();
  EXPECT_TRUE(u.free("code", "b"));
  EXPECT_FALSE(u.free("code", "a"));
  EXPECT_TRUE(u.pending.empty());
}

TEST(Unique, AListOfThreeGivesEachValueOnceAndAFourthRowFails) {
  DrawValues values;
  auto code = Listed("code", {"a", "b", "c"});
  code.Unique = true;
  const auto e = Entity("t", {code});
  RecordingSink three;
  ASSERT_TRUE(Drawn(e, 3, values, three));
  auto got = Column(three, 0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
  RecordingSink four;
  ExpectData(Drawn(e, 4, values, four),
             "entities.t.fields.code is unique and every one of the 3 values it can take in this row is already used, "
             "at row 4 of 4",
             "lower the count, drop unique, or widen what the field draws from");
  // The three good rows were written before the failure, and the refused fourth never reached the
  // sink.
  EXPECT_EQ(four.calls, (std::vector<std::string>{"begin t", "write", "write", "write"}));
}

TEST(Unique, RetriesAtTheirOwnPurposeWordsThenWalksTheDomain) {
  DrawValues values;
  // Each draw gives n0 while the domain counts four values, so after row 0 no draw can succeed and
  // rows 1 to 3 depend on the walk.
  values.generators["same"] = DrawGenerator().Size(4).Constant("n0");
  auto code = Gen("code", "same");
  code.Unique = true;
  const auto e = Entity("t", {code});
  RecordingSink sink;
  ASSERT_TRUE(Drawn(e, 4, values, sink));
  std::vector<std::string> purposes;
  for (const auto& a : values.produced) {
    // Rows count from 0 here, so this is the second row, the first one to find n0 taken.
    if (a.row == 1) purposes.push_back(a.purpose);
  }
  ASSERT_EQ(purposes.size(), 20u);
  EXPECT_EQ(purposes[0], "value");
  EXPECT_EQ(purposes[1], "value:unique#1");
  EXPECT_EQ(purposes[19], "value:unique#19");
  // Row 1 walks from its seeded start past the taken n0.
  const int64_t start = seed::Source("7").IntN({"t", 1, "code", "value:unique#walk"}, 4);
  // Only n0 is taken at this point: a start of 0 moves on to 1, and a start of 1, 2 or 3 is free
  // at once.
  EXPECT_EQ(sink.records[1].Values[0], "n" + std::to_string(start == 0 ? 1 : start));
  auto got = Column(sink, 0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"n0", "n1", "n2", "n3"}));
  // The field's domain was asked once for the table, not for every walk.
  EXPECT_EQ(values.domainAsked.size(), 1u);
}

TEST(Unique, AFieldThatCannotBeCountedFailsAfterTwentyUsedDraws) {
  DrawValues values;
  // No Size is given, so the domain cannot be counted and no walk can follow the failed draws.
  values.generators["same"] = DrawGenerator().Constant("x");
  auto code = Gen("code", "same");
  code.Unique = true;
  RecordingSink sink;
  ExpectData(Drawn(Entity("t", {code}), 5, values, sink),
             "entities.t.fields.code is unique and 20 draws in a row landed on a value already used, at row 2 of 5. "
             "This build does not count how many values the field can take, so it cannot tell whether any are left",
             "lower the count, drop unique, or draw the field from a list under values");
}

TEST(Unique, ABoundFieldsDomainIsAskedAgainForEveryWalk) {
  DrawValues values;
  values.generators["gender"] = DrawGenerator().Role("gender").Constant("g");
  // The generator reads the gender of the row, so its domain may differ from row to row and one
  // remembered answer would not do for the table.
  values.generators["follow"] = DrawGenerator().Reads({"gender"}).Size(3).Constant("n0");
  auto code = Gen("code", "follow");
  code.Unique = true;
  const auto e = Entity("t", {code, Gen("g", "gender")});
  RecordingSink sink;
  ASSERT_TRUE(Drawn(e, 3, values, sink));
  std::vector<Asked> asked;
  for (const auto& a : values.domainAsked) asked.push_back(a);
  ASSERT_EQ(asked.size(), 2u);  // rows 1 and 2 walk
  // The question carries the value of g although g is listed after code, so g has to be drawn
  // before code's domain is asked.
  EXPECT_EQ(asked[0], (Asked{"t", 1, "code", "value", {{"gender", "g"}}}));
  EXPECT_EQ(asked[1].row, 2);
}

TEST(Unique, ARefusedRowAttemptGivesBackTheValuesItClaimed) {
  DrawValues values;
  values.generators["same"] = DrawGenerator().Constant("x").DrawnFor({"value:key#"});
  // Two values for two rows: row 0 uses one, which leaves row 1 a single free value to claim.
  auto u = Listed("u", {"a", "b"});
  u.Unique = true;
  auto e = Entity("t", {Gen("k", "same"), u});
  e.PrimaryKey = {"k"};
  // Row 1's first attempt repeats the key after claiming the last free value
  // of u; the second attempt can only succeed if that claim was withdrawn.
  RecordingSink sink;
  ASSERT_TRUE(Drawn(e, 2, values, sink)) << sink.calls.size();
  auto got = Column(sink, 1);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(sink.records[0].Values[0], "x");
  EXPECT_NE(sink.records[1].Values[0], "x");
}

TEST(Keys, TwoPartsOfTwoAndThreeValuesMakeSixKeysAndTheSeventhRowFails) {
  DrawValues values;
  auto e = Entity("t", {Listed("a", {"x", "y"}), Listed("b", {"1", "2", "3"}), Typed("n", "integer")});
  e.PrimaryKey = {"a", "b"};
  RecordingSink six;
  ASSERT_TRUE(Drawn(e, 6, values, six));
  std::set<std::pair<std::string, std::string>> keys;
  // Six rows giving six different pairs means that each of the 2 times 3 combinations came exactly
  // once. The field n is no part of the key and does not count.
  for (const auto& r : six.records) keys.insert({r.Values[0], r.Values[1]});
  EXPECT_EQ(keys.size(), 6u);
  RecordingSink seven;
  ExpectData(Drawn(e, 7, values, seven),
             "entities.t.primary_key: every one of the 6 keys the fields can make is already used, at row 7 of 7",
             "lower the count, or add a field to the key");
  EXPECT_EQ(seven.records.size(), 6u);
}

TEST(Keys, AWalkForcesThePartsToTheFirstFreeKeyFromItsSeededStart) {
  DrawValues values;
  values.generators["same"] = DrawGenerator().Size(3).Constant("n0");
  auto e = Entity("t", {Gen("k", "same"), Gen("w", "same")});
  e.PrimaryKey = {"k"};
  RecordingSink sink;
  ASSERT_TRUE(Drawn(e, 3, values, sink));
  // The field name in the coordinate is empty because the walk picks a key for the whole row,
  // while a unique field walks under its own name.
  const int64_t start = seed::Source("7").IntN({"t", 1, "", "value:key#walk"}, 3);
  EXPECT_EQ(sink.records[0].Values, (std::vector<std::string>{"n0", "n0"}));
  // The key is forced; the other field is drawn at attempt 0 as before.
  EXPECT_EQ(sink.records[1].Values, (std::vector<std::string>{"n" + std::to_string(start == 0 ? 1 : start), "n0"}));
  auto got = Column(sink, 0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"n0", "n1", "n2"}));
}

TEST(Keys, KeysThatCannotBeCountedFailAfterTwentyAttempts) {
  DrawValues values;
  values.generators["same"] = DrawGenerator().Constant("x");
  values.generators["gender"] = DrawGenerator().Role("gender");
  values.generators["follow"] = DrawGenerator().Reads({"gender"}).Size(3).Constant("x");
  struct Case {
    const char* name;
    recipe::Entity entity;
  };
  // Here the generator has no size at all; the bound case below has a size of 3 and must still end
  // in the same failure.
  auto free = Entity("t", {Gen("k", "same")});
  free.PrimaryKey = {"k"};
  // A part that agrees with another field makes the keys uncountable, even with a countable domain.
  auto bound = Entity("t", {Gen("k", "follow"), Gen("g", "gender")});
  bound.PrimaryKey = {"k"};
  for (const auto& c : {Case{"free text", free}, Case{"a bound part", bound}}) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    ExpectData(Drawn(c.entity, 3, values, sink),
               "entities.t.primary_key: 20 attempts in a row built a key an earlier row already has, at row 2 of 3. "
               "This build does not count how many keys the fields can make, so it cannot tell whether any are left",
               "lower the count, or add a field to the key");
  }
}

TEST(Keys, NoKeySetWithAUniquePartOrPartsThatAreAlwaysEmpty) {
  DrawValues values;
  values.generators["same"] = DrawGenerator().Constant("x");
  auto uniquePart = Gen("u", "same");
  uniquePart.Unique = true;
  auto expr = Gen("e", "same");
  expr.Expression = "1";
  struct Case {
    const char* name;
    std::vector<recipe::Field> fields;
    std::vector<std::string> key;
    bool hasKey;
  };
  // If u never repeats, no pair of k and u can, so a key set would add nothing. In the other cases
  // the parts that cannot be used, among them a name that is no field, are left out, and a key set
  // exists only if one part remains.
  const Case cases[] = {
      {"a unique part", {Gen("k", "same"), uniquePart}, {"k", "u"}, false},
      {"every part an expression", {expr, Typed("plain", "text")}, {"e", "plain", "missing"}, false},
      {"one usable part among them", {expr, Gen("k", "same")}, {"e", "k"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Entity("t", c.fields);
    e.PrimaryKey = c.key;
    const auto run = newTableRun(dataset::Table{"t", e.FieldNames(), 2, "", {}}, e, values, seed::Source("7"));
    ASSERT_TRUE(run) << run.error().Text();
    // Has to stop the test on a mismatch, since the names are read through the optional below.
    ASSERT_EQ(run->key.has_value(), c.hasKey);
    if (c.hasKey) {
      EXPECT_EQ(run->key->names, (std::set<std::string, std::less<>>{"k"}));
    }
  }
}

TEST(Keys, PartValuesAtAPositionVaryTheLastPartFastest) {
  keySet k = newKeySet({Listed("a", {"x", "y"}), Listed("b", {"1", "2", "3"})});
  DrawValues values;
  const auto e = Entity("t", k.parts);
  auto run = newTableRun(dataset::Table{"t", e.FieldNames(), 1, "", {}}, e, values, seed::Source("7"));
  ASSERT_TRUE(run);
  // Must come before size and valuesAt are used: it settles the domains and the size that they
  // rest on.
  ASSERT_TRUE(k.countable(*run));
  EXPECT_EQ(k.size, 6);
  std::vector<std::vector<std::string>> got;
  // Position 4, for example, is 1 times 3 plus 1, which gives y from the first part and 2 from the
  // second.
  for (int64_t p = 0; p < 6; ++p) got.push_back(k.valuesAt(p));
  EXPECT_EQ(got, (std::vector<std::vector<std::string>>{
                     {"x", "1"}, {"x", "2"}, {"x", "3"}, {"y", "1"}, {"y", "2"}, {"y", "3"}}));
}

}  // namespace
}  // namespace vesk::generate
