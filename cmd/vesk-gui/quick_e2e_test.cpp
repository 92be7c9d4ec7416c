// The quick-values screen of the built window, driven from the keyboard on a
// real X server: a generator chosen through its chooser, a count and a seed
// typed, the values drawn and copied, and what reached the X clipboard
// compared with what the console draws for the same settings.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::guitest {

std::optional<std::string> ReadClipboard(std::chrono::milliseconds within);
bool AskClipboardForAGoneWindow(const std::function<void()>& meanwhile);

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class QuickE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vesk-gui-quick-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path home_;
};

// Whether an IBAN's two check digits hold: the first four characters moved
// to the end, letters read as 10 to 35, the number leaves 1 over 97.
bool IbanChecks(const std::string& iban) {
  if (iban.size() < 5) return false;
  const std::string moved = iban.substr(4) + iban.substr(0, 4);
  int rest = 0;
  for (char c : moved) {
    if (c >= '0' && c <= '9') {
      rest = (rest * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return rest == 1;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

// The clipboard once it holds something other than before.
std::string ClipboardAfter(const std::string& before) {
  std::string now;
  for (const auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;) {
    now = ReadClipboard(kPatience).value_or("");
    if (now != before) break;
    std::this_thread::sleep_for(50ms);
  }
  return now;
}

// What the console draws for a copied command line ("vesk quick ..."), the
// words split at blanks (the line's values need no quotes here).
Ran Drawn(const Console& c, const std::string& line) {
  std::vector<std::string> words;
  std::istringstream split(line);
  for (std::string w; split >> w;) words.push_back(w);
  EXPECT_GE(words.size(), 3u);
  EXPECT_EQ(words[0], "vesk");
  words.erase(words.begin());
  return c.Run(words);
}

TEST_F(QuickE2E, ChosenByKeyboardDrawnAndCopiedAsTheConsoleDrawsThem) {
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w) << "no window appeared";
  Shell("xdotool mousemove 5 5");  // off the window, so no row shows the pointer
  Driven::Keep(w->Settled(), "quick-first");

  // The sidebar's five rows, then the generator chooser: its panel opens
  // with Return, a typed word narrows it, Return picks.
  for (int i = 0; i < 6; ++i) KeyShown(*w, "Tab");
  KeyShown(*w, "Return");
  Driven::Keep(TypeShown(*w, "iban"), "quick-choosing");
  Driven::Keep(KeyShown(*w, "Return"), "quick-chosen");

  // How many and the seed, then Return in the seed field draws.
  KeyShown(*w, "Tab");
  ASSERT_EQ(w->Enter("12"), "12");
  KeyShown(*w, "Tab");
  ASSERT_EQ(w->Enter("e2e-quick-7"), "e2e-quick-7");
  Driven::Keep(KeyShown(*w, "Return"), "quick-drawn");

  // Generate, then Copy all.
  const std::string before = ReadClipboard(kPatience).value_or("");
  w->Key("Tab Tab space");
  const std::string copied = ClipboardAfter(before);
  Driven::Keep(w->Shot(), "quick-copied");
  const std::vector<std::string> values = LinesOf(copied);
  ASSERT_EQ(values.size(), 12u) << copied;
  for (const auto& v : values) {
    EXPECT_TRUE(std::regex_match(v, std::regex("PL[0-9]{26}"))) << v;
    EXPECT_TRUE(IbanChecks(v)) << v;
  }
  // The same settings on the console draw the same values, one to a line.
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    const Ran console = c.Run({"quick", "--count", "12", "--seed", "e2e-quick-7", "iban"});
    ASSERT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(console.out, copied + "\n");
  }

  // Again, the list, then Copy command: the line that draws them.
  w->Key("Tab Tab Tab space");
  const std::string line = ClipboardAfter(copied);
  EXPECT_EQ(line, "vesk quick --count 12 --seed e2e-quick-7 iban");

  // Again draws with a fresh seed; the command line it shows draws those
  // values on the console too.
  w->Key("shift+Tab shift+Tab space");
  w->Settled();
  w->Key("Tab Tab space");
  const std::string fresh = ClipboardAfter(line);
  ASSERT_TRUE(std::regex_match(fresh, std::regex("vesk quick --count 12 --seed [0-9a-f]{16} iban"))) << fresh;
  w->Key("shift+Tab shift+Tab shift+Tab space");
  const std::string again = ClipboardAfter(fresh);
  EXPECT_NE(again, copied);
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    const Ran redrawn = Drawn(c, fresh);
    ASSERT_EQ(redrawn.code, 0) << redrawn.err;
    EXPECT_EQ(redrawn.out, again + "\n");
  }

  // A tap on a row copies that value alone.
  w->Settled();
  w->Tap(400, 395);  // the third row
  EXPECT_EQ(ClipboardAfter(again), LinesOf(again)[2]);

  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

// A generator's exact name typed into Kind is the one Return picks, before
// names that hold it ("pl_id_card" for "card"); the values' list then takes
// the keyboard, and Return, Space and Ctrl+C copy the row it is on.
TEST_F(QuickE2E, AnExactNameIsPickedAndTheListsRowIsCopiedFromTheKeyboard) {
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w) << "no window appeared";
  Shell("xdotool mousemove 5 5");
  w->Settled();
  for (int i = 0; i < 6; ++i) KeyShown(*w, "Tab");
  KeyShown(*w, "Return");
  Driven::Keep(TypeShown(*w, "card"), "quick-card-typed");
  KeyShown(*w, "Return");
  KeyShown(*w, "Tab ctrl+a");
  TypeShown(*w, "5");
  KeyShown(*w, "Tab ctrl+a");
  TypeShown(*w, "e2e-card-1");
  KeyShown(*w, "Return");

  // Copy all: the values of "card" the console draws with the same seed.
  const std::string before = ReadClipboard(kPatience).value_or("");
  w->Key("Tab Tab space");
  const std::string all = ClipboardAfter(before);
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    const Ran console = c.Run({"quick", "--count", "5", "--seed", "e2e-card-1", "card"});
    ASSERT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(console.out, all + "\n");
  }
  const std::vector<std::string> values = LinesOf(all);
  ASSERT_EQ(values.size(), 5u) << all;

  // Again, then the list: its first row is the keyboard's.
  KeyShown(*w, "Tab Tab");
  struct Step {
    std::string keys;
    size_t row;
    std::string shot;  // kept under this name when not empty
  };
  const Step steps[] = {
      {"Down Down Return", 2, "quick-row-copied"},
      {"Down space", 3, ""},
      {"Up Up Up ctrl+c", 0, ""},
      {"End KP_Enter", 4, ""},
  };
  std::string last = all;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    w->Key(s.keys);
    const std::string copied = ClipboardAfter(last);
    EXPECT_EQ(copied, values[s.row]);
    if (!s.shot.empty()) Driven::Keep(w->Shot(), s.shot);
    last = copied;
  }
  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

