// The window keeps the size the person gave it and one least size, whatever
// its screens show: a CSV file whose header holds a 420-character name, a
// recipe whose entity has a 300-character name, and every screen at
// 1024 by 700. Sizes are read back from the window system with xdotool and
// the window's size hints; pictures of each state are kept beside the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolkit::Bitmap;

// The window's one least size.
constexpr int kLeastWidth = 1000, kLeastHeight = 660;
// The first example recipe on the empty card at 1024 by 700.
constexpr std::pair<int, int> kExample{752, 500};

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string LeastSize(const std::string& id) {
  int w = 0, h = 0;
  if (!LeastOf(id, w, h)) return "none";
  return std::to_string(w) + "x" + std::to_string(h);
}

// Rows of the sidebar's left edge painted with the open screen's bar.
std::vector<int> BarRows(const Bitmap& shot) {
  std::vector<int> rows;
  for (int y = 0; y < shot.height; ++y) {
    if (Is(shot, 1, y, paint::Ink("mark.current"))) rows.push_back(y);
  }
  return rows;
}

class ShapeEndToEnd : public OneWindow {
 protected:
  ShapeEndToEnd() : OneWindow("vesk-shape-e2e") {}

  // The window's size and least size are still what they were.
  void Unchanged(const std::string& size, const std::string& when) {
    // A window that grew does so on its next frame.
    Idle(*window_);
    EXPECT_EQ(GeometryOf(window_->Id()).size, size) << when;
    // Wine tells the window manager no least size of a resizable window;
    // Windows keeps it while it resizes the window itself.
    if (UnderWine()) return;
    EXPECT_EQ(LeastSize(window_->Id()), std::to_string(kLeastWidth) + "x" + std::to_string(kLeastHeight)) << when;
  }

  void ResizeTo(int w, int h) {
    Bitmap shot;
    std::string seen;
    ASSERT_TRUE(window_->ResizeTo(w, h, shot, seen)) << seen;
  }

  // Opens the screen whose sidebar row lies at y, and waits for its bar.
  void OpenRow(int y) {
    window_->Tap(60, y);
    Bitmap shot;
    ASSERT_TRUE(window_->Until(
        [y](const Bitmap& s) {
          const auto rows = BarRows(s);
          return !rows.empty() && rows.front() <= y && rows.back() >= y;
        },
        shot))
        << "the row at " << y << " did not open";
    Idle(*window_);
  }

  // A path typed into the window's own file dialog, opened from the button
  // at the point (or from the keyboard when it holds it already).
  void Choose(const fs::path& file, int row) {
    Idle(*window_);
    window_->AnswerDialog(file);
    // The dialog covers the open screen's sidebar row while it is open.
    Bitmap shot;
    ASSERT_TRUE(window_->Until(
        [row](const Bitmap& s) { return CountOf(s, paint::Ink("bg.current"), 40, row - 8, 200, row + 8) > 1000; },
        shot, kPatience))
        << "the file dialog did not close";
    Idle(*window_);
  }
};

