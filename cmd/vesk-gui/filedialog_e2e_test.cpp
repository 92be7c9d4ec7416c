// The system's file dialog of vesk-gui.exe under wine, which has the common
// file dialog: a recipe in a folder with letters beyond ASCII opened through
// the open dialog, saved through the save dialog under a new name, byte for
// byte as it was read (its byte order mark and CRLF line ends kept), and a
// cancelled dialog that leaves the screen as it was, with no other dialog
// after it. Runs only when the tests are pointed at the Windows build.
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

// Where things stand in the 1120 by 780 window.
constexpr std::pair<int, int> kOpenButton{446, 145};
constexpr std::pair<int, int> kSaveAsButton{610, 145};
constexpr int kCardX0 = 682, kCardY0 = 392, kCardX1 = 1086, kCardY1 = 678;  // the check's card

bool Clean(const Bitmap& s) { return CountOf(s, paint::Ink("state.success"), kCardX0, kCardY0, kCardX1, kCardY1) > 0; }

// The example as a file from Windows: a byte order mark and CRLF line ends.
std::string AsFromWindows(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class SystemFileDialog : public OneWindow {
 protected:
  SystemFileDialog() : OneWindow("vesk-gui-filedialog-e2e") {}
  void SetUp() override {
    OneWindow::SetUp();
    if (!UnderWine()) GTEST_SKIP() << "the common file dialog is the Windows build's; VESK_GUI_UNDER_TEST names it";
  }
};

TEST_F(SystemFileDialog, OpensARecipeAndSavesItAsItWasRead) {
  const fs::path folder = home_ / "przepisy łąka";
  fs::create_directories(folder);
  const fs::path recipe = folder / "ludzie ż.yaml";
  const std::string bytes = AsFromWindows(ReadAll(fs::path(VESK_SOURCE_DIR) / "examples" / "people-us.yaml"));
  std::ofstream(recipe, std::ios::binary) << bytes;

  window_ = Driven::Start(home_);
  ASSERT_TRUE(window_) << "no window appeared";
  ASSERT_TRUE(ToTheRecipeScreen(*window_, paint::Ink("mark.current"))) << "the recipe screen did not open";
  Bitmap shot;
  Shell("xdotool mousemove 5 5");

  // Open...: the system's dialog, a window of its own.
  Bitmap before = window_->Settled();
  window_->Tap(kOpenButton.first, kOpenButton.second);
  Driven::Keep(window_->AwaitDialog(before), "filedialog-open");
  EXPECT_EQ(Shell("xdotool getwindowname " + window_->Dialog()), "Open a recipe");
  ASSERT_NO_FATAL_FAILURE(window_->AnswerDialog(recipe));
  ASSERT_TRUE(window_->Until(Clean, shot, kPatience)) << "the opened recipe was not judged clean";
  shot = window_->Settled();
  Driven::Keep(shot, "filedialog-opened");

  // Cancelled: the recipe stays as it is, and no dialog of the window's own
  // comes in its place.
  before = shot;
  window_->Tap(kOpenButton.first, kOpenButton.second);
  window_->AwaitDialog(before);
  ASSERT_FALSE(window_->Dialog().empty());
  Shell("xdotool windowfocus --sync " + window_->Dialog());
  window_->Key("Escape");
  bool gone = false;
  for (const auto end = std::chrono::steady_clock::now() + kPatience; !gone && std::chrono::steady_clock::now() < end;) {
    gone = !Viewable(window_->Dialog());
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(gone) << "Escape left the dialog open";
  // Whatever the window does after the dialog is done by the time it idles.
  const Bitmap after = Idle(*window_);
  Driven::Keep(after, "filedialog-cancelled");
  // Only the keyboard moved, back to Open...: the window's own dialog would
  // cover much of the screen.
  EXPECT_LT(Driven::PixelsApart(after, before), 20000) << "another dialog came after the cancelled one";
  EXPECT_GT(CountOf(after, paint::Ink("mark.focus"), 400, 120, 492, 170), 100) << "Open... does not have the keyboard";

  // Save as...: a new name in the same folder.
  const fs::path copy = folder / "kopia ą.yaml";
  before = window_->Settled();
  window_->Tap(kSaveAsButton.first, kSaveAsButton.second);
  Driven::Keep(window_->AwaitDialog(before), "filedialog-save");
  EXPECT_EQ(Shell("xdotool getwindowname " + window_->Dialog()), "Save the recipe as");
  ASSERT_NO_FATAL_FAILURE(window_->AnswerDialog(copy));
  for (const auto end = std::chrono::steady_clock::now() + kPatience; !fs::exists(copy) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(fs::exists(copy)) << "nothing was saved";
  Driven::Keep(Idle(*window_), "filedialog-saved");
  EXPECT_TRUE(ReadAll(copy) == bytes) << "the saved recipe differs from the one read";
  EXPECT_TRUE(ReadAll(recipe) == bytes) << "the opened recipe was changed";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kopia ą.yaml", "ludzie ż.yaml"}));
}

}  // namespace
}  // namespace vesk::guitest
