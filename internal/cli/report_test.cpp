/*
 * Checks the license report in its two forms, prose and JSON, and how reports join when two are
 * asked for at once. Some tests run the real command and hold the two forms against each other,
 * the license data of this build or a list in testdata. Others copy the current report, change its
 * lists and pass it to renderLicense, which reaches layouts this build may not show. Between them
 * they fix wording, order and blank lines, so a change in layout needs a change here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "internal/adapter/json/reader.h"
#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::Ran;

// The newline ending each line is dropped and blank lines are kept, so an index here matches the
// line of the report.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Gives the member names in document order with spaces between, such as "a b c", so one string
// comparison checks both names and order.
std::string names(const json::Node& object) {
  std::string out;
  for (size_t i = 0; i < object.size(); ++i) out += (i > 0 ? " " : "") + std::string(object.name(i));
  return out;
}

TEST(LicenseReport, ProseOpensAndClosesWithTheFixedLines) {
  const Ran r = clitest::RunWith(verbs(), {"--license"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = linesOf(r.out);
  // Must stop the test when it fails, since the first eight lines are taken by iterator below.
  ASSERT_GT(lines.size(), 8u);
  const std::vector<std::string> head = {
      "vesk 0.3.0",
      "Author: HalvexDev",
      "",
      "Code: NOASSERTION",
      "Specification: NOASSERTION",
      "  Applies to spec/ and to the corruption catalog entries built into this binary.",
      "",
      "Third party components:",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), head);
  // Opens with two newlines, so a blank line is required between the lists and these closing
  // sentences.
  const std::string closing =
      "\n\nData generated with this tool belongs to you. It is not a derived work, and the license of this tool does "
      "not cover it.\n\nEvery value this tool produces is synthetic and is generated for testing. Names, addresses, "
      "identifiers and account numbers do not describe anybody. Where a value resembles a real person, company or "
      "institution, that is a coincidence of arithmetic rather than a record of anything, and it must not be treated "
      "as one.\n\n";
  // The notices may end in several newlines while the report ends in exactly one, so they are
  // trimmed before the comparison.
  std::string notices(license::CommandLineNotices());
  while (notices.ends_with('\n')) notices.pop_back();
  EXPECT_TRUE(r.out.ends_with(closing + notices + "\n"));
  // The sentence on example data is the JSON form's alone.
  EXPECT_EQ(r.out.find(license::Current().Notices.ExampleData), std::string::npos);
  EXPECT_EQ(r.out.find("license_checked"), std::string::npos);
}

// Builds from the JSON the lines the prose should hold, then looks for them in that order, so
// neither form can leave out or move an entry unnoticed.
TEST(LicenseReport, ProseAndJSONListTheSameInTheSameOrder) {
  const Ran prose = clitest::RunWith(verbs(), {"--license"});
  const Ran machine = clitest::RunWith(verbs(), {"--license", "--json"});
  ASSERT_EQ(machine.code, 0) << machine.err;
  auto doc = json::Parse(machine.out);
  ASSERT_TRUE(doc) << doc.error().Text();
  const json::Node root = doc->Root();

  // Each row's first line in the prose, in the JSON's order, one after another.
  std::vector<std::string> want;
  const json::Node components = *root.Find("components");
  ASSERT_GT(components.size(), 0u);
  for (size_t i = 0; i < components.size(); ++i) {
    const json::Node c = components.at(i);
    // A component takes two lines in the prose: name and version, then license and source,
    // indented further and parted by two spaces.
    want.push_back("  " + std::string(c.Find("module")->text()) + " " + std::string(c.Find("version")->text()));
    want.push_back("    " + std::string(c.Find("license")->text()) + "  " + std::string(c.Find("source")->text()));
  }
  const json::Node data = *root.Find("data");
  // Only the corpus names are looked for, since one source heading can serve several of them. The
  // prose groups by source, so the order matches only while the data list already keeps entries of
  // one source together.
  for (size_t i = 0; i < data.size(); ++i) want.push_back("      " + std::string(data.at(i).Find("corpus")->text()));
  const json::Node embedded = *root.Find("embedded");
  ASSERT_GT(embedded.size(), 0u);
  for (size_t i = 0; i < embedded.size(); ++i) {
    const json::Node a = embedded.at(i);
    want.push_back("  " + std::string(a.Find("asset")->text()) + " " + std::string(a.Find("version")->text()));
  }
  const std::vector<std::string> lines = linesOf(prose.out);
  size_t at = 0;
  for (const auto& w : want) {
    // The search resumes after the last match: a line found at 12 moves the start to 13. An entry
    // out of order is thus not found, and two equal lines need two places in the prose.
    const auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), w);
    ASSERT_NE(found, lines.end()) << "missing or out of order: " << w;
    at = static_cast<size_t>(found - lines.begin()) + 1;
  }
}

// Rebuilds an outline of the document and compares it with the stored one. A plain value gives its
// name, an object "name: a b", and an array "name[]: a b" after the members of its first item.
TEST(LicenseReport, JSONMembersInTheirOrder) {
  // The path is relative, so the test has to run from the directory that holds testdata.
  std::ifstream in("testdata/license-members.txt");
  ASSERT_TRUE(in);
  std::stringstream want;
  want << in.rdbuf();

  const Ran r = clitest::RunWith(verbs(), {"--license", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto doc = json::Parse(r.out);
  ASSERT_TRUE(doc) << doc.error().Text();
  const json::Node root = doc->Root();
  std::string got;
  for (size_t i = 0; i < root.size(); ++i) {
    const json::Node v = root.at(i);
    got += root.name(i);
    if (v.type() == json::Type::Object) got += ": " + names(v);
    if (v.type() == json::Type::Array) {
      // An empty array has no first item to take the names from, so the test stops here.
      ASSERT_GT(v.size(), 0u) << root.name(i);
      const std::string first = names(v.at(0));
      // One outline line stands for the whole array, which holds only if all items have the same
      // members in the same order.
      for (size_t j = 1; j < v.size(); ++j) EXPECT_EQ(names(v.at(j)), first) << root.name(i) << " " << j;
      got += "[]: " + first;
    }
    got += "\n";
  }
  EXPECT_EQ(got, want.str());
}

TEST(LicenseReport, JSONIsOneEscapedLine) {
  const Ran r = clitest::RunWith(verbs(), {"--license", "--json"});
  ASSERT_EQ(r.code, 0);
  ASSERT_TRUE(r.out.ends_with("}\n"));
  // The single newline is the one ending the output; those inside the notices must be written as
  // escapes.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  // The notices text holds all three; none is written as itself.
  const std::string_view notices = license::CommandLineNotices();
  for (char c : {'<', '>', '&'}) {
    // Makes sure the source text really holds the character, or its absence from the output would
    // prove nothing.
    EXPECT_NE(notices.find(c), std::string_view::npos) << c;
    EXPECT_EQ(r.out.find(c), std::string::npos) << c;
  }
  // The doubled backslash looks for the six characters of the escape as they stand in the output,
  // not for the character they encode.
  EXPECT_NE(r.out.find("\\u003c"), std::string::npos);
  EXPECT_NE(r.out.find("\\u0026"), std::string::npos);
  auto doc = json::Parse(r.out);
  ASSERT_TRUE(doc);
  // Parsing gives back the exact notices, so the escaping changes how they are written and loses
  // nothing.
  EXPECT_EQ(doc->Root().Find("third_party_notices")->text(), notices);
  EXPECT_EQ(doc->Root().Find("notices")->Find("example_data")->text(), license::Current().Notices.ExampleData);
}

// An empty list must say so in a sentence of its own, rather than leave a bare heading.
TEST(LicenseReport, EmptyListsSayNone) {
  license::Report r = license::Current();
  r.Components.clear();
  r.Data.clear();
  r.Embedded.clear();
  // With no scope, the "Applies to" line goes away entirely and leaves no gap under the
  // specification.
  r.Spec.Scope.clear();
  r.ThirdPartyNotices = "# Notices\n\nbody\n\n\n";
  // renderLicense trims the newlines after "body" and returns text without a final one; the
  // printed report does end in one.
  EXPECT_EQ(renderLicense(r),
            "vesk 0.3.0\nAuthor: HalvexDev\n\nCode: NOASSERTION\nSpecification: NOASSERTION\n\n"
            "Third party components:\n"
            "  None. This build links no module outside the platform's standard library.\n\n"
            "Reference data built into this binary:\n  None. This build carries no reference lists.\n\n"
            "Fonts and icons built into the window binary:\n  None. This build embeds no typeface or icon set.\n\n" +
                r.Notices.GeneratedData + "\n\n" + r.Notices.SyntheticData + "\n\n# Notices\n\nbody");
}

TEST(LicenseReport, ReferenceDataGroupedBySource) {
  license::Report r = license::Current();
  r.Components = {{"m", "1.0", "MIT", "https://m.example", "2026-01-01"}};
  // The first and third entries share a source and the second stands between them, so the text
  // must gather them: p v1 lists en-US/a and pl-PL/c, then q v2 lists en-US/b. Sources keep the
  // order in which they first appear.
  r.Data = {{"en-US/a", "p", "v1", "MIT", "https://p.example", "2026-01-01"},
            {"en-US/b", "q", "v2", "CC0-1.0", "https://q.example", "2026-01-01"},
            {"pl-PL/c", "p", "v1", "MIT", "https://p.example", "2026-01-01"}};
  r.Embedded = {{"font", "f/f", "2", "OFL-1.1", "https://f.example", "LICENSE-f.txt", "2026-01-01"}};
  const std::string text = renderLicense(r);
  // Starts at one heading and runs to the end of the last list, so the blank lines between
  // sections are checked too. The dates, the font's module path and its license file are absent
  // from the expected text.
  const std::string want =
      "Third party components:\n  m 1.0\n    MIT  https://m.example\n\n"
      "Reference data built into this binary:\n"
      "  p v1\n    MIT  https://p.example\n      en-US/a\n      pl-PL/c\n"
      "  q v2\n    CC0-1.0  https://q.example\n      en-US/b\n\n"
      "Fonts and icons built into the window binary:\n  font 2\n    OFL-1.1  https://f.example\n\n";
  EXPECT_NE(text.find(want), std::string::npos) << text.substr(0, 800);
}

TEST(Reports, TwoAtOnce) {
  // Both reports come out in full with one blank line between them, and the second repeats its own
  // version line.
  const Ran r = clitest::RunWith(verbs(), {"--version", "--license"});
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.starts_with("vesk 0.3.0\ncorruption catalog 0.1\nmanifest format 0.2\nrecipe schema 0.1\n\n"
                                "vesk 0.3.0\nAuthor: HalvexDev\n"))
      << r.out.substr(0, 200);
  const Ran h = clitest::RunWith(verbs(), {"--help", "--version"});
  ASSERT_EQ(h.code, 0);
  // Only the end is compared: the last line of the help, the blank line, and the complete version
  // report.
  EXPECT_TRUE(h.out.ends_with("  143  TERMINATED   stopped by the system\n\nvesk 0.3.0\ncorruption catalog 0.1\n"
                              "manifest format 0.2\nrecipe schema 0.1\n"));
}

}  // namespace
}  // namespace vesk::cli
