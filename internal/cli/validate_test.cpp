/*
 * Runs the validate command through the real command table on fixture recipes and compares exit
 * code, standard output and standard error with exact text. Long reports come from golden files,
 * shorter ones stand in the case tables. The fixtures are found by a relative path, so the tests
 * need the working directory that holds testdata. Two tests go below the command: one feeds
 * readRecipe files around the reader's size limit, the other checks the wording of understood.
 */
#include "internal/cli/validate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::Ran;

// The path is repeated word for word in the messages of the command, so changing it means changing
// the expected texts and the golden files too.
const std::string kDir = "testdata/validate/";

// A missing file fails the test without stopping it and yields an empty string, so the comparison
// that follows fails as well. Binary mode keeps line endings as they are in the file.
std::string golden(const std::string& name) {
  std::ifstream in(kDir + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing golden " << name;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Puts the verb first, so flags in args always follow it, before or after the path.
Ran Validate(std::vector<std::string> args) {
  args.insert(args.begin(), "validate");
  return clitest::RunWith(verbs(), std::move(args));
}

// The reports people and tools read, byte for byte; the JSON report is
// written for a failing recipe too.
TEST(Validate, GoldenReports) {
  struct Case {
    std::string recipe;
    bool json;
    int code;
    std::string out;
    std::string err;
  };
  // With --json the problems themselves go to standard output, and standard error keeps just this
  // closing error with their count.
  const std::string failed =
      "error: 2 problems in testdata/validate/broken.yaml\n"
      "       try: the message above is what this command found in the recipe. Change it there and run this again\n";
  // Each form leaves one stream to itself: text reports go to standard error, JSON to standard
  // output. The exit code is the same in both forms, 0 for the usable recipe and 3 for the broken
  // one.
  const std::vector<Case> cases = {
      {"usable", false, 0, "", golden("usable.txt")},
      {"usable", true, 0, golden("usable.json"), ""},
      {"broken", false, 3, "", golden("broken.txt")},
      {"broken", true, 3, golden("broken.json"), failed},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {kDir + c.recipe + ".yaml"};
    if (c.json) args.insert(args.begin(), "--json");
    const Ran r = Validate(args);
    const std::string name = c.recipe + (c.json ? " --json" : "");
    // The error output is printed on a wrong code, since it usually names the reason.
    EXPECT_EQ(r.code, c.code) << name << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << name;
    EXPECT_EQ(r.err, c.err) << name;
  }
}

// What the engine says of a recipe the reader found no fault in.
TEST(Validate, AskingTheEngine) {
  // Each recipe is run twice: err belongs to the text run, out to the run with --json, and code to
  // both.
  struct Case {
    std::string name;
    std::string recipe;
    int code;
    std::string err;
    std::string out;  // with --json
  };
  // The three ways an outlook can end. "nesting" passes the check and fails in askThePlan with a
  // Config failure, hence code 3, an empty "where" and 0 tables. "unsatisfiable" fails with
  // another kind: 2 customers at 1 to 3 orders each allow 2 x 1 = 2 to 2 x 3 = 6 orders, not 100,
  // so the code stays 0 and "unrunnable" carries the reason. "notes" has a plan, and its 3 rows in
  // 1 table are counted.
  const std::vector<Case> cases = {
      {"a form that cannot hold the recipe is one more problem, without a place",
       "nesting",
       3,
       "error: entities.customer.fields.order: the field has the name of the entity order, whose records are written "
       "inside each customer under that name, so one object would hold two members called order\n"
       "       try: rename the field, or set output.file_per_entity to write each table to its own file\n"
       "error: 1 problem in testdata/validate/nesting.yaml\n"
       "       try: the message above is what this command found in the recipe. Change it there and run this again\n",
       "{\"recipe\":\"testdata/validate/nesting.yaml\",\"usable\":false,\"entities\":2,\"fields\":3,\"problems\":[{"
       "\"where\":\"\",\"what\":\"entities.customer.fields.order: the field has the name of the entity order, whose "
       "records are written inside each customer under that name, so one object would hold two members called "
       "order\",\"hint\":\"rename the field, or set output.file_per_entity to write each table to its own "
       "file\"}],\"unchecked\":[],\"tables\":0,\"rows\":0}\n"},
      {"a plan that cannot be satisfied does not fail the check",
       "unsatisfiable",
       0,
       "warning: order asks for 100 rows and belongs to customer, which has 2 rows at 1 to 3 each, so the count has "
       "to be between 2 and 6\n"
       "testdata/validate/unsatisfiable.yaml reads correctly and a run of it would not be carried out. Run vesk "
       "generate --dry-run to have that answered with an exit code.\n",
       "{\"recipe\":\"testdata/validate/unsatisfiable.yaml\",\"usable\":true,\"entities\":2,\"fields\":2,"
       "\"problems\":[],\"unchecked\":[],\"tables\":0,\"rows\":0,\"unrunnable\":\"order asks for 100 rows and belongs "
       "to customer, which has 2 rows at 1 to 3 each, so the count has to be between 2 and 6\"}\n"},
      {"plan notes are warnings after the unchecked declarations",
       "notes",
       0,
       "warning: 1 declaration was not checked\n"
       "       entities.people.fields.given.style: the setting style - first_name takes no settings. A misspelling of "
       "type, generator, expression, unique, required, max_length, counted_in, empty, values, min_value, max_value "
       "also lands here\n"
       "warning: entities.people.fields.label: expressions are not evaluated by this build, so the column will be "
       "empty\n"
       "testdata/validate/notes.yaml can be used. Understood 1 entity and 2 fields.\n"
       "A run of it would write 3 rows in 1 table.\n",
       "{\"recipe\":\"testdata/validate/notes.yaml\",\"usable\":true,\"entities\":1,\"fields\":2,\"problems\":[],"
       "\"unchecked\":[{\"where\":\"entities.people.fields.given.style\",\"what\":\"the setting style\",\"reason\":"
       "\"first_name takes no settings. A misspelling of type, generator, expression, unique, required, max_length, "
       "counted_in, empty, values, min_value, max_value also lands here\"}],\"tables\":1,\"rows\":3}\n"},
  };
  for (const auto& c : cases) {
    const Ran text = Validate({kDir + c.recipe + ".yaml"});
    EXPECT_EQ(text.code, c.code) << c.name;
    EXPECT_EQ(text.err, c.err) << c.name;
    // Without --json the whole report is log output, so standard output stays free.
    EXPECT_EQ(text.out, "") << c.name;

    const Ran json = Validate({kDir + c.recipe + ".yaml", "--json"});
    EXPECT_EQ(json.code, c.code) << c.name;
    EXPECT_EQ(json.out, c.out) << c.name;
    // The report moves to standard output; only the failure line stays.
    EXPECT_EQ(json.err.find("can be used"), std::string::npos) << c.name;
    // Unchecked declarations and an unrunnable plan are therefore visible in the JSON document
    // alone, not as warnings beside it.
    EXPECT_EQ(json.err.find("warning: "), std::string::npos) << c.name;
    EXPECT_EQ(json.err.empty(), c.code == 0) << c.name << "\n" << json.err;
  }
}

// Quiet drops the plain notes, such as "can be used", and shortens the list of unchecked
// declarations to a count. Warnings, errors and exit codes stay.
TEST(Validate, QuietKeepsWarningsAndErrors) {
  struct Case {
    std::string recipe;
    int code;
    std::string err;
  };
  // "broken" expects the same golden text as the run without --quiet, so nothing in that report
  // may be a plain note. "unsatisfiable" keeps the reason and loses the advice to run generate
  // --dry-run.
  const std::vector<Case> cases = {
      {"usable", 0,
       "warning: 1 declaration was not checked. Run without --quiet to see which.\n"},
      {"broken", 3, golden("broken.txt")},
      {"notes", 0,
       "warning: 1 declaration was not checked. Run without --quiet to see which.\n"
       "warning: entities.people.fields.label: expressions are not evaluated by this build, so the column will be "
       "empty\n"},
      {"unsatisfiable", 0,
       "warning: order asks for 100 rows and belongs to customer, which has 2 rows at 1 to 3 each, so the count has "
       "to be between 2 and 6\n"},
  };
  for (const auto& c : cases) {
    // The flag stands before the path here and after it in the JSON run below; both places have to
    // work.
    const Ran r = Validate({"--quiet", kDir + c.recipe + ".yaml"});
    EXPECT_EQ(r.code, c.code) << c.recipe;
    EXPECT_EQ(r.err, c.err) << c.recipe;
    EXPECT_EQ(r.out, "") << c.recipe;

    // The JSON report does not depend on the log level.
    const Ran loud = Validate({"--json", kDir + c.recipe + ".yaml"});
    // Compared with the louder run instead of a fixed text, so this holds for each recipe of the
    // table without a second set of expectations.
    const Ran quiet = Validate({"--json", kDir + c.recipe + ".yaml", "--quiet"});
    EXPECT_EQ(quiet.out, loud.out) << c.recipe;
    EXPECT_EQ(quiet.code, loud.code) << c.recipe;
  }
}

// A recipe that cannot be read gets no report, not even with --json.
TEST(Validate, RefusalsWriteNoReport) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Expected with and without --json alike, because the command stops at reading, before either
  // writer is reached.
  const std::string folder =
      "error: cannot read the recipe at testdata/validate\n"
      "       that path is a directory and a recipe is a single file\n"
      "       allowed: a path to one recipe file\n"
      "       try: name the recipe inside that directory, such as vesk validate recipes/customer.yaml\n";
  // Shared by no path and two paths: the command wants exactly one and does not say how many it
  // got.
  const std::string oneRecipe =
      "error: validate needs exactly one recipe to read\n"
      "       it checks one file at a time, so that the report says which file it is about\n"
      "       allowed: one path to a recipe\n"
      "       try: vesk validate recipe.yaml\n";
  // Code 6 stands for a path that cannot be read and code 2 for a wrong number of paths. Both
  // files of "two recipes" are fixtures used above, so the refusal comes from the count and not
  // from reading them.
  const std::vector<Case> cases = {
      {"a folder", {"testdata/validate"}, 6, folder},
      {"a folder, with --json", {"--json", "testdata/validate"}, 6, folder},
      {"no such file",
       {"--json", kDir + "none.yaml"},
       6,
       "error: cannot read testdata/validate/none.yaml: open: no such file or directory\n"
       "       try: check the path exists and that this account may read it\n"},
      {"no recipe", {"--json"}, 2, oneRecipe},
      {"two recipes", {"--json", kDir + "usable.yaml", kDir + "broken.yaml"}, 2, oneRecipe},
  };
  for (const auto& c : cases) {
    const Ran r = Validate(c.args);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // An empty standard output tells a tool that no report exists, rather than handing it half a
    // document.
    EXPECT_EQ(r.out, "") << c.name;
  }
}

// Without the write failure these recipes end with 0 and 3. A report that could not be delivered
// outranks both, so the code is 6, and the write error stands alone: the broken recipe's "2
// problems in" line is not printed.
TEST(Validate, StandardOutputThatFailsEndsWithSix) {
  for (const std::string recipe : {"usable", "broken"}) {
    const Ran r = clitest::RunWith(verbs(), {"validate", "--json", kDir + recipe + ".yaml"}, false, false, 0);
    EXPECT_EQ(r.code, 6) << recipe;
    EXPECT_EQ(r.err,
              "error: cannot write to standard output: Broken pipe\n"
              "       try: whatever the output was sent to stopped taking it, so what it received is cut short. Check "
              "the program reading it, or the room left on the disk it is written to\n")
        << recipe;
  }
}

// A recipe over the reader's limit reaches the reader as over it, with or
// without a byte order mark, and a longer file is not read whole.
TEST(ReadRecipe, ReadsJustPastTheReadersLimit) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("vesk-cli-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bom = "\xEF\xBB\xBF";
  const size_t limit = recipeyaml::MaxSize;
  // body is the number of bytes after the optional mark, read the size readRecipe should return,
  // and overLimit whether the reader then refuses those bytes.
  struct Case {
    std::string name;
    bool bom;
    size_t body;
    size_t read;
    bool overLimit;
  };
  // The mark's 3 bytes do not count towards the limit. One byte past the limit is enough for the
  // reader to see that a file is too long, so reading stops there: were the limit 10, a body of 30
  // would come back as 11 bytes, or as 14 with the mark.
  const std::vector<Case> cases = {
      {"at the limit", false, limit, limit, false},
      {"at the limit after a mark", true, limit, 3 + limit, false},
      {"one past", false, limit + 1, limit + 1, true},
      {"one past after a mark", true, limit + 1, 3 + limit + 1, true},
      {"far past", false, 3 * limit, limit + 1, true},
      {"far past after a mark", true, 3 * limit, 3 + limit + 1, true},
  };
  for (const auto& c : cases) {
    const auto path = dir / "recipe.yaml";
    {
      // The inner block closes the stream before readRecipe opens the file; otherwise buffered
      // bytes might be missing. Truncating matters because all cases share one path and a shorter
      // one may follow a longer one.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      if (c.bom) out << bom;
      // A run of # is one YAML comment, so the cases differ in size and not in content.
      out << std::string(c.body, '#');
    }
    const auto got = readRecipe(path.string());
    // Has to stop the test on failure, since the next lines dereference got.
    ASSERT_TRUE(got) << c.name << ": " << got.error().Text();
    EXPECT_EQ(got->size(), c.read) << c.name;
    EXPECT_EQ(recipeyaml::Unreadable(*got).has_value(), c.overLimit) << c.name;
  }
  // validateRecipeAt recognises a directory by exactly this error, so readRecipe has to report it
  // as such and not as a general read failure.
  const auto folder = readRecipe(dir.string());
  ASSERT_FALSE(folder);
  EXPECT_TRUE(fault::Is(folder.error(), errIsDirectory));
  std::filesystem::remove_all(dir);
}

// Each count picks its own singular or plural, and 0 takes the plural.
TEST(Validate, Understood) {
  EXPECT_EQ(understood(1, 1), "1 entity and 1 field.");
  EXPECT_EQ(understood(1, 7), "1 entity and 7 fields.");
  EXPECT_EQ(understood(0, 0), "0 entities and 0 fields.");
  EXPECT_EQ(understood(3, 1), "3 entities and 1 field.");
}

}  // namespace
}  // namespace vesk::cli
