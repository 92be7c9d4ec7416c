/*
 * Checks how a recipe becomes a Plan: the order of its tables, how child rows are shared out over
 * parent rows, the refusals with their exact texts, the stop control, and the notes and rules that
 * planning adds. Small builders put a recipe together, Planned runs it through PrepareWithin with
 * fresh values and its own halt, and Order or SharesOf turns the plan into something to compare.
 * Several tests work out the expected answer a second way, by a plain slow method or straight from
 * the seed's draws, so a changed purpose, width or order of draws shows up even when the plan
 * still looks valid.
 */
#include "internal/app/generate/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include "internal/app/generate/fakevalues_test.h"

namespace vesk::generate {
namespace {

using testing::CountingHalt;
using testing::Entity;
using testing::FakeValues;
using testing::Gen;
using testing::Listed;
using testing::PeopleValues;

// HasCount is set beside Count because zero is a real count: Counted("A", 0) asks for an empty
// table, while a child made by Uncounted leaves its number of rows to the relation.
recipe::Entity Counted(std::string name, int64_t count, std::vector<recipe::Field> fields = {}) {
  recipe::Entity e = Entity(std::move(name), std::move(fields));
  e.Count = count;
  e.HasCount = true;
  return e;
}

// Appends instead of replacing, so two nested calls give an entity with two parents, which
// RefusesRelationsItCannotOrder relies on. min and max bound the children of one parent row, both
// ends included.
recipe::Entity Child(recipe::Entity e, std::string parent, int64_t min, int64_t max) {
  e.Parents.push_back({std::move(parent), min, max});
  return e;
}

recipe::Entity Uncounted(std::string name) { return Entity(std::move(name), {}); }

recipe::Recipe Of(std::vector<recipe::Entity> entities, std::string seed = "7") {
  recipe::Recipe r;
  r.Seed = std::move(seed);
  r.Locale = "pl-PL";
  r.Tag = "nightly";
  r.Entities = std::move(entities);
  return r;
}

// Counts children per parent by walking the child rows, so owners 0, 0, 2 over 3 parents give 2,
// 0, 1. A parent without children keeps its zero. Each owner has to lie between 0 and parents - 1,
// because it is used as the index.
std::vector<int64_t> SharesOf(const dataset::Table& t, int64_t parents) {
  std::vector<int64_t> shares(static_cast<size_t>(parents), 0);
  for (int64_t row = 0; row < t.Ownership.Rows(); ++row) ++shares[static_cast<size_t>(t.Ownership.ParentOf(row))];
  return shares;
}

std::vector<std::string> Order(const Plan& p) {
  std::vector<std::string> names;
  for (const auto& t : p.Entities) names.push_back(t.Entity);
  return names;
}

// Values and halt are built anew for each call, so nothing carries over from one plan to the next.
// Tests that read the halt afterwards or add generators call Prepare themselves. A small limit
// brings the bookkeeping bound within reach of a hundred parents.
fault::Result<Plan> Planned(const recipe::Recipe& r, int64_t limit = MaxPlanBytes) {
  FakeValues values = PeopleValues();
  CountingHalt halt;
  return PrepareWithin(r, values, halt, limit);
}

void ExpectRefused(const fault::Result<Plan>& got, fault::Kind kind, const std::string& text,
                   const std::string& instead = "") {
  // Leaves this helper when a plan came back, since the lines below read the error of a failure.
  // The calling test itself goes on.
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), kind);
  EXPECT_EQ(got.error().Text(), text);
  EXPECT_EQ(fault::InsteadOf(got.error()), instead);
}

// The first pass places A and D, the second B and the third C, so D comes before B although B is
// written earlier. The rows add up to 2 + 2 + 2 + 1 = 7.
TEST(Prepare, OrdersEveryTableAfterTheOneItBelongsTo) {
  auto got = Planned(Of({Child(Counted("C", 2), "B", 1, 1), Child(Counted("B", 2), "A", 1, 1), Counted("A", 2),
                     Counted("D", 1)}));
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(Order(*got), (std::vector<std::string>{"A", "D", "B", "C"}));
  EXPECT_EQ(got->Seed, "7");
  EXPECT_EQ(got->Locale, "pl-PL");
  EXPECT_EQ(got->Tag, "nightly");
  EXPECT_EQ(got->TotalRows(), 7);
}

