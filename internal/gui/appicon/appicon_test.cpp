#include "internal/gui/appicon/appicon.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/png.h"

namespace vesk::appicon {
namespace {

// Share of pixels that are not fully transparent.
double Covered(const toolkit::Bitmap& b) {
  long n = 0;
  for (size_t i = 3; i < b.pixels.size(); i += 4) n += b.pixels[i] != 0;
  return static_cast<double>(n) / (b.width * b.height);
}

TEST(AppIcon, IsOneSquareDrawingNamedForTheToolkit) {
  const auto r = Resource();
  EXPECT_EQ(r.name, "lentils.svg");
  EXPECT_NE(r.content.find("viewBox=\"0 0 256 256\""), std::string::npos);
}

TEST(AppIcon, DrawsAtEverySizeWithTheCornersClear) {
  auto pictures = Pictures();
  ASSERT_TRUE(pictures) << pictures.error().Text();
  ASSERT_EQ(pictures->size(), Sizes.size());
  for (size_t i = 0; i < Sizes.size(); ++i) {
    const auto& p = (*pictures)[i];
    EXPECT_EQ(p.width, Sizes[i]);
    EXPECT_EQ(p.height, Sizes[i]);
    // The spoon lies across the square: a good part is drawn, the corners it
    // does not reach stay transparent so the desktop's ground shows.
    EXPECT_GT(Covered(p), 0.2) << Sizes[i];
    EXPECT_LT(Covered(p), 0.8) << Sizes[i];
    EXPECT_EQ(p.At(p.width - 1, p.height - 1)[3], 0) << Sizes[i];
    EXPECT_EQ(p.At(0, 0)[3], 0) << Sizes[i];
  }
  if (const char* out = std::getenv("VESK_APPICON_WRITE")) {
    ASSERT_TRUE(toolkit::WritePng(out, pictures->back()));
  }
}

TEST(AppIcon, IsSetOnTheWindowAtItsFourSizes) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk.appicon", {400, 300});
  ASSERT_TRUE(h) << h.error().Text();
  ASSERT_TRUE(SetOn(*h->app, *h->window));
  EXPECT_EQ(h->app->Icon().name, "lentils.svg");
  ASSERT_EQ(h->window->Icon().size(), 4u);
  EXPECT_EQ(h->window->Icon()[0].width, 16);
  EXPECT_EQ(h->window->Icon()[3].width, 256);
}

}  // namespace
}  // namespace vesk::appicon
