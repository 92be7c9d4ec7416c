// The look sheet: every shade of the three ladders and white, every colour
// token with the shade it takes, and the application icon at its four sizes,
// drawn through the GL painter under Xvfb with the window's theme and compared
// with the reference a person has looked at (testdata/look.png;
// VESK_LOOK_SHEET_WRITE names a file to write this run's picture to).
#include <gtest/gtest.h>

#include <cstdio>

#include "internal/gui/appicon/appicon.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkittheme/ink.h"

namespace vesk::toolkittheme {
namespace {

using toolkit::Color;
using toolkit::Object;

constexpr float Width = 900;
// The last labels begin at 980, so a further row needs a taller sheet and a new reference picture.
constexpr float Height = 1000;

struct Sheet : picture::Sheet {
  void Words(const std::string& words, float x, float y, std::string_view rung, std::string_view token,
             bool bold = false) {
    auto t = std::make_shared<toolkit::Text>(words, toolkittheme::Ink(token), theme::TypeSize(rung));
    t->style.bold = bold;
    // Bold is set before the text is measured, so the box is the one the bold words need.
    Place(t, {x, y, t->MinSize().width, t->MinSize().height});
  }
  void Swatch(Color c, toolkit::Rect at) {
    auto r = std::make_shared<toolkit::Rectangle>(c);
    r->style.radius = 4;
    r->style.stroke = toolkittheme::Ink("line.quiet");
    r->style.stroke_width = 1;
    Place(r, at);
  }
};

std::string Hex(const theme::Shade& s) {
  // Two digits for each of three channels and the closing zero take 7 of the 8 bytes.
  char h[8];
  std::snprintf(h, sizeof h, "%02x%02x%02x", s.R, s.G, s.B);
  return h;
}

Object Look() {
  Sheet s;
  float y = 16;
  s.Words("Shades", 24, y, "type.section", "text.primary", true);
  y += 26;
  auto ladder = [&](std::span<const theme::Shade> shades, float pitch) {
    float x = 24;
    for (const auto& shade : shades) {
      s.Swatch({shade.R, shade.G, shade.B, 255}, {x, y, 64, 36});
      s.Words(std::string(shade.Name), x, y + 40, "type.label", "text.secondary");
      s.Words(Hex(shade), x, y + 55, "type.label", "text.secondary");
      x += pitch;
    }
    y += 80;
  };
  ladder(theme::Neutral, 72);
  ladder(theme::Accent, 72);
  // Copied into a vector so that white can follow the semantic shades in the same row.
  std::vector<theme::Shade> rest(theme::Semantic.begin(), theme::Semantic.end());
  rest.push_back(theme::White);
  ladder(rest, 120);  // their names are longer

  y += 8;
  s.Words("Tokens", 24, y, "type.section", "text.primary", true);
  y += 26;
  for (size_t i = 0; i < theme::Tokens.size(); ++i) {
    const auto& t = theme::Tokens[i];
    // Four columns, filled row by row: token 5 lands in column 1 of row 1, at x = 240 and 46 below
    // the first row.
    const float x = 24 + static_cast<float>(i % 4) * 216;
    const float ty = y + static_cast<float>(i / 4) * 46;
    s.Swatch(toolkittheme::Ink(t.Name), {x, ty, 36, 36});
    s.Words(std::string(t.Name), x + 44, ty + 1, "type.body", "text.primary");
    s.Words(std::string(t.Shade), x + 44, ty + 20, "type.label", "text.secondary");
  }
  // Room for eight rows, which is 32 tokens; a 33rd would start a ninth row under the icon heading
  // unless this factor grows with it.
  y += 8 * 46 + 8;

  s.Words("Application icon", 24, y, "type.section", "text.primary", true);
  y += 26;
  float x = 24;
  for (int size : appicon::Sizes) {
    auto image = std::make_shared<toolkit::Image>(appicon::Resource());
    const float f = static_cast<float>(size);
    // The icons stand on one bottom line at y + 256, so one 48 high starts at y + 208 and the size
    // labels below line up.
    s.Place(image, {x, y + 256 - f, f, f});
    s.Words(std::to_string(size), x, y + 262, "type.label", "text.secondary");
    x += f + 32;
  }
  return s.on;
}

TEST(LookSheet, ShadesTokensAndTheIconMatchTheirReference) {
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  ASSERT_TRUE(appicon::SetOn((*shooter)->App(), *(*shooter)->Window()));
  // The skip comes after the window and its icon are checked, so those two are tested at any
  // scale.
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  (*shooter)->Show(Look());
  auto frame = (*shooter)->Take(1);
  ASSERT_TRUE(frame) << frame.error().Text();
  EXPECT_EQ(screentest::LikeReference(*frame, "testdata/look.png", "VESK_LOOK_SHEET_WRITE", "vesk-look-actual.png"), "");
}

}  // namespace
}  // namespace vesk::toolkittheme