// The order as passes over the recipe give it: in each pass every entity not
// yet placed whose parent is placed is placed at once.
std::optional<std::vector<size_t>> ByPasses(const recipe::Recipe& rec) {
  std::vector<size_t> order;
  // Entities are done by index but placed by name, because names may repeat: two entities called
  // n1 are both put in the order, and the first of them already lets the children of n1 follow.
  std::vector<bool> done(rec.Entities.size(), false);
  std::set<std::string> placed;
  while (order.size() < rec.Entities.size()) {
    bool any = false;
    for (size_t i = 0; i < rec.Entities.size(); ++i) {
      const auto& e = rec.Entities[i];
      // Looks at the first parent alone, as the recipes compared here give an entity at most one.
      // A name placed earlier in the same pass already counts, so A followed by its child B takes
      // a single pass.
      if (done[i] || (!e.Parents.empty() && !placed.contains(e.Parents.front().Entity))) continue;
      done[i] = true;
      placed.insert(e.Name);
      order.push_back(i);
      any = true;
    }
    // A pass that places nothing would repeat forever: what is left waits on a loop or on a name
    // that no entity has.
    if (!any) return std::nullopt;
  }
  return order;
}

// Holds inDependencyOrder to the result of ByPasses, both in the order among unrelated entities
// and in which recipes have no order at all.
TEST(DependencyOrder, IsTheOrderOfPassesOverTheRecipe) {
  struct Case {
    std::string name;
    recipe::Recipe r;
  };
  std::vector<Case> cases;
  // A chain written children first takes one pass a link.
  std::vector<recipe::Entity> chain;
  // e300 is written first and e0 last, so each pass can place just one entity and the chain takes
  // 301 passes. Reversed, it is placed in one.
  for (int i = 300; i > 0; --i) chain.push_back(Child(Counted("e" + std::to_string(i), 1), "e" + std::to_string(i - 1), 1, 1));
  chain.push_back(Counted("e0", 1));
  cases.push_back({"a chain written children first", Of(chain)});
  std::reverse(chain.begin(), chain.end());
  cases.push_back({"a chain in recipe order", Of(chain)});
  // Trees and ties of every shape, one relation each, drawn from a fixed seed.
  uint64_t draw = 12345;
  const auto next = [&](uint64_t below) {
    // A linear congruential step; the unsigned product wraps modulo 2^64 by definition, so the
    // shapes are the same on every run. The shift keeps the upper 31 bits, because the low bits of
    // such a generator repeat in short cycles.
    draw = draw * 6364136223846793005ULL + 1442695040888963407ULL;
    return (draw >> 33) % below;
  };
  for (int shape = 0; shape < 40; ++shape) {
    const size_t n = 1 + next(30);
    std::vector<recipe::Entity> es;
    for (size_t i = 0; i < n; ++i) {
      // Names repeat now and then, and a parent may name no entity or close a loop.
      recipe::Entity e = Counted("n" + std::to_string(next(n + 2)), 1);
      // About three in four entities get a parent. Entity numbers run to n + 1 and parent numbers
      // to n + 2, so with n = 3 a parent called n5 can be drawn but never exists.
      if (next(4) != 0) e = Child(std::move(e), "n" + std::to_string(next(n + 3)), 1, 1);
      es.push_back(std::move(e));
    }
    cases.push_back({"drawn shape " + std::to_string(shape), Of(std::move(es))});
  }
  size_t refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto want = ByPasses(c.r);
    const auto got = inDependencyOrder(c.r);
    // Ends the test on a disagreement, because the lines below read either the error or the order
    // in got, depending on want.
    ASSERT_EQ(static_cast<bool>(got), want.has_value());
    if (!want) {
      ++refused;
      EXPECT_EQ(got.error().Text(), "the relations form a loop, so no entity can be produced before the one it belongs to");
      continue;
    }
    EXPECT_EQ(*got, *want);
  }
  // The drawn shapes hold both kinds.
  EXPECT_GT(refused, 0u);
  // Both chains have an order, so a count below cases.size() - 2, here 40, means that at least one
  // drawn shape was ordered as well.
  EXPECT_LT(refused, cases.size() - 2);
}

