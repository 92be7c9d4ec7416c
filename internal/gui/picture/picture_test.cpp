// The comparison with a reference, without a display: where the tolerance and
// the allowed count lie, and what a failing or first run leaves behind.
#include "internal/gui/picture/picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "internal/gui/toolkit/png.h"

namespace vesk::picture {
namespace {

namespace fs = std::filesystem;

// 400 by 100: two pixels may differ.
toolkit::Bitmap Grey(int height = 100) {
  toolkit::Bitmap b{400, height, {}};
  for (int i = 0; i < 400 * height; ++i) b.pixels.insert(b.pixels.end(), {100, 100, 100, 255});
  return b;
}

class Reference : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vesk-picture-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    reference = (folder / "reference.png").string();
    ASSERT_TRUE(toolkit::WritePng(reference, Grey()));
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::string reference;
};

TEST_F(Reference, PixelsOffByMoreThanTheToleranceCountAndAFewMayDiffer) {
  struct Case {
    const char* what;
    int pixels;   // pixels changed, from the first
    int channel;  // 0 to 3
    int by;
    bool like;
  };
  const Case cases[] = {
      {"the same picture", 0, 0, 0, true},
      {"every pixel off by the tolerance", 400 * 100, 1, Tolerance, true},
      {"as many off as may be", 2, 0, Tolerance + 1, true},
      {"one more than may be", 3, 2, Tolerance + 1, false},
      {"the alpha channel counts too", 3, 3, -(Tolerance + 1), false},
      {"a large change", 1000, 0, 120, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto shot = Grey();
    for (int i = 0; i < c.pixels; ++i) {
      auto& v = shot.pixels[static_cast<size_t>(i) * 4 + static_cast<size_t>(c.channel)];
      v = static_cast<std::uint8_t>(v + c.by);
    }
    const std::string kept = "vesk-picture-test-kept.png";
    fs::remove(fs::temp_directory_path() / kept);
    const std::string said = LikeReferenceWriting(shot, reference, "", kept);
    EXPECT_EQ(said.empty(), c.like) << said;
    // A picture unlike its reference is kept for a person to look at.
    EXPECT_EQ(fs::exists(fs::temp_directory_path() / kept), !c.like);
    fs::remove(fs::temp_directory_path() / kept);
  }
}

TEST_F(Reference, APictureOfAnotherSizeOrNoReferenceIsRefused) {
  const std::string other = LikeReferenceWriting(Grey(101), reference, "", "vesk-picture-test-size.png");
  EXPECT_NE(other.find("the picture is 400x101, the reference 400x100"), std::string::npos) << other;
  fs::remove(fs::temp_directory_path() / "vesk-picture-test-size.png");
  EXPECT_NE(LikeReferenceWriting(Grey(), (folder / "none.png").string(), "", "unused.png"), "");
}

// Named by the test's write variable, the picture is written before the
// comparison, so that a first run makes its reference.
TEST_F(Reference, TheWriteVariableMakesTheReference) {
  const auto made = (folder / "made.png").string();
  ::setenv("VESK_PICTURE_TEST_WRITE", made.c_str(), 1);
  EXPECT_EQ(LikeReference(Grey(), made, "VESK_PICTURE_TEST_WRITE", "unused.png"), "");
  ::unsetenv("VESK_PICTURE_TEST_WRITE");
  auto back = toolkit::ReadPng(made);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->pixels, Grey().pixels);
  // Without it nothing is written.
  fs::remove(made);
  EXPECT_NE(LikeReference(Grey(), made, "VESK_PICTURE_TEST_WRITE", "unused.png"), "");
  EXPECT_FALSE(fs::exists(made));
}

TEST(Stack, PicturesStandTopToBottomInTheirOrder) {
  toolkit::Bitmap top{2, 1, {1, 1, 1, 1, 2, 2, 2, 2}};
  toolkit::Bitmap bottom{2, 2, {3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6}};
  const auto both = Stack({top, bottom});
  EXPECT_EQ(both.width, 2);
  EXPECT_EQ(both.height, 3);
  EXPECT_EQ(both.At(1, 0)[0], 2);
  EXPECT_EQ(both.At(0, 1)[0], 3);
  EXPECT_EQ(both.At(1, 2)[0], 6);
}

// What a killed or failed earlier run may have left at a shown folder's
// path; the folder is handed over new and empty whatever it was, and nothing
// outside it is touched.
TEST(ShownFolder, WhatAnEarlierRunLeftIsGoneAndNothingBeyondIt) {
  const fs::path at = fs::temp_directory_path() / ("vesk-shown-test-" + std::to_string(std::random_device{}()));
  const fs::path outside = at.string() + "-outside";
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"files and a folder of files",
       [&] {
         fs::create_directories(at / "sub");
         std::ofstream(at / "people.corrupted.csv") << "old";
         std::ofstream(at / "sub" / "expectation-manifest.json") << "{}";
       }},
      {"a read-only folder holding a file",
       [&] {
         fs::create_directories(at / "locked");
         std::ofstream(at / "locked" / "kept.csv") << "old";
         fs::permissions(at / "locked", fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"a file in the folder's place", [&] { std::ofstream(at) << "old"; }},
#ifndef _WIN32
      {"a link in the folder's place",
       [&] { fs::create_directory_symlink(outside, at); }},
      {"a link inside to a folder beyond",
       [&] {
         fs::create_directories(at);
         fs::create_directory_symlink(outside, at / "beyond");
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(outside);
    std::ofstream(outside / "theirs.csv") << "theirs";
    c.leave();
    {
      ShownFolder shown(at);
      EXPECT_EQ(shown.Trouble(), "");
      EXPECT_EQ(shown.Path(), at);
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(at)));
      EXPECT_TRUE(fs::is_empty(at));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(at))) << "the folder outlived its test";
    EXPECT_TRUE(fs::exists(outside / "theirs.csv")) << "a file beyond the folder was removed";
    fs::remove_all(outside);
  }
}

#ifndef _WIN32
// A second run of the same test beside the first waits for its turn, then
// finds the folder empty.
TEST(ShownFolder, ASecondTakerWaitsForTheFirstToBeDone) {
  const fs::path at = fs::temp_directory_path() / ("vesk-shown-turn-" + std::to_string(std::random_device{}()));
  auto first = std::make_unique<ShownFolder>(at);
  std::ofstream(at / "first.csv") << "first";
  std::atomic<bool> taken{false};
  bool empty = false;
  std::thread second([&] {
    ShownFolder again(at);
    taken = true;
    empty = fs::is_empty(at);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(taken) << "the second took the folder while the first held it";
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(empty);
}
#endif

}  // namespace
}  // namespace vesk::picture
