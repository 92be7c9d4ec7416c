#include <gtest/gtest.h>

#include <stdexcept>

#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::Ran;
using Args = std::vector<std::string>;

// The references are taken while the flags are being registered, before the line is parsed, and
// are read by the handler afterwards. What they refer to must therefore stay in place for as long
// as this struct is used.
struct generateOwn {
  std::string& out;
  std::string& seed;
  bool& dryRun;
};

// Brackets keep the argument boundaries visible: a and b give [a][b], an empty argument gives [],
// and no arguments at all give an empty text.
std::string joinedRest(const std::vector<std::string>& rest) {
  std::string out;
  for (const auto& r : rest) out += "[" + r + "]";
  return out;
}

// The word is captured by value because the returned function runs after this call has ended.
std::function<int(streams&)> ownHelp(std::string word) {
  return [word](streams& s) {
    s.emit("help of " + word);
    return finish(s, codeOK);
  };
}

// Stand-ins for the commands, each saying what it received.
table testTable() {
  table t;
  auto doc = [](std::string name, std::vector<flagDoc> flags = {}) {
    commandDoc d;
    d.name = std::move(name);
    d.flags = std::move(flags);
    return d;
  };
  // A flag added here also has to be registered on the set below and listed in kGenerateSpellings,
  // which the refusal cases expect word for word.
  const std::vector<flagDoc> generateFlags = {
      {"--out <dir>", {"--out"}, ""},       {"--seed <text>", {"--seed"}, ""},
      {"--format <name>", {"--format"}, ""}, {"--dialect <name>", {"--dialect"}, ""},
      {"--manifest <form>", {"--manifest"}, ""}, {"--overwrite", {"--overwrite"}, ""},
      {"--dry-run", {"--dry-run"}, ""},
  };
  t.document(doc("generate", generateFlags));
  t.add("generate", verbOf<generateOwn>(
            "generate", generateFlags,
            [](flags::Set& set) {
              std::string& out = set.Text("out");
              std::string& seed = set.Text("seed");
              // The references returned for these four flags are dropped. They are registered so
              // that the parser accepts them, and no case looks at their values.
              set.Text("format");
              set.Text("dialect");
              set.Text("manifest");
              set.Switch("overwrite");
              bool& dry = set.Switch("dry-run");
              return generateOwn{out, seed, dry};
            },
            [](streams& s, parsed<generateOwn>& p) {
              // The note ends up on standard error and the emitted line on standard output, so one
              // run shows both channels and whether --quiet silences only the first.
              s.note("a note");
              // An empty seed prints the same as a missing one, so seedGiven tells them apart:
              // --seed= gives seedGiven=1 and leaving the flag out gives 0. The booleans print as
              // 0 or 1.
              s.emit("generate rest=" + joinedRest(p.rest) + " out=" + p.own.out + " seed=" + p.own.seed +
                     " dry=" + std::to_string(p.own.dryRun) + " json=" + std::to_string(p.flags.json) +
                     " seedGiven=" + std::to_string(p.set.Given("seed")));
              return finish(s, codeOK);
            },
            ownHelp("generate")));
  // These four share one handler that differs only in the word it echoes. They declare no flags of
  // their own, so a flag such as --out must be refused for them.
  for (const char* word : {"verify", "corrupt", "validate", "quick"}) {
    t.document(doc(word));
    t.add(word, verbOf<noFlags>(
                         word, {}, noOwnFlags,
                         [word = std::string(word)](streams& s, parsed<noFlags>& p) {
                           // The line is emitted before the handler fails or throws, so the tests
                           // can check that output written earlier still arrives.
                           s.emit(word + " rest=" + joinedRest(p.rest));
                           if (!p.rest.empty() && p.rest[0] == "fail") {
                             return finishFailed(s, fault::New(fault::Kind::Data, "cannot be satisfied"));
                           }
                           // The line break inside the message is deliberate: the crash test
                           // checks what becomes of it in the printed report.
                           if (!p.rest.empty() && p.rest[0] == "crash") throw std::runtime_error("vector::at\nboom");
                           return finish(s, codeOK);
                         },
                         ownHelp(word)));
  }
  t.document(doc("help"));
  t.add("help", verbOf<noFlags>(
                         "help", {}, noOwnFlags,
                         [](streams& s, parsed<noFlags>& p) {
                           s.emit("help rest=" + joinedRest(p.rest));
                           return finish(s, codeOK);
                         },
                         ownHelp("help"), [&t](const flags::Set& set, std::span<const std::string> args) {
                           const auto known = knownCommands(t);
                           return helpInsteadOf(set, args, known);
                         }));
  t.help = [](streams& s) { s.emit("GENERAL HELP"); };
  t.version = printVersion;
  t.license = [](streams& s, bool json) { s.emit(json ? "{\"licence\":1}" : "LICENCE"); };
  return t;
}

