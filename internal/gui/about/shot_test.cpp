// The About screen drawn in the real window under Xvfb, at the size of the
// frame's body beside the sidebar, at its top and scrolled to its end, and
// compared with the pictures kept beside this test.
#include <gtest/gtest.h>

#include "internal/gui/about/page.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::about {
namespace {

class Kept final : public about::Kept {
 public:
  std::string Folder() const override { return "/home/ada/.config/dev.halvex.vesk"; }
  void Forget() override {}
};

TEST(Shot, TheAboutScreenAtItsTopAndItsEnd) {
  auto shooter = screentest::Shooter::Open({900, 760});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
  auto page = NewPage(std::make_shared<Presenter>(*i18n::English(), Report(), version::Current(), false,
                                                  [](const Saving&) {}, std::make_shared<Kept>()));
  (*shooter)->Show(page->Content());
  auto top = (*shooter)->Take();
  ASSERT_TRUE(top) << top.error().Text();
  EXPECT_EQ(screentest::LikeReference(*top, "testdata/top.png", "VESK_ABOUT_TOP_WRITE", "vesk-about-top.png"), "");

  // The reference data and the fonts and icons.
  page->Scroll->ScrollToOffset({0, 560});
  auto middle = (*shooter)->Take();
  ASSERT_TRUE(middle) << middle.error().Text();
  EXPECT_EQ(screentest::LikeReference(*middle, "testdata/middle.png", "VESK_ABOUT_MIDDLE_WRITE",
                                      "vesk-about-middle.png"),
            "");

  // Scrolled to the end from the keyboard, its ring showing.
  (*shooter)->Window()->GetCanvas().Focus(page->Scroll);
  (*shooter)->Window()->GetCanvas().KeyPress(std::string(toolkit::KeyEnd), toolkit::ModNone);
  auto end = (*shooter)->Take();
  ASSERT_TRUE(end) << end.error().Text();
  EXPECT_EQ(screentest::LikeReference(*end, "testdata/end.png", "VESK_ABOUT_END_WRITE", "vesk-about-end.png"), "");
}

// A narrow window drawn by the software renderer and with no kept store:
// long names and licences wrap in their columns.
TEST(Shot, TheComponentsInANarrowWindow) {
  auto shooter = screentest::Shooter::Open({640, 700});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
  auto page = NewPage(std::make_shared<Presenter>(*i18n::English(), Report(), version::Current(), true,
                                                  [](const Saving&) {}, nullptr));
  (*shooter)->Show(page->Content());
  // The renderer's sentence under the versions, without the kept section.
  auto top = (*shooter)->Take();
  ASSERT_TRUE(top) << top.error().Text();
  EXPECT_EQ(screentest::LikeReference(*top, "testdata/narrow-top.png", "VESK_ABOUT_NARROW_TOP_WRITE",
                                      "vesk-about-narrow-top.png"),
            "");
  page->Scroll->ScrollToOffset({0, 1500});
  auto narrow = (*shooter)->Take();
  ASSERT_TRUE(narrow) << narrow.error().Text();
  EXPECT_EQ(screentest::LikeReference(*narrow, "testdata/narrow.png", "VESK_ABOUT_NARROW_WRITE",
                                      "vesk-about-narrow.png"),
            "");
}

}  // namespace
}  // namespace vesk::about
