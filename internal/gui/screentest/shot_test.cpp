// The screenshot helper under Xvfb: a small face drawn in the real window
// with the window's look, compared with the picture kept beside this test.
#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::screentest {
namespace {

TEST(Shooter, DrawsAScreenInTheRealWindowAndKeepsItsPicture) {
  auto shooter = Shooter::Open({320, 120});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  (*shooter)->Show(paint::PadAll("group", paint::Card("group", paint::Text("Quick value", "type.section", "text.primary"))));
  auto picture = (*shooter)->Take();
  ASSERT_TRUE(picture) << picture.error().Text();
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->height, 120);
  EXPECT_EQ(LikeReference(*picture, "testdata/shot.png", "VESK_SCREENTEST_SHOT_WRITE", "vesk-screentest-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::screentest