// The table is built on first use and handed out as const, so one test cannot alter it for the
// next.
const table& commands() {
  static const table t = testTable();
  return t;
}

// The spellings are in byte order, which puts -h last because a second dash sorts before a letter.
const std::string kGlobalSpellings = "--help, --json, --license, --no-color, --quiet, --verbose, --version, -h";
// The seven flags of generate are sorted in among the six that every command accepts. --license
// and --version are absent, since they belong to the global line only.
const std::string kGenerateSpellings =
    "--dialect, --dry-run, --format, --help, --json, --manifest, --no-color, --out, --overwrite, --quiet, --seed, "
    "--verbose, -h";
const std::string kVersionLines = "vesk 0.3.0\ncorruption catalog 0.1\nmanifest format 0.2\nrecipe schema 0.1\n";

// Both texts are compared whole, so an empty err demands that nothing was written to standard
// error.
struct Case {
  Args args;
  int code;
  std::string out;
  std::string err;
};

// EXPECT rather than ASSERT lets one run report a wrong code, output and error together. The
// bracketed arguments in the message tell which case of the loop went wrong.
void check(const Case& c) {
  const Ran r = clitest::RunWith(commands(), c.args);
  std::string shown;
  for (const auto& a : c.args) shown += "[" + a + "]";
  EXPECT_EQ(r.code, c.code) << shown;
  EXPECT_EQ(r.out, c.out) << shown;
  EXPECT_EQ(r.err, c.err) << shown;
}

