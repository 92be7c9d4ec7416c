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

double Coverage(const Bitmap& bm) {
  double sum = 0;
  for (size_t i = 3; i < bm.pixels.size(); i += 4) sum += bm.pixels[i] / 255.0;
  return sum;
}

std::string Stroke(std::string_view d, double width) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'><path d='" +
         std::string(d) + "' stroke='#fff' stroke-width='" + std::to_string(width) +
         "' stroke-linecap='round' fill='none'/></svg>";
}

// Round caps are round and a dot (a segment of almost no length, as icons
// draw the dot of an "i") is kept when an icon is drawn smaller than its box:
// the ink is the stroke's true area.
TEST(Svg, CapsAndDotsCoverTheirArea) {
  constexpr double pi = 3.14159265;
  struct Row {
    const char* what;
    std::string svg;
    int size;
    double area;  // in pixels of the drawn size
    double off;   // the share of it the edge's smoothing may miss
  } rows[] = {
      {"dot drawn at 16 of 24", Stroke("M12 12h.01", 6), 16, pi * 2 * 2, 0.1},
      {"dot drawn at 20 of 24", Stroke("M12 12h.01", 3), 20, pi * 1.25 * 1.25, 0.1},
      {"wide segment, round caps", Stroke("M9 12h6", 6), 24, 36 + pi * 9, 0.035},
      {"thin segment, round caps", Stroke("M9 12h6", 2), 24, 12 + pi, 0.035},
  };
  for (const auto& row : rows) {
    auto bm = RasterizeSvg("stroke", row.svg, row.size, row.size);
    ASSERT_TRUE(bm) << row.what;
    EXPECT_NEAR(Coverage(*bm), row.area, row.area * row.off) << row.what;
  }
}

// Arc flags are one digit each and may be written with nothing between them
// and the next number ("a1.5 1.5 0 00-2.47", as icons are minified).
TEST(Svg, ArcFlagsWithoutSeparatorsDrawAsSpacedOnes) {
  struct Row {
    const char* compact;
    const char* spaced;
  } rows[] = {
      {"M2 12a10 10 0 0020 0", "M2 12a10 10 0 0 0 20 0"},
      {"M2 12a10 10 0 1120 0", "M2 12a10 10 0 1 1 20 0"},
      {"M14 4a1.5 1.5 0 00-2.47 1.5l-4 8", "M14 4a1.5 1.5 0 0 0 -2.47 1.5l-4 8"},
      {"M4 12a8 8 0 0116 0a8 8 0 01-16 0", "M4 12a8 8 0 0 1 16 0a8 8 0 0 1 -16 0"},
  };
  for (const auto& row : rows) {
    auto compact = RasterizeSvg("compact", Stroke(row.compact, 2), 24, 24);
    auto spaced = RasterizeSvg("spaced", Stroke(row.spaced, 2), 24, 24);
    ASSERT_TRUE(compact && spaced) << row.compact;
    EXPECT_GT(Coverage(*spaced), 10) << row.spaced;
    EXPECT_EQ(compact->pixels, spaced->pixels) << row.compact;
  }
  // Every icon the window uses has ink.
  for (auto name : assets::IconNames()) {
    auto bm = RasterizeSvg(name, Tinted(assets::MustIcon(name), "#ffffff"), 20, 20);
    ASSERT_TRUE(bm) << name;
    EXPECT_GT(Coverage(*bm), 20) << name;
  }
}

// Gradients in the box's own units (the default): plain numbers are
// fractions of the shape's box, and a radial one is stretched with the box.
TEST(Svg, GradientsInTheBoxUnitsFollowTheBox) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><defs>"
      "<radialGradient id='g' cx='0.5' cy='0.5' r='0.5'><stop offset='0' stop-color='#ff0000'/>"
      "<stop offset='1' stop-color='#0000ff'/></radialGradient>"
      "<linearGradient id='l' x1='0' y1='0' x2='1' y2='0'><stop offset='0' stop-color='#ff0000'/>"
      "<stop offset='1' stop-color='#0000ff'/></linearGradient></defs>"
      "<rect width='200' height='50' fill='url(#g)'/><rect y='50' width='200' height='50' fill='url(#l)'/></svg>";
  auto bm = RasterizeSvg("gradients", svg, 200, 100);
  ASSERT_TRUE(bm);
  // The radial one over the top box: red in the middle, blue at the rim, the
  // same share of the way out along either axis.
  EXPECT_GT(bm->At(100, 25)[0], 240);
  EXPECT_LT(bm->At(100, 25)[2], 15);
  const auto* along_x = bm->At(190, 25);
  const auto* along_y = bm->At(100, 47);
  EXPECT_GT(along_x[2], 180);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(along_x[c], along_y[c], 12) << c;
  // The linear one over the bottom box: red at its left, blue at its right,
  // half way in the middle.
  EXPECT_GT(bm->At(2, 75)[0], 240);
  EXPECT_GT(bm->At(197, 75)[2], 240);
  EXPECT_NEAR(bm->At(100, 75)[0], 128, 10);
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
