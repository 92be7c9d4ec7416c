// The About screen of the built window, driven from the keyboard on a real X
// server: the licence report and the notices saved through the save dialog
// (a path typed, Return), the report compared with what the console's
// `vesk --license --json` prints, and Forget, after which the window opens at
// its first size again.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/adapter/json/reader.h"
#include "internal/gui/paint/icon.h"
#include "internal/license/license.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first row down the sidebar's left edge painted with the open screen's
// bar; -1 for none.
int BarTop(const toolkit::Bitmap& shot) {
  const auto mark = paint::Ink("mark.current");
  for (int y = 0; y < shot.height; ++y) {
    if (Is(shot, 1, y, mark)) return y;
  }
  return -1;
}

// Waits for the file to be there with all its bytes (it is written whole,
// by a rename, off the drawing thread).
bool Arrives(const fs::path& p) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(p) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  return fs::exists(p);
}

class AboutE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vesk-gui-about-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_ / "out");
  }
  void TearDown() override { fs::remove_all(home_); }

  // Opens About by the sidebar's fifth row, the keyboard then on that row.
  void OpenAbout(Driven& w) {
    Shell("xdotool mousemove 5 5");
    for (int i = 0; i < 5; ++i) KeyShown(w, "Tab");
    w.Key("space");
    toolkit::Bitmap shot;
    ASSERT_TRUE(w.Until([](const toolkit::Bitmap& s) { return BarTop(s) > 390; }, shot)) << "About did not open";
    w.Settled();
  }

  // The save dialog opened by the focused button, a path typed into its
  // field and Return.
  void SaveAt(Driven& w, const fs::path& path, const std::string& keep) {
    const toolkit::Bitmap before = w.Settled();
    w.Key("space");
    toolkit::Bitmap shot;
    if (UnderWine()) {
      shot = w.AwaitDialog(before);
    } else {
      ASSERT_TRUE(w.Until([&](const toolkit::Bitmap& s) { return s.pixels != before.pixels; }, shot));
      shot = w.Settled();
    }
    if (!keep.empty()) Driven::Keep(shot, keep);
    ASSERT_NO_FATAL_FAILURE(w.AnswerDialog(path));
    ASSERT_TRUE(Arrives(path)) << path;
  }

  fs::path home_;
};

TEST_F(AboutE2E, SavesTheReportAsTheConsolePrintsItAndForgets) {
  const fs::path report = home_ / "out" / "licence report.json";
  const fs::path notices = home_ / "out" / "notices.md";
  {
    auto w = Driven::Start(home_);
    ASSERT_TRUE(w) << "no window appeared";
    // A size of its own, kept when the window closes, until Forget.
    Shell("xdotool windowsize --sync " + w->Id() + " 1240 900 windowmove --sync " + w->Id() + " 0 0");
    OpenAbout(*w);
    KeyShown(*w, "Tab");
    SaveAt(*w, report, "about-save-dialog");
    KeyShown(*w, "Tab");
    SaveAt(*w, notices, "");
    ASSERT_TRUE(w->AskToClose());
    ExpectCleanEnd(*w);
  }

  // The two files and nothing beside them: no copy half-written on the way.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(home_ / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"licence report.json", "notices.md"}));

  // The console's report is one line; the window's file is the same
  // document without the line end, but with the window's own notices.
  const std::string saved = Read(report);
  const std::string member = ",\"third_party_notices\":";
  const size_t inSaved = saved.rfind(member);
  ASSERT_NE(inSaved, std::string::npos);
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    const Ran console = c.Run({"--license", "--json"});
    ASSERT_EQ(console.code, 0) << console.err;
    ASSERT_TRUE(console.out.ends_with("}\n"));
    const size_t inConsole = console.out.rfind(member);
    ASSERT_NE(inConsole, std::string::npos);
    // The Windows build's window lists the software renderer beside it after
    // the components of its own console, vesk.exe, which name the mingw-w64
    // run time both link; the Linux console lists the Linux build's own, and
    // only the members after the components are the same.
    if (UnderWine()) {
      const std::string rest = "],\"data\":";
      const size_t restS = saved.find(rest), restC = console.out.find(rest);
      ASSERT_NE(restS, std::string::npos);
      ASSERT_NE(restC, std::string::npos);
      EXPECT_EQ(saved.substr(restS, inSaved - restS), console.out.substr(restC, inConsole - restC));
      const bool mingw = console.out.substr(0, restC).find("\"module\":\"mingw-w64 run time") != std::string::npos;
      EXPECT_EQ(mingw, c.wine);
      if (!c.wine) continue;
      EXPECT_EQ(saved.substr(0, restC), console.out.substr(0, restC));
      const std::string extra = saved.substr(restC, restS - restC);
      EXPECT_TRUE(extra.starts_with(",{\"module\":\"Mesa software renderer")) << extra;
      EXPECT_EQ(extra.find("\"module\":\"mingw-w64 run time"), std::string::npos) << extra;
      continue;
    }
    EXPECT_EQ(saved.substr(0, inSaved), console.out.substr(0, inConsole));
  }
  const std::string md = Read(notices);
  // The Windows build carries the software renderer's notices too.
  if (UnderWine()) {
    EXPECT_NE(md.find("Mesa"), std::string::npos);
  } else {
    EXPECT_EQ(md, license::WindowNotices());
  }
  // The window's notices close the document, whole, with "<", ">" and "&"
  // escaped as everywhere in it.
  auto doc = json::Parse(saved);
  ASSERT_TRUE(doc) << doc.error().Text();
  const json::Node root = doc->Root();
  ASSERT_EQ(root.type(), json::Type::Object);
  ASSERT_GT(root.size(), 0u);
  EXPECT_EQ(root.name(root.size() - 1), "third_party_notices");
  EXPECT_EQ(root.at(root.size() - 1).text(), md);
  EXPECT_NE(md.find('<'), std::string::npos);
  EXPECT_EQ(saved.find_first_of("<>&"), std::string::npos);

  {
    auto w = Driven::Start(home_);
    ASSERT_TRUE(w);
    EXPECT_EQ(GeometryOf(w->Id()).size, "1240x900");
    OpenAbout(*w);
    // The two save buttons, the page, then Forget.
    for (int i = 0; i < 4; ++i) KeyShown(*w, "Tab");
    Driven::Keep(KeyShown(*w, "space"), "about-forgotten");
    ASSERT_TRUE(w->AskToClose());
    ExpectCleanEnd(*w);
  }
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w);
  EXPECT_EQ(GeometryOf(w->Id()).size, "1120x780");
  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