TEST(Dispatch, RefusalsOfTheGlobalLine) {
  // Flags ahead of the command word are read against the global flags alone, so --seed is unknown
  // there although generate has it. --json by itself is neither a command nor a report and is
  // answered like an empty line. The messages name a flag with one dash however it was typed, so
  // --seed appears as -seed, while ---version is refused as bad syntax and quoted as it stands.
  const Case cases[] = {
      {{},
       2,
       "",
       "error: no command given\n       a command says what to do, and this run said nothing\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, " +
           kGlobalSpellings + "\n       try: vesk --help\n"},
      {{"--json"},
       2,
       "",
       "error: no command given\n       a command says what to do, and this run said nothing\n"
       "       allowed: corrupt, generate, help, quick, validate, verify, " +
           kGlobalSpellings + "\n       try: vesk --help\n"},
      {{"--seed", "1", "generate", "r.yaml"},
       2,
       "",
       "error: flag provided but not defined: -seed\n       this build does not define that flag\n"
       "       allowed: " +
           kGlobalSpellings + "\n       try: vesk --help lists every flag this build accepts\n"},
      {{"--json=maybe"},
       2,
       "",
       "error: invalid boolean value \"maybe\" for -json: parse error\n"
       "       that flag is a switch, so it is either given or not given and takes no value\n"
       "       allowed: the flag on its own, such as --json\n"
       "       try: remove the equals sign and whatever follows it\n"},
      {{"---version"},
       2,
       "",
       "error: bad flag syntax: ---version\n       this build does not define that flag\n       allowed: " +
           kGlobalSpellings + "\n       try: vesk --help lists every flag this build accepts\n"},
      {{"--quiet", "--verbose"},
       2,
       "",
       "error: --quiet and --verbose were both given\n       one asks for less log output and the other for more\n"
       "       allowed: one of the two, or neither\n       try: drop the flag you did not mean\n"},
      {{"--help", "generate"},
       2,
       "",
       "error: a command and a report were asked for at once\n       answering one would leave the other unanswered\n"
       "       allowed: a command, or one of --help, --license and --version\n       try: run them as two commands\n"},
      {{"--version", "generate", "r.yaml"},
       2,
       "",
       "error: a command and a report were asked for at once\n       answering one would leave the other unanswered\n"
       "       allowed: a command, or one of --help, --license and --version\n       try: run them as two commands\n"},
      {{"--version", "--license", "--json"},
       2,
       "",
       "error: --json was given with more than one report\n"
       "       each report is its own document, and printing two of them on one channel gives a reader that stops "
       "after the first\n"
       "       allowed: one report at a time: --json with --version, or --json with --license\n"
       "       try: run the tool twice, once for each report\n"},
      {{"-h", "--json"},
       2,
       "",
       "error: --json was given, but the requested output has no machine readable form\n"
       "       --version and --license print machine readable output, and the other reports are prose\n"
       "       allowed: --json with --version, or --json with --license\n"
       "       try: drop --json to get the readable form\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Dispatch, UnknownCommandsAndSuggestions) {
  // Only command words are listed here, without the global flags that the refusal for a missing
  // command adds.
  const std::string known = "       allowed: corrupt, generate, help, quick, validate, verify\n";
  // The suggested word has to appear twice, in the reason and in the command to try.
  auto near = [&](std::string typed, std::string word) {
    return "error: unknown command " + typed + "\n       this build does not define that command, and " + word +
           " is one small edit away\n" + known + "       try: vesk " + word + "\n";
  };
  // With no word close enough, the reason makes no suggestion and the advice falls back to the
  // general help.
  auto far = [&](std::string typed) {
    return "error: unknown command " + typed + "\n       this build does not define that command\n" + known +
           "       try: vesk --help\n";
  };
  // Generate differs from the command only in case, so it is refused but still suggested. hepp2 is
  // two edits away from help, which is too far for so short a word. A lone dash counts as a
  // command word, and after -- even --version is taken as one.
  const Case cases[] = {
      {{"genrate", "r.yaml"}, 2, "", near("genrate", "generate")},
      {{"Generate"}, 2, "", near("Generate", "generate")},
      {{"hlp"}, 2, "", near("hlp", "help")},
      {{"hepp2"}, 2, "", far("hepp2")},
      {{"qick"}, 2, "", near("qick", "quick")},
      {{"verfy"}, 2, "", near("verfy", "verify")},
      {{"frobnicate"}, 2, "", far("frobnicate")},
      {{"-", "x"}, 2, "", far("-")},
      {{"--", "--version"}, 2, "", far("--version")},
  };
  for (const auto& c : cases) check(c);
}

TEST(Dispatch, CommandFlagsAnywhere) {
  // One dash or two, and a value after a space or an equals sign, must all parse alike, before or
  // after the recipe. A -- behind the command turns --out and -x into plain arguments. A -- ahead
  // of it ends only the global flags, so in the case with -- generate --json the last word is
  // still read as a flag and gives json=1. The global flags reach the handler from either side of
  // the command word.
  const Case cases[] = {
      {{"generate", "--out", "d", "r.yaml"}, 0, "generate rest=[r.yaml] out=d seed= dry=0 json=0 seedGiven=0\n",
       "a note\n"},
      {{"generate", "r.yaml", "--out", "d"}, 0, "generate rest=[r.yaml] out=d seed= dry=0 json=0 seedGiven=0\n",
       "a note\n"},
      {{"generate", "r.yaml", "-out=d", "-dry-run", "--seed="},
       0,
       "generate rest=[r.yaml] out=d seed= dry=1 json=0 seedGiven=1\n",
       "a note\n"},
      // A value flag takes the next argument whatever it looks like.
      {{"generate", "--seed", "--json", "r.yaml"},
       0,
       "generate rest=[r.yaml] out= seed=--json dry=0 json=0 seedGiven=1\n",
       "a note\n"},
      {{"generate", "--", "--out", "-x"}, 0, "generate rest=[--out][-x] out= seed= dry=0 json=0 seedGiven=0\n",
       "a note\n"},
      {{"generate", "-", "a", "b"}, 0, "generate rest=[-][a][b] out= seed= dry=0 json=0 seedGiven=0\n", "a note\n"},
      {{"--json", "generate", "r.yaml"}, 0, "generate rest=[r.yaml] out= seed= dry=0 json=1 seedGiven=0\n",
       "a note\n"},
      {{"generate", "r.yaml", "--json"}, 0, "generate rest=[r.yaml] out= seed= dry=0 json=1 seedGiven=0\n",
       "a note\n"},
      {{"--", "generate", "--json"}, 0, "generate rest= out= seed= dry=0 json=1 seedGiven=0\n", "a note\n"},
      // Quiet hides the command's notes; verbose shows what normal shows.
      {{"generate", "r.yaml", "--quiet"}, 0, "generate rest=[r.yaml] out= seed= dry=0 json=0 seedGiven=0\n", ""},
      {{"--verbose", "generate", "r.yaml"}, 0, "generate rest=[r.yaml] out= seed= dry=0 json=0 seedGiven=0\n",
       "a note\n"},
      {{"validate", "-json", "a", "b"}, 0, "validate rest=[a][b]\n", ""},
  };
  for (const auto& c : cases) check(c);
}

TEST(Dispatch, RefusalsOfACommandLine) {
  // The allowed list belongs to the command at hand, so validate refuses the --out that generate
  // takes. --quiet before the command and --verbose after it still conflict, because both sides
  // are judged together. For help, the advice is built from the unknown flag itself: -genrate=x
  // loses its value and leads to vesk help generate, while --zzzzzzzz resembles nothing and gets
  // the usual advice for the command, vesk help help.
  const Case cases[] = {
      {{"generate", "r.yaml", "--seed"},
       2,
       "",
       "error: flag needs an argument: -seed\n       that flag takes a value, and nothing came after it to be one\n"
       "       allowed: the flag with its value after it, or written as --flag=value\n"
       "       try: vesk help generate\n"},
      {{"generate", "--nope", "r.yaml"},
       2,
       "",
       "error: flag provided but not defined: -nope\n       this build does not define that flag\n"
       "       allowed: " +
           kGenerateSpellings + "\n       try: vesk help generate\n"},
      {{"generate", "r.yaml", "--nope=1"},
       2,
       "",
       "error: flag provided but not defined: -nope\n       this build does not define that flag\n"
       "       allowed: " +
           kGenerateSpellings + "\n       try: vesk help generate\n"},
      {{"generate", "--dry-run=soon", "r.yaml"},
       2,
       "",
       "error: invalid boolean value \"soon\" for -dry-run: parse error\n"
       "       that flag is a switch, so it is either given or not given and takes no value\n"
       "       allowed: the flag on its own, such as --json\n"
       "       try: remove the equals sign and whatever follows it\n"},
      {{"validate", "--out", "d", "r.yaml"},
       2,
       "",
       "error: flag provided but not defined: -out\n       this build does not define that flag\n"
       "       allowed: --help, --json, --no-color, --quiet, --verbose, -h\n       try: vesk help validate\n"},
      {{"--quiet", "generate", "r.yaml", "--verbose"},
       2,
       "",
       "error: --quiet and --verbose were both given\n       one asks for less log output and the other for more\n"
       "       allowed: one of the two, or neither\n       try: drop the flag you did not mean\n"},
      {{"help", "--generators"},
       2,
       "",
       "error: flag provided but not defined: -generators\n       this build does not define that flag\n"
       "       allowed: --help, --json, --no-color, --quiet, --verbose, -h\n       try: vesk help generators\n"},
      {{"help", "--json", "-genrate=x"},
       2,
       "",
       "error: flag provided but not defined: -genrate\n       this build does not define that flag\n"
       "       allowed: --help, --json, --no-color, --quiet, --verbose, -h\n       try: vesk help generate\n"},
      {{"help", "--zzzzzzzz"},
       2,
       "",
       "error: flag provided but not defined: -zzzzzzzz\n       this build does not define that flag\n"
       "       allowed: --help, --json, --no-color, --quiet, --verbose, -h\n       try: vesk help help\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Dispatch, HelpOfACommandAndReports) {
  // Reports come out in a fixed order with an empty line between them, not in the order typed:
  // --license --version prints the versions first. Asking for the same report twice, as -h --help
  // does, prints it once. --quiet leaves a report whole, since it holds back notes and not
  // requested output.
  const Case cases[] = {
      {{"generate", "r.yaml", "--help"}, 0, "help of generate\n", ""},
      // Help answers before anything else of the line is checked.
      {{"generate", "-h", "--quiet", "--verbose"}, 0, "help of generate\n", ""},
      {{"help", "generate"}, 0, "help rest=[generate]\n", ""},
      {{"--help"}, 0, "GENERAL HELP\n", ""},
      {{"-h", "--help"}, 0, "GENERAL HELP\n", ""},
      {{"--version"}, 0, kVersionLines, ""},
      {{"-version", "--json"},
       0,
       "{\"tool\":\"0.3.0\",\"catalog\":\"0.1\",\"manifest_format\":\"0.2\",\"recipe_schema\":\"0.1\"}\n", ""},
      {{"--license", "--version"}, 0, kVersionLines + "\nLICENCE\n", ""},
      {{"--license", "--json"}, 0, "{\"licence\":1}\n", ""},
      {{"--help", "--version"}, 0, "GENERAL HELP\n\n" + kVersionLines, ""},
      {{"--version", "--quiet"}, 0, kVersionLines, ""},
  };
  for (const auto& c : cases) check(c);
}

TEST(Dispatch, FailuresTakeTheCommandWord) {
  // The failure is of kind Data, hence code 5. nextMoveFor has no advice of its own for quick, so
  // the general sentence is used, and the command word inside it proves that dispatch passed the
  // word on.
  check({{"quick", "fail"},
         5,
         "quick rest=[fail]\n",
         "error: cannot be satisfied\n       try: check the flags of this command. vesk help quick lists them with "
         "what each one takes\n"});
}

TEST(Dispatch, ClosedStandardOutputEndsWithSix) {
  // The two false values are the terminal and the no-colour setting. The final 0 leaves standard
  // output unable to take even the first byte.
  const Ran r = clitest::RunWith(commands(), {"--version"}, false, false, 0);
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: cannot write to standard output: Broken pipe\n"
            "       try: whatever the output was sent to stopped taking it, so what it received is cut short. Check "
            "the program reading it, or the room left on the disk it is written to\n");
  // The failure of the run itself is not printed then.
  const Ran failed = clitest::RunWith(commands(), {"verify", "fail"}, false, false, 0);
  // On its own, verify fail would end with 5. finishFailed looks at the output error first, so the
  // code becomes 6 and only that error is reported.
  EXPECT_EQ(failed.code, 6);
  EXPECT_EQ(failed.err.find("cannot be satisfied"), std::string::npos);
}

TEST(Dispatch, CrashIsReportedAlsoWhenQuiet) {
  // The line break in the exception text must come out as U+FFFD, the three bytes EF BF BD, which
  // keeps the message on one line. The literal is split before boom because b is a hex digit and
  // would be read as part of the escape.
  const std::string want =
      "error: internal defect: the run stopped unexpectedly\n"
      "       vector::at\xEF\xBF\xBD"
      "boom\n"
      "       try: report this together with the command that produced it\n";
  // The second run shows that --quiet does not hold back the report of a crash.
  for (const Args& args : {Args{"corrupt", "crash"}, Args{"--quiet", "corrupt", "crash"}}) {
    // Never coloured, even on a terminal.
    const Ran r = clitest::RunWith(commands(), args, true);
    EXPECT_EQ(r.code, 1);
    // What the command emitted before it threw must still reach standard output.
    EXPECT_EQ(r.out, "corrupt rest=[crash]\n");
    EXPECT_EQ(r.err, want);
  }
}

TEST(Dispatch, CrashWithoutStandardErrorWritesNothing) {
  // Nothing is set on this Environment, so the call has to manage without a stream to write to and
  // still return 1.
  Environment env;
  EXPECT_EQ(reportCrash(env, "boom"), 1);
}

TEST(Dispatch, ColourDecision) {
  // Only the word error with its colon and space is coloured; the reset comes before the message.
  const std::string red = "\x1b[31merror: \x1b[0m";
  // terminal and noColor are the surroundings handed to RunWith, while args may carry the flag
  // itself.
  struct ColourCase {
    Args args;
    bool terminal;
    bool noColor;
    bool coloured;
  };
  // Colour needs a terminal, no noColor setting and no --no-color in force. The last readable
  // value of the flag wins: --no-color --no-color=false is coloured, and the reverse order is not.
  // F reads as false and 1 as true. The noColor setting holds even against --no-color=false.
  // Behind -- the flag is a plain word, and with three dashes it is not the flag at all, so
  // neither turns colour off.
  const ColourCase cases[] = {
      {{"nope"}, true, false, true},
      {{"nope"}, false, false, false},
      {{"nope"}, true, true, false},
      {{"nope", "--no-color"}, true, false, false},
      {{"--no-color", "nope"}, true, false, false},
      {{"-no-color", "nope"}, true, false, false},
      {{"nope", "--no-color", "--no-color=false"}, true, false, true},
      {{"nope", "--no-color=false", "--no-color"}, true, false, false},
      {{"nope", "--no-color=F"}, true, false, true},
      {{"nope", "--no-color=1"}, true, false, false},
      // An unreadable word changes nothing.
      {{"nope", "--no-color", "--no-color=maybe"}, true, false, false},
      {{"nope", "--no-color=maybe"}, true, false, true},
      {{"nope", "--", "--no-color"}, true, false, true},
      {{"nope", "--no-color=false"}, true, true, false},
      {{"---no-color"}, true, false, true},
  };
  for (const auto& c : cases) {
    const Ran r = clitest::RunWith(commands(), c.args, c.terminal, c.noColor);
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(r.err.starts_with(red), c.coloured) << shown << " " << r.err;
    // The second check catches an escape anywhere else in the text, which a look at the start
    // alone would miss.
    EXPECT_EQ(r.err.find('\x1b') != std::string::npos, c.coloured) << shown;
  }
  // The global parse failure is coloured by the same decision.
  const Ran r = clitest::RunWith(commands(), {"--zap", "--no-color"}, true, false);
  // --zap is refused before the parser gets to --no-color, yet the message stays plain, so the
  // colour decision cannot depend on a parse that succeeded.
  EXPECT_TRUE(r.err.starts_with("error: flag provided but not defined: -zap\n")) << r.err;
}

TEST(Nearest, DistanceAndLimit) {
  EXPECT_EQ(editDistance("", ""), 0u);
  // Three edits: k becomes s, e becomes i, and g is added.
  EXPECT_EQ(editDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(editDistance("abc", ""), 3u);
  EXPECT_EQ(editDistance("", "abc"), 3u);
  const std::vector<std::string> known = {"corrupt", "generate", "help", "quick", "validate", "verify"};
  // The limit is not one fixed distance. vrfy lacks two letters of verify and is accepted, while
  // hepp2 is also two edits from help and is not. vfy, three edits away, gets no suggestion. Case
  // is ignored, so GENERATE matches, and an empty word matches nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"genrate", "generate"}, {"GENERATE", "generate"}, {"hlp", "help"}, {"hepp2", ""},
      {"valdate", "validate"}, {"verif", "verify"},     {"vrfy", "verify"}, {"vfy", ""},     {"", ""},
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(nearestOf(typed, known), want) << typed;
  EXPECT_EQ(nearestOf("x", {}), "");
  // The first of equally near candidates is kept.
  EXPECT_EQ(nearestOf("ab", std::vector<std::string>{"abc", "abd"}), "abc");
  // Being first matters only between equals: xyz is three edits away from ab, so abd with one edit
  // wins from second place.
  EXPECT_EQ(nearestOf("ab", std::vector<std::string>{"xyz", "abd"}), "abd");
  EXPECT_EQ(nearestOf("abcdef", std::vector<std::string>{"abcdeg", "abcdeh"}), "abcdeg");
}

TEST(Spellings, GlobalAndPerCommand) {
  EXPECT_EQ(spellingsOf(flagDocs()), kGlobalSpellings);
  // A command without flags of its own still accepts these six. They are the eight global
  // spellings less --license and --version.
  EXPECT_EQ(acceptedFlagsOf({}), "--help, --json, --no-color, --quiet, --verbose, -h");
}

}  // namespace
}  // namespace vesk::cli