TEST(Prepare, RefusesRelationsItCannotOrder) {
  recipe::Entity twice = Child(Child(Counted("C", 1), "A", 1, 1), "B", 1, 1);
  struct Case {
    const char* name;
    recipe::Recipe r;
    std::string text;
    std::string instead;
  };
  const Case cases[] = {
      {"two parents", Of({Counted("A", 1), Counted("B", 1), twice, Child(Counted("D", 1), "Z", 1, 1)}),
       "C belongs to more than one entity, and this build produces one relation per entity", ""},
      {"a loop", Of({Counted("A", 1), Child(Counted("B", 1), "C", 1, 1), Child(Counted("C", 1), "B", 1, 1)}),
       "the relations form a loop, so no entity can be produced before the one it belongs to", ""},
      {"a parent that is no entity", Of({Child(Counted("B", 1), "Z", 1, 1)}),
       "the relations form a loop, so no entity can be produced before the one it belongs to", ""},
      {"a field named like the parent", Of({Counted("A", 1), Child(Counted("B", 1, {Gen("A", "word")}), "A", 1, 1)}),
       "entities.B has a field called A and also belongs to an entity of that name, so the relation and the field would "
       "need the same column",
       "rename the field"},
  };
  // The first case also holds D, whose parent Z does not exist. Its expected text shows that a
  // second parent is reported before the missing one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(Planned(c.r), fault::Kind::Config, c.text, c.instead);
  }
}

TEST(Prepare, AsksTheHaltAndPassesItsFailureOn) {
  FakeValues values = PeopleValues();
  {
    // This halt would stop at the first ask, yet planning succeeds, because a recipe without
    // entities gives no occasion to ask.
    CountingHalt halt(0);
    auto got = Prepare(Of({}), values, halt);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Entities.empty());
    EXPECT_EQ(got->TotalRows(), 0);
  }
  // Once per entity and once per round of parent rows drawn together.
  const recipe::Recipe r = Of({Counted("A", 3), Child(Uncounted("B"), "A", 2, 2)});
  {
    CountingHalt halt;
    auto got = Prepare(r, values, halt);
    ASSERT_TRUE(got);
    // Two entities and one round for the three parent rows of A make 2 + 1 = 3.
    EXPECT_EQ(halt.asked, 3);
  }
  // Stops at each of those three asks in turn.
  for (int64_t after : {0, 1, 2}) {
    SCOPED_TRACE(after);
    CountingHalt halt(after);
    recipe::Recipe noted = r;
    noted.Entities[0].Fields = {Listed("x", {"a"})};
    // An expression leads to a note, so the stop is also tried on a recipe that has something to
    // report; the failure must come back in place of a plan.
    noted.Entities[0].Fields[0].Expression = "y";
    auto got = Prepare(noted, values, halt);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), fault::Kind::Interrupted);
    EXPECT_EQ(got.error().Text(), "stopped by the test");
  }
  // The repair asks before each round of its order keys and at the start of
  // each pass.
  const recipe::Recipe repaired = Of({Counted("A", 3), Child(Counted("B", 9), "A", 0, 3)});
  CountingHalt counted;
  ASSERT_TRUE(Prepare(repaired, values, counted));
  // Two asks for the entities, one for the round of share draws and one for the round of keys; the
  // passes come on top, hence greater and not equal. Nine rows need all three parents at their
  // maximum of 3.
  EXPECT_GT(counted.asked, 2 + 1 + 1);
  // Stopping after every possible number of asks shows that none of them has its failure dropped.
  for (int64_t after = 0; after < counted.asked; ++after) {
    CountingHalt halt(after);
    auto got = Prepare(repaired, values, halt);
    ASSERT_FALSE(got) << after;
    EXPECT_EQ(got.error().kind(), fault::Kind::Interrupted);
  }
}

