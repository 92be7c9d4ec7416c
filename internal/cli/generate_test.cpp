// The generate command end to end over the command table, in temporary
// folders: refusals with their texts, overrides, existing files, the JSON
// plan and the dry run.
#include "internal/cli/generate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "internal/cli/clitest.h"
#include "internal/produce/runnote.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

// The plain recipe of most tests: one table of 3 rows and 3 columns. It names a seed but no
// folder, so the two override messages differ, and it orders no damage, so no manifest is
// expected. One test replaces the text "format: csv", which must stay as it is.
constexpr std::string_view kPeople = R"(version: "0.1"
seed: people
name: people
entities:
  person:
    count: 3
    primary_key: id
    fields:
      id:
        type: integer
        unique: true
      first_name:
        generator: first_name
      gender:
        generator: gender
    consistency:
      - first_name matches: [gender]
output:
  format: csv
)";

// Two tables where order belongs to customer, for the parent entry of the JSON plan and for
// messages that count and list several tables: 2 and 3 rows, 5 in all.
constexpr std::string_view kFamily = R"(version: "0.1"
seed: family
entities:
  customer:
    count: 2
    primary_key: id
    fields:
      id:
        type: integer
        unique: true
  order:
    count: 3
    belongs_to:
      customer: "1-2"
    fields:
      total:
        type: integer
output:
  format: csv
)";

// The policy section is what makes a run write a manifest. A test below replaces "count: 20" and
// the quoted 20% by their text, so both have to stay findable.
constexpr std::string_view kDamaging = R"(version: "0.1"
seed: damaged
entities:
  person:
    count: 20
    fields:
      pesel:
        generator: pesel
output:
  format: csv
policy:
  layers: [L3]
  rows: "20%"
)";

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vesk-generate-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in this buffer and returns a pointer
    // into it, so the string must be writable and live until path_ has copied it.
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string at(std::string_view name) const { return (path_ / name).string(); }
  // Replaces a file of the same name. The stream is a temporary that closes at the end of its
  // statement, so the file is complete when the path is returned; binary mode keeps the bytes as
  // given.
  std::string put(std::string_view name, std::string_view text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return at(name);
  }

 private:
  fs::path path_;
};

// Looks at one level only. The set makes the comparison independent of the order in which the disk
// lists its entries.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A file that cannot be opened reads as an empty text rather than failing, so a test that needs
// the file must look for something in it.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every entry under the folder with its bytes, to compare before and after.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Folders are entered with a fixed text, so a new empty folder also changes the snapshot and
    // adds to its size.
    out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readAll(e.path()) : "<dir>";
  }
  return out;
}

// Goes through the whole command table rather than calling generateWith, so flag parsing, help and
// the shared flags are tested as well.
clitest::Ran generate(std::vector<std::string> args) {
  args.insert(args.begin(), "generate");
  return clitest::RunWith(verbs(), std::move(args));
}

