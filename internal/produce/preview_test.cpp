/*
 * Compares previews with what the full plan and a full run give for the same recipe. Most tests go
 * through Shown, which builds a new value source from the recipe's locale and seed, so a preview
 * and a full run start from equal values. The expected parents are worked out from the full plan's
 * ownership and not from the preview itself. The last test uses `held` alone, without a recipe.
 */
#include "internal/produce/preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "internal/adapter/values/values.h"
#include "internal/app/generate/plan.h"
#include "internal/produce/produce.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace ::testing;
using namespace fixture;

// Splits at line breaks and drops them, so "a\nb\n" gives a and b with no empty line at the end.
// It knows nothing of CSV quoting: a line break inside a quoted cell would split the record.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    // When the last line has no line break, end is the text's size, so from lands one past it and
    // the loop ends.
    from = end + 1;
  }
  return lines;
}

fault::Result<Sample> Shown(const recipe::Recipe& rec, int64_t rows) {
  values::Source source = values::New(rec.Locale, rec.Seed);
  NeverHalt never;
  return Preview(rec, source, rows, never);
}

// A table of 50 rows and one of 2.
std::string TwoTables(std::string_view seed = "two") {
  return "version: \"0.1\"\n"
         "seed: " +
         std::string(seed) +
         "\n"
         "entities:\n"
         "  big:\n"
         "    count: 50\n"
         "    fields:\n"
         "      n: {type: integer}\n"
         "  small:\n"
         "    count: 2\n"
         "    fields:\n"
         "      code: {values: [x, y, z]}\n";
}

TEST(Preview, CutsEveryTableToTheRowsAsked) {
  struct Case {
    int64_t asked;
    size_t big;
  };
  const recipe::Recipe rec = Read(TwoTables());
  // 0 and -5 fall back to ten rows, and 80 is more than the 50 planned, so that table is shown
  // whole and Cut() is false. The total stays 50 + 2 = 52 in each case.
  for (const Case c : {Case{0, 10}, Case{-5, 10}, Case{3, 3}, Case{10, 10}, Case{80, 50}}) {
    SCOPED_TRACE(c.asked);
    auto s = Shown(rec, c.asked);
    ASSERT_TRUE(s.has_value()) << s.error().Text();
    ASSERT_EQ(s->Tables.size(), 2u);
    EXPECT_EQ(s->Tables[0].Entity, "big");
    EXPECT_EQ(s->Tables[0].Rows.size(), c.big);
    EXPECT_EQ(s->Tables[0].Total, 50);
    EXPECT_EQ(s->Tables[0].Cut(), c.big < 50);
    EXPECT_EQ(s->Tables[1].Rows.size(), 2u);
    EXPECT_FALSE(s->Tables[1].Cut());
    EXPECT_EQ(s->Tables[0].ParentColumn, -1);
    EXPECT_EQ(s->Total, 52);
    EXPECT_THAT(s->Files, ElementsAre(Field(&File::Name, "big.csv"), Field(&File::Name, "small.csv")));
  }
}

