/*
 * Checks how a failed or finished run becomes an exit code and a log text. Most cases build a
 * fault and hand it to failWith, which runs fail over in-memory streams, and then compare the code
 * and the whole log. The advice after "try:" is tested through each of its sources: the kind with
 * the command, a read mark, a sentence the fault carries, and the mark of a taken name. The later
 * cases call finish and finishFailed directly, where a failed write to standard output replaces
 * the outcome, and then cover the seed limit and the help lines.
 */
#include "internal/adapter/store/store.h"
#include "internal/cli/exitcode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/responsejson/reader.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::MemoryWriter;
using fault::Kind;

// What one call of fail leaves behind, kept together so that a case can compare the code and the
// text.
struct Ended {
  int code;
  std::string log;
};

// Runs fail over streams that live only for this call, so the log is copied out before the writers
// go. The verb is set because the advice for a kind can differ by command. Every caller also gets
// the check that a failure leaves standard output untouched.
Ended failWith(const fault::Error& err, std::string verb) {
  MemoryWriter data, log;
  streams s;
  s.data = &data;
  s.log = &log;
  s.verb = std::move(verb);
  const int code = fail(s, err);
  EXPECT_TRUE(data.writes.empty());
  return {code, log.all()};
}

// The code follows the kind alone, while the advice follows kind and command together: Data is 5
// throughout, yet validate is told to change the recipe, corrupt to change the file and quick to
// check its flags.
TEST(Fail, KindGivesCodeAndTrySentence) {
  const std::string flagsOf = "check the flags of this command. vesk help ";
  struct Case {
    Kind kind;
    std::string verb;
    int code;
    std::string instead;
  };
  // Runtime, Usage and Expectation share the sentence about a defect in the tool and still keep
  // their own codes 1, 2 and 4. An empty verb is a case too.
  const Case cases[] = {
      {Kind::Runtime, "generate", 1,
       "this is a defect in the tool rather than in anything you gave it. Report it with the command that caused it"},
      {Kind::Usage, "", 2,
       "this is a defect in the tool rather than in anything you gave it. Report it with the command that caused it"},
      {Kind::Config, "validate", 3,
       "the message above is what this command found in the recipe. Change it there and run this again"},
      {Kind::Config, "generate", 3, "vesk validate <recipe> reports every problem the recipe has at once"},
      {Kind::Config, "verify", 3,
       "check that each file is the document it is meant to be. The message above names which one and what was "
       "wrong with it"},
      {Kind::Data, "verify", 5,
       "check that each file is the document it is meant to be. The message above names which one and what was "
       "wrong with it"},
      {Kind::Data, "validate", 5, "the recipe is valid and cannot be satisfied, so change what it asks for"},
      {Kind::Data, "generate", 5, "the recipe is valid and cannot be satisfied, so change what it asks for"},
      {Kind::Data, "corrupt", 5, "the file cannot be used as it stands, so change the file or the flags describing it"},
      {Kind::Config, "corrupt", 3, flagsOf + "corrupt lists them with what each one takes"},
      {Kind::Config, "quick", 3, flagsOf + "quick lists them with what each one takes"},
      {Kind::Data, "quick", 5, flagsOf + "quick lists them with what each one takes"},
      {Kind::Expectation, "verify", 4,
       "this is a defect in the tool rather than in anything you gave it. Report it with the command that caused it"},
      {Kind::IO, "quick", 6, "check the path exists and that this account may write there"},
      {Kind::IO, "generate", 6, "check the path exists and that this account may write there"},
      {Kind::Interrupted, "generate", 130, "nothing was left behind, so the same command can simply be run again"},
      {Kind::Terminated, "corrupt", 143, "nothing was left behind, so the same command can simply be run again"},
  };
  // These faults carry neither a sentence nor a mark, so the advice can only come from the kind
  // and the verb.
  for (const auto& c : cases) {
    const Ended e = failWith(fault::New(c.kind, "it went wrong"), c.verb);
    EXPECT_EQ(e.code, c.code) << fault::String(c.kind) << " " << c.verb;
    // Seven spaces match the width of "error: ", which puts "try:" under the start of the message.
    EXPECT_EQ(e.log, "error: it went wrong\n       try: " + c.instead + "\n") << fault::String(c.kind) << " " << c.verb;
  }
}

// A file that could not be read needs reading rights; everything else the
// console cannot do with a path is about writing there.
TEST(Fail, ReadFailuresAskForReadingRights) {
  struct Case {
    std::string message;
    bool read;
    std::string instead;
  };
  const Case cases[] = {
      {"cannot read nofile.yaml", true, "check the path exists and that this account may read it"},
      {"cannot read the manifest some-folder", true, "check the path exists and that this account may read it"},
      {"cannot open r.json", true, "check the path exists and that this account may read it"},
      {"cannot write out/person.csv", false, "check the path exists and that this account may write there"},
      {"cannot make the output directory out", false, "check the path exists and that this account may write there"},
  };
  for (const auto& c : cases) {
    // The text joins the message and its cause with a colon. The cause has no kind, so the 6 comes
    // from the wrapper.
    auto failure = fault::Wrap(Kind::IO, fault::Plain("open: no such file or directory"), c.message);
    // The returned value is not used, so this relies on Marked changing the fault in place.
    if (c.read) failure.Marked(fault::ErrUnreadable);
    const Ended e = failWith(failure, "verify");
    EXPECT_EQ(e.code, 6) << c.message;
    EXPECT_EQ(e.log, "error: " + c.message + ": open: no such file or directory\n       try: " + c.instead + "\n")
        << c.message;
  }
}