TEST(Generate, RefusalsBeforeAnythingIsWritten) {
  Folder f;
  const std::string good = f.put("people.yaml", kPeople);
  // Both the negative count and the number in place of fields are wrong, so this recipe has more
  // than one problem to report.
  const std::string broken = f.put("broken.yaml", "version: \"0.1\"\nentities:\n  person:\n    count: -1\n    fields: 7\n");
  // The text found and its replacement are both 11 characters long. The two temporaries hold the
  // same recipe, so a position found in one is valid in the other.
  const std::string xml = f.put("xml.yaml", std::string(kPeople).replace(std::string(kPeople).find("format: csv"), 11, "format: xml"));
  const std::string missing = f.at("missing.yaml");
  // One character over the limit of 128.
  const std::string seed129(129, 's');
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // the whole log, or its start when startOnly
    bool startOnly = false;
  };
  // The rows also fix the order of the checks. Where the path is missing and the command still
  // ends with 2, the refusal came before any attempt to read; ending with 6 would mean the file
  // was tried first.
  const Case cases[] = {
      {{},
       2,
       "error: generate takes one recipe\n"
       "       it reads a recipe and writes the dataset that recipe describes\n"
       "       allowed: one path to a recipe file\n"
       "       try: vesk generate recipe.yaml\n"},
      // The argument count is checked before the manifest form.
      {{"--manifest", "pdf", good, good}, 2, "error: generate takes one recipe\n", true},
      {{"--manifest", "pdf", missing},
       2,
       "error: this build does not write a manifest in the form pdf\n"
       "       the manifest is always written as JSON, and this flag asks for an extra form of it beside that one\n"
       "       allowed: gherkin, csv, markdown\n"
       "       try: vesk generate --manifest gherkin recipe.yaml\n"},
      // The seed is refused before the recipe is opened.
      {{"--seed", seed129, missing}, 2, "error: a seed longer than this tool takes: 129 characters\n", true},
      {{f.path().string()},
       6,
       "error: cannot read the recipe at " + f.path().string() +
           "\n"
           "       that path is a directory and a recipe is a single file\n"
           "       allowed: a path to one recipe file\n"
           "       try: name the recipe inside that directory, such as vesk validate recipes/customer.yaml\n"},
      {{missing},
       6,
       "error: cannot read " + missing +
           ": open: no such file or directory\n"
           "       try: check the path exists and that this account may read it\n"},
      {{"--format", "SQL", good},
       3,
       "error: this build writes csv, json, sql, and the command line asks for SQL\n"
       "       try: vesk validate <recipe> reports every problem the recipe has at once\n"},
      // The recipe's own form is the reader's business: a problem block with
      // its place and allowed values, then the count.
      {{xml},
       3,
       "error: output.format: this build does not know xml\n"
       "       allowed: csv, json, sql\n"
       "error: 1 problem in " + xml +
           "\n"
           "       try: vesk validate <recipe> reports every problem the recipe has at once\n"},
      {{"--format", "sql", good},
       3,
       "error: the sql form writes statements for one database, and neither the recipe nor the command line says "
       "which\n"
       "       try: add --dialect with one of postgresql, mysql, sqlserver, sqlite, or a dialect: line under output "
       "in the recipe\n"},
      {{"--format", "sql", "--dialect", "MySQL", good},
       3,
       "error: this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command line asks for MySQL\n"
       "       try: vesk validate <recipe> reports every problem the recipe has at once\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Cut to 40 characters each, so the seed of 129 does not fill the failure message.
    for (const auto& a : c.args) shown += "[" + a.substr(0, 40) + "]";
    // Taken anew for each case, so a file left by one refusal is blamed on that case and not on
    // the next.
    const auto before = snapshot(f.path());
    const auto r = generate(c.args);
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, "") << shown;
    if (c.startOnly) {
      EXPECT_TRUE(r.err.starts_with(c.err)) << shown << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << shown;
    }
    EXPECT_EQ(snapshot(f.path()), before) << shown;
  }

  // A recipe with problems: one block per problem without line numbers, then
  // the count and the path.
  const auto r = generate({broken});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("line"), std::string::npos) << r.err;
  size_t blocks = 0;
  // Moving on by 7, the length of "error: ", counts each block once.
  for (size_t at = 0; (at = r.err.find("error: ", at)) != std::string::npos; at += 7) ++blocks;
  EXPECT_GE(blocks, 3u) << r.err;
  // One of the blocks is the counting line itself, so the number it names is one less: three
  // blocks go with "2 problems in".
  EXPECT_NE(r.err.find("error: " + std::to_string(blocks - 1) + " problems in " + broken +
                       "\n       try: vesk validate <recipe> reports every problem the recipe has at once\n"),
            std::string::npos)
      << r.err;
}

// The limit applies to what follows the byte order mark: a file of exactly the limit is accepted
// with the mark too, although it is three bytes longer on disk.
TEST(Generate, RecipeReadBoundWithAndWithoutByteOrderMark) {
  Folder f;
  // A comment pads the recipe to one byte past the reader's limit.
  std::string over(kPeople);
  // The recipe text ends in a line feed, so this starts a comment line and the padding changes
  // nothing the recipe says.
  over += "#";
  // Fills up to the limit exactly; the line feed added next is the one byte too many.
  over.append(recipeyaml::MaxSize - over.size(), 'x');
  over += "\n";
  ASSERT_EQ(over.size(), recipeyaml::MaxSize + 1);
  // Drops the last padding byte and the line feed, then puts the line feed back, which gives
  // exactly the limit: the largest recipe accepted.
  std::string exact = over.substr(0, recipeyaml::MaxSize - 1) + "\n";
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    // A recipe over the limit is reported as a problem in a document, with code 3, and not as a
    // failed read, which would be 6.
    const auto r = generate({"--dry-run", f.put("over.yaml", bom + over)});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("error: 1 problem in "), std::string::npos) << r.err;
    const auto fits = generate({"--dry-run", "--out", f.at("out"), f.put("exact.yaml", bom + exact)});
    EXPECT_EQ(fits.code, 0) << (bom.empty() ? "plain " : "with mark ") << fits.err;
  }
  // The read stops at the bound: what is past it never reaches the reader.
  std::string huge(kPeople);
  huge += "#";
  huge.append(4 * recipeyaml::MaxSize, 'x');
  // Calls readRecipe directly, because through the command a file far over the limit looks the
  // same as one a byte over it. Only the size returned shows where reading stopped.
  auto bytes = readRecipe(f.put("huge.yaml", huge));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), recipeBound);
  bytes = readRecipe(f.put("huge-bom.yaml", "\xEF\xBB\xBF" + huge));
  ASSERT_TRUE(bytes.has_value());
  // The three bytes of the mark are returned as well, on top of the bound.
  EXPECT_EQ(bytes->size(), recipeBound + 3);
}

