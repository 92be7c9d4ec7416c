/*
 * Tests the reading of policies, the merged walk, the orders for single rows and the forecast.
 * Small hand-made catalogs keep the expected walk easy to work out, while the built-in catalog
 * serves the longer checks: a full walk, forecast against run, and a golden list. Most tests build
 * a selector from a policy, a catalog, a view and a fixed seed, then ask it for rows. Where the
 * seeded start matters, they compare orders with each other instead of expecting a particular
 * entry first.
 */
#include "internal/app/corrupt/orders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/app/corrupt/testing.h"

namespace vesk::corrupt {
namespace {

using testing::CatalogOf;
using testing::Entry;
using testing::Field;
using testing::View;

// Empty rows means the default share and an empty perRow means one order a row, so a test spells
// out just what it is about.
recipe::Policy PolicyOf(std::vector<std::string> layers, std::string rows, std::string perRow = "",
                        std::vector<std::string> exclude = {}) {
  recipe::Policy p;
  p.Layers = std::move(layers);
  p.Rows = std::move(rows);
  p.PerRow = std::move(perRow);
  p.ExcludeFields = std::move(exclude);
  return p;
}

// Two entities, so a test can go on from one table to the next. Only pesel is given a scheme.
std::shared_ptr<const View> Shop() {
  return std::make_shared<View>(View({{"customers", {Field("id", "integer"), Field("name", "string"),
                                                     Field("note", "string"), Field("pesel", "identifier", "PL.pesel")}},
                                      {"orders", {Field("total", "decimal"), Field("memo", "string")}}}));
}

std::vector<std::string> IDsOf(const std::vector<catalog::Entry>& walk) {
  std::vector<std::string> ids;
  for (const auto& e : walk) ids.push_back(e.ID);
  return ids;
}

TEST(Share, ReadingAndRefusals) {
  struct Case {
    std::string written;
    std::string message;  // empty: usable
    std::string instead = "";
  };
  // "5 %" is refused because cutting off the sign leaves "5 ", whose trailing space is not part of
  // a number. "1e999%" already fails as a number, while "inf%" and "NaN%" are read as numbers and
  // stopped by the finite check, which is why they have another message and come with advice.
  const Case cases[] = {
      {"", ""},
      {"0%", ""},
      {"100%", ""},
      {"  10%\t", ""},
      {"2.5e1%", ""},
      {"5 %", "policy.rows says \"5 %\", which is not a number followed by a percent sign"},
      {"5",
       "policy.rows says \"5\", and this build reads a percentage such as 5%. Particular row numbers are named in "
       "the recipe format and are not read yet, so write a percentage or remove the line"},
      {"150%", "policy.rows says \"150%\", and a share of rows runs from 0% to 100%"},
      {" -1% ", "policy.rows says \" -1% \", and a share of rows runs from 0% to 100%"},
      {"%", "policy.rows says \"%\", which is not a number followed by a percent sign"},
      {"1e999%", "policy.rows says \"1e999%\", which is not a number followed by a percent sign"},
      {"inf%", "policy.rows says \"inf%\", which is not a number this build can count rows with",
       "write a plain number between 0 and 100 followed by a percent sign"},
      {"NaN%", "policy.rows says \"NaN%\", which is not a number this build can count rows with",
       "write a plain number between 0 and 100 followed by a percent sign"},
  };
  for (const Case& c : cases) {
    const auto got = UsableShare(c.written);
    if (c.message.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a usable share.
      EXPECT_TRUE(got.has_value()) << c.written << ": " << got.error().Text();
      continue;
    }
    ASSERT_FALSE(got.has_value()) << c.written;
    EXPECT_EQ(got.error().kind(), fault::Kind::Config) << c.written;
    EXPECT_EQ(got.error().Text(), c.message);
    // Compared for each refusal, so advice appearing where none is expected fails too.
    EXPECT_EQ(got.error().instead(), c.instead) << c.written;
  }
}

TEST(PerRow, UsableWords) {
  for (const char* ok : {"", "exactly_one", "any"}) EXPECT_TRUE(UsablePerRow(ok).has_value()) << ok;
  // The words are matched exactly, so a capital letter is enough to be refused.
  const auto got = UsablePerRow("Any");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind(), fault::Kind::Config);
  EXPECT_EQ(got.error().Text(), "per_row says \"Any\", and this engine knows exactly_one and any");
}

TEST(Walk, InterleavesLayersByPlace) {
  const auto described = CatalogOf({Entry("L2.x.a", {"any"}), Entry("L2.x.b", {"any"}), Entry("L4.y.c", {"any"})});
  struct Case {
    std::vector<std::string> layers;
    std::vector<std::string> walk;
  };
  // In the second case c sits at 1/3 and a at 2/6, a tie that goes to L4 because it is listed
  // first. With L0 in between there are three layers, so a is at 1/8, b at 5/8 and c at 3/4. L2
  // listed twice gives 1/6 and 4/6 from the first listing, 2/6 and 5/6 from the second, so each
  // entry is followed by its double.
  const Case cases[] = {
      {{"L2", "L4"}, {"L2.x.a", "L2.x.b", "L4.y.c"}},
      {{"L4", "L2"}, {"L4.y.c", "L2.x.a", "L2.x.b"}},
      // A layer without entries still takes its place in the spacing.
      {{"L2", "L0", "L4"}, {"L2.x.a", "L2.x.b", "L4.y.c"}},
      {{"L0"}, {}},
      {{"L2", "L2"}, {"L2.x.a", "L2.x.a", "L2.x.b", "L2.x.b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(IDsOf(entriesOf(PolicyOf(c.layers, ""), described)), c.walk);
}

TEST(Walk, BuiltInCatalog) {
  auto described = catalogyaml::Load();
  ASSERT_TRUE(described.has_value()) << described.error().Text();
  // Six UNI entries against seven REV ones. The layers do not strictly alternate: the third REV
  // entry is at 8/21, just before the third UNI entry at 7/18, since 8 * 18 = 144 is less than 7 *
  // 21 = 147. That puts two REV entries side by side. An entry added to either layer moves the
  // places of that whole layer.
  const std::vector<std::string> want = {
      "UNI.case.turkish_dotless_i",     "REV.amount.negative_legal",  "UNI.emoji.basic",
      "REV.email.plus_addressing",      "REV.identifier.reserved_range", "UNI.emoji.zwj_sequence",
      "REV.name.apostrophe",            "UNI.normalization.nfc_vs_nfd", "REV.name.cjk",
      "UNI.normalization.non_idempotent", "REV.name.diacritics",        "UNI.zero_width.space",
      "REV.name.null_surname"};
  EXPECT_EQ(IDsOf(entriesOf(PolicyOf({"UNI", "REV"}, ""), *described)), want);
}

// How many orders and dropped set-level orders a run over one table makes.
struct Counted {
  int64_t rowsWithOrders = 0;
  int64_t orders = 0;
  int64_t unpartnered = 0;
};

// Asks for the rows from 0 upwards, once each, as the selector requires.
Counted RunOver(Selector& s, const std::string& entity, int64_t rows) {
  Counted c;
  // The selector's count runs on across tables, so the part due to this table is the difference.
  const int64_t before = s.Unpartnered();
  for (int64_t r = 0; r < rows; ++r) {
    const auto orders = s.Orders(entity, r, rows);
    // Adds 1 for a row with at least one order. A chosen row whose orders were all dropped is not
    // counted here.
    c.rowsWithOrders += !orders.empty();
    c.orders += static_cast<int64_t>(orders.size());
  }
  c.unpartnered = s.Unpartnered() - before;
  return c;
}

TEST(Orders, ShareOfRows) {
  const auto described = CatalogOf({Entry("L2.x.a", {"any"})});
  struct Case {
    std::string rows;
    int64_t want;
  };
  // Blocks of 20 rows at 5% pick exactly one row each.
  const Case cases[] = {{"", 100}, {"5%", 100}, {"0%", 0}, {"100%", 2000}, {"50%", 1000}};
  for (const Case& c : cases) {
    // A single entry below set level means that a chosen row gets exactly one order and none is
    // dropped, so rows with orders equal chosen rows. The empty text must give the same 100 as
    // "5%".
    auto s = NewSelector(PolicyOf({"L2"}, c.rows), described, Shop(), seed::Source("seven"));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(RunOver(*s, "orders", 2000).rowsWithOrders, c.want) << c.rows;
  }
}

TEST(Orders, PerRowCountAndStepping) {
  const auto two = CatalogOf({Entry("L2.x.a", {"any"}), Entry("L2.x.b", {"any"})});
  const auto one = CatalogOf({Entry("L2.x.a", {"any"})});
  // "any" asks for three orders, but these walks hold two entries and one, so the count is cut to
  // 2 and 1.
  auto many = NewSelector(PolicyOf({"L2"}, "100%", "any"), two, Shop(), seed::Source("s"));
  auto single = NewSelector(PolicyOf({"L2"}, "100%", "any"), one, Shop(), seed::Source("s"));
  ASSERT_TRUE(many && single);
  EXPECT_EQ(many->Orders("orders", 0, 5).size(), 2u);
  EXPECT_EQ(single->Orders("orders", 0, 5).size(), 1u);

  // Three orders a row over a walk of five: consecutive rows share two entries.
  std::vector<catalog::Entry> five;
  for (const char* n : {"a", "b", "c", "d", "e"}) five.push_back(Entry(std::string("L2.x.") + n, {"any"}));
  auto s = NewSelector(PolicyOf({"L2"}, "100%", "any"), CatalogOf(five), Shop(), seed::Source("s"));
  ASSERT_TRUE(s.has_value());
  const auto first = s->Orders("orders", 0, 5), second = s->Orders("orders", 1, 5);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  // The second row starts one step further: if the first took positions s, s+1 and s+2, the second
  // takes s+1, s+2 and s+3, modulo 5.
  EXPECT_EQ(first[1].Mutator, second[0].Mutator);
  EXPECT_EQ(first[2].Mutator, second[1].Mutator);
  // Position 1 is row 2 in the ID, which counts from 1.
  EXPECT_EQ(second[1].ID, "orders-2-" + second[1].Mutator);
}

TEST(Orders, SetLevelPartners) {
  // A single set-level entry, so whichever start is drawn, each order here is one that needs a
  // partner.
  const auto described = CatalogOf({Entry("L5.pk.duplicate", {"any"})});
  auto s = NewSelector(PolicyOf({"L5"}, "100%"), described, Shop(), seed::Source("s"));
  ASSERT_TRUE(s.has_value());
  // A one-row table never gets one, and each chosen row counts once.
  EXPECT_TRUE(s->Orders("customers", 0, 1).empty());
  EXPECT_EQ(s->Unpartnered(), 1);
  struct Case {
    int64_t row, ofRows, partner;
  };
  // Each partner is (row + 1) % ofRows + 1: row 1 of 3 gives 3, and the last row, 2 of 3, wraps to
  // 1. At 100% no share is consulted, so changing the table size between calls does no harm.
  const Case cases[] = {{0, 2, 2}, {1, 2, 1}, {0, 3, 2}, {1, 3, 3}, {2, 3, 1}};
  for (const Case& c : cases) {
    const auto orders = s->Orders("orders", c.row, c.ofRows);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].Row, c.row + 1);
    EXPECT_EQ(orders[0].Partner, c.partner) << c.row << " of " << c.ofRows;
  }
  // Still the one from the single-row table, as tables of two or three rows drop nothing.
  EXPECT_EQ(s->Unpartnered(), 1);

  const auto other = CatalogOf({Entry("L2.x.a", {"any"})});
  auto plain = NewSelector(PolicyOf({"L2"}, "100%"), other, Shop(), seed::Source("s"));
  EXPECT_EQ(plain->Orders("orders", 0, 3).at(0).Partner, 0);
}

// Runs one selector over two one-row tables and a second, equal selector over the later table
// alone. The first table uses up one step, so the two must disagree about the same row.
TEST(Orders, WalkContinuesIntoTheNextTable) {
  std::vector<catalog::Entry> four;
  for (const char* n : {"a", "b", "c", "d"}) four.push_back(Entry(std::string("L2.x.") + n, {"any"}));
  const auto described = CatalogOf(four);
  const auto policy = PolicyOf({"L2"}, "100%");
  auto together = NewSelector(policy, described, Shop(), seed::Source("s"));
  auto alone = NewSelector(policy, described, Shop(), seed::Source("s"));
  ASSERT_TRUE(together && alone);
  const auto lastOfFirst = together->Orders("customers", 0, 1);
  const auto firstOfSecond = together->Orders("orders", 0, 1);
  const auto fresh = alone->Orders("orders", 0, 1);
  ASSERT_EQ(firstOfSecond.size(), 1u);
  EXPECT_NE(firstOfSecond[0].Mutator, fresh[0].Mutator);
  const auto walk = IDsOf(entriesOf(policy, described));
  // The start is drawn, so the test looks up where the first order fell and expects the entry
  // after it. The modulo covers a start on the last of the four.
  const auto at = std::find(walk.begin(), walk.end(), lastOfFirst[0].Mutator) - walk.begin();
  EXPECT_EQ(firstOfSecond[0].Mutator, walk[static_cast<size_t>((at + 1) % 4)]);
}

TEST(Orders, FieldChoice) {
  // The string fields a, b and c are in alphabetical order in the schema, so the sorted lists
  // below can be compared directly and is_sorted can check schema order.
  const auto view = std::make_shared<View>(View({{"t",
                                                  {Field("a", "string"), Field("n", "integer"), Field("b", "string"),
                                                   Field("c", "string"), Field("p", "identifier", "PL.pesel")}}}));
  struct Case {
    std::string what;
    catalog::Entry entry;
    std::vector<std::string> exclude;
    std::vector<std::string> fields;  // Field, then Instead, sorted as one list for covered picks
    bool drawn;                       // the field is a seeded pick among the list
  };
  // The first three cases have fully covered fields: several give a draw, a single one leaves
  // nothing to draw. The next two fall back, to p by its type alone and to n as the first field
  // left after a is excluded. The last one falls back to a, since no string field here has the
  // capability the entry requires.
  const Case cases[] = {
      {"covered strings", Entry("L2.x.s", {"string"}), {}, {"a", "b", "c"}, true},
      {"an excluded field is never chosen nor listed", Entry("L2.x.s", {"string"}), {"b"}, {"a", "c"}, true},
      {"scheme narrows the covered", Entry("L3.x.p", {"identifier", "string"}, {"PL.pesel"}), {}, {"p"}, false},
      {"only a typed field, without its scheme", Entry("L3.x.q", {"identifier"}, {"US.ssn"}), {}, {"p"}, false},
      {"nothing typed: first available", Entry("L2.x.d", {"date"}), {"a"}, {"n"}, false},
      {"no field type: no field", Entry("L0.x.f", {"none"}), {}, {}, false},
      {"a column capability lacking", Entry("L2.x.u", {"string"}, {"any"}, {"key.unique"}), {}, {"a"}, false},
  };
  for (const Case& c : cases) {
    // The policy lists the entry's own layer, and the catalog holds nothing else, so each row gets
    // exactly this entry.
    auto s = NewSelector(PolicyOf({c.entry.Layer}, "100%", "", c.exclude), CatalogOf({c.entry}), view,
                         seed::Source("f"));
    ASSERT_TRUE(s.has_value()) << c.what;
    std::set<std::string> firsts;
    for (int64_t row = 0; row < 40; ++row) {
      const auto orders = s->Orders("t", row, 40);
      ASSERT_EQ(orders.size(), 1u) << c.what;
      std::vector<std::string> all;
      // An order without a field has an empty name, which must not enter the list compared with
      // the expected fields.
      if (!orders[0].Field.empty()) all.push_back(orders[0].Field);
      all.insert(all.end(), orders[0].Instead.begin(), orders[0].Instead.end());
      std::vector<std::string> sorted = all;
      std::sort(sorted.begin(), sorted.end());
      // Field and Instead together must make up the whole covered set, with no field missing or
      // doubled, whichever one was drawn.
      EXPECT_EQ(sorted, c.fields) << c.what;
      // Instead keeps schema order.
      EXPECT_TRUE(std::is_sorted(orders[0].Instead.begin(), orders[0].Instead.end())) << c.what;
      firsts.insert(orders[0].Field);
    }
    // Over 40 rows a drawn field must show at least two different first picks, and a fixed one
    // exactly one. An entry without a field counts as fixed, its single pick being the empty name.
    EXPECT_EQ(firsts.size() > 1, c.drawn) << c.what;
  }
}

TEST(Orders, ExclusionsThatLeaveNothing) {
  const auto described = CatalogOf({Entry("L2.x.a", {"any"})});
  // The entity without fields sits between the other two, so the last message, "a, b", also shows
  // that it is passed over.
  const auto view = std::make_shared<View>(
      View({{"a", {Field("x", "string")}}, {"empty", {}}, {"b", {Field("x", "string"), Field("y", "string")}}}));
  struct Case {
    std::vector<std::string> exclude;
    std::string message;
  };
  // Excluding y leaves x in both a and b. Excluding x empties a alone, because b still has y.
  // Excluding both empties a and b, which switches the message to its plural ending.
  const Case cases[] = {
      {{"y"}, ""},
      {{"x"}, "policy.exclude_fields leaves nothing to damage in a, because it names every field the entity has"},
      {{"y", "x"},
       "policy.exclude_fields leaves nothing to damage in a, b, because it names every field those entities have"},
  };
  for (const Case& c : cases) {
    auto s = NewSelector(PolicyOf({"L2"}, "", "", c.exclude), described, view, seed::Source("s"));
    if (c.message.empty()) {
      EXPECT_TRUE(s.has_value());
      continue;
    }
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().kind(), fault::Kind::Config);
    EXPECT_EQ(s.error().Text(), c.message);
    EXPECT_EQ(s.error().instead(), "remove a name from the list, or drop the policy");
  }
  // An unreadable share must make NewSelector fail as well, not just UsableShare.
  auto bad = NewSelector(PolicyOf({"L2"}, "5"), described, view, seed::Source("s"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().Text().find("policy.rows says \"5\""), std::string::npos);
}

TEST(Orders, LayersWithoutEntriesOrderNothing) {
  const auto described = CatalogOf({Entry("L2.x.a", {"any"})});
  // SEC and L0 have no entries in this catalog. That is no failure: the selector is built and
  // orders nothing, even at 100%.
  auto s = NewSelector(PolicyOf({"SEC", "L0"}, "100%"), described, Shop(), seed::Source("s"));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(RunOver(*s, "orders", 50).orders, 0);
  const auto e = Expect(PolicyOf({"SEC"}, "100%"), described, seed::Source("s"), "orders", 50);
  // Chosen is 0 although the share is 100%, because the forecast returns as soon as it finds the
  // walk empty.
  EXPECT_EQ(*e, (Expected{50, 0, 0, 0}));
}

TEST(Expect, MatchesTheRun) {
  auto described = catalogyaml::Load();
  ASSERT_TRUE(described.has_value());
  struct Case {
    std::vector<std::string> layers;
    std::string rows, perRow;
    int64_t tableRows;
  };
  // The one-row tables reach the branch that counts dropped set-level orders one by one, and L5
  // with L2 mixes kept and dropped ones there. The others cover the multiplied count, the smallest
  // table that can hold a partner, a share of zero and a table without rows.
  const Case cases[] = {
      {{"L3", "UNI"}, "", "", 1000},       {{"L3", "UNI"}, "12.5%", "any", 997}, {{"L5"}, "100%", "any", 1},
      {{"L5", "L2"}, "100%", "any", 1},    {{"L5"}, "40%", "", 2},               {{"REV"}, "0%", "any", 300},
      {{"L1", "L5"}, "73%", "any", 4001}, {{"L5", "UNI"}, "", "exactly_one", 0},
  };
  for (const Case& c : cases) {
    const auto policy = PolicyOf(c.layers, c.rows, c.perRow);
    const seed::Source source("forecast");
    const auto want = Expect(policy, *described, source, "orders", c.tableRows);
    ASSERT_TRUE(want.has_value());
    // Each case needs a new selector, because the forecast counts its steps from zero. Both sides
    // get the same source, so they draw the same start and the same rows.
    auto s = NewSelector(policy, *described, Shop(), source);
    ASSERT_TRUE(s.has_value());
    const Counted got = RunOver(*s, "orders", c.tableRows);
    EXPECT_EQ(want->Rows, c.tableRows);
    EXPECT_EQ(want->Defects, got.orders) << c.rows << " " << c.tableRows;
    EXPECT_EQ(want->Unpartnered, got.unpartnered) << c.rows << " " << c.tableRows;
    // A row whose orders were all dropped is chosen in the forecast but has no orders in the run,
    // so the two numbers are comparable only when nothing was dropped.
    if (got.unpartnered == 0) {
      EXPECT_EQ(want->Chosen, got.rowsWithOrders);
    }
  }
}

// The orders of a fixed seed, share and schema over the built-in catalog, one
// line an order. Set VESK_GOLDEN_WRITE to rewrite the file after a deliberate
// change, and read the difference before committing it.
TEST(Orders, GoldenList) {
  auto described = catalogyaml::Load();
  ASSERT_TRUE(described.has_value());
  // email is excluded by the policy below, so it must not show up in the list, neither as a field
  // nor under instead.
  const auto view = std::make_shared<View>(View(
      {{"customers",
        {Field("id", "integer"), Field("name", "string"), Field("email", "string"),
         Field("pesel", "identifier", "PL.pesel"), Field("nick", "string"), Field("born", "date")}},
       {"orders", {Field("number", "integer"), Field("total", "decimal"), Field("memo", "string"),
                   Field("note", "string"), Field("code", "string")}},
       {"refunds", {Field("memo", "string")}}}));
  auto s = NewSelector(PolicyOf({"L3", "UNI", "L5", "REV"}, "20%", "any", {"email"}), *described, view,
                       seed::Source("golden-seed"));
  ASSERT_TRUE(s.has_value());
  std::ostringstream got;
  // The one-row table stands between the larger ones, so if its row is chosen, it moves the walk
  // for orders and may drop set-level entries. Changing the sequence can therefore change lines of
  // the later tables.
  const std::pair<std::string, int64_t> tables[] = {{"customers", 30}, {"refunds", 1}, {"orders", 25}};
  for (const auto& [entity, rows] : tables) {
    for (int64_t r = 0; r < rows; ++r) {
      for (const Order& o : s->Orders(entity, r, rows)) {
        got << o.ID << " field=" << o.Field << " instead=";
        for (size_t i = 0; i < o.Instead.size(); ++i) got << (i ? "," : "") << o.Instead[i];
        got << " partner=" << o.Partner << "\n";
      }
    }
  }
  // Dropped orders leave no line of their own, so their total is written at the end to bring them
  // into the comparison.
  got << "unpartnered=" << s->Unpartnered() << "\n";
  const char* path = "testdata/orders.golden";
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is opened for reading. The path is relative, so the test has to run from the directory that
  // holds testdata.
  if (std::getenv("VESK_GOLDEN_WRITE") != nullptr) std::ofstream(path) << got.str();
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got.str(), want.str());
}

}  // namespace
}  // namespace vesk::corrupt
