// The window's own dialogs in the built program on a real X server, with no
// session bus so that no system dialog answers: the open dialog walked by
// the keyboard alone and by the mouse alone (folders entered, the parent
// reached again, a file taken, the dialog given up), and the information box
// of a link that did not open closed by Return and by Escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolkit::Bitmap;

// Where things stand in the 1120 by 780 window: the recipe screen's Open
// button and its check card, and inside the open dialog (the window less 32
// on every side) the listing's rows.
struct Box {
  int x0, y0, x1, y1;
};
constexpr std::pair<int, int> kOpenButton{446, 145};
constexpr Box kCard{682, 392, 1086, 678};
constexpr int kListX = 60;      // a point on every row of the listing
constexpr int kFirstRowY = 156;  // the middle of its first row
constexpr int kRowHeight = 21;   // from one row to the next
constexpr Box kList{40, 146, 1080, 640};
constexpr std::pair<int, int> kUpButton{940, 105};
constexpr std::pair<int, int> kCancelButton{1000, 727};
// Under the dialog, a part of the sidebar that stays as it is while the
// recipe screen is open: the dialog is gone when it shows again.
constexpr Box kUnderTheDialog{40, 300, 210, 600};
constexpr Box kChosenName{40, 690, 400, 708};  // the name of what a click chose, under the listing
constexpr Box kProblem{40, 672, 1080, 692};     // what the dialog says of a typed path
constexpr Box kTextArea{318, 194, 646, 628};  // the recipe editor's text, right of its line numbers
constexpr int kPanelRowY = 478;                 // between two rows of the completion panel opened on line 41
constexpr int kProjectLinkY = 686;  // the sidebar's link to the project page
constexpr Box kLinkBox{365, 295, 755, 485};  // where the box of a refused link stands

long Count(const Bitmap& shot, std::string_view token, Box b) {
  return CountOf(shot, paint::Ink(token), b.x0, b.y0, b.x1, b.y1);
}

// Pixels that differ between two frames of one size, within the box.
long Differing(const Bitmap& a, const Bitmap& b, Box in = {0, 0, 1 << 20, 1 << 20}) {
  if (a.width != b.width || a.height != b.height) return 1L << 30;
  long n = 0;
  for (int y = std::max(0, in.y0); y < std::min(in.y1, a.height); ++y) {
    for (int x = std::max(0, in.x0); x < std::min(in.x1, a.width); ++x) {
      const auto* p = a.At(x, y);
      const auto* q = b.At(x, y);
      n += p[0] == q[0] && p[1] == q[1] && p[2] == q[2] ? 0 : 1;
    }
  }
  return n;
}

// Light pixels within the box: the words of the listing, light on dark.
long Lit(const Bitmap& shot, Box b) {
  long n = 0;
  for (int y = std::max(0, b.y0); y < std::min(b.y1, shot.height); ++y) {
    for (int x = std::max(0, b.x0); x < std::min(b.x1, shot.width); ++x) {
      const auto* p = shot.At(x, y);
      n += p[0] > 150 && p[1] > 150 && p[2] > 150 ? 1 : 0;
    }
  }
  return n;
}

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// How many rows of the listing hold words: one per entry of the folder shown.
int RowsShown(const Bitmap& shot) {
  int rows = 0;
  for (int r = 0; r < 20; ++r) {
    const int mid = kFirstRowY + r * kRowHeight;
    if (Lit(shot, {kList.x0, mid - 5, kList.x1, mid + 5}) > 10) ++rows;
  }
  return rows;
}

// Pixels in the red of a danger text within the box.
long Reddish(const Bitmap& shot, Box b) {
  long n = 0;
  for (int y = std::max(0, b.y0); y < std::min(b.y1, shot.height); ++y) {
    for (int x = std::max(0, b.x0); x < std::min(b.x1, shot.width); ++x) {
      const auto* p = shot.At(x, y);
      n += p[0] > 140 && p[0] > p[1] + 50 && p[0] > p[2] + 40 ? 1 : 0;
    }
  }
  return n;
}

int RowY(int row) { return kFirstRowY + row * kRowHeight; }

class DialogsE2E : public OneWindow {
 protected:
  DialogsE2E() : OneWindow("vesk-gui-dialogs-e2e") {}

  // A tree to walk: tree/alpha holds a recipe that does not read, tree/beta
  // a sound one beside the folder inner, which holds another that does not.
  void SetUp() override {
    OneWindow::SetUp();
    tree_ = home_ / "tree";
    fs::create_directories(tree_ / "alpha");
    fs::create_directories(tree_ / "beta" / "inner");
    WriteAll(tree_ / "alpha" / "decoy.yaml", "version: [\n");
    WriteAll(tree_ / "beta" / "inner" / "deep.yaml", "version: [\n");
    WriteAll(tree_ / "notes.txt", "not a recipe\n");
    const std::string example = ReadAll(fs::path(VESK_SOURCE_DIR) / "examples" / "people-us.yaml");
    ASSERT_FALSE(example.empty());
    WriteAll(tree_ / "beta" / "people.yaml", example);
  }

