/*
 * Checks the words of the file card against small files written on the spot. MustOpen reads them
 * through take::Open, and AccountOf turns the result into the card; Grouped is also tested alone,
 * with findings made by hand, so that the bases are known. Some expected texts come from the
 * English catalogue, and others are spelled out so that a change in the wording or the joining
 * shows.
 */
#include <gtest/gtest.h>

#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Pesel;

// A halt that never asks the read to stop, so a test always sees the whole file read.
struct Never final : corrupt::Halt {
  fault::Status Stopped() override { return {}; }
};

take::Opened MustOpen(const std::string& path, const std::string& locale = "en-US") {
  Never never;
  auto s = take::Defaults();
  // The locale is the one setting that departs from the defaults; the relation test passes pl-PL.
  s.Locale = locale;
  auto got = take::Open(path, s, never);
  if (!got) ADD_FAILURE() << got.error().Text();
  return std::move(*got);
}

// A file of that many text columns c1.. with the PESEL column put at `pesel_at`
// (1-based; 0 for none), twelve records.
std::string Wide(int columns, int pesel_at) {
  // The header line gives column pesel_at the name pesel and the others c1, c2 and so on. With
  // pesel_at 0 no column matches, as the count starts at 1.
  std::string out;
  for (int c = 1; c <= columns; ++c) out += (c > 1 ? "," : "") + (c == pesel_at ? std::string("pesel") : "c" + std::to_string(c));
  out += "\n";
  for (int r = 0; r < 12; ++r) {
    for (int c = 1; c <= columns; ++c) {
      out += c > 1 ? "," : "";
      // Twelve records keep the month, 1 + r, within 1 to 12 and the day within 10 to 21, so each
      // date exists. Other cells are a "w" and a product: the third column of the record with r =
      // 2 holds w6.
      out += c == pesel_at ? Pesel(1970 + r, 1 + r, 10 + r, 200 + r) : "w" + std::to_string(r * c);
    }
    out += "\n";
  }
  return out;
}

const i18n::Catalogue& En() { return testing::English(); }

TEST(TakeCard, CountsAndWarnings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string counts;
    std::vector<std::string> warnings;
  };
  // Taken from the catalogue, so these cases check which warnings appear and in what order, not
  // how they are worded.
  const std::string one = En().T("take.file.one-column"), bom = En().T("take.file.byte-order-mark");
  const Case cases[] = {
      {"one column", "name\nAnna\n", "1 record \u00b7 1 column", {one}},
      {"byte order mark", "\xEF\xBB\xBFid,name\n1,Anna\n2,Jan\n", "2 records \u00b7 2 columns", {bom}},
      {"both, the single column first", "\xEF\xBB\xBFname\nAnna\nJan\n", "2 records \u00b7 1 column", {one, bom}},
      {"neither", "id,name\n1,Anna\n", "1 record \u00b7 2 columns", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    auto a = AccountOf(En(), MustOpen(f.Put("people.csv", c.bytes)));
    EXPECT_EQ(a.Entity, "people");
    EXPECT_EQ(a.Counts, c.counts);
    EXPECT_EQ(a.Warnings, c.warnings);
  }
}

// The card says how the copy is written only when the source is written otherwise.
TEST(TakeCard, SaysHowTheCopyIsWrittenWhenTheSourceDiffers) {
  const std::string said =
      "The output is written as UTF-8 with newline line endings and this tool's quoting, whatever the source used, "
      "and a line with nothing on it is not a record so it does not come back.";
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;
  };
  // Each row after the first departs from the copy's form in a single way. The quotes around "Lee,
  // Ann" are needed because of the comma, so that file counts as written alike and the card says
  // nothing.
  const Case cases[] = {
      {"line feeds and needed quotes", "id,name\n1,\"Lee, Ann\"\n", ""},
      {"CR LF line ends", "id,name\r\n1,Anna\r\n", said},
      {"CR LF inside a quoted value only", "id,name\n1,\"Ann\r\nLee\"\n", said},
      {"quotes nothing needed", "\"id\",\"name\"\n1,Anna\n", said},
      {"an empty line", "id,name\n\n1,Anna\n", said},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    EXPECT_EQ(AccountOf(En(), MustOpen(f.Put("people.csv", c.bytes))).WrittenAs, c.want);
  }
}

