/*
 * Pins down the exact words and results of the command line reader. Tables of argument lists go
 * through arguments() with a writer that collects or discards the output, covering refusals,
 * accepted flags and help. Texts are compared whole, so a changed wording, flag or description has
 * to be changed here too.
 */
#include "cmd/vesk-gui/launch.h"

#include <gtest/gtest.h>

namespace vesk::guientry {
namespace {

using Args = std::vector<std::string>;

// Shared by every refusal below, whatever its cause. The names are in sorted order, so a new flag
// belongs at its sorted place.
const char kTail[] =
    "\n       allowed: -catalogue, -h, -software-gl"
    "\n       try: vesk-gui -h lists every flag the window accepts";

TEST(Arguments, RefusesWhatTheWindowDoesNotTake) {
  struct Case {
    Args args;
    std::string first, second;
  };
  // The first line names the offender: recipe.yaml is picked out although a valid flag stands on
  // either side, "--" turns -catalogue into a plain argument, and --verbose is reported with one
  // dash while ---x is quoted as typed.
  const Case cases[] = {
      {{"foo"}, "error: unexpected argument: foo", "the window takes flags and nothing else on its command line"},
      {{"-catalogue", "recipe.yaml", "-software-gl"},
       "error: unexpected argument: recipe.yaml",
       "the window takes flags and nothing else on its command line"},
      {{"--", "-catalogue"}, "error: unexpected argument: -catalogue",
       "the window takes flags and nothing else on its command line"},
      {{"-x"}, "error: flag provided but not defined: -x", "this build of the window does not define that flag"},
      {{"--verbose"}, "error: flag provided but not defined: -verbose",
       "this build of the window does not define that flag"},
      {{"-catalogue=maybe"}, "error: invalid boolean value \"maybe\" for -catalogue: parse error",
       "this build of the window does not define that flag"},
      {{"---x"}, "error: bad flag syntax: ---x", "this build of the window does not define that flag"},
  };
  for (const auto& c : cases) {
    std::string out;
    auto got = arguments(c.args, [&](std::string_view b) { out += b; });
    ASSERT_FALSE(got) << c.args[0];
    EXPECT_EQ(got.error().Text(), c.first + "\n       " + c.second + kTail) << c.args[0];
    // A refusal travels only in the error; the writer is for help.
    EXPECT_EQ(out, "");
  }
}

TEST(Arguments, ReadsTheFlagsAndKeepsTheArgumentsAsGiven) {
  struct Case {
    Args args;
    bool catalogue, software;
  };
  // One dash or two, a bare switch or an explicit =true or =false are all accepted, and a closing
  // "--" with nothing after it is no argument.
  const Case cases[] = {
      {{}, false, false},
      {{"-catalogue"}, true, false},
      {{"--software-gl"}, false, true},
      {{"-software-gl=true", "--catalogue", "--"}, true, true},
      {{"-catalogue=false"}, false, false},
  };
  for (const auto& c : cases) {
    auto got = arguments(c.args, [](std::string_view) {});
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(got->catalogue, c.catalogue);
    EXPECT_EQ(got->softwareGL, c.software);
    EXPECT_FALSE(got->help);
    // Compared with the raw input, so "--" and "=false" must survive for a second start.
    EXPECT_EQ(got->given, c.args);
  }
}

TEST(Arguments, HelpListsEveryFlag) {
  const std::string want =
      "Usage: vesk-gui [flags]\n"
      "Opens the window. The flags are:\n"
      "  -catalogue\n"
      "    \topen the catalogue of controls, every control of the window in every state, instead of the window\n"
      "  -software-gl\n"
      "    \tdraw the window with the software renderer from the opengl folder beside the program instead of the "
      "graphics driver, as a computer without an OpenGL driver gets it (Windows only)\n";
  // The last list shows that help wins over an earlier flag and that the stray foo after it is not
  // refused.
  for (const Args& args : {Args{"-h"}, Args{"-help"}, Args{"--help"}, Args{"-catalogue", "-h", "foo"}}) {
    std::string out;
    auto got = arguments(args, [&](std::string_view b) { out += b; });
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_TRUE(got->help);
    EXPECT_EQ(out, want);
  }
}

}  // namespace
}  // namespace vesk::guientry