// A header whose one column name is 420 characters long, and a semicolon
// file read with "," (its whole header is one name), on "Damage a file"; then
// a recipe with a 300-character entity name: the window keeps 1120 by 780 and
// its least size, and the file dialog's buttons stay inside the window.
TEST_F(ShapeEndToEnd, LongNamesNeverWidenTheWindow) {
  const fs::path wide = home_ / "wide.csv";
  Write(wide, "id," + std::string(420, 'n') + ",city\n1,a,Lodz\n2,b,Gdansk\n3,c,Poznan\n");
  const fs::path semicolons = home_ / "semicolons.csv";
  Write(semicolons,
        "id;first_name;last_name;city;postal_code;birth_date;pesel;street_and_house_number\n"
        "1;Anna;Nowak;Lodz;90-001;1980-01-01;80010112345;Piotrkowska 1\n");
  const fs::path recipe = home_ / "long.yaml";
  Write(recipe, "version: \"0.1\"\nseed: s\nlocale: en-US\nentities:\n  " + std::string(300, 'e') +
                    ":\n    count: 3\n    fields:\n      name:\n        generator: first_name\n");

  window_ = Driven::Start(home_);
  ASSERT_TRUE(window_) << "no window appeared";
  Unchanged("1120x780", "at the start");
  // "Damage a file", then "Choose a file" from the keyboard.
  window_->Press("Tab", 2);
  window_->Key("space");
  Idle(*window_);
  Unchanged("1120x780", "on Damage a file");
  for (const auto& [file, name] : {std::pair{wide, "shape-take-wide-header"}, {semicolons, "shape-take-semicolons"}}) {
    // From the sidebar row five Tabs reach "Choose a file"; after a file is
    // chosen the keyboard is back on it.
    if (file == wide) window_->Press("Tab", 5);
    window_->Key("space");
    // Under wine the system's dialog is a window of its own.
    Bitmap dialog = UnderWine() ? window_->AwaitDialog({}) : Idle(*window_);
    Unchanged("1120x780", std::string("with the file dialog open for ") + name);
    Driven::Keep(dialog, std::string(name) + "-dialog");
    ASSERT_NO_FATAL_FAILURE(Choose(file, 155));
    Unchanged("1120x780", name);
    Driven::Keep(window_->Settled(), name);
  }

  // The recipe screen's Open..., and the file typed into the dialog.
  OpenRow(197);
  Unchanged("1120x780", "on Recipe");
  window_->Tap(446, 145);
  ASSERT_NO_FATAL_FAILURE(Choose(recipe, 197));
  Bitmap shot;
  ASSERT_TRUE(window_->Until([](const Bitmap& s) { return CountOf(s, paint::Ink("state.success"), 600, 150) > 0; },
                             shot, kPatience))
      << "the long recipe was not judged clean";
  Unchanged("1120x780", "with the 300-character entity");
  Driven::Keep(window_->Settled(), "shape-recipe-long-entity");

  // Asked for less than its least size, the window stops at it.
  if (UnderWine()) return;
  Shell("xdotool windowsize " + window_->Id() + " 200 150");
  const std::string least = std::to_string(kLeastWidth) + "x" + std::to_string(kLeastHeight);
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (GeometryOf(window_->Id()).size != least && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(GeometryOf(window_->Id()).size, least);
  Driven::Keep(window_->Settled(), "shape-recipe-least");
}

// At 1024 by 700 every screen, and an example recipe taken, leave the
// window's size and least size as they were.
TEST_F(ShapeEndToEnd, EveryScreenKeepsA1024By700Window) {
  window_ = Driven::Start(home_);
  ASSERT_TRUE(window_) << "no window appeared";
  ASSERT_NO_FATAL_FAILURE(ResizeTo(1024, 700));
  Unchanged("1024x700", "resized");
  struct Row {
    int y;
    const char* name;
  };
  // The rows as the sidebar lays them out; About stands at the foot of the
  // column, above the two links and the foot line.
  for (const Row& r : {Row{113, "quick"}, {155, "take"}, {197, "recipe"}, {269, "results"}, {565, "about"}}) {
    ASSERT_NO_FATAL_FAILURE(OpenRow(r.y));
    Unchanged("1024x700", r.name);
    Driven::Keep(window_->Settled(), std::string("shape-1024-") + r.name);
  }
  // An example recipe taken from the empty card.
  ASSERT_NO_FATAL_FAILURE(OpenRow(197));
  window_->Tap(kExample.first, kExample.second);
  Bitmap shot;
  ASSERT_TRUE(window_->Until([](const Bitmap& s) { return CountOf(s, paint::Ink("state.success"), 600, 150) > 0; },
                             shot, kPatience))
      << "the example was not judged clean";
  Unchanged("1024x700", "with an example recipe");
  Driven::Keep(window_->Settled(), "shape-1024-recipe-example");
  // The least size, on every screen.
  ASSERT_NO_FATAL_FAILURE(ResizeTo(kLeastWidth, kLeastHeight));
  for (const Row& r : {Row{113, "quick"}, {155, "take"}, {197, "recipe"}, {269, "results"}, {525, "about"}}) {
    ASSERT_NO_FATAL_FAILURE(OpenRow(r.y));
    Unchanged(std::to_string(kLeastWidth) + "x" + std::to_string(kLeastHeight), r.name);
    Driven::Keep(window_->Settled(), std::string("shape-least-") + r.name);
  }
  // The example was never saved: closing asks, and "Don't save" lets it close.
  ASSERT_TRUE(window_->AskToClose());
  Idle(*window_);
  window_->Key("shift+Tab space");
  const Ran r = window_->End();
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace vesk::guitest