TEST(Preview, ShowsTheFirstLinesOfTheFullRun) {
  const recipe::Recipe rec = Read(ShopYAML());
  NeverHalt never;
  auto ready = Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  ASSERT_TRUE(ready.has_value());
  TempDir dir;
  // The full run goes to a real folder, and its files are the reference for the preview's text
  // below.
  ASSERT_TRUE(ready->Write(Settings{dir.path(), false, "", {}}, never, std::chrono::system_clock::now()).has_value());

  const int64_t n = 6;
  auto s = Shown(rec, n);
  ASSERT_TRUE(s.has_value()) << s.error().Text();
  EXPECT_THAT(s->Notes, ElementsAreArray(ready->Plan().Notes));
  EXPECT_EQ(s->Total, ready->Plan().TotalRows());

  // The customers: the preview's text is the full file's first lines.
  const std::vector<std::string> customers = Lines(ReadFile(dir / "customer.csv"));
  const std::vector<std::string> shown = Lines(s->Files[0].Text);
  ASSERT_EQ(s->Files[0].Name, "customer.csv");
  // Six rows and the header make seven lines.
  ASSERT_EQ(shown.size(), static_cast<size_t>(n + 1));
  EXPECT_EQ(shown, std::vector<std::string>(customers.begin(), customers.begin() + n + 1));

  // The orders: the same records, except that a parent beyond the customers
  // shown leaves the parent cell empty.
  const dataset::Table& orders = ready->Plan().Entities[1];
  ASSERT_EQ(orders.Entity, "order");
  // With n orders or fewer the table would not be cut, and the comparison below would say nothing
  // about cutting.
  ASSERT_GT(orders.Rows, n);
  const Table& shownOrders = s->Tables[1];
  ASSERT_EQ(shownOrders.ParentColumn, 2);
  EXPECT_EQ(shownOrders.Columns, (std::vector<std::string>{"total", "status", "customer"}));
  const std::vector<std::string> full = Lines(ReadFile(dir / "order.csv"));
  const std::vector<std::string> part = Lines(s->Files[1].Text);
  ASSERT_EQ(part.size(), static_cast<size_t>(n + 1));
  for (size_t r = 0; r < static_cast<size_t>(n); ++r) {
    // Rows count from 0, so with n = 6 the customers shown are 0 to 5 and a parent of 6 or more is
    // beyond them.
    const bool beyond = orders.Ownership.ParentOf(static_cast<int64_t>(r)) >= n;
    EXPECT_EQ(shownOrders.ParentUnknown(r), beyond) << r;
    if (beyond) {
      // The full line ends with the parent's key after the last delimiter.
      const std::string& line = full[r + 1];
      // A full line such as 9.50,new,17 is expected as 9.50,new, in the preview: the delimiter
      // stays and the key goes. This holds as long as the key itself has no comma, since the last
      // one is searched for.
      EXPECT_EQ(part[r + 1], line.substr(0, line.rfind(',') + 1));
    } else {
      EXPECT_EQ(part[r + 1], full[r + 1]);
    }
  }
  EXPECT_EQ(part[0], full[0]);
}

TEST(Preview, LeavesTheParentCellEmptyBeyondTheParentsShown) {
  // One child at most per customer: the first ten orders reach past the
  // first ten customers.
  const recipe::Recipe rec = Read(
      "version: \"0.1\"\n"
      "seed: sparse\n"
      "entities:\n"
      "  customer:\n"
      "    count: 40\n"
      "    primary_key: id\n"
      "    fields:\n"
      "      id: {type: integer, unique: true}\n"
      "  order:\n"
      "    belongs_to: {customer: \"0-1\"}\n"
      "    fields:\n"
      "      total: {type: decimal}\n");
  auto s = Shown(rec, 0);
  ASSERT_TRUE(s.has_value()) << s.error().Text();
  const Table& orders = s->Tables[1];
  ASSERT_EQ(orders.Rows.size(), 10u);
  ASSERT_EQ(orders.ParentColumn, 1);
  NeverHalt never;
  // A Sample does not carry the plan, so the recipe is planned again with the same seed to learn
  // each order's true parent.
  auto plan = generate::Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  ASSERT_TRUE(plan.has_value());
  int unknown = 0;
  for (size_t r = 0; r < orders.Rows.size(); ++r) {
    const bool beyond = plan->Entities[1].Ownership.ParentOf(static_cast<int64_t>(r)) >= 10;
    EXPECT_EQ(orders.ParentUnknown(r), beyond) << r;
    EXPECT_EQ(orders.Rows[r][1].empty(), beyond) << r;
    unknown += beyond ? 1 : 0;
  }
  EXPECT_GT(unknown, 0) << "the seed should put some of the first orders beyond the tenth customer";
  // Row 99 is past the ten shown, and such a row is not reported as unknown.
  EXPECT_FALSE(orders.ParentUnknown(99));
}

