// The built window program where no window is needed: its help, its
// refusals, and its report when no window can open.
#include <gtest/gtest.h>

#include "cmd/vesk-gui/process_test.h"

namespace vesk::guitest {
namespace {

const std::string kProgram = VESK_GUI_BINARY;

// No display at all: every run here is one that cannot open a window.
std::vector<std::string> NoDisplay() {
  return Environment({"DISPLAY", "WAYLAND_DISPLAY"}, {"ASAN_OPTIONS=detect_leaks=0", "HOME=/nonexistent-home",
                                                      "XDG_CONFIG_HOME=/nonexistent-config"});
}

TEST(VeskGui, HelpIsPrintedAndEndsWithZero) {
  const Ran r = RunProgram(kProgram, {"-h"}, NoDisplay());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "Usage: vesk-gui [flags]\n"
            "Opens the window. The flags are:\n"
            "  -catalogue\n"
            "    \topen the catalogue of controls, every control of the window in every state, instead of the window\n"
            "  -software-gl\n"
            "    \tdraw the window with the software renderer from the opengl folder beside the program instead of "
            "the graphics driver, as a computer without an OpenGL driver gets it (Windows only)\n");
  EXPECT_EQ(r.err, "");
}

TEST(VeskGui, RefusesAnArgumentAndAnUnknownFlagWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"foo"},
       "error: unexpected argument: foo\n"
       "       the window takes flags and nothing else on its command line\n"
       "       allowed: -catalogue, -h, -software-gl\n"
       "       try: vesk-gui -h lists every flag the window accepts\n"},
      {{"-fullscreen"},
       "error: flag provided but not defined: -fullscreen\n"
       "       this build of the window does not define that flag\n"
       "       allowed: -catalogue, -h, -software-gl\n"
       "       try: vesk-gui -h lists every flag the window accepts\n"},
  };
  for (const auto& c : cases) {
    const Ran r = RunProgram(kProgram, c.args, NoDisplay());
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

const std::string kNotOpened =
    "The window could not open on this computer. It needs a graphics driver that supports OpenGL.\n"
    "\n"
    "What the system reported:\n"
    "X11: The DISPLAY environment variable is missing\n"
    "\n"
    "Install or update the graphics driver, or turn on 3D acceleration if this is a virtual machine. The command "
    "line tool, vesk, does the same work without a window.\n";

// The toolkit's log goes on to standard error while it is heard.
const std::string kLogged =
    "toolkit error: the window system failed (GLFW error 65544)\n"
    "  Cause: X11: The DISPLAY environment variable is missing\n";

TEST(VeskGui, WithoutADisplayItSaysWhyAndEndsWithOne) {
  const Ran r = RunProgram(kProgram, {}, NoDisplay());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kLogged + kNotOpened);
}

TEST(VeskGui, SoftwareRendererIsNotShippedOnThisSystem) {
  // Nothing is started a second time: the report follows at once.
  const Ran r = RunProgram(kProgram, {"-software-gl", "--"}, NoDisplay());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "No software renderer comes with the window on this system, so -software-gl changes nothing here.\n" +
                kLogged + kNotOpened);
}

}  // namespace
}  // namespace vesk::guitest
