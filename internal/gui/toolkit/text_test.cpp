#include "internal/gui/toolkit/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include "internal/gui/assets/assets.h"
#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TextEngine::Create();
    ASSERT_TRUE(made) << made.error().Text();
    engine = std::move(*made);
  }
  const Face& FaceOf(std::string_view name) {
    auto bytes = assets::Font(name);
    EXPECT_TRUE(bytes) << name;
    auto face = engine->Load({std::string(name), *bytes});
    EXPECT_TRUE(face) << face.error().Text();
    return **face;
  }
  std::unique_ptr<TextEngine> engine;
};

TEST_F(TextTest, AgAtBodySizeIsOneBodyLine) {
  // The faces' ascender and descender are 1025 and 275 units of 1000.
  for (auto name : assets::FontNames()) {
    const Face& face = FaceOf(name);
    const Size ag = engine->Measure("Ag", face, 13);
    EXPECT_FLOAT_EQ(ag.height, 16.9f) << name;
    EXPECT_FLOAT_EQ(ag.height, engine->Metrics(face, 13).line_height) << name;
    // The line height does not depend on the letters.
    EXPECT_FLOAT_EQ(engine->Measure("", face, 13).height, ag.height) << name;
    EXPECT_FLOAT_EQ(engine->Measure("x", face, 13).height, ag.height) << name;
    EXPECT_FLOAT_EQ(engine->Measure("Ag", face, 21).height, 27.3f) << name;
  }
}

TEST_F(TextTest, WidthIsTheSumOfTheAdvances) {
  // Advances asked of FreeType directly, one glyph at a time.
  auto direct = [](std::string_view name, std::string_view text, float size) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    auto bytes = *assets::Font(name);
    FT_Face ft;
    FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft);
    double units = 0;
    for (size_t i = 0; i < text.size();) {
      auto rune = vesk::text::DecodeRune(text, i);
      i += rune.len;
      FT_Fixed adv = 0;
      FT_Get_Advance(ft, FT_Get_Char_Index(ft, rune.cp), FT_LOAD_NO_SCALE, &adv);
      units += static_cast<double>(adv);
    }
    const double em = ft->units_per_EM;
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return units * size / em;
  };
  const std::string texts[] = {"Hello, world", "Ag", "Żółć — “ß” …", "", "a\xff" "b", "\u2603\U0001F600"};
  for (auto name : assets::FontNames()) {
    const Face& face = FaceOf(name);
    for (const auto& t : texts) {
      for (float size : {11.f, 13.f, 15.4f, 21.f}) {
        const float width = engine->Measure(t, face, size).width;
        EXPECT_NEAR(width, direct(name, t, size), 1e-3) << name << " " << t << " " << size;
        float sum = 0;
        for (size_t i = 0; i < t.size();) {
          auto rune = vesk::text::DecodeRune(t, i);
          sum += engine->Measure(t.substr(i, rune.len), face, size).width;
          i += rune.len;
        }
        EXPECT_NEAR(width, sum, 1e-3) << name << " " << t;
      }
    }
  }
}

TEST_F(TextTest, InvalidBytesMeasureAsTheReplacementCharacter) {
  const Face& face = FaceOf("IBMPlexSans-Regular.ttf");
  EXPECT_FLOAT_EQ(engine->Measure("a\xff" "b", face, 13).width, engine->Measure("a\uFFFD" "b", face, 13).width);
}

TEST_F(TextTest, MonospaceFacesGiveEveryLetterOneWidth) {
  for (auto name : {"IBMPlexMono-Regular.ttf", "IBMPlexMono-SemiBold.ttf"}) {
    const Face& face = FaceOf(name);
    const float one = engine->Measure("i", face, 16).width;
    EXPECT_GT(one, 0);
    EXPECT_FLOAT_EQ(engine->Measure("iiii", face, 16).width, 4 * one);
    EXPECT_FLOAT_EQ(engine->Measure("MW_.", face, 16).width, 4 * one);
  }
  const Face& sans = FaceOf("IBMPlexSans-Regular.ttf");
  EXPECT_LT(engine->Measure("iiii", sans, 16).width, engine->Measure("MMMM", sans, 16).width);
}

TEST_F(TextTest, LayoutPlacesEachGlyphAfterItsPrefix) {
  const Face& face = FaceOf("IBMPlexSans-SemiBold.ttf");
  const std::string line = "Wave \u00e9t\u00e9";
  auto glyphs = engine->Layout(line, face, 13);
  ASSERT_EQ(glyphs.size(), vesk::text::CountRunes(line));
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const auto prefix = line.substr(0, vesk::text::PrefixBytes(line, k));
    EXPECT_NEAR(glyphs[k].x, engine->Measure(prefix, face, 13).width, 1e-3) << k;
  }
}

TEST_F(TextTest, GlyphsRasterizeWithInk) {
  const Face& face = FaceOf("IBMPlexSans-Regular.ttf");
  auto a = engine->Layout("A ", face, 22);
  auto drawn = engine->Rasterize(face, a[0].index, 22, 0);
  ASSERT_TRUE(drawn) << drawn.error().Text();
  EXPECT_GT(drawn->width, 8);
  EXPECT_GT(drawn->top, 12);  // a capital stands well above the baseline
  int inked = 0;
  for (auto c : drawn->coverage) inked += c > 128;
  EXPECT_GT(inked, 20);
  auto space = engine->Rasterize(face, a[1].index, 22, 0.5f);
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->coverage.empty());
}

TEST_F(TextTest, FacesAreKeptByNameAndBadBytesFail) {
  const Face& one = FaceOf("IBMPlexMono-Regular.ttf");
  EXPECT_EQ(&one, &FaceOf("IBMPlexMono-Regular.ttf"));
  static const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  auto bad = engine->Load({"junk.ttf", junk});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text().rfind("font junk.ttf cannot be read: FreeType error", 0), 0u) << bad.error().Text();
}

}  // namespace
}  // namespace vesk::toolkit
