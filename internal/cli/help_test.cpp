/*
 * Checks the help both as a user meets it and piece by piece. Most cases run a whole command line
 * through the command table and compare exit code, standard output and standard error. Others call
 * the render functions directly with invented facts or an invented generator source, so the layout
 * can be checked apart from what this build contains. The long pages are compared with files under
 * testdata, which are found relative to the working directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"
#include "internal/cli/help.h"

namespace vesk::cli {
namespace {

using clitest::Ran;
using Args = std::vector<std::string>;

// Opens in binary mode so line ends are compared byte for byte on every platform. A file that
// cannot be opened is recorded as a failure with its name, and the test goes on with an empty
// text.
std::string golden(const std::string& name) {
  std::ifstream in("testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Puts each argument in brackets so an empty one is still visible in a failure message: {"help",
// ""} becomes "[help][]".
std::string shown(const Args& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

Ran run(const Args& args) { return clitest::RunWith(verbs(), args); }

// The address is a build setting, so the stored verify page holds a placeholder that is filled in
// before comparing. Standard error has to stay empty too, which catches a stray log line on a
// successful run.
TEST(Help, GoldenTexts) {
  std::string verify = golden("help-verify.txt");
  const std::string placeholder = "{response-format-address}";
  // Replaces the first occurrence only. If the placeholder is absent, find gives npos and replace
  // throws std::out_of_range, which fails the test.
  verify.replace(verify.find(placeholder), placeholder.size(), buildFacts().responseFormatAddress);
  const std::pair<Args, std::string> cases[] = {
      {{"--help"}, golden("help.txt")},
      {{"help", "generate"}, golden("help-generate.txt")},
      {{"help", "verify"}, verify},
      {{"help", "generators"}, golden("help-generators.txt")},
      {{"--version"}, golden("version.txt")},
      {{"--version", "--json"}, golden("version.json")},
  };
  for (const auto& [args, want] : cases) {
    const Ran r = run(args);
    EXPECT_EQ(r.code, 0) << shown(args) << r.err;
    EXPECT_EQ(r.out, want) << shown(args);
    EXPECT_EQ(r.err, "") << shown(args);
  }
}

// Compares two spellings with each other and not with a file, so a change of wording does not
// touch it. The pair with "help generate -h" shows that -h asks for the page of help itself, not
// that of generate.
TEST(Help, SpellingsThatPrintTheSameText) {
  const std::pair<Args, Args> cases[] = {
      {{"--help"}, {"help"}},
      {{"--help"}, {"-h"}},
      {{"--help"}, {"--", "help"}},
      // help accepts --json and prints as without it.
      {{"--help"}, {"help", "--json"}},
      {{"help", "help"}, {"help", "--help"}},
      {{"help", "help"}, {"help", "generate", "-h"}},
      {{"help", "generators"}, {"help", "generators", "--quiet"}},
  };
  for (const auto& [first, second] : cases) {
    const Ran a = run(first);
    const Ran b = run(second);
    EXPECT_EQ(a.code, 0) << shown(first);
    EXPECT_EQ(b.code, 0) << shown(second);
    // Without this, two runs that both print nothing would count as equal.
    EXPECT_FALSE(a.out.empty()) << shown(first);
    EXPECT_EQ(a.out, b.out) << shown(first) << " against " << shown(second);
  }
}

// Reaches each page by two routes, the direct call a command makes for its own -h and the command
// line "help <name>", and expects identical bytes. It walks the documents, so a new command is
// covered without a change here.
TEST(Help, OwnHelpOfACommandIsItsHelpPage) {
  // What a command's row prints for -h/--help once it has a row.
  for (const auto& doc : commandDocs()) {
    clitest::MemoryWriter out, err;
    streams s;
    s.data = &out;
    s.log = &err;
    EXPECT_EQ(printCommandHelp(s, doc.name), 0);
    EXPECT_EQ(out.all(), run({"help", doc.name}).out) << doc.name;
    EXPECT_EQ(err.all(), "");
  }
}

TEST(Help, Refusals) {
  // The commands are in sorted order and generators comes last because it is appended after the
  // sorting.
  const std::string words = "corrupt, generate, help, quick, validate, verify, generators";
  // Builds the whole refusal, where just the subject and the suggested command vary.
  auto noHelp = [&](const std::string& subject, const std::string& instead) {
    return "error: no help for " + subject +
           "\n       help describes a command this build has, or the generators it can fill a field with\n"
           "       allowed: " +
           words + "\n       try: " + instead + "\n";
  };
  // With several subjects the count is refused first, so the suggestion repeats the first one even
  // when it is unknown, as with "nope". "genrate" is one edit from generate and gets a suggestion,
  // "hepp2" is two edits from help and gets none, and a difference in case alone still finds the
  // name. After "--", the text "--version" is a subject and not a flag.
  const std::pair<Args, std::string> cases[] = {
      {{"help", "generate", "verify"},
       "error: help describes one command at a time\n       each command has its own flags and its own answer\n"
       "       allowed: one command name, or nothing at all\n       try: vesk help generate\n"},
      {{"help", "nope", "generate", "x"},
       "error: help describes one command at a time\n       each command has its own flags and its own answer\n"
       "       allowed: one command name, or nothing at all\n       try: vesk help nope\n"},
      {{"help", "genrate"}, noHelp("genrate", "vesk help generate")},
      {{"help", "Generators"}, noHelp("Generators", "vesk help generators")},
      {{"help", "GENERATE"}, noHelp("GENERATE", "vesk help generate")},
      {{"help", "frobnicate"}, noHelp("frobnicate", "vesk help")},
      {{"help", "hepp2"}, noHelp("hepp2", "vesk help")},
      {{"help", ""}, noHelp("", "vesk help")},
      {{"help", "--", "--version"}, noHelp("--version", "vesk help")},
  };
  for (const auto& [args, want] : cases) {
    const Ran r = run(args);
    // A refusal ends with 2 and leaves standard output empty, so a script reading the data stream
    // gets nothing from it.
    EXPECT_EQ(r.code, 2) << shown(args);
    EXPECT_EQ(r.out, "") << shown(args);
    EXPECT_EQ(r.err, want) << shown(args);
  }
}

// Checks which blocks a page has without fixing its whole text. A command with flags of its own
// needs both "[flags]" in the usage line and a flag section, and verify alone has the input
// paragraph.
TEST(Help, CommandPagesByShape) {
  struct Case {
    std::string name;
    std::string usage;
    bool ownFlags;
    bool input;
  };
  const Case cases[] = {
      {"generate", "Usage:\n  vesk generate [flags] <recipe>\n", true, false},
      {"verify", "Usage:\n  vesk verify <manifest> <response>\n", false, true},
      {"corrupt", "Usage:\n  vesk corrupt [flags] <file>\n", true, false},
      {"validate", "Usage:\n  vesk validate <recipe>\n", false, false},
      {"quick", "Usage:\n  vesk quick [flags] <generator>\n", true, false},
      {"help", "Usage:\n  vesk help [command|generators]\n", false, false},
  };
  for (const auto& c : cases) {
    const Ran r = run({"help", c.name});
    ASSERT_EQ(r.code, 0) << c.name;
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << c.name;
    // Comparing two truth values makes this fail both when an expected section is missing and when
    // an unexpected one appears.
    EXPECT_EQ(r.out.find("Flags of " + c.name + ":") != std::string::npos, c.ownFlags) << c.name;
    EXPECT_EQ(r.out.find("The response is a JSON file") != std::string::npos, c.input) << c.name;
    // The flags of the tool come last on each page. Exactly three blanks after "-h, --help" mean
    // it got no padding, so no label in that list is wider.
    EXPECT_TRUE(r.out.ends_with("  -h, --help   Print this text.\n")) << c.name;
  }
}

// The command table and the documents are separate lists, and this test keeps them in step: a
// command with a row but no document, or the reverse, fails the first comparison.
TEST(Help, DocumentsAgreeWithTheCommandLine) {
  EXPECT_EQ(knownCommands(verbs()), documentedCommands());
  const Ran r = run({});
  EXPECT_NE(r.err.find("allowed: corrupt, generate, help, quick, validate, verify, --help,"), std::string::npos)
      << r.err;
  // The accepted spellings shown by a flag refusal come from the documents.
  const std::pair<std::string, std::string> cases[] = {
      {"generate",
       "--dialect, --dry-run, --format, --help, --json, --manifest, --no-color, --out, --overwrite, --quiet, --seed, "
       "--verbose, -h"},
      {"corrupt",
       "--delimiter, --dry-run, --exclude-fields, --help, --json, --layers, --locale, --manifest, --no-color, --out, "
       "--overwrite, --per-row, --quiet, --rows, --seed, --verbose, -h"},
      {"quick", "--birth-date, --count, --gender, --help, --json, --locale, --no-color, --pattern, --quiet, --seed, "
                "--verbose, -h"},
      {"validate", "--help, --json, --no-color, --quiet, --verbose, -h"},
      {"verify", "--help, --json, --no-color, --quiet, --verbose, -h"},
      {"help", "--help, --json, --no-color, --quiet, --verbose, -h"},
  };
  // Expects the flags of the command and those of the tool in one sorted list. "-h" comes last
  // because a hyphen sorts before any letter, which puts all the long spellings ahead of it.
  for (const auto& [name, want] : cases) {
    const commandDoc* doc = verbs().docOf(name);
    ASSERT_NE(doc, nullptr) << name;
    EXPECT_EQ(acceptedFlagsOf(doc->flags), want) << name;
  }
  // The help row's own flag refusal lists the same.
  const Ran refused = run({"help", "--generators"});
  // A subject mistyped as a flag is refused like other usage errors, but the suggestion turns
  // "--generators" into the working "vesk help generators".
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("       try: vesk help generators\n"), std::string::npos) << refused.err;
}

// Uses facts that differ from this build's, so a text taken from buildFacts instead of the
// argument would fail.
TEST(Help, CompletedFromTheDamageEngine) {
  const helpFacts facts{{"alpha", "beta"}, {"{", "}"}, "https://a.example/application-response.md"};
  const std::vector<commandDoc> docs = commandDocsOf(facts);
  ASSERT_EQ(docs.size(), 6u);
  const flagDoc want = manifestFlagDoc(facts.manifestForms);
  EXPECT_EQ(want.what, "Also write the manifest in this form beside the JSON one: alpha, beta. Without it only the "
                       "JSON is written.");
  EXPECT_EQ(want.names, std::vector<std::string>{"--manifest"});
  // Fifth flag of generate, ninth of corrupt.
  ASSERT_EQ(docs[0].name, "generate");
  // The length has to be asserted before indexing, because reading past the end of a vector is
  // undefined and could crash the whole test program.
  ASSERT_GE(docs[0].flags.size(), 5u);
  EXPECT_EQ(docs[0].flags[4].what, want.what);
  ASSERT_EQ(docs[2].name, "corrupt");
  ASSERT_GE(docs[2].flags.size(), 9u);
  EXPECT_EQ(docs[2].flags[8].what, want.what);
  ASSERT_EQ(docs[1].name, "verify");
  // One search string covers the indent of both example lines and the line breaks where the
  // example meets the text around it.
  EXPECT_NE(docs[1].input.find("header being 1:\n  {\n  }\nA row left out"), std::string::npos) << docs[1].input;
  EXPECT_TRUE(docs[1].input.ends_with("The whole format:\n  https://a.example/application-response.md"));
  for (const auto& d : docs) {
    if (d.name != "verify") {
      EXPECT_EQ(d.input, "") << d.name;
    }
  }
}

// Takes four different outputs, the general help, a command page, the generator list and the
// licence, and expects the same ending for each when standard output cannot be written.
TEST(Help, ClosedStandardOutputEndsWithSix) {
  for (const Args& args : {Args{"--help"}, Args{"help", "verify"}, Args{"help", "generators"}, Args{"--license"}}) {
    const Ran r = clitest::RunWith(verbs(), args, false, false, 0);
    EXPECT_EQ(r.code, 6) << shown(args);
    EXPECT_TRUE(r.err.starts_with("error: cannot write to standard output: Broken pipe\n")) << shown(args);
  }
}

// A registry of a few generators, to try the layout of the list.
struct fakeSource {
  // The renderer is a template and reads these two members by name, so their spelling is part of
  // what a source has to offer.
  struct judged {
    bool Yes = false;
    std::string Reason;
  };
  // A row without a scheme is listed by its type alone. Its countries are then never asked for.
  struct row {
    std::string name, type;
    std::optional<std::string> scheme;
    std::vector<std::string> countries;
    std::vector<std::string> missing;  // locales it cannot produce in
  };
  std::vector<row> rows;

  // Throws on an unknown name, so a renderer asking for a generator that Names did not give fails
  // the test instead of printing an empty cell.
  const row& of(std::string_view n) const {
    for (const auto& r : rows) {
      if (r.name == n) return r;
    }
    throw std::logic_error("no such row");
  }
  // Keeps the order of the rows, which leaves the sorting to the renderer under test.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
  }
  std::optional<std::string> TypeOf(std::string_view n) const { return of(n).type; }
  std::optional<std::string> ProviderOf(std::string_view n) const { return of(n).scheme; }
  std::vector<std::string> CountriesOf(std::string_view n) const { return of(n).countries; }
  // The reason names the locale, so the closing section of the list shows whether each reason
  // stands beside the right one.
  judged CanProduce(std::string_view n, std::string_view locale) const {
    for (const auto& m : of(n).missing) {
      if (m == locale) return {false, "nothing for " + m};
    }
    return {true, ""};
  }
};

TEST(Generators, Layout) {
  const std::string head =
      "Generators this build can fill a field with.\nA recipe names one like this:   pesel: { generator: pesel }\n\n";
  const std::string columns =
      "\n\nThe columns are the locales this build carries word lists for. A recipe may name\nanother one, and then "
      "only the generators that need no list can be filled.";
  fakeSource src;
  // Out of order on purpose: the list sorts them by bytes.
  src.rows = {
      {"zip", "postal_code", "US.postal", {}, {"pl-PL", "xx-LONGER"}},
      {"iban", "identifier", "iban", {"PL", "DE"}, {}},
      {"first_name_x", "string", std::nullopt, {}, {"pl-PL"}},
  };
  // Columns keep this order and are not sorted. The last name is wider than "yes" and "no", so
  // those cells are padded, and the blanks this leaves at the end of a line must be trimmed.
  const std::vector<std::string> locales = {"en-US", "pl-PL", "xx-LONGER"};
  // The widest name, first_name_x, sets the first column to 12 and "identifier (iban, PL, DE
  // only)" sets the second to 30. The reasons follow the sorted names and, within a name, the
  // order of the locales.
  EXPECT_EQ(renderGeneratorsOf(src, locales),
            head +
                "  generator      produces                         en-US   pl-PL   xx-LONGER\n"
                "  first_name_x   string                           yes     no      yes\n"
                "  iban           identifier (iban, PL, DE only)   yes     yes     yes\n"
                "  zip            postal_code (US.postal)          yes     no      no" +
                columns +
                "\n\nWhere a column says no, this build has nothing to draw from:\n"
                "  first_name_x in pl-PL: nothing for pl-PL\n"
                "  zip in pl-PL: nothing for pl-PL\n"
                "  zip in xx-LONGER: nothing for xx-LONGER");

  // Every column says yes: no closing section; a locale narrower than "yes"
  // still shows it whole.
  src.rows = {{"national_id", "identifier", "iban", {}, {}}};
  EXPECT_EQ(renderGeneratorsOf(src, std::vector<std::string>{"x"}),
            head + "  generator     produces            x\n  national_id   identifier (iban)   yes" + columns);
  EXPECT_EQ(producedBy(src, "national_id"), "identifier (iban)");
}

// Reads the names back out of the printed table, so it checks what a user sees and not the
// registry behind it.
TEST(Generators, ThisBuildListsEveryGeneratorOnceSorted) {
  const std::string list = renderGenerators();
  // Finds the heading row of the table, and the substring below starts one character later to skip
  // the line break found with it.
  const size_t from = list.find("\n  generator ");
  ASSERT_NE(from, std::string::npos);
  std::vector<std::string> names;
  std::istringstream lines(list.substr(from + 1));
  std::string line;
  // Drops the heading row. The loop then reads up to the blank line after the table and takes the
  // text from column 2 to the next blank, so "  pesel   ..." gives "pesel".
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  // The count is fixed, so adding or removing a generator means changing it here.
  EXPECT_EQ(names.size(), 25u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Looks at neighbours only, which is enough to find a duplicate because the names are sorted.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace vesk::cli