TEST(Generate, WritesTheRunWithOverrides) {
  Folder f;
  const std::string recipe = f.put("people.yaml", kPeople);
  const std::string out = f.at("data");
  // Flags are accepted after the path too.
  const auto r = generate({recipe, "--seed", "other", "--out", out});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The recipe has a seed, so that line names both values; it has no folder, so the second line
  // says so instead. Override lines come before the tables, and the total comes last.
  EXPECT_EQ(r.err,
            "       seed came from the command line as other rather than from the recipe as people\n"
            "       output.dir came from the command line as " + out +
                ", and the recipe does not set it\n"
                "       person: 3 rows, 3 columns\n"
                "1 table, 3 rows written\n");
  EXPECT_TRUE(fs::exists(fs::path(out) / "person.csv"));
  const std::string note = readAll(fs::path(out) / "run-note.json");
  EXPECT_NE(note.find("\"seed\": \"other\""), std::string::npos) << note;
  EXPECT_NE(note.find("\"from_recipe\": \"people\""), std::string::npos) << note;
  // The data file and the run note, nothing else: no working file stays behind.
  EXPECT_EQ(snapshot(out).size(), 2u);

  // The seed decides the data: the same seed again gives the same file.
  const std::string again = f.at("again");
  // Written to a folder of its own, because the files of the first run would stop a second one
  // there.
  ASSERT_EQ(generate({recipe, "--seed", "other", "--out", again}).code, 0);
  EXPECT_EQ(readAll(fs::path(again) / "person.csv"), readAll(fs::path(out) / "person.csv"));
  const std::string own = f.at("own");
  ASSERT_EQ(generate({recipe, "--out", own}).code, 0);
  // Without --seed the recipe's own seed applies, and the data has to differ. This shows that the
  // override reached the values and not only the run note.
  EXPECT_NE(readAll(fs::path(own) / "person.csv"), readAll(fs::path(out) / "person.csv"));
}

// An empty value still counts as given: it is reported and recorded as an override, and the folder
// then falls back to the current one.
TEST(Generate, EmptyOutWritesIntoTheCurrentFolder) {
  Folder f;
  const std::string recipe = f.put("people.yaml", kPeople);
  const fs::path was = fs::current_path();
  fs::create_directory(f.path() / "here");
  fs::current_path(f.path() / "here");
  const auto r = generate({recipe, "--out="});
  // The current folder belongs to the whole process. It is restored before the first assertion,
  // since a failed ASSERT leaves the test at once and later tests would run in a folder that has
  // been removed.
  fs::current_path(was);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("       output.dir came from the command line as an empty value, and the recipe does "
                                "not set it\n"))
      << r.err;
  EXPECT_TRUE(fs::exists(f.path() / "here" / "person.csv"));
  EXPECT_NE(readAll(f.path() / "here" / "run-note.json").find("\"from_flag\": \"\""), std::string::npos);
}

TEST(Generate, ExistingFilesStopTheRunAndStayAsTheyWere) {
  Folder f;
  const std::string recipe = f.put("people.yaml", kPeople);
  const fs::path out = f.path() / "data";
  fs::create_directory(out);
  // The files add up: the first round meets only the run note, the second both files. Either is
  // enough to stop the run.
  for (const std::string_view there : {"run-note.json", "person.csv"}) {
    std::ofstream(out / there) << "kept\n";
    const auto before = snapshot(out);
    const auto r = generate({"--out", out.string(), recipe});
    EXPECT_EQ(r.code, 6) << there << "\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    // Only the start and the advice are compared, so the message between them is free to name
    // whichever file stopped the run.
    EXPECT_TRUE(r.err.ends_with(
        "\n       try: delete it, choose another directory with --out, or add --overwrite to replace it\n"))
        << r.err;
    // Covers both the bytes of the existing files and the absence of new ones, so a run that stops
    // must take back what it began.
    EXPECT_EQ(snapshot(out), before) << there;
  }
  const auto replaced = generate({"--out", out.string(), "--overwrite", recipe});
  ASSERT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_NE(readAll(out / "person.csv"), "kept\n");
  // Still two entries, so replacing leaves no copy of the old files beside the new ones.
  EXPECT_EQ(snapshot(out).size(), 2u);
}