// A program that asked for the copied values and closed its window before
// the answer came does not take the window down with it (Xlib ends a program
// whose request fails, unless it says otherwise), and the next reader still
// gets them.
TEST_F(QuickE2E, AReaderGoneBeforeTheAnswerLeavesTheWindowRunning) {
  // There wine's own clipboard process answers X readers, not the program.
  if (UnderWine()) GTEST_SKIP() << "under wine the X clipboard is wine's";
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w) << "no window appeared";
  w->Settled();
  for (int i = 0; i < 6; ++i) KeyShown(*w, "Tab");
  KeyShown(*w, "Return");
  TypeShown(*w, "iban");
  KeyShown(*w, "Return");
  KeyShown(*w, "Tab Tab");
  KeyShown(*w, "Return");
  const std::string before = ReadClipboard(kPatience).value_or("");
  w->Key("Tab Tab space");
  const std::string copied = ClipboardAfter(before);
  ASSERT_NE(copied, before);

  // Two reads: the failed answer's error reaches the window before the
  // second one's request does.
  const bool asked = AskClipboardForAGoneWindow([&] {
    EXPECT_EQ(ReadClipboard(kPatience).value_or("(no answer)"), copied);
    EXPECT_EQ(ReadClipboard(kPatience).value_or("(no answer)"), copied);
  });
  ASSERT_TRUE(asked) << "the window does not own the clipboard";
  EXPECT_TRUE(Viewable(w->Id()));
  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

// The rows down the sidebar's left edge painted with the open screen's bar.
std::vector<int> BarRows(const toolkit::Bitmap& shot) {
  const auto mark = paint::Ink("mark.current");
  std::vector<int> rows;
  for (int y = 0; y < shot.height; ++y) {
    if (Is(shot, 1, y, mark)) rows.push_back(y);
  }
  return rows;
}

// The screen side of a frame, right of the sidebar.
std::vector<unsigned char> PageOf(const toolkit::Bitmap& shot) {
  std::vector<unsigned char> page;
  for (int y = 0; y < shot.height; ++y) {
    const unsigned char* row = shot.At(221, y);
    page.insert(page.end(), row, row + 4 * (shot.width - 221));
  }
  return page;
}

// The Take screen is wider at its least than the window opens, and the window
// grows to fit it past the screen's right edge, where its frames cannot be
// read; it is moved back to the screen's corner then. It still fits the
// screen.
void KeepInView(const Driven& w) {
  // It grows once the program has laid the screen out.
  Idle(w);
  const Geometry g = GeometryOf(w.Id());
  const int width = std::stoi(g.size.substr(0, g.size.find('x')));
  const int left = std::stoi(g.position.substr(0, g.position.find(',')));
  EXPECT_LE(width, 1400);
  if (left + width > 1400) Shell("xdotool windowmove --sync " + w.Id() + " 0 0");
}

TEST_F(QuickE2E, EverySidebarRowOpensAPageOfItsOwnFromTheKeyboard) {
  auto w = Driven::Start(home_);
  ASSERT_TRUE(w) << "no window appeared";
  Shell("xdotool mousemove 5 5");
  const auto ground = toolkittheme::NewVisual()->ColorOf("background", toolkit::Variant::Dark);
  // The other screens' first states are kept by their own tests.
  const std::vector<std::string> kept{"", "", "", "", "about"};
  std::vector<std::vector<unsigned char>> pages;
  std::vector<int> bar;
  for (size_t row = 0; row < kept.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    w->Key("Tab space");
    KeepInView(*w);
    toolkit::Bitmap shot;
    // The bar moves down to the row opened (the first is open from the start).
    ASSERT_TRUE(w->Until(
        [&](const toolkit::Bitmap& s) {
          const auto now = BarRows(s);
          return !now.empty() && (bar.empty() || now.front() > bar.back());
        },
        shot));
    bar = BarRows(shot);
    shot = w->Settled();
    // Under the screen's title and purpose line, the screen
    // draws something beyond the plain ground: fields, buttons, cards.
    const long area = static_cast<long>(shot.width - 221) * (shot.height - 95);
    EXPECT_GT(area - CountOf(shot, ground, 221, 95), area / 50);
    pages.push_back(PageOf(shot));
    for (size_t other = 0; other + 1 < pages.size(); ++other) {
      EXPECT_NE(pages[other], pages.back()) << "the same page as row " << other + 1;
    }
    if (!kept[row].empty()) Driven::Keep(shot, kept[row]);
  }
  ASSERT_TRUE(w->AskToClose());
  ExpectCleanEnd(*w);
}

}  // namespace
}  // namespace vesk::guitest