// How far up the page moved between two pictures: the shift that matches
// the most rows of the page's area that are not one colour.
int ShiftUp(const toolkit::Bitmap& before, const toolkit::Bitmap& after, int x0, int x1, int y0, int y1) {
  const auto row = [&](const toolkit::Bitmap& b, int y) {
    std::string r;
    for (int x = x0; x < x1; ++x) r.append(reinterpret_cast<const char*>(b.At(x, y)), 3);
    return r;
  };
  const auto blank = [](const std::string& r) { return r.find_first_not_of(r.substr(0, 3)) == std::string::npos; };
  std::vector<std::string> a, b;
  for (int y = y0; y < y1; ++y) {
    a.push_back(row(before, y));
    b.push_back(row(after, y));
  }
  int best = 0, matched = -1;
  for (int d = 0; d < (y1 - y0) / 2; ++d) {
    int n = 0;
    for (int y = d; y < y1 - y0; ++y) n += !blank(a[y]) && a[y] == b[y - d] ? 1 : 0;
    if (n > matched) {
      best = d;
      matched = n;
    }
  }
  return best;
}

// One notch of the wheel over the About page moves it by the system's lines
// of body text (16.9 pixels each): three on Linux; under wine, the lines the
// desktop is set to, ten here, as the quick list and the take screen take.
TEST_F(AboutE2E, ANotchMovesThePageByTheSystemsLines) {
  int lines = 3;
  if (UnderWine()) {
    lines = 10;
    const Ran set = RunProgram(kWine,
                               {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "WheelScrollLines", "/t", "REG_SZ",
                                "/d", std::to_string(lines), "/f"},
                               Wine::Session().Env());
    ASSERT_EQ(set.code, 0) << set.err;
  }
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w) << "no window appeared";
  OpenAbout(*w);
  w->MoveTo(700, 500);
  // Pictured once the notch has moved the page and the program is idle: a
  // busy window may show the page unmoved for a while.
  const toolkit::Bitmap before = Idle(*w);
  Shell("xdotool click --window " + w->Id() + " 5");
  toolkit::Bitmap moved;
  EXPECT_TRUE(w->Until([&](const toolkit::Bitmap& now) { return now.pixels != before.pixels; }, moved))
      << "the notch moved nothing";
  const toolkit::Bitmap after = Idle(*w);
  Driven::Keep(after, "about-wheel-notch");
  // A pixel either way: the page's offset is not always a whole pixel.
  EXPECT_NEAR(ShiftUp(before, after, 260, before.width - 40, 240, before.height - 40), lines * 16.9, 1);
  if (UnderWine()) {
    RunProgram(kWine, {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "WheelScrollLines", "/t", "REG_SZ", "/d",
                       "3", "/f"},
               Wine::Session().Env());
  }
  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

}  // namespace
}  // namespace vesk::guitest
