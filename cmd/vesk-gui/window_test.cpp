// The built window program on a real X server (run under xvfb-run): the
// window it opens, read back with xdotool, and the size it keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <thread>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vesk-gui-window-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }

  // Starts the program and waits for its window; the window's id.
  std::string Open(Started& s) {
    s = Driven::StartProgram(home_, {});
    return AwaitWindow();
  }

  void ResizeTo(const std::string& id, const std::string& size) {
    const auto x = size.find('x');
    Shell("xdotool windowsize " + id + " " + size.substr(0, x) + " " + size.substr(x + 1));
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (GeometryOf(id).size != size && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(GeometryOf(id).size, size);
  }

  // The window's geometry once it is the one wanted, or the last read after
  // minutes: a busy program may map its window before giving it its size.
  static Geometry GeometryOnceItIs(const std::string& id, const std::string& size, const std::string& position) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    Geometry g = GeometryOf(id);
    while ((g.size != size || g.position != position) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      g = GeometryOf(id);
    }
    return g;
  }

  void CloseAndWait(const std::string& id, Started& s) {
    ASSERT_TRUE(AskToClose(id));
    const Ran r = Finish(s, kPatience);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }

  fs::path home_;
};

TEST_F(WindowTest, OpensTitledAtTheDefaultSizeAndReopensAtTheKeptSize) {
  Started s;
  std::string id = Open(s);
  ASSERT_FALSE(id.empty()) << "no window appeared";
  EXPECT_EQ(Shell("xdotool getwindowname " + id), "Brinmoor");
  Geometry g = GeometryOnceItIs(id, "1120x780", "140,110");
  EXPECT_EQ(g.size, "1120x780");
  EXPECT_EQ(g.position, "140,110");  // centred on the 1400 by 1000 screen
  // The first frame: the sidebar one step lighter than the screen side (sampled
  // above the screen's title, where no screen draws).
  toolkit::Bitmap shot;
  const auto bg = toolkittheme::NewVisual()->ColorOf("background", toolkit::Variant::Dark);
  const auto surface = paint::Ink("bg.surface");
  const auto is = [&](int x, int y, toolkit::Color c) {
    return shot.At(x, y)[0] == c.r && shot.At(x, y)[1] == c.g && shot.At(x, y)[2] == c.b;
  };
  // The window may show a frame or two drawn before it reached its size.
  for (const auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;) {
    ASSERT_TRUE(Capture(id, shot.width, shot.height, shot.pixels));
    if (shot.width == 1120 && is(700, 2, bg) && is(1119, 0, bg) && is(110, 300, surface) &&
        is(219, 779, surface)) {
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(shot.width, 1120);
  for (const auto& [x, y] : {std::pair{1119, 0}, {700, 2}, {220, 0}}) {
    EXPECT_TRUE(is(x, y, bg)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{0, 0}, {219, 779}, {110, 300}}) {
    EXPECT_TRUE(is(x, y, surface)) << x << "," << y;
  }
  if (const char* keep = std::getenv("VESK_GUI_WINDOW_PNG")) {
    ASSERT_TRUE(toolkit::WritePng(keep, shot));
  }
  ResizeTo(id, "1000x680");
  CloseAndWait(id, s);
  EXPECT_TRUE(fs::exists(Driven::SettingsOf(home_) / "preferences"));

  id = Open(s);
  ASSERT_FALSE(id.empty());
  g = GeometryOnceItIs(id, "1000x680", "200,160");
  EXPECT_EQ(g.size, "1000x680");
  EXPECT_EQ(g.position, "200,160");
  // Kept larger than the screen, it comes back fitted into it. A termination
  // signal closes the window as the person would, keeping its size (a
  // Windows program is asked to close instead).
  ResizeTo(id, "2000x1100");
  ASSERT_TRUE(UnderWine() ? AskToClose(id) : ::kill(s.pid, SIGTERM) == 0);
  const Ran ended = Finish(s, kPatience);
  EXPECT_EQ(ended.code, 0) << ended.err;

  id = Open(s);
  ASSERT_FALSE(id.empty());
  g = UnderWine() ? GeometryOf(id) : GeometryOnceItIs(id, "1400x1000", "0,0");
  if (!UnderWine()) {
    EXPECT_EQ(g.size, "1400x1000");
    EXPECT_EQ(g.position, "0,0");
  } else {
    // A Windows window is fitted with its frame, which wine leaves to the
    // window manager (here none is drawn): its content is a little smaller
    // than the screen and lies wholly on it.
    int w = 0, h = 0, x = -1, y = -1;
    ASSERT_EQ(std::sscanf(g.size.c_str(), "%dx%d", &w, &h), 2) << g.size;
    ASSERT_EQ(std::sscanf(g.position.c_str(), "%d,%d", &x, &y), 2) << g.position;
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1400) << g.position << " " << g.size;
    EXPECT_LE(y + h, 1000) << g.position << " " << g.size;
    EXPECT_GE(w, 1400 - 40) << g.size;
    EXPECT_GE(h, 1000 - 60) << g.size;
  }
  CloseAndWait(id, s);
}


// The rows down the sidebar's left edge painted with the open screen's bar.
std::vector<int> BarRows(const toolkit::Bitmap& shot) {
  const auto mark = paint::Ink("mark.current");
  std::vector<int> rows;
  for (int y = 0; y < shot.height; ++y) {
    const unsigned char* p = shot.At(1, y);
    if (p[0] == mark.r && p[1] == mark.g && p[2] == mark.b) rows.push_back(y);
  }
  return rows;
}

// A resize below the frame's least size ends at that least size, not under it.
TEST_F(WindowTest, KeepsAtLeastTheFramesLeastSize) {
  // Windows keeps the least size while it resizes a window itself; wine
  // tells the window manager no least size of a resizable window.
  if (UnderWine()) GTEST_SKIP() << "wine gives the window manager no least size";
  Started s;
  const std::string id = Open(s);
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const auto sizeOf = [&] {
    const std::string g = GeometryOf(id).size;
    const auto x = g.find('x');
    return x == std::string::npos ? std::pair{0, 0} : std::pair{std::stoi(g.substr(0, x)), std::stoi(g.substr(x + 1))};
  };
  // Waits until the window stands at that size; the size it stands at.
  const auto sizeOnceIt = [&](std::pair<int, int> want) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    auto now = sizeOf();
    while (now != want && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      now = sizeOf();
    }
    return now;
  };
  // The limit is told with the first frame drawn.
  std::pair<int, int> least{};
  const auto told = std::chrono::steady_clock::now() + kPatience;
  while (!LeastOf(id, least.first, least.second) && std::chrono::steady_clock::now() < told) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GT(least.first, 200) << "the window told no least size";
  ASSERT_GT(least.second, 150);
  const auto str = [](std::pair<int, int> p) { return std::to_string(p.first) + "x" + std::to_string(p.second); };
  Shell("xdotool windowsize " + id + " 200 150");
  EXPECT_EQ(str(sizeOnceIt(least)), str(least)) << "asked for 200x150";
  // Asking for the size it settled at is kept; one unit less in either way is not.
  for (const auto& less : {std::pair{least.first - 1, least.second}, std::pair{least.first, least.second - 1}}) {
    Shell("xdotool windowsize " + id + " " + std::to_string(less.first) + " " + std::to_string(less.second));
    EXPECT_EQ(str(sizeOnceIt(least)), str(least)) << "asked for " << str(less);
  }
  CloseAndWait(id, s);
}