// Only CSV text is read back into tables, so JSON and SQL previews must give files alone. The
// names also show the grouping: the first JSON case puts both entities in dataset.json, while
// file_per_entity gives each its own file, listed in name order.
TEST(Preview, OtherFormsHoldTheirFilesAndNoTables) {
  struct Case {
    std::string output;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"output:\n  format: json\n", {"dataset.json"}},
      {"output:\n  format: json\n  file_per_entity: true\n", {"customer.json", "order.json"}},
      {"output:\n  format: sql\n  dialect: postgresql\n", {"dataset.sql"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    auto s = Shown(Read(ShopYAML(c.output)), 4);
    ASSERT_TRUE(s.has_value()) << s.error().Text();
    EXPECT_THAT(s->Tables, IsEmpty());
    std::vector<std::string> names;
    for (const auto& f : s->Files) {
      names.push_back(f.Name);
      EXPECT_FALSE(f.Text.empty());
    }
    EXPECT_EQ(names, c.names);
  }
}

// The recipe asks for damage on half the rows, yet the file list must be exactly the two dataset
// files; one more name would fail the match.
TEST(Preview, ADamagePolicyMakesNoManifest) {
  const recipe::Recipe rec = Read(ShopYAML("policy:\n  layers: [L3]\n  rows: \"50%\"\n"));
  auto s = Shown(rec, 3);
  ASSERT_TRUE(s.has_value()) << s.error().Text();
  EXPECT_THAT(s->Files, ElementsAre(Field(&File::Name, "customer.csv"), Field(&File::Name, "order.csv")));
}

// The value "paid, late" holds a comma and must stay one cell when the delimiter is a semicolon.
// Splitting at commas would break the count of three cells, and the value with quotes checks that
// quoting is undone.
TEST(Preview, ReadsBackWithTheRecipesDelimiter) {
  const recipe::Recipe rec = Read(ShopYAML("output:\n  delimiter: \";\"\n"));
  auto s = Shown(rec, 20);
  ASSERT_TRUE(s.has_value()) << s.error().Text();
  const Table& orders = s->Tables[1];
  EXPECT_EQ(orders.Columns, (std::vector<std::string>{"total", "status", "customer"}));
  for (const auto& row : orders.Rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_THAT(row[1], AnyOf("new", "paid, late", "said \"no\""));
  }
}

TEST(Preview, FailuresComeBackUnchanged) {
  // Five unique values cannot come from a list of two, so planning itself fails, and the preview
  // must carry the same text as the planner called directly.
  const recipe::Recipe unfit = Read(
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    count: 5\n"
      "    fields:\n"
      "      v: {values: [a, b], unique: true}\n");
  NeverHalt never;
  auto direct = generate::Prepare(unfit, values::New(unfit.Locale, unfit.Seed), never);
  ASSERT_FALSE(direct.has_value());
  auto s = Shown(unfit, 0);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Text(), direct.error().Text());

  const recipe::Recipe rec = Read(ShopYAML());
  values::Source source = values::New(rec.Locale, rec.Seed);
  // Both stops must end in an Interrupted failure rather than in a sample holding part of the
  // rows.
  for (int64_t after : {int64_t{0}, int64_t{4}}) {
    CountingStop stop(after);
    auto stopped = Preview(rec, source, 3, stop);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind(), fault::Kind::Interrupted);
  }
}

TEST(Held, CreatingANameAgainStartsItAfresh) {
  held files;
  auto a = files.Create("a.csv");
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE((*a)->Write("old").has_value());
  auto b = files.Create("a.csv");
  ASSERT_TRUE((*b)->Write("new").has_value());
  // The first writer still holds the replaced text, so " stale" goes there and the listed file
  // keeps only "new".
  ASSERT_TRUE((*a)->Write(" stale").has_value());
  ASSERT_TRUE((*b)->Close().has_value());
  EXPECT_EQ(files.files(), (std::vector<File>{{"a.csv", "new"}}));
}

}  // namespace
}  // namespace vesk::produce
