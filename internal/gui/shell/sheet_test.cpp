// The frame with the window's five screens and its two links, drawn through
// the GL painter under Xvfb with the window's theme and compared with the
// reference a person has looked at (testdata/short.png): at the frame's least
// height, where every row stands over the foot; then forced shorter than
// that, the rows in their scroll area at its top and scrolled to its end.
// VESK_SHELL_SHEET_WRITE names a file to write this run's picture to.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/gui/screentest/shot.h"
#include "internal/gui/shell/shell.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::shell {
namespace {

constexpr float Width = 640;

TEST(ShellSheet, TheFootStandsUnderTheRowsAtEveryHeight) {
  auto shooter = screentest::Shooter::Open({Width, 600});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";

  const auto page = [] { return std::make_shared<toolkit::Rectangle>(); };
  Brand brand{"Brinmoor", "v0.3.0", "fully offline",
              {{"Project page", "code-xml", [] {}}, {"Support", "heart", [] {}}}};
  auto s = New({{"Quick value", page(), "zap", "Make data", {}},
                {"Damage a file", page(), "file-x", "Make data", {}},
                {"Recipe", page(), "file-cog", "Make data", {}},
                {"Results", page(), "clipboard-check", "Check", {}},
                {"About", page(), "info", "", {}}},
               brand);
  // The window would keep itself at the frame's least size: a holder that
  // asks for none lets the frame be drawn shorter, as a window manager may
  // make it.
  auto holder = std::make_shared<toolkit::Container>(
      toolkit::CustomLayout([](const std::vector<toolkit::Object>&) { return toolkit::Size{1, 1}; },
                            [](const std::vector<toolkit::Object>& o, toolkit::Size size) {
                              o[0]->Move({0, 0});
                              o[0]->Resize(size);
                            }),
      std::vector<toolkit::Object>{s->Content()});
  (*shooter)->Show(holder);
  const float least = std::ceil(s->Content()->MinSize().height);
  auto frame = std::dynamic_pointer_cast<toolkit::Container>(s->Content());
  ASSERT_TRUE(frame);
  auto rows = std::dynamic_pointer_cast<toolkit::Scroll>(frame->Objects()[1]);
  ASSERT_TRUE(rows);

  std::vector<toolkit::Bitmap> shots;
  const auto shoot = [&](float height, bool end) {
    (*shooter)->Resize({Width, height});
    (*shooter)->Frames(1);
    if (end) rows->ScrollToBottom();
    auto shot = (*shooter)->Take(0);
    ASSERT_TRUE(shot) << shot.error().Text();
    shots.push_back(std::move(*shot));
  };
  shoot(least, false);
  shoot(least - 100, false);
  shoot(least - 100, true);
  EXPECT_EQ(screentest::LikeReference(screentest::Stack(shots), "testdata/short.png", "VESK_SHELL_SHEET_WRITE",
                                      "vesk-shell-short.png"),
            "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::shell