// With --json the plan goes to standard output as one line, and even the override message is part
// of it, so the log of a real run stays empty.
TEST(Generate, JSONPlanIsTheOnlyOutput) {
  Folder f;
  const std::string recipe = f.put("family.yaml", kFamily);
  const auto r = generate({"--json", "--out", f.at("data"), recipe});
  ASSERT_EQ(r.code, 0) << r.err;
  // As the JSON document writes it: a Windows path's backslashes escaped.
  std::string out;
  for (const char c : f.at("data")) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The whole document is compared, key order included. Only order has a parent key, and the link
  // to customer adds no column to its list.
  EXPECT_EQ(r.out,
            "{\"seed\":\"family\",\"locale\":\"en-US\",\"tables\":[{\"entity\":\"customer\",\"rows\":2,\"columns\":["
            "\"id\"]},{\"entity\":\"order\",\"rows\":3,\"columns\":[\"total\"],\"parent\":\"customer\"}],\"not_done\":"
            "[],\"overrides\":[{\"setting\":\"output.dir\",\"from_recipe\":\"\",\"from_flag\":\"" +
                out + "\"}]}\n");
  EXPECT_EQ(r.err, "");

  // Nothing is overridden here, so the list is empty and the folder in the log is the default ".".
  const auto plain = generate({"--json", "--dry-run", recipe});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_TRUE(plain.out.ends_with(",\"not_done\":[],\"overrides\":[]}\n")) << plain.out;
  // The dry run's own notes still go to the log.
  EXPECT_NE(plain.err.find("a real run would write customer.csv, order.csv and run-note.json in .\n"),
            std::string::npos)
      << plain.err;
}