// At 1 to 4 children, 200 parents must all have 1 to reach 200 rows and all have 4 to reach 800.
// For 7 rows over 300 parents at 0 to 10, the draws average about 5 and have to come down from a
// sum near 1500.
TEST(Prepare, SharesChildrenWithinTheRangeAndTheCount) {
  struct Case {
    const char* name;
    int64_t parents, min, max;
    std::optional<int64_t> count;
  };
  const Case cases[] = {
      {"a range of one value", 5, 2, 2, std::nullopt},
      {"a range without count", 200, 0, 4, std::nullopt},
      {"a count in the middle", 200, 0, 4, 500},
      {"the least count", 200, 1, 4, 200},
      {"the most count", 200, 1, 4, 800},
      {"a count the draws must be lowered to", 300, 0, 10, 7},
      {"a count the draws must be raised to", 300, 0, 10, 2990},
      {"no child at all", 50, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recipe::Entity child = c.count ? Counted("B", *c.count) : Uncounted("B");
    auto got = Planned(Of({Counted("A", c.parents), Child(child, "A", c.min, c.max)}));
    ASSERT_TRUE(got) << got.error().Text();
    // A belongs to nothing and is placed first, so its child is at index 1.
    const dataset::Table& t = got->Entities[1];
    EXPECT_EQ(t.Parent, "A");
    if (c.count) {
      EXPECT_EQ(t.Rows, *c.count);
    }
    EXPECT_EQ(t.Rows, t.Ownership.Rows());
    int64_t sum = 0;
    for (int64_t s : SharesOf(t, c.parents)) {
      EXPECT_GE(s, c.min);
      EXPECT_LE(s, c.max);
      sum += s;
    }
    EXPECT_EQ(sum, t.Rows);
  }
}

TEST(Prepare, DrawsEachParentRowsShareAtItsCoordinate) {
  // Without a count the shares are the ":children" draws themselves, a part
  // of the data contract; rows past the first several thousand too, which
  // are drawn in other blocks, on other threads.
  constexpr int64_t kParents = 40'003;
  auto got = Planned(Of({Counted("A", kParents), Child(Uncounted("B"), "A", 1, 6)}, "seed-x"));
  ASSERT_TRUE(got);
  const seed::Source source("seed-x");
  const auto shares = SharesOf(got->Entities[1], kParents);
  for (int64_t i = 0; i < kParents; ++i) {
    // The coordinate takes the child's name but the parent's row. The range 1 to 6 holds six
    // values, so a draw of 0 to 5 is moved up by the minimum.
    EXPECT_EQ(shares[static_cast<size_t>(i)], 1 + source.IntN(seed::CoordinateRef("B", i, "", ":children"), 6)) << i;
  }
}

TEST(Prepare, RepairsTheSharesOnePassAtATime) {
  // Raised to the count: every row that can still grow gains the same k, or
  // k + 1 for the rows the last pass reached, or stops at the maximum.
  const int64_t parents = 500, min = 0, max = 9, count = 4000;
  // The draws sum to about 2250 and the parents can hold 500 * 9 = 4500, so 4000 rows force
  // raising and still leave some rows below the maximum to compare.
  auto got = Planned(Of({Counted("A", parents), Child(Counted("B", count), "A", min, max)}, "r"));
  ASSERT_TRUE(got);
  const seed::Source source("r");
  const auto shares = SharesOf(got->Entities[1], parents);
  int64_t least = std::numeric_limits<int64_t>::max(), most = 0;
  for (int64_t i = 0; i < parents; ++i) {
    const int64_t drawn = min + source.IntN(seed::CoordinateRef("B", i, "", ":children"), max - min + 1);
    const int64_t s = shares[static_cast<size_t>(i)];
    ASSERT_GE(s, drawn);
    // A row at the maximum may have been cut short: with k = 4 a draw of 3 ends at 7, but a draw
    // of 8 stops at 9 after a gain of 1, which tells nothing about k.
    if (s == max) continue;
    least = std::min(least, s - drawn);
    most = std::max(most, s - drawn);
  }
  EXPECT_LE(most - least, 1);
}

TEST(Prepare, VisitsTheParentRowsInTheOrderTheirKeysDraw) {
  // The shares a count leads to, worked out step by step from the two draws
  // of each parent row: ":children", then the ":share-order" key (ties to
  // the lower row), the rows visited cyclically until the sum is the count.
  struct Case {
    int64_t parents, min, max, count;
  };
  const Case cases[] = {{7, 0, 3, 19}, {7, 0, 3, 2}, {12, 1, 2, 13}, {5, 2, 9, 44}, {4099, 0, 3, 9000}};
  const seed::Source source("order");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<int64_t> want;
    std::vector<std::pair<int64_t, int64_t>> keyed;
    for (int64_t i = 0; i < c.parents; ++i) {
      want.push_back(c.min + source.IntN(seed::CoordinateRef("B", i, "", ":children"), c.max - c.min + 1));
      keyed.emplace_back(source.IntN(seed::CoordinateRef("B", i, "", ":share-order"), int64_t{1} << 31), i);
    }
    // Pairs were added by ascending row, so a stable sort on the key alone leaves equal keys with
    // the lower row first.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    int64_t total = 0;
    for (int64_t s : want) total += s;
    // Ends because each count lies within what its parents can hold: 7 parents at 0 to 3 allow 0
    // to 21, and 19 is inside. The sum moves one way until it meets the count. A row already at
    // its limit uses up a step without changing.
    for (size_t step = 0; total != c.count; ++step) {
      int64_t& s = want[static_cast<size_t>(keyed[step % keyed.size()].second)];
      if (total < c.count && s < c.max) {
        ++s, ++total;
      } else if (total > c.count && s > c.min) {
        --s, --total;
      }
    }
    auto got = Planned(Of({Counted("A", c.parents), Child(Counted("B", c.count), "A", c.min, c.max)}, "order"));
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(SharesOf(got->Entities[1], c.parents), want);
  }
}

