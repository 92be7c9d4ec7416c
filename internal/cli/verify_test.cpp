/*
 * Runs the verify command through the real command table on fixture pairs of manifest and
 * response, and compares the exit code and the whole of standard error with exact text. The same
 * Case type serves the normal and the quiet runs, whose expected texts differ by the notes that
 * --quiet removes. Standard output is expected to stay empty throughout, with --json too. The last
 * test calls placeOf and followedBy directly for inputs the fixtures do not reach.
 */
#include "internal/cli/verify.h"

#include <gtest/gtest.h>

#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::Ran;

// Relative to the working directory, and part of the expected messages, which repeat the path as
// it was given.
const std::string kDir = "testdata/verify/";

// Puts the verb in front of args. A test that needs a flag ahead of the verb has to call
// clitest::RunWith itself.
Ran Verify(std::vector<std::string> args) {
  args.insert(args.begin(), "verify");
  return clitest::RunWith(verbs(), std::move(args));
}

// err is the complete standard error, so an extra or missing line fails the case as much as a
// wrong one.
struct Case {
  std::string name;
  std::vector<std::string> args;
  int code;
  std::string err;
};

TEST(Verify, FixturesEndWithTheirCodes) {
  // The closing advice for a document that is not what its position asks for. A response without a
  // version, or with rows outside the dataset, gets advice of its own instead.
  const std::string checkEach =
      "       try: check that each file is the document it is meant to be. The message above names which one and what "
      "was wrong with it\n";
  // The codes tell whose failure it is: 0 for no hard finding, 4 for the application, 3 for
  // documents that cannot be used, 6 for a file that cannot be read. A soft finding or an
  // unsettled entry is a warning and keeps 0. The shop pair mixes both: of its two findings one is
  // soft, as "1 disagreement" says, so the missing record is the hard one that makes the code 4.
  // That finding concerns the whole dataset and has no place in front, while the other names its
  // entity because there are two tables.
  const std::vector<Case> cases = {
      {"as promised",
       {kDir + "manifest.json", kDir + "as-promised.json"},
       0,
       "compared 2 entries against what the application did\n"
       "the application did what the manifest said it should, for every entry compared\n"},
      {"soft finding",
       {kDir + "manifest.json", kDir + "soft.json"},
       0,
       "compared 2 entries against what the application did\n"
       "warning: row 2, name: expected a mark, got silence. The value was taken and nothing was said about it\n"
       "1 disagreement rest on rules belonging to your application rather than to the data, so they are reported and "
       "do not fail the run\n"},
      {"hard finding",
       {kDir + "manifest.json", kDir + "hard.json"},
       4,
       "compared 2 entries against what the application did\n"
       "warning: row 1, pesel: accepted although it should have been rejected. The value was taken and is held "
       "exactly as sent\n"},
      {"unsettled only",
       {kDir + "manifest.json", kDir + "unsettled.json"},
       0,
       "compared 2 entries against what the application did\n"
       "warning: row 2, name: the manifest expected a mark and the response record does not say whether anything was "
       "marked. Add warnings to the row, even as an empty list, to settle it\n"
       "the application did what the manifest said it should, for every entry compared\n"},
      {"two tables, a row left out",
       {kDir + "shop.json", kDir + "shop-short.json"},
       4,
       "compared 2 entries against what the application did\n"
       "warning: the dataset arrived incomplete. The dataset had 2 records of orders and the response record answers "
       "for 1, so 1 was never reacted to: row 2\n"
       "warning: row 1 of orders, total: rejected although it should have been accepted. The application said: a "
       "total below zero\n"
       "1 disagreement rest on rules belonging to your application rather than to the data, so they are reported and "
       "do not fail the run\n"
       "       not settled here: the response record does not say how many rows it was given, so the count of "
       "records that went missing rests on the manifest alone\n"},
      {"swapped arguments",
       {kDir + "as-promised.json", kDir + "manifest.json"},
       3,
       "error: " + kDir +
           "as-promised.json is an application response record rather than a manifest. It says what an application "
           "did with the rows it was given, so open it with the response button beside a manifest that is already "
           "open, or pass it to verify as the response\n" +
           checkEach},
      {"the manifest twice",
       {kDir + "manifest.json", kDir + "manifest.json"},
       3,
       "error: " + kDir +
           "manifest.json is not a response record this build can read. See vesk help verify for the "
           "shape, and check the member names: line 3, column 3: the member \"defects\" is not one the format names\n" +
           checkEach},
      {"rows that cannot be placed",
       {kDir + "manifest.json", kDir + "misplaced.json"},
       3,
       "error: the response record cannot be put beside this manifest: row 9 is past the end of the dataset, which "
       "has 3 rows\n"
       "       try: number the rows of each entity from one, the first record after the header being one, and name "
       "the entity of every row when the dataset has more than one\n"},
      {"an empty manifest",
       {kDir + "empty.json", kDir + "soft.json"},
       3,
       "error: " + kDir +
           "empty.json is not a manifest this build can read. It has to be the JSON manifest a run wrote, rather "
           "than one of the forms exported beside it: the file is empty\n" +
           checkEach},
      {"an empty response",
       {kDir + "manifest.json", kDir + "empty.json"},
       3,
       "error: " + kDir +
           "empty.json is not a response record this build can read. See vesk help verify for the shape, and check "
           "the member names: the file is empty\n" +
           checkEach},
      {"a response without a version",
       {kDir + "manifest.json", kDir + "no-version.json"},
       3,
       "error: " + kDir +
           "no-version.json does not say which version of the response format it is written to: its member "
           "\"spec_version\" is missing or blank\n"
           "       try: write \"spec_version\": \"0.2\" into the record's top object\n"},
      {"no such manifest",
       {kDir + "missing.json", kDir + "soft.json"},
       6,
       "error: cannot read the manifest " + kDir + "missing.json: open: no such file or directory\n"
       "       try: check the path exists and that this account may read it\n"},
      {"no such response",
       {kDir + "manifest.json", kDir + "missing.json"},
       6,
       "error: cannot read the response record " + kDir + "missing.json: open: no such file or directory\n"
       "       try: check the path exists and that this account may read it\n"},
  };
  // The cases with code 3 or 6 also cover the fallback of compareAt: the streamed attempt must
  // leave no line behind, or the exact comparison of standard error would fail.
  for (const auto& c : cases) {
    const Ran r = Verify(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    // Findings are log output, so standard output is empty even when the comparison succeeds.
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // Only a failure of the tool or of the documents prints an error line;
    // the application's failure is the exit code alone.
    EXPECT_EQ(r.err.starts_with("error: "), c.code != 0 && c.code != 4) << c.name << "\n" << r.err;
  }
}

// What remains is the warnings, one for each finding. The count of entries, the closing sentence,
// the remark on soft findings and the "not settled here" line all go, so a dataset treated as
// promised prints nothing and is told by code 0 alone.
TEST(Verify, QuietKeepsTheWarningsAndTheCode) {
  const std::vector<Case> cases = {
      {"as promised", {kDir + "manifest.json", kDir + "as-promised.json"}, 0, ""},
      {"soft finding",
       {kDir + "manifest.json", kDir + "soft.json"},
       0,
       "warning: row 2, name: expected a mark, got silence. The value was taken and nothing was said about it\n"},
      {"hard finding",
       {kDir + "manifest.json", kDir + "hard.json"},
       4,
       "warning: row 1, pesel: accepted although it should have been rejected. The value was taken and is held "
       "exactly as sent\n"},
      {"two tables, a row left out",
       {kDir + "shop.json", kDir + "shop-short.json"},
       4,
       "warning: the dataset arrived incomplete. The dataset had 2 records of orders and the response record answers "
       "for 1, so 1 was never reacted to: row 2\n"
       "warning: row 1 of orders, total: rejected although it should have been accepted. The application said: a "
       "total below zero\n"},
  };
  for (const auto& c : cases) {
    // Each case runs twice, with the flag ahead of the verb and after the last path, and both have
    // to give the same result.
    for (const bool before : {true, false}) {
      // Built by hand rather than through Verify, which would put the verb before the flag.
      std::vector<std::string> args = {"verify"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.insert(before ? args.begin() : args.end(), "--quiet");
      const Ran r = clitest::RunWith(verbs(), args);
      EXPECT_EQ(r.code, c.code) << c.name;
      EXPECT_EQ(r.err, c.err) << c.name << (before ? " (quiet first)" : " (quiet last)");
      EXPECT_EQ(r.out, "") << c.name;
    }
  }
}

// verifyWith does not hand its flags on, so --json is accepted and the log stays the same. The
// shop pair is a useful sample because its output holds notes, warnings and a detail line
// together.
TEST(Verify, JSONChangesNothing) {
  const Ran plain = Verify({kDir + "shop.json", kDir + "shop-short.json"});
  const Ran json = Verify({"--json", kDir + "shop.json", kDir + "shop-short.json"});
  EXPECT_EQ(json.code, plain.code);
  EXPECT_EQ(json.err, plain.err);
  EXPECT_EQ(json.out, "");
}

TEST(Verify, NeedsExactlyTwoPaths) {
  // One text for each wrong count; it names the expected order, manifest first, because swapped
  // paths are a separate failure with code 3.
  const std::string refusal =
      "error: verify takes a manifest and a response record\n"
      "       it compares what a run promised about a dataset against what an application actually did with it\n"
      "       allowed: two paths, the manifest first and the response record second\n"
      "       try: vesk verify expectation-manifest.json response.json\n";
  // None, one and three paths. The files named are fixtures the other tests read, so the refusal
  // can only come from the count.
  const std::vector<std::vector<std::string>> wrong = {
      {}, {kDir + "manifest.json"}, {kDir + "manifest.json", kDir + "soft.json", kDir + "hard.json"}};
  for (const auto& args : wrong) {
    const Ran r = Verify(args);
    // The number of paths is printed on failure, as it is what tells the cases apart.
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_EQ(r.err, refusal) << args.size();
    EXPECT_EQ(r.out, "");
  }
}

TEST(Verify, PlacesAndDetails) {
  struct Place {
    bool several;
    std::string entity;
    int64_t row;
    std::string field;
    std::string want;
  };
  // In order: a single entity leaves its name out; several entities put it after the row; an empty
  // field still leaves the comma and colon, giving "row 4, : "; and row 0 gives an empty place
  // even with an entity and a field present.
  const std::vector<Place> places = {
      {false, "customers", 3, "pesel", "row 3, pesel: "},
      {true, "orders", 12, "total", "row 12 of orders, total: "},
      {false, "customers", 4, "", "row 4, : "},
      {true, "orders", 0, "total", ""},
  };
  for (const auto& p : places) EXPECT_EQ(placeOf(p.several, p.entity, p.row, p.field), p.want) << p.want;

  // No detail means no full stop either, so the kind can end a line as it is.
  EXPECT_EQ(followedBy("the dataset arrived incomplete", ""), "the dataset arrived incomplete");
  // The first letter takes two bytes in UTF-8, C5 BC, and its capital is C5 BB. Raising the first
  // byte as ASCII would leave the word unchanged, so this case holds followedBy to raising letters
  // and not bytes.
  EXPECT_EQ(followedBy("expected a mark, got silence", "\xc5\xbc\xc3\xb3\xc5\x82w"),
            "expected a mark, got silence. \xc5\xbb\xc3\xb3\xc5\x82w");  // ż raised to Ż
}

}  // namespace
}  // namespace vesk::cli
