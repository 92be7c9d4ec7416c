// The built window program on a real X server (run under xvfb-run): the
// window it opens, read back with xdotool, and the size it keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "cmd/vesk-gui/process_test.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::guitest {
bool AskToClose(const std::string& id);
bool Capture(const std::string& id, int& width, int& height, std::vector<unsigned char>& rgba);

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = VESK_GUI_BINARY;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

struct Geometry {
  std::string position, size;
};

Geometry GeometryOf(const std::string& id) {
  const std::string g = Shell("xdotool getwindowgeometry " + id);
  std::smatch m;
  Geometry out;
  if (std::regex_search(g, m, std::regex("Position: (\\d+,\\d+)"))) out.position = m[1];
  if (std::regex_search(g, m, std::regex("Geometry: (\\d+x\\d+)"))) out.size = m[1];
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vesk-gui-window-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }

  std::vector<std::string> Env() const {
    return Environment({}, {"HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                            "ASAN_OPTIONS=detect_leaks=0"});
  }

  // Starts the program and waits for its window; the window's id.
  std::string Open(Started& s) {
    s = Start(kProgram, {}, Env());
    return Shell("timeout 60 xdotool search --sync --onlyvisible --name '^Brinmoor$' | head -1");
  }

  void ResizeTo(const std::string& id, const std::string& size) {
    const auto x = size.find('x');
    Shell("xdotool windowsize " + id + " " + size.substr(0, x) + " " + size.substr(x + 1));
    for (int i = 0; i < 200 && GeometryOf(id).size != size; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(GeometryOf(id).size, size);
  }

  void CloseAndWait(const std::string& id, Started& s) {
    ASSERT_TRUE(AskToClose(id));
    const Ran r = Finish(s, 60s);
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
  Geometry g = GeometryOf(id);
  EXPECT_EQ(g.size, "1120x780");
  EXPECT_EQ(g.position, "140,110");  // centred on the 1400 by 1000 screen
  // The first frame is drawn in the theme's background, all over the body.
  toolkit::Bitmap shot;
  const auto bg = toolkittheme::NewVisual()->ColorOf("background", toolkit::Variant::Dark);
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(Capture(id, shot.width, shot.height, shot.pixels));
    if (shot.At(560, 390)[0] == bg.r && shot.At(560, 390)[1] == bg.g && shot.At(560, 390)[2] == bg.b) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(shot.width, 1120);
  for (const auto& [x, y] : {std::pair{0, 0}, {1119, 779}, {560, 390}}) {
    EXPECT_EQ(shot.At(x, y)[0], bg.r);
    EXPECT_EQ(shot.At(x, y)[1], bg.g);
    EXPECT_EQ(shot.At(x, y)[2], bg.b);
  }
  if (const char* keep = std::getenv("VESK_GUI_WINDOW_PNG")) {
    ASSERT_TRUE(toolkit::WritePng(keep, shot));
  }
  ResizeTo(id, "900x640");
  CloseAndWait(id, s);
  EXPECT_TRUE(fs::exists(home_ / "config" / "dev.halvex.vesk" / "preferences"));

  id = Open(s);
  ASSERT_FALSE(id.empty());
  g = GeometryOf(id);
  EXPECT_EQ(g.size, "900x640");
  EXPECT_EQ(g.position, "250,180");
  // Kept larger than the screen, it comes back fitted into it. A termination
  // signal closes the window as the person would, keeping its size.
  ResizeTo(id, "2000x1100");
  ASSERT_EQ(::kill(s.pid, SIGTERM), 0);
  const Ran ended = Finish(s, 60s);
  EXPECT_EQ(ended.code, 0) << ended.err;

  id = Open(s);
  ASSERT_FALSE(id.empty());
  g = GeometryOf(id);
  EXPECT_EQ(g.size, "1400x1000");
  EXPECT_EQ(g.position, "0,0");
  CloseAndWait(id, s);
}

}  // namespace
}  // namespace vesk::guitest