TEST(Prepare, GivesTheSameOwnershipForTheSameSeed) {
  const auto plan = [](std::string seed) {
    auto got = Planned(Of({Counted("A", 1000), Child(Counted("B", 2500), "A", 0, 5)}, std::move(seed)));
    EXPECT_TRUE(got);
    return SharesOf(got->Entities[1], 1000);
  };
  const auto first = plan("42");
  EXPECT_EQ(plan("42"), first);
  EXPECT_NE(plan("43"), first);
  // The trailing space alone must change the shares, so the seed counts as text and is neither
  // trimmed nor read as a number.
  EXPECT_NE(plan("42 "), first);
}

// No parents at 3 children each allow no rows, yet the count of 5 is not refused: the table is
// planned empty. The unique field with its single value passes too, since its capacity is held
// against 0 rows and not 5.
TEST(Prepare, GivesAChildOfAnEmptyParentNoRows) {
  recipe::Field tight = Listed("c", {"a"});
  tight.Unique = true;
  CountingHalt halt;
  FakeValues values = PeopleValues();
  auto got = Prepare(Of({Counted("A", 0), Child(Counted("B", 5, {tight}), "A", 3, 3)}), values, halt);
  ASSERT_TRUE(got) << got.error().Text();
  const dataset::Table& t = got->Entities[1];
  EXPECT_EQ(t.Rows, 0);
  EXPECT_EQ(t.Parent, "A");
  EXPECT_EQ(t.Ownership.Rows(), 0);
  EXPECT_EQ(t.Ownership.ParentOf(0), dataset::NoParent);
  // One ask per entity; without parent rows there is no round of draws to ask for.
  EXPECT_EQ(halt.asked, 2);
}

TEST(Prepare, RefusesACountOutsideTheRange) {
  struct Case {
    int64_t count;
    bool refused;
  };
  // 30 parents at 1 to 4 allow 30 * 1 = 30 up to 30 * 4 = 120 rows, and both ends are accepted.
  const Case cases[] = {{30, false}, {29, true}, {120, false}, {121, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto got = Planned(Of({Counted("A", 30), Child(Counted("B", c.count), "A", 1, 4)}));
    if (!c.refused) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(got->Entities[1].Rows, c.count);
      continue;
    }
    ExpectRefused(got, fault::Kind::Data,
                  "B asks for " + std::to_string(c.count) +
                      " rows and belongs to A, which has 30 rows at 1 to 4 each, so the count has to be between 30 and "
                      "120",
                  "change the count, or the range of the relation");
  }
}

