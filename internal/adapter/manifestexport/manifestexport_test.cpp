/*
 * Checks the exporters against golden files, exact lines and small value tables. Most tests go
 * through Exported, which makes an export by form name, feeds it defects built by Defect and
 * returns the bytes that a Capture collected. The defects of Mixed cover the cases in which the
 * three forms differ, and other tests look at widths, empty tables and escaping. The last one
 * makes the output refuse, to see that the first failure is kept.
 */
#include "internal/adapter/manifestexport/manifestexport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "internal/adapter/catalogyaml/catalogyaml.h"

namespace vesk::manifestexport {
namespace {

// Loaded on first use and shared by the tests. If loading fails, the failure is recorded and an
// empty catalogue is used, so the mutator widths checked below would be off as well.
const catalog::Catalog& Embedded() {
  static const catalog::Catalog c = [] {
    auto loaded = catalogyaml::Load();
    EXPECT_TRUE(loaded) << loaded.error().Text();
    return loaded ? *loaded : catalog::Catalog();
  }();
  return c;
}

struct Capture {
  std::string bytes;
  bool refuse = false;
  // The returned function holds a pointer to this Capture, which therefore has to stay in place
  // and outlive the export. Setting refuse later still takes effect, since it is looked at on each
  // call.
  Output Out() {
    return [this](std::string_view b) -> fault::Status {
      if (refuse) return fault::Fail(fault::Plain("disk full"));
      bytes += b;
      return {};
    };
  }
};

manifest::Defect Defect(std::string entity, int64_t row, std::string field, std::string mutator, bool applied,
                        std::string expectation, std::string kind = "", std::string reason = "") {
  manifest::Defect d;
  d.ID = entity + "-" + std::to_string(row) + "-" + mutator;
  d.Location.Entity = std::move(entity);
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  // Takes the text before the first dot, so "L3.checksum.off_by_one" gives "L3". It has to come
  // before the next line, which moves mutator away.
  d.Layer = mutator.substr(0, mutator.find('.'));
  d.Mutator = std::move(mutator);
  d.Applied = applied;
  d.HasValueBefore = d.HasValueAfter = applied;
  d.ValueBefore = "before";
  d.ValueAfter = "after";
  d.Expectation = std::move(expectation);
  d.Confidence = "hard";
  d.Rationale = "why";
  d.FailureKind = std::move(kind);
  d.FailureReason = std::move(reason);
  return d;
}

// Applied and not, a warning, a field with a pipe and a reason a
// spreadsheet would take for a formula.
std::vector<manifest::Defect> Mixed() {
  // Of these six, CSV writes all. Markdown writes the four applied ones and counts two as skipped.
  // Gherkin writes three, because the warning goes to its own counter.
  return {
      Defect("customers", 3, "pesel", "L3.checksum.off_by_one", true, "rejection"),
      Defect("customers", 4, "name", "UNI.zero_width.space", true, "warning"),
      Defect("customers", 5, "born", "L4.date.future", false, "rejection", "unimplemented",
             "no mutator of this build carries out L4.date.future"),
      Defect("customers", 7, "a|b", "L2.string.empty", true, "acceptance"),
      Defect("orders", 12, "total", "L2.type.string_in_numeric", false, "rejection", "declined_by_mutator",
             "=SUM(A1:A2) is no value of this field"),
      Defect("orders", 13, "line\nend", "REV.name.apostrophe", true, "acceptance"),
  };
}

// With no defects this returns just the opening and the closing lines; rows affects only the width
// of the first column.
std::string Exported(std::string_view form, const std::vector<manifest::Defect>& ds, int64_t rows = 20) {
  Capture c;
  auto e = New(form, c.Out(), Embedded(), rows);
  EXPECT_TRUE(e);
  if (!e) return {};
  for (const auto& d : ds) EXPECT_TRUE(e->Add(d));
  EXPECT_TRUE(e->Finish());
  return c.bytes;
}

std::string Slurp(const std::string& path) {
  // A file that cannot be opened gives an empty string, so a missing golden file shows as a
  // mismatch.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  // No extra entry follows the last line feed, but blank lines inside the text are kept, which the
  // line counts below rely on.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Export, GoldenFiles) {
  for (const auto& form : Forms()) {
    SCOPED_TRACE(form);
    const std::string got = Exported(form, Mixed());
    // Cuts the common stem, so "expectation-manifest.feature" leads to "testdata/mixed.feature",
    // relative to the working directory.
    const std::string golden = "testdata/mixed" + FileFor(form).substr(std::string("expectation-manifest").size());
    // With the variable set, the file is rewritten and closed before it is compared, so that run
    // passes on whatever was just written.
    if (std::getenv("VESK_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
    EXPECT_EQ(got, Slurp(golden));
  }
}

TEST(Export, FormsAndFileNames) {
  EXPECT_EQ(Forms(), (std::vector<std::string>{"gherkin", "csv", "markdown"}));
  struct Case {
    std::string form, file;
  };
  const std::vector<Case> cases = {
      {"gherkin", "expectation-manifest.feature"},
      {"csv", "expectation-manifest.csv"},
      {"markdown", "expectation-manifest.md"},
      {"Markdown", ""},
      {"json", ""},
      {" csv", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(FileFor(c.form), c.file);
    EXPECT_EQ(Usable(c.form), !c.file.empty());
    Capture out;
    EXPECT_EQ(New(c.form, out.Out(), Embedded(), 1) != nullptr, !c.file.empty());
  }
}

TEST(Export, TableHeadsAndColumnWidths) {
  struct Case {
    std::string name;
    std::string form;
    int64_t rows;
    int line;  // counted from 0
    std::string want;
  };
  // 7 letters and 30 spaces make 37, the length of the longest mutator id in the embedded
  // catalogue. A longer id there changes the wanted lines below.
  const std::string mutatorHead = "mutator" + std::string(30, ' ');
  const std::vector<Case> cases = {
      {"gherkin head", "gherkin", 999, 5, "| row | field | " + mutatorHead + " | expectation |"},
      {"markdown head", "markdown", 999, 2, "| row | field | " + mutatorHead + " | expectation |"},
      {"markdown rule", "markdown", 999, 3,
       "| --- | ----- | " + std::string(37, '-') + " | " + std::string(11, '-') + " |"},
      {"no rows counted", "markdown", 0, 3,
       "| --- | ----- | " + std::string(37, '-') + " | " + std::string(11, '-') + " |"},
      {"twelve thousand rows", "gherkin", 12000, 5, "| row   | field | " + mutatorHead + " | expectation |"},
      {"wide row column rule", "markdown", 12000, 3,
       "| ----- | ----- | " + std::string(37, '-') + " | " + std::string(11, '-') + " |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = Lines(Exported(c.form, {}, c.rows));
    ASSERT_GT(lines.size(), static_cast<size_t>(c.line));
    EXPECT_EQ(lines[static_cast<size_t>(c.line)], c.want);
  }
}

TEST(Export, ARunWhoseEveryOrderWasRefused) {
  const std::vector<manifest::Defect> refused = {
      Defect("people", 1, "pesel", "L3.checksum.off_by_one", false, "rejection", "declined_by_mutator", "too short"),
      Defect("people", 2, "pesel", "L3.checksum.off_by_one", false, "rejection", "declined_by_mutator", "too short"),
  };
  const auto csv = Lines(Exported("csv", refused));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0], "row,field,mutator,layer,expectation,confidence,applied,failure_kind,failure_reason");
  EXPECT_EQ(csv[2], "2,pesel,L3.checksum.off_by_one,L3,rejection,hard,no,declined_by_mutator,too short");

  const auto gherkin = Lines(Exported("gherkin", refused));
  // Four comment lines, "Examples:", the heading and two closing lines.
  ASSERT_EQ(gherkin.size(), 8u);
  EXPECT_EQ(gherkin[6], "# No damage was applied in this run, so this table has no rows.");
  EXPECT_EQ(gherkin[7], "# 0 applied, 2 ordered and not applied.");

  const auto markdown = Lines(Exported("markdown", refused));
  // The opening sentence, a blank line, the heading, the rule, another blank line and two closing
  // sentences.
  ASSERT_EQ(markdown.size(), 7u);
  EXPECT_EQ(markdown[4], "");
  EXPECT_EQ(markdown[5], "No damage was applied in this run, so this table has no rows.");
  EXPECT_EQ(markdown[6],
            "2 were ordered and none of them happened. The canonical manifest beside this file carries the reason "
            "for each.");
}

TEST(Export, Neutralise) {
  struct Case {
    std::string in, out;
  };
  // The last three values stay as they are because only the first code point counts, even where an
  // equals sign follows.
  const std::vector<Case> cases = {
      {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"},         {"-1", "'-1"},
      {"@cmd", "'@cmd"},         {"\tx", "'\tx"},       {"\nx", "'\nx"},
      {"\rx", "'\rx"},           {"\uFF1Dx", "'\uFF1Dx"}, {"\uFF0B", "'\uFF0B"},
      {"\uFF0D", "'\uFF0D"},     {"\uFF20", "'\uFF20"},  {"12", "12"},
      {"", ""},                  {"a=b", "a=b"},        {" =x", " =x"},
  };
  for (const auto& c : cases) EXPECT_EQ(neutralise(c.in), c.out) << c.in;
}

TEST(Export, EscapeCell) {
  EXPECT_EQ(escapeCell("a|b\\c\nd\re"), "a\\|b\\\\c\\nd\\re");
  EXPECT_EQ(escapeCell("zażółć"), "zażółć");
}

TEST(Export, AFailingOutputIsKeptAndNamesTheFile) {
  for (const auto& form : Forms()) {
    SCOPED_TRACE(form);
    Capture out;
    out.refuse = true;
    auto e = New(form, out.Out(), Embedded(), 10);
    ASSERT_TRUE(e);
    // Enough rows to fill the buffer, so the failure shows before Finish.
    std::optional<fault::Error> first;
    // A table row here is 70 bytes, so 59 of them alone pass the 4096 of the buffer; a CSV record
    // of about 55 bytes gets there well within 200.
    for (int i = 0; i < 200 && !first; ++i) {
      if (auto s = e->Add(Defect("people", i + 1, "pesel", "L3.checksum.off_by_one", true, "rejection")); !s) {
        first = s.error();
      }
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), fault::Kind::IO);
    EXPECT_EQ(first->Text(), "cannot write " + FileFor(form) + ": disk full");
    const auto again = e->Finish();
    ASSERT_FALSE(again);
    // Finish has to hand back the kept error as it was, not wrap it a second time.
    EXPECT_EQ(again.error().Text(), first->Text());
  }
}

}  // namespace
}  // namespace vesk::manifestexport