  // The window on its recipe screen, reached from the sidebar by the keyboard.
  void OnTheRecipeScreen() {
    window_ = Driven::Start(home_);
    ASSERT_TRUE(window_) << "no window appeared";
    ASSERT_TRUE(ToTheRecipeScreen(*window_, paint::Ink("mark.current"))) << "the recipe screen did not open";
  }

  // Open... on the recipe screen; gives the frame before it.
  Bitmap OpenTheDialog() {
    const Bitmap before = window_->Settled();
    window_->Tap(kOpenButton.first, kOpenButton.second);
    Bitmap shot;
    EXPECT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, before) > 20000; }, shot)) << "no file dialog";
    return before;
  }

  // Keys, then the frame once they have shown.
  Bitmap Keys(const std::string& keys) { return KeyShown(*window_, keys); }

  // A double click on the row that enters its folder, from a folder of
  // `from` entries to one of `to`. A loaded machine may draw between the two
  // clicks for longer than a double click lasts, so that they count as two
  // single ones; the double click is then made again, as a person would.
  bool Enters(int row, int from, int to) {
    Bitmap shot;
    for (int tries = 0; tries < 3; ++tries) {
      window_->DoubleTap(kListX, RowY(row));
      if (window_->Until([&](const Bitmap& s) { return RowsShown(s) == to; }, shot, 20s)) return true;
      // Still the folder it was in: the clicks came as two single ones. Any
      // other listing is the new folder still being read.
      if (RowsShown(Idle(*window_)) != from) {
        return window_->Until([&](const Bitmap& s) { return RowsShown(s) == to; }, shot);
      }
    }
    return false;
  }

  bool OpenedTheSoundRecipe() {
    Bitmap shot;
    return window_->Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot);
  }

  fs::path tree_;
};

TEST_F(DialogsE2E, TheOpenDialogIsWalkedByTheKeyboardAlone) {
  // A Windows program has the system's file dialog, not the window's own.
  if (UnderWine()) GTEST_SKIP() << "under wine the system's file dialog serves";
  OnTheRecipeScreen();
  OpenTheDialog();
  Driven::Keep(window_->Settled(), "dialogs-open-first");
  // The keyboard starts in the path field: a folder typed there is entered.
  ASSERT_EQ(window_->Enter(tree_.string()), tree_.string());
  Bitmap shot = Keys("Return");
  EXPECT_EQ(RowsShown(shot), 3) << "alpha, beta and notes.txt";
  // Tab past Up and the hidden-files switch to the listing; Down to beta,
  // Return into it, Return into inner, its first row.
  Keys("Tab Tab Tab Down");
  shot = Keys("Return");
  EXPECT_EQ(RowsShown(shot), 2) << "inner and people.yaml";
  shot = Keys("Return");
  EXPECT_EQ(RowsShown(shot), 1) << "deep.yaml";
  // Backspace goes up to beta, the keyboard on inner, the folder left.
  shot = Keys("BackSpace");
  EXPECT_EQ(RowsShown(shot), 2) << "back in beta";
  Driven::Keep(shot, "dialogs-open-up");
  // Down to people.yaml; Return takes it and the dialog goes.
  Keys("Down");
  window_->Key("Return");
  ASSERT_TRUE(OpenedTheSoundRecipe()) << "people.yaml was not opened";
  const Bitmap opened = window_->Settled();

  // Open again (in beta, where the last choice was), into inner, and Escape
  // gives the dialog up: the screen is as it was.
  OpenTheDialog();
  shot = window_->Settled();
  EXPECT_EQ(RowsShown(shot), 2) << "the dialog starts where the last file was";
  Keys("Tab Tab Tab Return");
  window_->Key("Escape");
  ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, opened, kUnderTheDialog) == 0; }, shot))
      << "the dialog stayed";

  // A path to a file that is not there is named as a missing file.
  OpenTheDialog();
  const std::string missing = (tree_ / "beta" / "peeple.yaml").string();
  ASSERT_EQ(window_->Enter(missing), missing);
  shot = Keys("Return");
  EXPECT_GT(Reddish(shot, kProblem), 200) << "no problem was said";
  Driven::Keep(shot, "dialogs-open-missing-file");
  window_->Key("Escape");
  ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, opened, kUnderTheDialog) == 0; }, shot))
      << "the dialog stayed";
}

