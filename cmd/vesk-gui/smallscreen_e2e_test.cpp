// The built window program on a screen smaller than its least size (800 by
// 600, as wine may report): the window opens at its least size with its
// top-left corner on the screen, its content is laid out at that size, and
// the size it keeps when it closes is that size, never the part in view.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SmallScreen, TheWindowOpensAtItsLeastSizeInViewAndKeepsIt) {
  if (UnderWine()) GTEST_SKIP() << "wine gives the window manager no least size";
  const fs::path home = fs::temp_directory_path() / ("vesk-gui-small-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string screen = Shell("xdpyinfo | sed -n 's/.*dimensions: *\\([0-9]*x[0-9]*\\).*/\\1/p'");
  ASSERT_EQ(screen, "800x600") << "run on an 800 by 600 screen";
  {
    auto w = Driven::Start(home);
    ASSERT_TRUE(w) << "no window appeared";
    Geometry g = GeometryOf(w->Id());
    for (const auto end = std::chrono::steady_clock::now() + kPatience;
         (g.size != "1000x660" || g.position != "0,0") && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(20ms);
      g = GeometryOf(w->Id());
    }
    EXPECT_EQ(g.size, "1000x660");
    EXPECT_EQ(g.position, "0,0");
    // Only the part on the screen can be read: the sidebar down its whole
    // height, the open screen beside it.
    const toolkit::Bitmap shot = w->Settled();
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    const auto surface = paint::Ink("bg.surface");
    for (const auto& [x, y] : {std::pair{0, 0}, {110, 300}, {219, 599}}) {
      const unsigned char* p = shot.At(x, y);
      EXPECT_TRUE(p[0] == surface.r && p[1] == surface.g && p[2] == surface.b) << x << "," << y;
    }
    Driven::Keep(shot, "smallscreen-800x600");
    ASSERT_TRUE(w->AskToClose());
    ExpectCleanEnd(*w);
  }
  // A window laid out at the part in view would keep a size below the least,
  // which is never kept: the kept size is the size it was laid out at.
  auto prefs = toolkit::Preferences::Open(Driven::SettingsOf(home) / "preferences");
  ASSERT_TRUE(prefs) << prefs.error().Text();
  EXPECT_EQ((*prefs)->Float("windowWidth"), 1000);
  EXPECT_EQ((*prefs)->Float("windowHeight"), 660);
  fs::remove_all(home);
}

}  // namespace
}  // namespace vesk::guitest
