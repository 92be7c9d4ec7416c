/*
 * Checks the stroke width, tint and name an icon gets from its size and token, then the image
 * built on it and the stop on an unknown icon. Expected colours are written out as resolved values
 * and also stand inside the expected names, so a change of palette touches both columns of the
 * table. Strokes are compared as formatted text, not as floats.
 */
#include "internal/gui/paint/icon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vesk::paint {
namespace {

std::string Two(float v) {
  char s[16];
  std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

TEST(Icon, StrokeHoldsTheLineEquallyHeavyAtEverySize) {
  struct Case {
    float size;
    std::string stroke;
  };
  // The stroke is flat at both ends and falls with size between them: up to 12.92 it is 2.60 and
  // from 21 on 1.60. In between, size times stroke stays near 33.6, as in 15 × 2.24.
  const Case cases[] = {{0, "2.60"},  {-3, "2.60"}, {12, "2.60"}, {12.92f, "2.60"}, {13, "2.58"},
                        {15, "2.24"}, {15.4f, "2.18"}, {21, "1.60"}, {22, "1.60"},  {24, "1.60"}};
  for (const auto& c : cases) EXPECT_EQ(Two(StrokeFor(c.size)), c.stroke) << c.size;
}

TEST(Icon, ResourceIsTintedStrokedAndNamedByAllThree) {
  struct Case {
    std::string icon, token;
    float size;
    std::string name, colour, stroke;
  };
  // The name carries a whole-number size while the stroke uses the exact one: 15.4 is named 15 but
  // stroked 2.18, not 2.24.
  const Case cases[] = {
      {"check", "mark.current", 15, "check-72abff-15.svg", "#72abff", "2.24"},
      {"chevron-down", "text.secondary", 15, "chevron-down-acb4bd-15.svg", "#acb4bd", "2.24"},
      {"copy", "text.secondary", 15.4f, "copy-acb4bd-15.svg", "#acb4bd", "2.18"},
      {"x", "no.such-token", 24, "x-ebeff4-24.svg", "#ebeff4", "1.60"},  // bright, not invisible
      {"heart", "state.danger", 0, "heart-ee626d-0.svg", "#ee626d", "2.60"},
  };
  for (const auto& c : cases) {
    const auto r = IconResource(c.icon, c.token, c.size);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.content.find("currentColor"), std::string::npos) << c.name;
    EXPECT_NE(r.content.find("stroke=\"" + c.colour + "\""), std::string::npos) << c.name;
    EXPECT_NE(r.content.find("stroke-width=\"" + c.stroke + "\""), std::string::npos) << c.name;
    // Rules out a width of 2 left beside the computed one, which the check above would let pass.
    EXPECT_EQ(r.content.find("stroke-width=\"2\""), std::string::npos) << c.name;
  }
  // Two tints or two sizes never share a name; the same three always do.
  EXPECT_NE(IconResource("check", "text.primary", 15).name, IconResource("check", "text.accent", 15).name);
  EXPECT_NE(IconResource("check", "text.primary", 15).name, IconResource("check", "text.primary", 12).name);
  EXPECT_EQ(IconResource("check", "text.primary", 15).content, IconResource("check", "text.primary", 15).content);
}

TEST(Icon, ImageIsAtLeastItsSizeSquare) {
  const auto image = Icon("search", "ink.icon", 15);
  EXPECT_EQ(image->MinSize(), (toolkit::Size{15, 15}));
  EXPECT_EQ(image->resource.name, "search-72abff-15.svg");
}

TEST(IconDeathTest, ANameNotEmbeddedStopsWhereItIsFirstDrawn) {
  // The statement runs in a child process, because the lookup ends the program.
  EXPECT_DEATH(IconResource("chevron-left", "text.primary", 15),
               "internal defect: embedded icon \"chevron-left\" is missing: open icons/chevron-left.svg");
}

}  // namespace
}  // namespace vesk::paint