TEST(Generate, OwnFlagsAndHelp) {
  // The named recipe is never created; the code 2 shows that the flag is refused without reading
  // it. The first line shows the flag with one dash, the allowed list with two.
  const auto bad = generate({"--bogus", "r.yaml"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err,
            "error: flag provided but not defined: -bogus\n"
            "       this build does not define that flag\n"
            "       allowed: --dialect, --dry-run, --format, --help, --json, --manifest, --no-color, --out, "
            "--overwrite, --quiet, --seed, --verbose, -h\n"
            "       try: vesk help generate\n");
  // Help wins over the recipe argument, even when it comes after it, and ends with 0 although no
  // such file was made.
  const auto help = generate({"r.yaml", "-h"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("Produce the dataset a recipe describes.\n")) << help.out;
}

TEST(Generate, JSONPlanThatCannotBeWrittenEndsWithSix) {
  Folder f;
  const std::string recipe = f.put("people.yaml", kPeople);
  // The last argument lets no write to standard output through. The run itself has nothing wrong
  // with it, so the 6 can only come from the final check of that output.
  const auto r = clitest::RunWith(verbs(), {"generate", "--json", "--out", f.at("data"), recipe}, false, false, 0);
  EXPECT_EQ(r.code, 6);
  EXPECT_TRUE(r.err.starts_with("error: cannot write to standard output: Broken pipe\n")) << r.err;
}

TEST(Generate, DryRunSaysWhatWouldBeWrittenAndWritesNothing) {
  Folder f;
  const std::string recipe = f.put("family.yaml", kFamily);
  // Two levels that do not exist, so that the check below also catches a dry run that makes only
  // the outer folder.
  const fs::path out = f.path() / "new" / "folder";
  const auto r = generate({"--dry-run", "--out", out.string(), recipe});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "       output.dir came from the command line as " + out.string() +
                ", and the recipe does not set it\n"
                "       customer: 2 rows, 1 column\n"
                "       order: 3 rows, 1 column\n"
                "2 tables, 5 rows would be written\n"
                "a real run would write customer.csv, order.csv and run-note.json in " +
                out.string() + "\n");
  EXPECT_FALSE(fs::exists(f.path() / "new"));

  // What is in the way, with and without --overwrite; nothing on disk changes.
  fs::create_directories(out);
  std::ofstream(out / "order.csv") << "kept\n";
  std::ofstream(out / "run-note.json") << "kept\n";
  fs::create_directory(out / "customer.csv");  // a folder is not in the way
  // Taken over the whole temporary folder, recipe included, and compared after both dry runs
  // below.
  const auto before = snapshot(f.path());
  const std::string order = (out / "order.csv").string(), note = (out / "run-note.json").string();
  const auto blocked = generate({"--dry-run", "--out", out.string(), recipe});
  // The code stays 0 although a real run would stop: a dry run reports what is in the way and does
  // not fail on it.
  EXPECT_EQ(blocked.code, 0);
  EXPECT_TRUE(blocked.err.ends_with("warning: a real run would find " + order + " and " + note +
                                    " already there and stop without writing anything, unless you add --overwrite\n"))
      << blocked.err;
  // The same files with --overwrite give a plain note instead of a warning, because a real run
  // would go ahead.
  const auto replacing = generate({"--dry-run", "--overwrite", "--out", out.string(), recipe});
  EXPECT_TRUE(replacing.err.ends_with("with --overwrite, a real run would replace what is already there: " + order +
                                      " and " + note + "\n"))
      << replacing.err;
  EXPECT_EQ(snapshot(f.path()), before);

  // Quiet leaves only the warnings.
  const auto quiet = generate({"--dry-run", "--quiet", "--out", out.string(), recipe});
  // The whole log is compared: the table lines, the total and the list of files are gone, and the
  // warning stays.
  EXPECT_EQ(quiet.err, "warning: a real run would find " + order + " and " + note +
                           " already there and stop without writing anything, unless you add --overwrite\n");
}

TEST(Generate, DryRunOfDamageAndExportForms) {
  Folder f;
  const std::string damaging = f.put("damaging.yaml", kDamaging);
  const std::string plain = f.put("people.yaml", kPeople);
  // The extra form adds a file of its own to the list, which runs from the data over the manifest
  // files to the run note.
  const auto r = generate({"--dry-run", "--manifest", "gherkin", "--out", f.at("d"), damaging});
  ASSERT_EQ(r.code, 0) << r.err;
  // Only the words around the numbers are compared, so a build that implements more kinds of
  // damage still passes.
  EXPECT_NE(r.err.find("\nthe policy draws on "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" described in L3, and this build implements "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a real run would write person.csv, expectation-manifest.json, expectation-manifest.feature "
                       "and run-note.json in "),
            std::string::npos)
      << r.err;

  // This recipe has no policy, so the asked form has nothing to export. The run still succeeds,
  // says why, and lists no manifest file.
  const auto unused = generate({"--dry-run", "--manifest", "csv", "--out", f.at("p"), plain});
  ASSERT_EQ(unused.code, 0) << unused.err;
  EXPECT_NE(unused.err.find("--manifest csv has nothing to export, because this recipe orders no damage and so no "
                            "manifest is written. A policy section in the recipe is what makes a run write one\n"),
            std::string::npos)
      << unused.err;
  EXPECT_NE(unused.err.find("a real run would write person.csv and run-note.json in "), std::string::npos);
  EXPECT_EQ(unused.err.find("policy draws on"), std::string::npos);
}

TEST(Generate, DamagingRunTellsItsSummary) {
  Folder f;
  const std::string damaging = f.put("damaging.yaml", kDamaging);
  const fs::path out = f.path() / "d";
  const auto r = generate({"--manifest", "gherkin", "--out", out.string(), damaging});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(entries(out), (std::set<std::string>{"expectation-manifest.feature", "expectation-manifest.json",
                                                 "person.csv", "run-note.json"}));
  const size_t summary = r.err.find("1 table, 20 rows written\n");
  ASSERT_NE(summary, std::string::npos) << r.err;
  // 25 is the length of the total line with its line feed, so what remains is only what was said
  // after it.
  const std::string after = r.err.substr(summary + 25);
  EXPECT_NE(after.find(" defects ordered, "), std::string::npos) << after;
  EXPECT_NE(after.find(" applied, manifest in expectation-manifest.json and expectation-manifest.feature\n"),
            std::string::npos)
      << after;
  // Rows were damaged here, so the warning about an empty pick must not appear.
  EXPECT_EQ(after.find("warning:"), std::string::npos) << after;

  // A pick that takes no row: the summary of nothing, then the warning,
  // which is all that stays at the quiet level.
  std::string few(kDamaging);
  // Three rows at 1% make a pick that takes none, with the seed of this recipe; another seed might
  // take one. The lengths 9 and 5 are those of the texts replaced.
  few.replace(few.find("count: 20"), 9, "count: 3");
  few.replace(few.find("\"20%\""), 5, "\"1%\"");
  const std::string recipe = f.put("few.yaml", few);
  const std::string warning =
      "warning: the random pick took none of the rows, so nothing was damaged. Raise rows in the policy of the "
      "recipe, up to 100% for every row, or try another seed\n";
  const auto none = generate({"--out", f.at("n"), recipe});
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_TRUE(none.err.ends_with("1 table, 3 rows written\n"
                                 "0 defects ordered, 0 applied, manifest in expectation-manifest.json\n" +
                                 warning))
      << none.err;
  // The folder holds the files of the run just before, so --overwrite is needed to get past them.
  const auto quiet = generate({"--quiet", "--overwrite", "--out", f.at("n"), recipe});
  ASSERT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, warning);
}

