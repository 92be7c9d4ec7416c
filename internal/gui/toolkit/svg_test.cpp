#include "internal/gui/toolkit/svg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/png.h"

namespace vesk::toolkit {
namespace {

std::string Tinted(std::string_view svg, std::string_view hex) {
  std::string out(svg);
  for (size_t at; (at = out.find("currentColor")) != std::string::npos;) out.replace(at, 12, hex);
  return out;
}

TEST(Svg, IconDrawsInItsTintAndLeavesTheGroundClear) {
  // "x" is two diagonals corner to corner, inset by 6 of 24.
  const std::string svg = Tinted(*assets::Icon("x"), "#72abff");
  auto bm = RasterizeSvg("x", svg, 24, 24);
  ASSERT_TRUE(bm) << bm.error().Text();
  ASSERT_EQ(bm->width, 24);
  const auto* centre = bm->At(12, 12);
  EXPECT_GT(centre[3], 200);
  EXPECT_NEAR(centre[0] * 255.0 / centre[3], 0x72, 3);
  EXPECT_NEAR(centre[1] * 255.0 / centre[3], 0xab, 3);
  EXPECT_NEAR(centre[2] * 255.0 / centre[3], 0xff, 3);
  EXPECT_EQ(bm->At(1, 1)[3], 0);
  EXPECT_EQ(bm->At(12, 2)[3], 0);
}

TEST(Svg, WideTargetKeepsTheProportionsCentred) {
  auto bm = RasterizeSvg("check", *assets::Icon("check"), 48, 24);
  ASSERT_TRUE(bm);
  // Scaled to 24 by 24 in the middle: the outer 12 columns stay clear.
  for (int y = 0; y < 24; ++y) {
    for (int x : {0, 5, 11, 36, 42, 47}) EXPECT_EQ(bm->At(x, y)[3], 0) << x << "," << y;
  }
}

TEST(Svg, UnreadableDocumentsAndSizesFail) {
  EXPECT_FALSE(RasterizeSvg("junk", "<svg", 10, 10));
  EXPECT_FALSE(RasterizeSvg("empty", "", 10, 10));
  auto zero = RasterizeSvg("x", *assets::Icon("x"), 0, 10);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().Text(), "image x asked for at 0 by 10 pixels");
}

TEST(Png, RoundTripKeepsPixels) {
  auto bm = RasterizeSvg("heart", Tinted(*assets::Icon("heart"), "#ee626d"), 30, 30);
  ASSERT_TRUE(bm);
  const auto path = (std::filesystem::temp_directory_path() / "vesk-toolkit-png-test.png").string();
  ASSERT_TRUE(WritePng(path, *bm));
  auto back = ReadPng(path);
  ASSERT_TRUE(back) << back.error().Text();
  ASSERT_EQ(back->width, 30);
  ASSERT_EQ(back->pixels.size(), bm->pixels.size());
  for (size_t i = 0; i < bm->pixels.size(); ++i) EXPECT_NEAR(back->pixels[i], bm->pixels[i], 1) << i;
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadPng(path));
}

}  // namespace
}  // namespace vesk::toolkit
