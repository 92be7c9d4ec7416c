/*
 * Checks the fitting arithmetic with made-up displays, and the size store with a real preferences
 * file in a temporary directory. The store tests write through one Preferences object and open the
 * file a second time where they need to see what the next run would find. The last test covers a
 * window without a preference store.
 */
#include "internal/gui/kept/kept.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "internal/gui/toolkit/filedialog.h"

namespace vesk::kept {
namespace {

namespace fs = std::filesystem;

Display Screen(Size monitor, Position at, Size work, Position workAt) { return {monitor, at, work, workAt}; }

TEST(Fit, CutsASizeDownToTheRoomOfTheCentredWindow) {
  // A 1920 by 1080 monitor with a 40 high taskbar along the bottom.
  const Display bottomBar = Screen({1920, 1080}, {0, 0}, {1920, 1040}, {0, 0});
  EXPECT_EQ(centred(bottomBar), (Size{1920, 1000}));
  // A second monitor to the right with a bar along its left edge.
  const Display leftBar = Screen({1280, 1024}, {1920, 0}, {1220, 1024}, {1980, 0});
  // A work area wider than the monitor: the margin is negative.
  const Display wide = Screen({1000, 800}, {0, 0}, {1100, 800}, {-50, 0});
  // A taskbar as tall as the monitor leaves no room.
  const Display full = Screen({1000, 800}, {0, 0}, {1000, 400}, {0, 400});
  struct Case {
    Size size;
    Display display;
    Size want;
    // False when the size fits, and also when the display leaves no usable room to judge by.
    bool changed;
  };
  // On leftBar the work area starts 60 to the right of the monitor's edge, so the room is 1280 - 2
  // * 60 = 1160 wide. On full the room's height is 800 - 2 * 400 = 0, so even 5000 by 5000 stays
  // as it is.
  const Case cases[] = {
      {{2000, 1100}, bottomBar, {1920, 1000}, true},
      {{1120, 780}, bottomBar, {1120, 780}, false},
      {{1920, 1000}, bottomBar, {1920, 1000}, false},
      {{1120, 1001}, bottomBar, {1120, 1000}, true},
      {{1200, 900}, leftBar, {1160, 900}, true},
      {{1050, 700}, wide, {1050, 700}, false},  // the room is 1100 wide
      {{5000, 5000}, full, {5000, 5000}, false},
      {{5000, 5000}, Display{}, {5000, 5000}, false},
      {{5000, 5000}, Screen({1920, 1080}, {0, 0}, {0, 0}, {0, 0}), {5000, 5000}, false},
  };
  for (const auto& c : cases) {
    const auto [got, changed] = Fit(c.size, c.display);
    EXPECT_EQ(got, c.want) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(changed, c.changed) << c.size.width << "x" << c.size.height;
  }
}

TEST(Fit, PixelsAreDividedByTheCanvasScale) {
  // 2560 / 1.25 = 2048, 1440 / 1.25 = 1152 and 1400 / 1.25 = 1120; these are exact in a float, so
  // plain equality holds.
  const toolkit::Display pixels{2560, 1440, 0, 0, 2560, 1400, 0, 0};
  const auto [d, ok] = InUnits(pixels, 1.25f);
  ASSERT_TRUE(ok);
  EXPECT_EQ(d.Monitor, (Size{2048, 1152}));
  EXPECT_EQ(d.Work, (Size{2048, 1120}));
  EXPECT_FALSE(InUnits(pixels, 0).second);
  EXPECT_FALSE(InUnits(pixels, -1).second);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vesk-kept-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since old keys would
    // upset the tests.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    prefs_ = Open();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Opens the same file on every call, which lets a test read it as the next run would.
  std::unique_ptr<toolkit::Preferences> Open() {
    auto p = toolkit::Preferences::Open(dir_ / "preferences");
    EXPECT_TRUE(p) << p.error().Text();
    return std::move(*p);
  }
  fs::path dir_;
  // A Store keeps only a plain pointer to this, so it has to outlive the stores made from it.
  std::unique_ptr<toolkit::Preferences> prefs_;
};

TEST_F(StoreTest, KeepsASizeWorthKeeping) {
  Store s = New(prefs_.get(), "/keep/here");
  // The folder comes from the argument, not from the preferences.
  EXPECT_EQ(s.Folder(), "/keep/here");
  EXPECT_FALSE(s.Size().second);  // nothing kept
  // Neither size is keepable: both calls succeed and write nothing.
  ASSERT_TRUE(s.RememberSize({0, 0}));
  ASSERT_TRUE(s.RememberSize({1100, -1}));
  EXPECT_FALSE(s.Size().second);
  ASSERT_TRUE(s.RememberSize({1100.5f, 740}));
  // Read back from the file by a store of the next run.
  auto again = Open();
  const auto [size, ok] = New(again.get(), "").Size();
  EXPECT_TRUE(ok);
  EXPECT_EQ(size, (Size{1100.5f, 740}));
}

TEST_F(StoreTest, ASizeBelowTheLeastIsNeitherWrittenNorRead) {
  // The half unit of slack decides the near cases: 999 + 0.5 stays below 1000 and is refused,
  // while 999.6 + 0.5 passes.
  struct Case {
    Size size;
    bool kept;
  };
  // A window cut to a small screen (640 by 560 under wine) closed so.
  const Case cases[] = {
      {{640, 560}, false},        {{999, 800}, false},        {{1200, 659}, false},
      {{Least.width - 0.4f, Least.height - 0.4f}, true},     {{Least.width, Least.height}, true},
      {{2560, 1400}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
    // The rows share one preference store, so the keys of the row before must go first.
    ASSERT_TRUE(prefs_->Remove("windowWidth"));
    ASSERT_TRUE(prefs_->Remove("windowHeight"));
    Store s = New(prefs_.get(), "");
    ASSERT_TRUE(s.RememberSize(c.size));
    // A missing key reads as 0, so any other value means that RememberSize wrote it.
    EXPECT_EQ(prefs_->Float("windowWidth") != 0, c.kept);
    // Kept by an earlier run, before this rule: not opened at.
    ASSERT_TRUE(prefs_->SetFloat("windowWidth", c.size.width));
    ASSERT_TRUE(prefs_->SetFloat("windowHeight", c.size.height));
    // The keys were set directly, so this tests the check made on reading by itself.
    EXPECT_EQ(s.Size().second, c.kept);
  }
}

TEST_F(StoreTest, AWidthOfZeroIsNotWorthIt) {
  ASSERT_TRUE(prefs_->SetFloat("windowWidth", 0));
  // The height is large enough, so the width alone decides.
  ASSERT_TRUE(prefs_->SetFloat("windowHeight", 700));
  EXPECT_FALSE(New(prefs_.get(), "").Size().second);
}

TEST_F(StoreTest, ForgetRemovesEveryKeptKeyAndStopsKeeping) {
  Store s = New(prefs_.get(), "");
  ASSERT_TRUE(s.RememberSize({1100, 740}));
  // Set directly, since Store has no method that writes a folder.
  ASSERT_TRUE(prefs_->SetString("lastFolder", "/data"));
  ASSERT_TRUE(prefs_->SetString(std::string(toolkit::FileDialogFolderKey), "/data"));
  ASSERT_TRUE(prefs_->SetString(std::string(toolkit::FileDialogViewKey), "list"));
  // Shows that Forget removes key by key and does not empty the whole store.
  ASSERT_TRUE(prefs_->SetString("unrelated", "stays"));
  ASSERT_TRUE(s.Forget());
  EXPECT_TRUE(s.Forgot());
  ASSERT_TRUE(s.RememberSize({1200, 800}));  // written nowhere
  auto again = Open();
  EXPECT_FALSE(New(again.get(), "").Size().second);
  // The fallback "gone" comes back for a missing key, which tells it from a key left with an empty
  // value.
  EXPECT_EQ(again->String("lastFolder", "gone"), "gone");
  EXPECT_EQ(again->String(std::string(toolkit::FileDialogFolderKey), "gone"), "gone");
  EXPECT_EQ(again->String(std::string(toolkit::FileDialogViewKey), "gone"), "gone");
  EXPECT_EQ(again->String("unrelated"), "stays");
  // The file choosing may keep its folder again in the same run.
  ASSERT_TRUE(prefs_->SetString("lastFolder", "/later"));
  EXPECT_EQ(prefs_->String("lastFolder"), "/later");
}

TEST(Store, WithoutAPreferenceStoreNothingIsKept) {
  Store s = New(nullptr, "");
  // Without a store, writing and forgetting still report success, so callers need no null check.
  EXPECT_TRUE(s.RememberSize({1100, 740}));
  EXPECT_FALSE(s.Size().second);
  EXPECT_TRUE(s.Forget());
}

}  // namespace
}  // namespace vesk::kept