TEST(GenerateWords, CountedListsAndSummaries) {
  // Only the number 1 leaves the word as it is; zero takes the plural like larger numbers.
  EXPECT_EQ(counted(0, "row"), "0 rows");
  EXPECT_EQ(counted(1, "column"), "1 column");
  EXPECT_EQ(counted(12, "table"), "12 tables");
  EXPECT_EQ(listOf({}), "");
  EXPECT_EQ(listOf({"a.csv"}), "a.csv");
  EXPECT_EQ(listOf({"a.csv", "b.csv"}), "a.csv and b.csv");
  // "and" stands before the last name, with no comma in front of it.
  EXPECT_EQ(listOf({"a.csv", "b.csv", "run-note.json"}), "a.csv, b.csv and run-note.json");
  EXPECT_EQ(impliedLine({"person", {"state", "matches", {"city", "zip"}}}),
            "person: state follows city and zip, though no rule says so");
  EXPECT_EQ(uncheckedHeadline(1, false), "1 declaration was not checked");
  EXPECT_EQ(uncheckedHeadline(4, true), "4 declarations were not checked. Run without --quiet to see which.");

  struct Case {
    damageCounts counts;
    std::string form;
    std::vector<std::string> lines;
  };
  // The counts are in order: defects ordered, defects applied, the reason lines, and defects not
  // ordered because a table has one row. In the second case 5 ordered and 3 applied leave the 2
  // that could not be applied. A form that is not known, such as pdf, adds no second file name.
  const Case cases[] = {
      {{0, 0, {}, 0}, "", {"0 defects ordered, 0 applied, manifest in expectation-manifest.json"}},
      {{5, 3, {"  2 because unimplemented"}, 1},
       "gherkin",
       {"5 defects ordered, 3 applied, manifest in expectation-manifest.json and expectation-manifest.feature",
        "2 defects could not be applied, and the manifest carries the reason for each one",
        "  2 because unimplemented",
        "1 defect about the integrity of the set were not ordered at all, because a table of one row has no second "
        "record for such a defect to span"}},
      {{1, 1, {}, 0}, "pdf", {"1 defect ordered, 1 applied, manifest in expectation-manifest.json"}},
  };
  for (const auto& c : cases) EXPECT_EQ(summaryOf(c.counts, c.form), c.lines) << c.form;

  // The 60000000 bytes are over the read limit of 50331648, which is 48 times 1024 times 1024.
  EXPECT_EQ(oversizeLines({{"expectation-manifest.json", 60000000}}),
            std::vector<std::string>{
                "expectation-manifest.json is 60000000 bytes, and this build reads a manifest of at most 50331648, so "
                "verify and the window will refuse it. A manifest carries an entry for every record damaged and a "
                "description of every column, so damage fewer records or work on a narrower file"});

  clitest::MemoryWriter log;
  streams s;
  s.log = &log;
  // Only the first of the three calls may warn, and the log is compared as a whole to show it. In
  // the second, 2 defects were left out because of a one-row table; in the third, 3 were ordered
  // although none was applied. Neither is an empty random pick.
  sayNothingDamaged(s, {0, 0, {}, 0}, "rows in the policy of the recipe");
  sayNothingDamaged(s, {0, 0, {}, 2}, "rows in the policy of the recipe");
  sayNothingDamaged(s, {3, 0, {}, 0}, "rows in the policy of the recipe");
  EXPECT_EQ(log.all(),
            "warning: the random pick took none of the rows, so nothing was damaged. Raise rows in the policy of the "
            "recipe, up to 100% for every row, or try another seed\n");
}

}  // namespace
}  // namespace vesk::cli
