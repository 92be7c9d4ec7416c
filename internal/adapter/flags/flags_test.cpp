/*
 * Checks flag parsing through a table of command lines and a few separate cases. ParseWith
 * declares the same two flags for each row and gathers the failure text, both values and the
 * remaining arguments into one Outcome, which the table test compares with the wanted one. The
 * other tests cover flags set before a failure, which flags were given, the help mark and the
 * stability of returned references.
 */
#include "internal/adapter/flags/flags.h"

#include <gtest/gtest.h>

namespace vesk::flags {
namespace {

using Args = std::vector<std::string>;

struct Outcome {
  std::string failure;  // empty when parsing succeeded
  bool json = false;
  std::string out;
  Args rest;
};

// A fresh set is built per call, so no row sees flags from another. The values are copied out even
// after a failure.
Outcome ParseWith(const Args& args) {
  Set set("test");
  bool& json = set.Switch("json");
  std::string& out = set.Text("out", "here");
  Outcome o;
  auto st = set.Parse(args);
  if (!st) {
    // Whatever the text says, each parse failure must be of the Usage kind.
    EXPECT_EQ(st.error().kind(), fault::Kind::Usage);
    o.failure = st.error().Text();
  }
  // json and out refer to storage inside the set, so they show what Parse wrote there.
  o.json = json;
  o.out = out;
  o.rest = set.Args();
  return o;
}

TEST(Set, ParsesLikeTheCommandLineExpects) {
  struct Case {
    Args args;
    Outcome want;
  };
  // Each row holds the arguments, then the wanted failure, json, out and rest. "here" is the
  // default of out, so it stands wherever the flag was not given; "--out=" gives an empty text
  // instead.
  const Case cases[] = {
      {{}, {"", false, "here", {}}},
      {{"-json"}, {"", true, "here", {}}},
      {{"--json"}, {"", true, "here", {}}},
      {{"--out", "x", "rest"}, {"", false, "x", {"rest"}}},
      {{"-out=x=y"}, {"", false, "x=y", {}}},
      {{"--out="}, {"", false, "", {}}},
      // A value flag takes the next argument whatever it looks like.
      {{"--out", "--json"}, {"", false, "--json", {}}},
      {{"--out", "--"}, {"", false, "--", {}}},
      // A switch never takes the next argument.
      {{"--json", "false"}, {"", true, "here", {"false"}}},
      {{"--json=false"}, {"", false, "here", {}}},
      {{"--json=T", "--json=0", "--json=True"}, {"", true, "here", {}}},
      // Stops at the first non-flag; a lone "-" is not a flag.
      {{"word", "--json"}, {"", false, "here", {"word", "--json"}}},
      {{"-", "--json"}, {"", false, "here", {"-", "--json"}}},
      // "--" ends the flags and is consumed; a second one is kept.
      {{"--", "--json"}, {"", false, "here", {"--json"}}},
      {{"--json", "--", "--", "x"}, {"", true, "here", {"--", "x"}}},
      {{"--seed", "1"}, {"flag provided but not defined: -seed", false, "here", {}}},
      {{"--seed=1"}, {"flag provided but not defined: -seed", false, "here", {}}},
      {{"--json=yes"}, {"invalid boolean value \"yes\" for -json: parse error", false, "here", {}}},
      {{"-json=\t"}, {"invalid boolean value \"\\t\" for -json: parse error", false, "here", {}}},
      {{"--json="}, {"invalid boolean value \"\" for -json: parse error", false, "here", {}}},
      {{"--out"}, {"flag needs an argument: -out", false, "here", {}}},
      {{"---json"}, {"bad flag syntax: ---json", false, "here", {}}},
      {{"-=x"}, {"bad flag syntax: -=x", false, "here", {}}},
      {{"--=x"}, {"bad flag syntax: --=x", false, "here", {}}},
  };
  for (const auto& c : cases) {
    const Outcome got = ParseWith(c.args);
    std::string shown;
    // Brackets round each argument keep empty ones and spaces visible in a failing row's message.
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(got.failure, c.want.failure) << shown;
    // For a row that should fail only the message is compared, so its other wanted values are
    // fillers.
    if (!c.want.failure.empty()) continue;
    EXPECT_EQ(got.json, c.want.json) << shown;
    EXPECT_EQ(got.out, c.want.out) << shown;
    EXPECT_EQ(got.rest, c.want.rest) << shown;
  }
}

TEST(Set, StopsAtTheFirstFailureWithEarlierFlagsSet) {
  Set set("test");
  bool& json = set.Switch("json");
  // Parsing stops at "--nope", so the missing value of "--out" is never reported, while json keeps
  // the value it got first.
  auto st = set.Parse(Args{"--json", "--nope", "--out"});
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Text(), "flag provided but not defined: -nope");
  EXPECT_TRUE(json);
}

TEST(Set, RemembersWhichFlagsWereGiven) {
  Set set("test");
  set.Switch("json");
  set.Switch("quiet");
  set.Text("out");
  // Both flags get values equal to what they held before, false and empty, so only Given can tell
  // that they were on the command line.
  ASSERT_TRUE(set.Parse(Args{"--json=false", "-out="}));
  EXPECT_TRUE(set.Given("json"));
  EXPECT_TRUE(set.Given("out"));
  EXPECT_FALSE(set.Given("quiet"));
  // Asking about an undeclared name is allowed and answers false.
  EXPECT_FALSE(set.Given("missing"));
  EXPECT_TRUE(set.IsSwitch("json"));
  EXPECT_FALSE(set.IsSwitch("out"));
  // Names lists quiet although it was not given, and in sorted rather than declared order.
  EXPECT_EQ(set.Names(), (std::vector<std::string>{"json", "out", "quiet"}));
}

TEST(Set, HelpWithoutAHelpFlagIsMarked) {
  for (const char* arg : {"-h", "--help", "-help=1"}) {
    Set set("test");
    auto st = set.Parse(Args{arg});
    ASSERT_FALSE(st) << arg;
    EXPECT_TRUE(fault::Is(st.error(), HelpAsked)) << arg;
  }
  // With "h" declared as a switch, the lookup succeeds and "-h" parses like any other flag.
  Set set("test");
  bool& h = set.Switch("h");
  ASSERT_TRUE(set.Parse(Args{"-h"}));
  EXPECT_TRUE(h);
}

TEST(Set, StorageSurvivesLaterDeclarations) {
  Set set("test");
  bool& first = set.Switch("a");
  // A hundred more entries would move the first flag if the storage were one growing array.
  for (int i = 0; i < 100; ++i) set.Text("t" + std::to_string(i));
  bool& again = set.Switch("a");
  EXPECT_EQ(&first, &again);
  // The first reference must also be the one that Parse writes to, not merely an equal address.
  ASSERT_TRUE(set.Parse(Args{"-a"}));
  EXPECT_TRUE(first);
}

}  // namespace
}  // namespace vesk::flags