TEST_F(DialogsE2E, TheOpenDialogIsWalkedByTheMouseAlone) {
  // A Windows program has the system's file dialog, not the window's own.
  if (UnderWine()) GTEST_SKIP() << "under wine the system's file dialog serves";
  OnTheRecipeScreen();
  OpenTheDialog();
  ASSERT_EQ(window_->Enter(tree_.string()), tree_.string());
  Bitmap shot = Keys("Return");
  ASSERT_EQ(RowsShown(shot), 3);
  const Bitmap at_tree = window_->Settled();

  // A click on beta chooses it and stays in the folder.
  window_->Tap(kListX, RowY(1));
  ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, at_tree) > 100; }, shot));
  shot = window_->Settled();
  EXPECT_EQ(RowsShown(shot), 3) << "a single click entered the folder";
  EXPECT_GT(Lit(shot, kChosenName), 20) << "beta is not named as chosen";
  Driven::Keep(shot, "dialogs-open-chosen");

  // A double click enters beta, another inner; Up goes back to beta.
  ASSERT_TRUE(Enters(1, 3, 2)) << "beta was not entered";
  ASSERT_TRUE(Enters(0, 2, 1)) << "inner was not entered";
  window_->Tap(kUpButton.first, kUpButton.second);
  ASSERT_TRUE(window_->Until([](const Bitmap& s) { return RowsShown(s) == 2; }, shot)) << "Up did not go up";
  // A double click on people.yaml takes it (again if the clicks came as two
  // single ones and the dialog still stands in beta).
  window_->Settled();
  bool taken = false;
  for (int tries = 0; tries < 3 && !taken; ++tries) {
    window_->DoubleTap(kListX, RowY(1));
    shot = Idle(*window_);
    taken = Count(shot, "state.success", kCard) > 0;
    if (!taken && RowsShown(shot) != 2) break;
  }
  ASSERT_TRUE(taken || OpenedTheSoundRecipe()) << "people.yaml was not opened";
  const Bitmap opened = window_->Settled();

  // Open again, into inner, and Cancel gives it up.
  OpenTheDialog();
  ASSERT_EQ(RowsShown(window_->Settled()), 2) << "the dialog starts where the last file was";
  ASSERT_TRUE(Enters(0, 2, 1)) << "inner was not entered";
  window_->Tap(kCancelButton.first, kCancelButton.second);
  ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, opened, kUnderTheDialog) == 0; }, shot))
      << "the dialog stayed";
}

TEST_F(DialogsE2E, TheBoxOfALinkThatDidNotOpenClosesByReturnAndByEscape) {
  // Wine hands a web address on to its own browser launcher, which takes
  // it whether or not a browser is there: nothing is refused.
  if (UnderWine()) GTEST_SKIP() << "under wine no link is refused";
  // Over the recipe screen, which stays as it is while nothing is typed.
  OnTheRecipeScreen();
  Shell("xdotool mousemove 600 20");
  const Bitmap before = window_->Settled();
  for (const char* key : {"Return", "Escape", "KP_Enter"}) {
    // No browser is there to answer, so the link is refused in a box.
    window_->Tap(60, kProjectLinkY);
    Bitmap shot;
    ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, before, kLinkBox) > 20000; }, shot))
        << "no box for " << key;
    shot = window_->Settled();
    if (std::string(key) == "Return") Driven::Keep(shot, "dialogs-link-refused");
    window_->Key(key);
    ASSERT_TRUE(window_->Until([&](const Bitmap& s) { return Differing(s, before, kLinkBox) == 0; }, shot))
        << key << " did not close the box";
  }
}

// Completion offers for an output key in the recipe editor: the panel takes
// the width of the editor's text area, so a description is cut only there.
TEST_F(DialogsE2E, CompletionsSpanTheEditorsTextArea) {
  OnTheRecipeScreen();
  window_->Tap(800, 500);  // the first example on the empty card
  Bitmap shot;
  ASSERT_TRUE(OpenedTheSoundRecipe()) << "the example was not judged clean";
  window_->Settled();
  // Under "output:", a new key beginning with d.
  window_->Key("ctrl+End Up Up Up Up Up Up End Return");
  shot = TypeShown(*window_, "d");
  Driven::Keep(shot, "dialogs-completion");
  // The panel's ground runs from the text area's left edge to its right.
  const auto ground = paint::Ink("bg.surface");
  EXPECT_TRUE(window_->Until([&](const Bitmap& s) { return Is(s, kTextArea.x0 + 6, kPanelRowY, ground); }, shot))
      << "the panel leaves the text area's left unused";
  EXPECT_TRUE(Is(shot, kTextArea.x1 - 20, kPanelRowY, ground)) << "the panel stops short of the text area's right";
  // Closing asks about the changed text; the reply before Save lets it go.
  window_->Key("Escape");
  ASSERT_TRUE(window_->AskToClose());
  window_->Settled();
  window_->Key("shift+Tab space");
  const Ran ended = window_->End(kPatience);
  EXPECT_EQ(ended.code, 0) << ended.err;
}

}  // namespace
}  // namespace vesk::guitest