// One column past the limit, the smallest file that needs the notice. The rows are added up over
// the groups because the limit is on columns, not on groups.
TEST(TakeCard, FiftyColumnsAreListedAndTheRestCounted) {
  Folder f;
  auto a = AccountOf(En(), MustOpen(f.Put("wide.csv", Wide(51, 0))));
  size_t rows = 0;
  for (const auto& g : a.Groups) rows += g.Rows.size();
  EXPECT_EQ(rows, 50u);
  EXPECT_EQ(a.More, "More columns than are accounted for here: 1");
  EXPECT_EQ(a.Counts, "12 records \u00b7 51 columns");
  EXPECT_EQ(a.NothingRecognised, En().T("take.file.nothing-recognised"));
}

// The pesel column is the last of 60, so it is not among the 50 listed. It must still stop the
// notice that nothing was recognised, which shows that the count is taken before the list is cut.
TEST(TakeCard, ASchemePastTheListedColumnsStillCounts) {
  Folder f;
  auto a = AccountOf(En(), MustOpen(f.Put("wide.csv", Wide(60, 60))));
  EXPECT_EQ(a.NothingRecognised, "");
  EXPECT_EQ(a.More, "More columns than are accounted for here: 10");
  for (const auto& g : a.Groups) {
    for (const auto& r : g.Rows) EXPECT_NE(r.Field, "pesel");
  }
}

TEST(TakeCard, ColumnsAreGroupedByBasisEachSaidOnce) {
  std::vector<infer::Finding> findings = {
      {"id", "string", "", "most values are different", {}},
      {"pesel", "identifier", "PL.pesel", "every value passes the check", {}},
      {"code", "string", "", "most values are different", {}},
      {"note", "string", "", "", {}},
  };
  auto groups = Grouped(En(), findings);
  // The bases of id and code are the same though pesel stands between them, so four findings give
  // three groups.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].Rows, (std::vector<ColumnRow>{{"id", "read as plain text"}, {"code", "read as plain text"}}));
  EXPECT_EQ(groups[0].Because, "because most values are different");
  EXPECT_EQ(groups[1].Rows, (std::vector<ColumnRow>{{"pesel", "read as PL.pesel"}}));
  // The note column has no basis, and the word "because" must not be left standing alone.
  EXPECT_EQ(groups[2].Because, "");
}

TEST(TakeCard, ASchemeColumnAndItsRelation) {
  Folder f;
  std::string bytes = "id,pesel,birth_date\n";
  for (int r = 0; r < 12; ++r) {
    char date[16];
    // The birth date is made from the same year, month and day as the number beside it, so the two
    // columns agree in every record and a relation can be found.
    std::snprintf(date, sizeof date, "19%02d-%02d-%02d", 70 + r, 1 + r, 10 + r);
    bytes += std::to_string(r + 1) + "," + Pesel(1970 + r, 1 + r, 10 + r, 300 + r) + "," + date + "\n";
  }
  auto opened = MustOpen(f.Put("people.csv", bytes), "pl-PL");
  auto a = AccountOf(En(), opened);
  bool found = false;
  for (const auto& g : a.Groups) {
    // Gathered over all groups, since the test does not depend on where the basis puts the column.
    for (const auto& r : g.Rows) found |= r.Field == "pesel" && r.ReadAs == "read as PL.pesel";
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(a.NothingRecognised, "");
  ASSERT_EQ(a.Relations.size(), opened.Shape().Relations().size());
  // Stops the test before the first relation is read from an empty list.
  ASSERT_FALSE(a.Relations.empty());
  // Only the start is compared, so the basis after "because" may be worded freely.
  EXPECT_EQ(a.Relations[0].rfind("pesel taken to agree with birth_date date, because ", 0), 0u) << a.Relations[0];
}

// A single id with one value is enough, as this list is about what the values of a file cannot
// tell.
TEST(TakeCard, TheNineThingsNotTold) {
  Folder f;
  auto a = AccountOf(En(), MustOpen(f.Put("a.csv", "id\n1\n")));
  ASSERT_EQ(a.NotTold.size(), 9u);
  EXPECT_EQ(a.NotTold[0], "Maximum length, because the longest value in a file is not a declared limit.");
  EXPECT_EQ(a.NotToldTitle, "What the values cannot tell");
  EXPECT_EQ(a.Point, "\u2022");
}

}  // namespace
}  // namespace vesk::takeview
