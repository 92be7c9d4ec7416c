// The comparison with a reference, without a display: where the tolerance and
// the allowed count lie, and what a failing or first run leaves behind.
#include "internal/gui/picture/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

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

}  // namespace
}  // namespace vesk::picture