// The real disk, refusing the file set's working files.
class NoWorkingFile final : public store::Disk {
 public:
  // The reason is a parameter so that one disk serves both the input/output error and the limit on
  // open files.
  explicit NoWorkingFile(std::errc why) : why_(why) {}
  // Only names ending in .part are refused. Other names reach the real disk, so the failure comes
  // from the working file and from nothing before it.
  std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode) override {
    if (path.ends_with(".part")) return std::unexpected(std::make_error_code(why_));
    return Disk::CreateNew(path, mode);
  }

 private:
  std::errc why_;
};

// A folder of its own under the system's temporary folder, gone afterwards.
struct Folder {
  std::filesystem::path path;
  Folder() {
    // Static, so that two folders made in one process get different names, ending in -1 and then
    // -2.
    static int made = 0;
    path = std::filesystem::temp_directory_path() /
           ("vesk-exitcode-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(++made));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // The overload with an error code keeps the destructor from throwing; a folder that cannot be
    // removed does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Whether the console asks for reading or for writing rights follows what
// the failing operation was doing, whatever its message begins with.
TEST(Fail, RightsAskedForFollowTheOperation) {
  const std::string read = "check the path exists and that this account may read it";
  const std::string write = "check the path exists and that this account may write there";
  struct Case {
    std::string what;
    // A function rather than a finished fault, because the failure has to happen inside the folder
    // made for its own round of the loop.
    std::function<fault::Error(const std::filesystem::path&)> failure;
    std::string instead;
  };
  const Case cases[] = {
      {"a manifest that is not there",
       [](const auto& dir) { return manifestjson::Load((dir / "none.json").string()).error(); }, read},
      {"a response record that is not there",
       [](const auto& dir) { return responsejson::Load((dir / "none.json").string()).error(); }, read},
      {"a working file the disk refuses",
       [](const auto& dir) {
         // The lambda returns the fault by value, so it outlives this local disk.
         NoWorkingFile disk(std::errc::io_error);
         return store::New((dir / "out").string(), false, disk).Create("data.csv").error();
       },
       write},
      {"a working file past the open files' limit",
       [](const auto& dir) {
         // Another cause for the same refusal: running out of open files still asks for writing
         // rights, since what failed was creating a file.
         NoWorkingFile disk(std::errc::too_many_files_open);
         return store::New((dir / "out").string(), true, disk).Create("data.csv").error();
       },
       write},
      {"a write saying it cannot open", [](const auto&) { return fault::New(Kind::IO, "cannot open the door"); },
       write},
      {"a read saying neither", [](const auto&) { return fault::New(Kind::IO, "the wire broke").Marked(fault::ErrUnreadable); },
       read},
  };
  for (const auto& c : cases) {
    // Made anew for each case and removed at the end of the round, so no case finds what an
    // earlier one left.
    Folder dir;
    const fault::Error failure = c.failure(dir.path);
    // A sentence carried by the fault would win over the chosen one, and the comparison below
    // would then prove nothing about rights.
    ASSERT_TRUE(fault::InsteadOf(failure).empty()) << c.what << ": " << failure.Text();
    const Ended e = failWith(failure, "verify");
    EXPECT_EQ(e.code, 6) << c.what;
    // The expected text is built from the fault itself, because its message can hold a path that
    // differs from case to case.
    EXPECT_EQ(e.log, "error: " + failure.Text() + "\n       try: " + c.instead + "\n") << c.what;
  }
}

// Without its own sentence, Config under validate would get the advice about changing the recipe.
// The sentence replaces only that advice; the kind still gives the 3.
TEST(Fail, OwnTrySentenceWins) {
  const Ended e = failWith(fault::New(Kind::Config, "bad").DoInstead("do it this way"), "validate");
  EXPECT_EQ(e.code, 3);
  EXPECT_EQ(e.log, "error: bad\n       try: do it this way\n");
}

// Fixes the order of the sources of advice: the mark of a taken name comes first, then the fault's
// own sentence, then kind and command. The mark is also found through a plain wrapper, so "look
// elsewhere" is never printed.
TEST(Fail, TakenNameAdviceOutranksOwnTrySentence) {
  const auto taken = fault::New(Kind::IO, "cannot claim out/data.csv").DoInstead("look elsewhere").Marked(store::ErrTaken);
  const Ended e = failWith(fault::PlainWrap(taken, "while writing"), "generate");
  EXPECT_EQ(e.code, 6);
  EXPECT_EQ(e.log,
            "error: while writing: cannot claim out/data.csv\n       try: delete it, choose another directory with --out, "
            "or add --overwrite to replace it\n");
}

// A plain wrapper adds its text in front and nothing else; the code and the sentence are those of
// the fault inside.
TEST(Fail, LooksThroughPlainWrappersForTheFirstFault) {
  const auto inner = fault::Wrap(Kind::IO, fault::Plain("Permission denied"), "cannot read x.yaml")
                         .DoInstead("look at x.yaml");
  const Ended e = failWith(fault::PlainWrap(inner, "while reading"), "generate");
  EXPECT_EQ(e.code, 6);
  EXPECT_EQ(e.log, "error: while reading: cannot read x.yaml: Permission denied\n       try: look at x.yaml\n");
}

// A missing kind, the Unknown kind and a number outside the enumeration such as 42 are treated
// alike: code 1 and a block that calls it an internal defect. A wrapper around a plain failure
// does not supply a kind either.
TEST(Fail, FailureWithoutKindIsAnInternalDefect) {
  const std::string defect =
      "\n       the exit code is a property of the failure, and this one carried none"
      "\n       allowed: every failure inside this tool sets its kind where it happens"
      "\n       try: report this together with the command that produced it\n";
  const std::pair<fault::Error, std::string> cases[] = {
      {fault::Plain("lost"), "lost"},
      {fault::New(Kind::Unknown, "no kind"), "no kind"},
      {fault::New(static_cast<Kind>(42), "strange"), "strange"},
      {fault::PlainWrap(fault::Plain("root"), "outer"), "outer: root"},
  };
  for (const auto& [err, text] : cases) {
    const Ended e = failWith(err, "generate");
    EXPECT_EQ(e.code, 1) << text;
    EXPECT_EQ(e.log, "error: internal defect: a failure reached the surface without a kind: " + text + defect);
  }
}

TEST(Finish, FailedStandardOutputOutranksEverything) {
  const std::string cut =
      "error: cannot write to standard output: Broken pipe\n"
      "       try: whatever the output was sent to stopped taking it, so what it received is cut short. Check the "
      "program reading it, or the room left on the disk it is written to\n";
  for (const bool failed : {false, true}) {
    // A writer built with 0 accepts no write, which is the broken pipe the expected text speaks
    // of.
    MemoryWriter data(0), log;
    streams s;
    s.data = &data;
    s.log = &log;
    s.verb = "quick";
    // The write has to come before the finish call: the streams remember its failure, and only the
    // finish reports it.
    s.emit("value");
    // Both ways end in 6. The 4 is dropped, and the Config failure is neither printed nor turned
    // into its 3.
    const int code = failed ? finishFailed(s, fault::New(Kind::Config, "not shown")) : finish(s, 4);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(log.all(), cut);
  }
}

// The empty log is checked between the two calls because finishFailed then prints its failure
// there.
TEST(Finish, WithoutOutputFailureKeepsTheOutcome) {
  MemoryWriter data, log;
  streams s;
  s.data = &data;
  s.log = &log;
  s.emit("fine");
  EXPECT_EQ(finish(s, 4), 4);
  EXPECT_EQ(log.all(), "");
  EXPECT_EQ(finishFailed(s, fault::New(Kind::Data, "nope")), 5);
}

// The limit is 128 characters: 128 are accepted, 129 are refused, and an empty seed passes.
TEST(SeedRefused, CountsCharactersNotBytes) {
  EXPECT_FALSE(seedRefused(std::string(128, 'a')));
  EXPECT_FALSE(seedRefused(""));
  std::string twoByte;
  // Each round adds one character that takes two bytes in UTF-8. The result is 100 characters in
  // 200 bytes, which a limit counted in bytes would refuse.
  for (int i = 0; i < 100; ++i) twoByte += "\xC5\x82";
  EXPECT_FALSE(seedRefused(twoByte));
  const auto p = seedRefused(std::string(129, 'a'));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->what, "a seed longer than this tool takes: 129 characters");
  EXPECT_EQ(p->allowed, "128 characters or fewer");
  EXPECT_EQ(p->instead, "shorten the seed, or leave it out and let the run draw one");
  // Only the presence of a reason is required, so its wording can change without touching this
  // test.
  EXPECT_FALSE(p->why.empty());
}

// The codes are right-aligned in five columns and the names padded to the longest, eleven letters,
// with two spaces after each. The last line has no line feed.
TEST(ExitCodes, HelpLines) {
  EXPECT_EQ(renderExitCodes(),
            "    0  OK           the run succeeded\n"
            "    1  RUNTIME      a tool failure that belongs nowhere else\n"
            "    2  USAGE        wrong invocation syntax or an unknown flag\n"
            "    3  CONFIG       a document this run was given is not valid: a recipe, a policy, a manifest or a "
            "response record\n"
            "    4  EXPECTATION  data was produced, but the application under test did not behave as the manifest "
            "says\n"
            "    5  DATA         the recipe is valid, but it cannot be satisfied\n"
            "    6  IO           a read or a write failed\n"
            "  130  INTERRUPTED  stopped by the user\n"
            "  143  TERMINATED   stopped by the system");
}

}  // namespace
}  // namespace vesk::cli