TEST_F(WindowTest, TheSidebarWorksFromTheKeyboardAndControlKOpensQuickValue) {
  Started s;
  const std::string id = Open(s);
  ASSERT_FALSE(id.empty()) << "no window appeared";
  toolkit::Bitmap shot;
  // Waits until the bar stands where wanted says; the bar's rows.
  const auto barWhen = [&](const std::function<bool(const std::vector<int>&)>& wanted) {
    std::vector<int> rows;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      EXPECT_TRUE(Capture(id, shot.width, shot.height, shot.pixels));
      rows = BarRows(shot);
      if (wanted(rows)) break;
      std::this_thread::sleep_for(10ms);
    }
    return rows;
  };
  // The first screen is open: one bar, as tall as a row, in the upper half.
  const std::vector<int> quick = barWhen([](const std::vector<int>& r) { return !r.empty(); });
  ASSERT_FALSE(quick.empty());
  EXPECT_EQ(quick.back() - quick.front() + 1, static_cast<int>(quick.size()));
  // 4 + a 34-pixel button + 4; a row that starts between pixels blends one.
  EXPECT_NEAR(static_cast<double>(quick.size()), 42, 1);
  EXPECT_LT(quick.back(), 390);
  if (const char* keep = std::getenv("VESK_GUI_FRAME_PNG")) {
    ASSERT_TRUE(toolkit::WritePng(keep, shot));
  }
  // Tab five times reaches the fifth row, About; Space opens it.
  Shell("xdotool windowfocus --sync " + id);
  for (int i = 0; i < 5; ++i) Shell("xdotool key --delay 20 Tab");
  Shell("xdotool key space");
  const std::vector<int> about =
      barWhen([&](const std::vector<int>& r) { return !r.empty() && r.front() > quick.back(); });
  ASSERT_FALSE(about.empty());
  EXPECT_GT(about.front(), 390);  // the ungrouped row stands at the bottom
  EXPECT_NEAR(static_cast<double>(about.size()), 42, 1);
  if (const char* keep = std::getenv("VESK_GUI_FRAME_ABOUT_PNG")) {
    ASSERT_TRUE(toolkit::WritePng(keep, shot));
  }
  Shell("xdotool key ctrl+k");
  const std::vector<int> back = barWhen([&](const std::vector<int>& r) { return r == quick; });
  EXPECT_EQ(back, quick);
  CloseAndWait(id, s);
}

}  // namespace
}  // namespace vesk::guitest