TEST(WithinReach, BoundsTheParentsAndTheChildrenTheyAskFor) {
  struct Case {
    int64_t parents, max;
    std::string refused;
  };
  // Two bounds apply. The parents alone are limited, even at a maximum of 0 children. Parents
  // times maximum is limited as well: 1333333333 * 3 = 3999999999 fits, while one more parent
  // gives 4000000002.
  const Case cases[] = {
      {4'000'000'000, 1, ""},
      {4'000'000'001, 0,
       "B belongs to A, which has 4000000001 rows, and this build shares children out between at most 4000000000 "
       "parents. Lower the number of rows in A"},
      {1'333'333'333, 3, ""},
      {1'333'333'334, 3,
       "B belongs to A at up to 3 children each, and A has 1333333334 rows, so this asks for more than the 4000000000 "
       "rows this build plans for a table that belongs to another. Lower the range or the number of parents"},
      {7, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parents);
    auto s = withinReach("B", {"A", 0, c.max}, c.parents);
    if (c.refused.empty()) {
      EXPECT_TRUE(s);
      continue;
    }
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), fault::Kind::Data);
    EXPECT_EQ(s.error().Text(), c.refused);
  }
  // Planned in full, the reach check comes first.
  ExpectRefused(Planned(Of({Counted("A", 4'000'000'001), Child(Uncounted("B"), "A", 0, 0)})), fault::Kind::Data,
                "B belongs to A, which has 4000000001 rows, and this build shares children out between at most "
                "4000000000 parents. Lower the number of rows in A");
}

TEST(Prepare, RefusesBookkeepingPastTheBoundInsteadOfRunningOutOfMemory) {
  // Four thousand million parents pass the reach check and would need 64 GB.
  ExpectRefused(Planned(Of({Counted("A", 4'000'000'000), Child(Uncounted("B"), "A", 1, 1)})), fault::Kind::Data,
                "B belongs to A, which has 4000000000 rows, and sharing children out over that many parent rows would "
                "take the plan's bookkeeping to 64000000000 bytes, past the 8589934592 bytes this build allows a plan. "
                "Lower the number of rows in A");
  ExpectRefused(Planned(Of({Counted("A", 1'333'333'333), Child(Uncounted("B"), "A", 0, 3)})), fault::Kind::Data,
                "B belongs to A, which has 1333333333 rows, and sharing children out over that many parent rows would "
                "take the plan's bookkeeping to 21333333328 bytes, past the 8589934592 bytes this build allows a plan. "
                "Lower the number of rows in A");
  // The bound divided by 536870912 parents leaves 16 bytes for each parent row while its children
  // are shared out.
  EXPECT_EQ(MaxPlanBytes / PlanningBytesPerParent, 536'870'912);

  // What earlier children keep counts against the bound.
  const recipe::Recipe two = Of({Counted("A", 100), Child(Uncounted("B"), "A", 1, 1), Child(Uncounted("C"), "A", 1, 1)});
  // Sharing out B takes 100 * 16 = 1600 bytes, of which 800 stay for its ownership. C then needs
  // 800 + 1600 = 2400, so 2400 is just enough, 2399 refuses C and 1599 already refuses B.
  EXPECT_TRUE(Planned(two, 2400));
  ExpectRefused(Planned(two, 2399), fault::Kind::Data,
                "C belongs to A, which has 100 rows, and sharing children out over that many parent rows would take the "
                "plan's bookkeeping to 2400 bytes, past the 2399 bytes this build allows a plan. Lower the number of "
                "rows in A");
  ExpectRefused(Planned(two, 1599), fault::Kind::Data,
                "B belongs to A, which has 100 rows, and sharing children out over that many parent rows would take the "
                "plan's bookkeeping to 1600 bytes, past the 1599 bytes this build allows a plan. Lower the number of "
                "rows in A");
}

TEST(Prepare, RefusesATotalPastTheLargestCount) {
  const int64_t largest = std::numeric_limits<int64_t>::max();
  // The sum may reach the largest value exactly, and a table of 0 rows after that point changes
  // nothing. With one row in C the total passes it, and the refusal names C, not the huge A.
  EXPECT_TRUE(Planned(Of({Counted("A", largest - 1), Counted("B", 1), Counted("C", 0)})));
  ExpectRefused(Planned(Of({Counted("A", largest - 1), Counted("B", 1), Counted("C", 1)})), fault::Kind::Config,
                "the rows of every table in this recipe add up to more than the 9223372036854775807 this build can "
                "count, and C is the table that goes past it. A count is not refused on its own here, so this is about "
                "the total. Lower the counts, or split the recipe into runs that each ask for fewer rows");
}

TEST(Prepare, CollectsNotesAndImpliedRulesInOrder) {
  recipe::Field expression = Gen("calc", "word");
  expression.Expression = "x";
  const recipe::Entity person =
      Counted("person", 3,
              {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("died", "birth_date"), Gen("sex", "gender"),
               Gen("town", "city"), expression});
  recipe::Entity p = person;
  // birth_date does not read the city role, so this rule cannot be kept; it becomes a note, not a
  // failure.
  p.Consistency = {{"born", "matches", {"town"}}};
  auto got = Planned(Of({p}));
  ASSERT_TRUE(got) << got.error().Text();
  const std::vector<Note> want{
      {"entities.person.fields.calc", "expressions are not evaluated by this build, so the column will be empty"},
      {"entities.person.consistency.born",
       "born is asked to agree with town, and birth_date takes no account of city, so the two are generated "
       "independently"},
      {"entities.person.fields.pesel",
       "pesel could follow born or died, so it follows neither. Write which one under consistency, for example pesel "
       "matches: [born]"},
  };
  // The order is part of the check: the field's expression first, then the written rule, then the
  // link that could not be chosen.
  EXPECT_EQ(got->Notes, want);
  // One gender field leaves no doubt, so pesel is tied to sex. Two birth_date fields do, so no
  // rule is added for either.
  EXPECT_EQ(got->Implied, (std::vector<Implied>{{"person", {"pesel", "matches", {"sex"}}}}));
  // Columns follow the order of the fields, and calc keeps its place although it will be empty.
  EXPECT_EQ(got->Entities[0].Columns,
            (std::vector<std::string>{"pesel", "born", "died", "sex", "town", "calc"}));
}

TEST(Prepare, ReturnsTheChecksFailuresAsTheyAre) {
  auto values = PeopleValues();
  // Each of these two generators reads the role the other fills, so fields using both wait on each
  // other without any written rule.
  values.generators["from_city"] = {"region", {"city"}, "", std::nullopt};
  values.generators["from_region"] = {"city", {"region"}, "", std::nullopt};
  recipe::Field unique = Listed("u", {"a", "b"});
  unique.Unique = true;
  struct Case {
    const char* name;
    recipe::Entity e;
    fault::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"a generator check", Counted("t", 1, {Gen("x", "nope")}), fault::Kind::Config,
       "entities.t.fields.x: this build has no generator called \"nope\". It has birth_date, city, from_city, "
       "from_region, gender, pesel, word"},
      {"a circle", Counted("t", 1, {Gen("a", "from_region"), Gen("b", "from_city")}), fault::Kind::Config,
       "entities.t.consistency: the rules of a, b wait on each other in a circle, so no row can draw them in any "
       "order"},
      {"a capacity check", Counted("t", 3, {unique}), fault::Kind::Data,
       "entities.t.fields.u is unique and can take 2 different values, and the table has 3 rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingHalt halt;
    // Calls Prepare directly because Planned would bring its own values, without the two
    // generators added above.
    auto got = Prepare(Of({c.e}), values, halt);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), c.kind);
    EXPECT_EQ(got.error().Text(), c.text);
  }
}

}  // namespace
}  // namespace vesk::generate
