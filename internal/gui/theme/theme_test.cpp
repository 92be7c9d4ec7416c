/*
 * Checks the theme's lookups, tables and colour pairs against fixed expectations. Hex turns a
 * colour into text that can be compared, and Contrast resolves two token names through Ink and
 * compares their luminance. The first test feeds the lookups known, misspelt and empty names, the
 * second checks the order, uniqueness and cross references of the tables, and the third measures
 * tokens against the grounds they declare.
 */
#include "internal/gui/theme/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace vesk::theme {
namespace {

// Two lower-case digits per channel with alpha last, so opaque white reads "ffffffff". The eight
// digits and the terminator fit the buffer.
std::string Hex(RGBA c) {
  char s[16];
  std::snprintf(s, sizeof s, "%02x%02x%02x%02x", c.R, c.G, c.B, c.A);
  return s;
}

// WCAG 2: relative luminance of sRGB, and the ratio of the lighter to the darker.
double Luminance(RGBA c) {
  // Undoes the sRGB curve: a plain division near black, a power above it. The value 255 gives s =
  // 1 and stays 1.
  auto lin = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
}

double Contrast(std::string_view a, std::string_view b) {
  const double la = Luminance(Ink(a)), lb = Luminance(Ink(b));
  // The 0.05 keeps the divisor above zero for black, so white on black gives 1.05 / 0.05 = 21.
  // Taking max and min makes the order of the arguments irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Theme, LookupsFallBackToTightBodyAndBrightText) {
  struct Case {
    std::string name;
    float step;
    float size;
  };
  // A name known to one lookup is unknown to the other: "hairline" has step 4 but falls back to
  // size 13, and "type.title" has size 21 but falls back to step 8.
  const Case cases[] = {
      {"hairline", 4, 13},   {"major", 32, 13},        {"", 8, 13},          {"Tight", 8, 13},
      {"type.title", 8, 21}, {"type.label", 8, 11},    {"type.bod", 8, 13},  {"section", 24, 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepOf(c.name), c.step) << c.name;
    EXPECT_EQ(TypeSize(c.name), c.size) << c.name;
  }
  EXPECT_EQ(Hex(Ink("text.primary")), "ebeff4ff");
  EXPECT_EQ(Hex(Ink("text.primery")), "ebeff4ff");  // one letter off shows bright, not invisible
  EXPECT_EQ(Hex(Ink("")), "ebeff4ff");
  EXPECT_EQ(Hex(Ink("text.on-fill")), "ffffffff");
  EXPECT_EQ(Hex(Ink("bg.window")), "1b1e23ff");
  EXPECT_EQ(Hex(Ink("state.danger")), "ee626dff");
  EXPECT_FALSE(TokenOf("neutral.1"));  // a shade is no token
  ASSERT_TRUE(TokenOf("border.pressed"));
  EXPECT_EQ(TokenOf("border.pressed")->Shade, "neutral.11");
  EXPECT_EQ(EntryColumns(), 4);
}

TEST(Theme, TablesHoldTheirRowsInOrderUniquelyNamed) {
  std::string steps;
  for (const auto& s : Scale) {
    // The cast drops the decimals that std::to_string would write for a float.
    steps += std::string(s.Name) + "=" + std::to_string(static_cast<int>(s.Step)) + " ";
    EXPECT_EQ(std::fmod(s.Step, SpacingModule), 0) << s.Name;
  }
  EXPECT_EQ(steps, "hairline=4 tight=8 related=12 group=16 section=24 major=32 ");
  ASSERT_EQ(TypeNames.size(), TypeScale.size());
  for (size_t i = 0; i < TypeScale.size(); ++i) EXPECT_EQ(TypeNames[i], TypeScale[i].Name);

  // One set serves both ladders, the semantic shades and white, so a name repeated across tables
  // fails as well as one repeated within a table.
  std::set<std::string_view> shades;
  for (const auto* ladder : {&Neutral, &Accent}) {
    for (const auto& s : *ladder) EXPECT_TRUE(shades.insert(s.Name).second) << s.Name;
  }
  for (const auto& s : Semantic) EXPECT_TRUE(shades.insert(s.Name).second) << s.Name;
  EXPECT_TRUE(shades.insert(White.Name).second);
  EXPECT_EQ(shades.size(), 28u);
  EXPECT_EQ(Hex(Neutral[9].NRGBA()), "7d848dff");
  EXPECT_EQ(Hex(Accent[10].NRGBA()), "72abffff");

  std::set<std::string_view> tokens;
  for (const auto& t : Tokens) {
    EXPECT_TRUE(tokens.insert(t.Name).second) << t.Name;
    // A shade name that is not in the ladders would quietly fall back to bright text.
    EXPECT_TRUE(shades.contains(t.Shade)) << t.Name << " names " << t.Shade;
    // Holds in both directions: a token with the ground threshold names no grounds, and a token
    // with another threshold names at least one.
    EXPECT_EQ(t.Threshold == ThresholdGround, t.On.empty()) << t.Name;
  }
  EXPECT_EQ(Tokens.front().Name, "bg.window");
  EXPECT_EQ(Tokens.back().Name, "state.danger");
}

TEST(Theme, EveryTokenMeetsItsContrastOnEveryGroundItNames) {
  for (const auto& t : Tokens) {
    for (auto on : t.On) {
      // Without this check a misspelt ground would be measured as bright text and might still
      // pass.
      ASSERT_TRUE(TokenOf(on)) << t.Name << " is measured on " << on << ", which is no token";
      EXPECT_GE(Contrast(t.Name, on), t.Threshold) << t.Name << " on " << on;
    }
  }
  // The closest cases, and the pair that made a pressed edge brighter.
  struct Case {
    std::string_view a, b;
    double ratio;
  };
  const Case cases[] = {
      {"bg.selection", "bg.control", 2.54},
      {"border.control", "bg.hover", 3.03},
      {"text.primary", "bg.selection", 4.58},
      {"border.control", "bg.pressed", 2.68},
  };
  // The ratios are written to two decimals, hence a tolerance of half a hundredth.
  for (const auto& c : cases) EXPECT_NEAR(Contrast(c.a, c.b), c.ratio, 0.005) << c.a << " on " << c.b;
  EXPECT_LT(Contrast("border.control", "bg.pressed"), 3.0);
  EXPECT_GE(Contrast("border.pressed", "bg.pressed"), 3.0);
}

}  // namespace
}  // namespace vesk::theme
