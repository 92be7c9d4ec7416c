/*
 * Checks the notices registry in three ways: how BySource groups data rows, the exact text JSON
 * gives for a report, and what the tables and notices of the running build contain. The first two
 * mostly use small hand-made rows and reports, while the registry tests hold the real tables
 * against library names kept here, with _WIN32 choosing the expected set. Some registry tests also
 * read scripts and notices files by relative path, so the working directory has to be
 * internal/license in the source tree. A change to the linked libraries, the data rows or the tool
 * version may need a matching edit here.
 */
#include "internal/license/license.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "internal/text/text.h"

namespace vesk::license {
namespace {

DataSource Row(std::string corpus, std::string project, std::string version, std::string licence = "MIT") {
  // Built before project is moved into the result; afterwards the string would be left with an
  // unspecified value and the link could lose the project name.
  std::string source = "https://x.example/" + project;
  return {std::move(corpus), std::move(project), std::move(version), std::move(licence), std::move(source),
          "2026-01-01"};
}

TEST(BySource, Groups) {
  struct Case {
    const char* what;
    std::vector<DataSource> rows;
    std::vector<std::pair<std::string, std::vector<std::string>>> want;  // "project version", lists
  };
  // In the last case "p q" with "1" and "p" with "q 1" both give the key "p q 1", so rows of two
  // different projects land in one group, which carries the first row's project and version.
  const Case cases[] = {
      {"no rows", {}, {}},
      {"one project, two versions",
       {Row("a/x", "p", "1"), Row("a/y", "p", "2")},
       {{"p 1", {"a/x"}}, {"p 2", {"a/y"}}}},
      {"groups in first-seen order, lists in row order",
       {Row("a/1", "q", "1"), Row("a/2", "p", "1"), Row("a/3", "q", "1"), Row("a/4", "p", "1")},
       {{"q 1", {"a/1", "a/3"}}, {"p 1", {"a/2", "a/4"}}}},
      {"the key is project and version joined by a space",
       {Row("a/1", "p q", "1"), Row("a/2", "p", "q 1")},
       {{"p q 1", {"a/1", "a/2"}}}},
  };
  for (const auto& c : cases) {
    const auto groups = BySource(c.rows);
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (const auto& g : groups) got.push_back({g.Project + " " + g.Version, g.Lists});
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// BySource copies licence, source and date only when a key is new, so the "ISC" of the second row
// does not show in the group and the first row's "MIT" stands.
TEST(BySource, LaterRowsOnlyAddTheirList) {
  const auto groups = BySource(std::vector<DataSource>{Row("a/1", "p", "1", "MIT"), Row("a/2", "p", "1", "ISC")});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].License, "MIT");
  EXPECT_EQ(groups[0].Source, "https://x.example/p");
  EXPECT_EQ(groups[0].Checked, "2026-01-01");
}

// One Census Bureau row and nine Faker rows make up the ten of the data table. Lists keeps table
// order, so a new corpus has to be added here at its place in the table, not at the end.
TEST(BySource, ThisBuildsDataGivesTwoGroups) {
  const auto groups = BySource(Data());
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Project, "U.S. Census Bureau");
  EXPECT_EQ(groups[0].Lists, (std::vector<std::string>{"en-US/postal-places"}));
  EXPECT_EQ(groups[1].Project, "joke2k/faker");
  EXPECT_EQ(groups[1].Lists,
            (std::vector<std::string>{"en-US/first-names-female", "en-US/first-names-male", "en-US/last-names",
                                      "pl-PL/cities", "pl-PL/first-names-female", "pl-PL/first-names-male",
                                      "pl-PL/last-names-male", "pl-PL/last-names-unisex", "pl-PL/regions"}));
}

// A report with one row in each table and a different short value in most members, so a swapped or
// missing member shows in the JSON text. Code has an empty scope and Spec a filled one, which
// covers both forms of Terms.
Report Small() {
  Report r;
  r.Tool = "0.3.0";
  r.Author = "A";
  r.Code = {"C", ""};
  r.Spec = {"S", "scope"};
  r.Components = {{"m", "1", "MIT", "https://m", "2026-12-26"}};
  r.Data = {Row("en-US/x", "p", "v")};
  r.Embedded = {{"font", "f/f", "2", "OFL-1.1", "https://f", "LICENSE-f.txt", "2026-09-08"}};
  r.Notices = {"g", "s", "e"};
  return r;
}

TEST(JSON, MemberOrderAndLeftOutMembers) {
  Report r = Small();
  // The closing brace is held back, because the object ends here only while there are no
  // third-party notices; with them, one more member follows.
  const std::string body =
      R"({"tool_version":"0.3.0","author":"A","code":{"license":"C"},"spec":{"license":"S","scope":"scope"},)"
      R"("components":[{"module":"m","version":"1","license":"MIT","source":"https://m","license_checked":"2026-12-26"}],)"
      R"("data":[{"corpus":"en-US/x","project":"p","version":"v","license":"MIT","source":"https://x.example/p",)"
      R"("license_checked":"2026-01-01"}],)"
      R"("embedded":[{"asset":"font","project":"f/f","version":"2","license":"OFL-1.1","source":"https://f",)"
      R"("notice_file":"LICENSE-f.txt","license_checked":"2026-09-08"}],)"
      R"("notices":{"generated_data":"g","synthetic_data":"s","example_data":"e"})";
  EXPECT_EQ(JSON(r), body + "}");

  // Now the optional members change sides: the spec loses its scope and the notices appear. In the
  // raw string below, \n is a backslash and an "n", the escaped form of the line break.
  r.Spec.Scope = "";
  r.ThirdPartyNotices = "# n\n";
  const std::string json = JSON(r);
  EXPECT_NE(json.find(R"("spec":{"license":"S"},)"), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with(R"(,"third_party_notices":"# n\n"})")) << json;

  // Empty tables are still written, as [], and empty strings as ""; only scope and
  // third_party_notices disappear when empty.
  Report empty;
  EXPECT_EQ(JSON(empty),
            R"({"tool_version":"","author":"","code":{"license":""},"spec":{"license":""},"components":[],)"
            R"("data":[],"embedded":[],"notices":{"generated_data":"","synthetic_data":"","example_data":""}})");
}

TEST(JSON, DocumentEscaping) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"<a href=\"x\">&</a>", R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
      {"line\nnext\r\ttab\\", R"("line\nnext\r\ttab\\")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"ok \xff \xc3", R"("ok \ufffd \ufffd")"},
      {std::string("nul\0bel\x07", 8), R"("nul\u0000bel\u0007")"},
      {"zażółć ©", R"("zażółć ©")"},
  };
  for (const auto& c : cases) {
    Report r;
    r.ThirdPartyNotices = c.in;
    const std::string json = JSON(r);
    const auto at = json.find(R"("third_party_notices":)");
    ASSERT_NE(at, std::string::npos);
    // The member name with its quotes and colon is 19 + 2 + 1 = 22 characters, so the value starts
    // at at + 22. Taking 23 off the length also drops the object's closing brace, which works
    // because this member is the last one.
    EXPECT_EQ(json.substr(at + 22, json.size() - at - 23), c.want) << c.in;
  }
}

// The whole report with the window's notices, read back by an independent
// JSON reader, gives the same texts in the same order.
TEST(JSON, ReadsBackWithTheWindowNotices) {
  Report r = Current();
  r.ThirdPartyNotices = std::string(WindowNotices());
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vesk-license-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before Python opens them. Binary mode keeps the line breaks as they are.
    std::ofstream(dir / "report.json", std::ios::binary) << JSON(r);
    std::ofstream(dir / "notices.md", std::ios::binary) << r.ThirdPartyNotices;
  }
  // Python dictionaries keep the order of the members read, so list(r) checks order as well as
  // names. newline='' stops Python from translating line breaks, which could otherwise hide a
  // difference between the two texts.
  const std::string check =
      "import json,sys\n"
      "r=json.load(open(sys.argv[1],encoding='utf-8'))\n"
      "n=open(sys.argv[2],encoding='utf-8',newline='').read()\n"
      "assert list(r)==['tool_version','author','code','spec','components','data','embedded','notices',"
      "'third_party_notices'],list(r)\n"
      "assert r['third_party_notices']==n\n"
      "assert list(r['code'])==['license'] and list(r['spec'])==['license','scope']\n"
      "assert len(r['data'])==10 and len(r['embedded'])==2\n";
  {
    std::ofstream(dir / "check.py") << check;
  }
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so the folder has to be removed before it.
  std::filesystem::remove_all(dir);
  GTEST_SKIP() << "the independent reader is Python, which the Windows test run does not have";
#endif
  const std::string cmd =
      "python3 " + (dir / "check.py").string() + " " + (dir / "report.json").string() + " " + (dir / "notices.md").string();
  // A failed assert makes Python exit with a status other than 0. EXPECT rather than ASSERT lets
  // the test go on and remove the folder.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::filesystem::remove_all(dir);
}

TEST(Registry, RowsAreComplete) {
  // An empty table would let the loop below pass without checking a row.
  ASSERT_FALSE(ThirdParty().empty());
  for (const auto& c : ThirdParty()) {
    EXPECT_FALSE(c.Module.empty());
    EXPECT_FALSE(c.Version.empty()) << c.Module;
    EXPECT_FALSE(c.License.empty()) << c.Module;
    EXPECT_TRUE(c.Source.starts_with("http")) << c.Module;
    EXPECT_TRUE(text::ParseISODate(c.Checked).has_value()) << c.Module;
  }
  EXPECT_EQ(Data().size(), 10u);
  for (const auto& d : Data()) EXPECT_TRUE(text::ParseISODate(d.Checked).has_value()) << d.Corpus;
  for (const auto& a : Embedded()) EXPECT_TRUE(text::ParseISODate(a.Checked).has_value()) << a.Asset;
}

// What each build links, and what only the other one does. A Linux library
// named in the Windows report, or the other way round, is a false notice.
struct Linked {
  std::vector<std::string> console;  // the console's own libraries
  std::vector<std::string> window;   // linked by the window only
  std::vector<std::string> never;    // linked by the other system's build only
};

// The names have to equal both the Module of a table row and a heading in the notices, character
// for character, because Lists compares whole strings and HasSection whole lines.
const Linked& ThisBuild() {
#if defined(_WIN32)
  static const Linked linked{
      {"GCC runtime libraries (libstdc++, libgcc), linked statically",
       "mingw-w64 run time (winpthreads, C run-time start-up)", "ICU (libicu)", "LibYAML", "Nettle", "RE2",
       "RapidJSON (header-only)"},
      {"GLFW", "FreeType", "HarfBuzz", "Brotli", "libpng", "zlib"},
      {"GNU C Library (glibc)", "GCC runtime libraries (libstdc++, libgcc)", "Fontconfig", "Expat",
       "XZ Utils liblzma", "libX11", "libxcb", "libXau", "libXext", "libbsd", "libglvnd (libGL, libGLX)",
       "Mesa (GLX, GL API and DRI drivers)", "libdrm", "LLVM", "elfutils libelf", "Z3", "Zstandard",
       "lm-sensors libsensors", "libedit", "libpciaccess"},
  };
#else
  static const Linked linked{
      {"GCC runtime libraries (libstdc++, libgcc)", "GNU C Library (glibc)", "ICU (libicu)", "LibYAML", "Nettle",
       "RE2", "RapidJSON (header-only)"},
      {"GLFW", "FreeType", "Fontconfig", "libX11", "libxcb", "Mesa (GLX, GL API and DRI drivers)", "LLVM",
       "libpng", "zlib"},
      {"GCC runtime libraries (libstdc++, libgcc), linked statically",
       "mingw-w64 run time (winpthreads, C run-time start-up)", "Mesa software renderer (opengl folder beside vesk-gui.exe)"},
  };
#endif
  return linked;
}

bool Lists(std::span<const Component> rows, const std::string& module) {
  return std::ranges::any_of(rows, [&](const Component& c) { return c.Module == module; });
}

// Matches a complete heading line. Without the closing line break, "GCC runtime libraries
// (libstdc++, libgcc)" would also be found in the heading that goes on with ", linked statically",
// and the two builds could not be told apart. The leading line break means a heading on the very
// first line is not found.
bool HasSection(const std::string& notices, const std::string& module) {
  return notices.find("\n## " + module + "\n") != std::string::npos;
}

// The console's report (the registry with the console's notices) and the
// window's name what this build links, each with its notices section, and
// nothing that only the other system's build links.
TEST(Registry, NamesWhatThisBuildLinks) {
  const Linked& linked = ThisBuild();
  const std::string window(WindowNotices());
  const std::string console(CommandLineNotices());
  const Report windowReport = WindowReport();
  // The window's notices have to cover the console's libraries too, so both texts are searched.
  for (const auto& m : linked.console) {
    EXPECT_TRUE(Lists(Current().Components, m)) << m;
    EXPECT_TRUE(HasSection(console, m)) << m;
    EXPECT_TRUE(HasSection(window, m)) << m;
  }
  // Current() and WindowReport() start from the same component table, so a window library is
  // listed in both; that the console does not link it shows in the notices alone.
  for (const auto& m : linked.window) {
    EXPECT_TRUE(Lists(windowReport.Components, m)) << m;
    EXPECT_TRUE(HasSection(window, m)) << m;
    EXPECT_FALSE(HasSection(console, m)) << m;
  }
  for (const auto& m : linked.never) {
    EXPECT_FALSE(Lists(Current().Components, m)) << m;
    EXPECT_FALSE(Lists(windowReport.Components, m)) << m;
    EXPECT_FALSE(HasSection(console, m)) << m;
    EXPECT_FALSE(HasSection(window, m)) << m;
  }
  // The other direction: a row of the table that is missing from the lists above still needs its
  // section in the window's notices.
  for (const auto& c : ThirdParty()) EXPECT_TRUE(HasSection(window, c.Module)) << c.Module;
}

// The notices carry the texts their licences ask to travel with every copy.
TEST(Registry, NoticesCarryTheRecords) {
  const std::string window(WindowNotices());
  const std::string console(CommandLineNotices());
  // These are compiled into the window, so their headings belong in its notices and must stay out
  // of the console's.
  for (auto m : {"nanosvg", "Lucide icons", "IBM Plex Sans and IBM Plex Mono"}) {
    EXPECT_FALSE(HasSection(console, m)) << m;
    EXPECT_TRUE(HasSection(window, m)) << m;
  }
  EXPECT_NE(window.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
  EXPECT_NE(window.find("Copyright (c) 2026 Lucide Icons and Contributors"), std::string::npos);
  EXPECT_NE(window.find("Copyright (c) 2013-present Cole Bemis"), std::string::npos);
  EXPECT_NE(window.find("Copyright (c) 2013-14 Mikko Mononen"), std::string::npos);
  EXPECT_NE(console.find("GCC RUNTIME LIBRARY EXCEPTION"), std::string::npos);
  EXPECT_NE(console.find("Copyright (c) 2012 Daniele Faraglia"), std::string::npos);
#if defined(_WIN32)
  EXPECT_TRUE(console.starts_with("# Notices of outside components: vesk.exe\n"));
  EXPECT_TRUE(window.starts_with("# Notices of outside components: vesk-gui.exe\n"));
  for (const std::string* n : {&console, &window}) {
    EXPECT_NE(n->find("Upstream-Name: mingw-w64"), std::string::npos);
    EXPECT_NE(n->find("Upstream-Name: ICU"), std::string::npos);
  }
  EXPECT_NE(window.find("Upstream-Name: glfw"), std::string::npos);
#else
  EXPECT_TRUE(console.starts_with("# Notices of outside components: vesk\n"));
  EXPECT_TRUE(window.starts_with("# Notices of outside components: vesk-gui\n"));
#endif
  EXPECT_TRUE(console.ends_with("\n"));
  EXPECT_TRUE(window.ends_with("\n"));
  EXPECT_TRUE(text::ValidUTF8(window));
  EXPECT_TRUE(text::ValidUTF8(console));
}

// Gives the file's bytes unchanged, and an empty string when it cannot be opened; callers
// therefore have to check that they found something.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The software renderer ships beside the window in the Windows build only:
// there the window's report lists it and its notices are in, placed with the
// linked libraries; the console's report and notices never have it.
TEST(Registry, TheWindowsBuildListsTheSoftwareRenderer) {
  const Report window = WindowReport();
  const std::string console(CommandLineNotices());
  EXPECT_EQ(window.ThirdPartyNotices, WindowNotices());
  const char* const rows[] = {"Mesa software renderer (opengl folder beside vesk-gui.exe)"};
  for (const char* m : rows) {
    const auto named = [m](const Component& c) { return c.Module == m; };
    const bool listed = std::ranges::any_of(window.Components, named);
    // The heading is searched as a full line, as in HasSection, but the position is kept to check
    // the order of sections below.
    const size_t section = window.ThirdPartyNotices.find(std::string("\n## ") + m + "\n");
#if defined(_WIN32)
    EXPECT_TRUE(listed) << m;
    ASSERT_NE(section, std::string::npos) << m;
    EXPECT_LT(section, window.ThirdPartyNotices.find("\n## IBM Plex Sans and IBM Plex Mono\n")) << m;
    EXPECT_GT(section, window.ThirdPartyNotices.find("\n## GLFW\n")) << m;
#else
    EXPECT_FALSE(listed) << m;
    EXPECT_EQ(section, std::string::npos) << m;
#endif
    EXPECT_FALSE(std::ranges::any_of(Current().Components, named)) << m;
    EXPECT_EQ(console.find(std::string("\n## ") + m + "\n"), std::string::npos) << m;
  }
  // Every other member is the build's own.
  Report rest = window;
  // WindowReport() appends the extra rows after those of ThirdParty(), so cutting back to that
  // size leaves Current()'s rows; where nothing was appended this changes nothing. With the
  // notices cleared as well, the two reports have to give the same JSON, which stands in for a
  // comparison operator Report does not declare.
  rest.Components.resize(ThirdParty().size());
  rest.ThirdPartyNotices.clear();
  EXPECT_EQ(JSON(rest), JSON(Current()));
#if defined(_WIN32)
  EXPECT_NE(window.ThirdPartyNotices.find("Upstream-Name: mesa"), std::string::npos);
  EXPECT_TRUE(window.ThirdPartyNotices.ends_with("\n"));
  EXPECT_EQ(window.ThirdPartyNotices.find("\n\n\n## "), std::string::npos) << "one blank line between sections";
#endif
}

// The renderer's notices name the Mesa that scripts/windows-mesa builds: a
// new pin there needs notices/assemble.py run again.
TEST(Registry, RendererNoticesNameThePinnedMesa) {
  const std::string script = FileText("../../scripts/windows-mesa");
  // The line break in the search text ties the assignment to the start of a line. An unreadable
  // script gives an empty text and ends the test at the ASSERT below.
  const size_t at = script.find("\nmesa=");
  ASSERT_NE(at, std::string::npos) << "no mesa= line in scripts/windows-mesa";
  // "\nmesa=" is 6 characters, so the value starts at at + 6. The end is searched from at + 1
  // because at itself is a line break. For "\nmesa=1.2\n" at position 0 the end is 9 and the
  // length 9 - 0 - 6 = 3.
  const std::string pin = script.substr(at + 6, script.find('\n', at + 1) - at - 6);
  ASSERT_FALSE(pin.empty());
  // The quotes here and the comma below close off the version, so a pin of "1.2" is not satisfied
  // by "1.20".
  EXPECT_NE(FileText("notices/windows-renderer.inc").find("\"" + pin + "\""), std::string::npos) << pin;
  EXPECT_NE(FileText("notices/windows-renderer.md").find("mesa " + pin + ","), std::string::npos) << pin;
}

// The Windows rows built from Debian sources name the versions that
// scripts/windows-deps and scripts/windows-gui-deps pin: a new pin there needs
// notices/assemble.py run again.
TEST(Registry, WindowsRowsNameThePinnedSources) {
  const std::string pins = FileText("../../scripts/windows-deps") + FileText("../../scripts/windows-gui-deps");
  const std::string rows = FileText("notices/windows-components.inc");
  const std::string notices = FileText("notices/windows-window.md");
  const std::string tsv = FileText("notices/windows-components.tsv");
  ASSERT_FALSE(pins.empty());
  int sources = 0;
  // Visits each table line with a "src:" column, which names a Debian source package. The count is
  // raised together with the step to the next match.
  for (size_t at = tsv.find("\tsrc:"); at != std::string::npos; at = tsv.find("\tsrc:", at + 1), ++sources) {
    const size_t from = at + 5, to = tsv.find('\t', from);
    const std::string package = tsv.substr(from, to - from);
    // On the first line rfind gives npos, and npos + 1 wraps round to 0, the start of the text.
    // The module is the second column: in "w\tRE2\tsrc:re2\t", at is 5, moduleStart is 2 and the
    // module is "RE2".
    const size_t lineStart = tsv.rfind('\n', at) + 1;
    const size_t moduleStart = tsv.find('\t', lineStart) + 1;
    const std::string module = tsv.substr(moduleStart, at - moduleStart);
    // "name=version" in a bash array or after a stage's name.
    size_t pin = std::string::npos;
    // The form with two blanks is tried first, as a search for one blank would match it too and
    // might stop at an earlier place. The blank before the name keeps "png" from matching inside
    // "libpng=".
    for (const char* before : {"  ", " "}) {
      pin = pins.find(before + package + "=");
      if (pin != std::string::npos) {
        // Moves from the start of the match to the version: for two blanks and "re2" that is 2 + 3
        // + 1 = 6 characters, the last for "=".
        pin += std::string_view(before).size() + package.size() + 1;
        break;
      }
    }
    ASSERT_NE(pin, std::string::npos) << package << " is pinned by neither script";
    const std::string version = pins.substr(pin, pins.find_first_of(" \"\n", pin) - pin);
    EXPECT_NE(rows.find("{\"" + module + "\", \"" + version + "\","), std::string::npos) << module << " " << version;
    EXPECT_NE(notices.find("- Debian source package: " + package + " " + version + ","), std::string::npos)
        << package << " " << version;
  }
  // Fails when the table is missing or has no "src:" line, in which case the loop would have
  // checked nothing.
  EXPECT_GT(sources, 0);
}

TEST(Current, HasNoNoticesOfOutsideComponents) {
  const Report r = Current();
  // Has to change along with the tool's version.
  EXPECT_EQ(r.Tool, "0.3.0");
  EXPECT_TRUE(r.ThirdPartyNotices.empty());
  EXPECT_TRUE(r.Code.Scope.empty());
  EXPECT_FALSE(r.Spec.Scope.empty());
  // Equal sizes mean that what ships beside the window has not been added to the general report.
  EXPECT_EQ(r.Components.size(), ThirdParty().size());
  EXPECT_EQ(JSON(r).find("third_party_notices"), std::string::npos);
}

}  // namespace
}  // namespace vesk::license
