#include "internal/gui/toolkit/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/fontfiles_test.h"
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
      // A character the face lacks, with no fallback faces, is as wide as
      // its notation.
      std::vector<FT_UInt> glyphs{FT_Get_Char_Index(ft, rune.cp)};
      if (glyphs[0] == 0) {
        glyphs.clear();
        for (char c : CodePointNotation(rune.cp)) glyphs.push_back(FT_Get_Char_Index(ft, static_cast<unsigned char>(c)));
      }
      for (FT_UInt g : glyphs) {
        FT_Fixed adv = 0;
        FT_Get_Advance(ft, g, FT_LOAD_NO_SCALE, &adv);
        units += static_cast<double>(adv);
      }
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

// The embedded faces written out as files, to stand in for the system's faces
// whatever a machine has installed: the monospace face has box drawing and the
// ideographic space, which the sans faces lack; the sans faces have Greek,
// which the monospace face lacks.
class FallbackTest : public TextTest {
 protected:
  static void SetUpTestSuite() { files_ = new EmbeddedFontFiles("vesk-fallback-test-"); }
  static void TearDownTestSuite() { delete files_; }
  static FaceFile File(std::string_view name) { return {(files_->Folder() / name).string(), 0}; }
  // The advance of one character in a face alone, in pixels.
  float Alone(std::string_view font, std::string_view ch, float size) { return engine->Measure(ch, FaceOf(font), size).width; }

  static inline EmbeddedFontFiles* files_ = nullptr;
};

constexpr std::string_view kSans = "IBMPlexSans-Regular.ttf";
constexpr std::string_view kSansItalic = "IBMPlexSans-Italic.ttf";
constexpr std::string_view kMono = "IBMPlexMono-Regular.ttf";

TEST_F(FallbackTest, ALackingCharacterComesFromTheFirstFileThatHasIt) {
  struct Case {
    const char* what;
    std::string_view line_face;
    std::vector<std::string_view> files;  // "missing.ttf" names no file
    std::string text;                     // three characters, the middle one lacking
    std::string_view drawn_by;            // the file that draws it; empty: the notation
  };
  const Case cases[] = {
      {"box drawing from the monospace face", kSans, {kMono}, "a\u2500b", kMono},
      {"a file without it is passed over", kSans, {kSansItalic, kMono}, "a\u2502b", kMono},
      {"an unreadable file is passed over", kSans, {"missing.ttf", kMono}, "a\u3000b", kMono},
      {"Greek for the monospace face", kMono, {kSans}, "x\u03a9y", kSans},
      {"no file has it", kSans, {kMono, kSansItalic}, "a\u0378b", ""},
      {"no files at all", kSans, {}, "a\u2500b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FaceFile> files;
    for (auto f : c.files) files.push_back(File(f));
    engine->SetFallbacks(FileFallbacks(files));
    const Face& face = FaceOf(c.line_face);
    const auto glyphs = engine->Layout(c.text, face, 13);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].face, &face);
    EXPECT_EQ(glyphs[2].face, &face);
    const std::string first = c.text.substr(0, 1), middle = c.text.substr(1, c.text.size() - 2);
    float middle_width = 0;
    if (c.drawn_by.empty()) {
      EXPECT_TRUE(glyphs[1].notation());
      middle_width = engine->Measure(CodePointNotation(vesk::text::DecodeRune(middle, 0).cp), face, 13).width;
    } else {
      EXPECT_FALSE(glyphs[1].notation());
      ASSERT_NE(glyphs[1].face, nullptr);
      EXPECT_EQ(glyphs[1].face->name(), File(c.drawn_by).path + "#0");
      EXPECT_NE(glyphs[1].index, 0u);
      middle_width = Alone(c.drawn_by, middle, 13);
    }
    // The fallback's own advance, at the line's size.
    EXPECT_NEAR(glyphs[2].x - glyphs[1].x, middle_width, 0.02);
    EXPECT_NEAR(engine->Measure(c.text, face, 13).width, Alone(c.line_face, first, 13) + middle_width +
                                                              Alone(c.line_face, c.text.substr(c.text.size() - 1), 13),
                0.02);
  }
}

TEST_F(FallbackTest, TheLineKeepsItsOwnHeight) {
  engine->SetFallbacks(FileFallbacks({File(kMono)}));
  for (auto name : {kSans, kSansItalic}) {
    const Face& face = FaceOf(name);
    for (const char* t : {"\u2500", "a\u2500\u3000b", "\u0378"}) {
      EXPECT_FLOAT_EQ(engine->Measure(t, face, 13).height, engine->Metrics(face, 13).line_height) << name << " " << t;
    }
  }
}

TEST_F(FallbackTest, ANotationIsOneCharacterSpeltInTheLinesFace) {
  struct Case {
    std::string text;
    std::size_t at;        // the code point shown as a notation
    std::string spelt;
  };
  const Case cases[] = {
      {"a\U000E0080b", 1, "<U+E0080>"},  // unassigned
      {"\u0378", 0, "<U+0378>"},         // four digits at least
      {"x\t", 1, "<U+0009>"},            // a control character the face lacks
      {"ab\U0010FFFF", 2, "<U+10FFFF>"},
  };
  engine->SetFallbacks(NoFallbacks());
  const Face& face = FaceOf(kSans);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelt);
    const auto placed = engine->Layout(c.text, face, 13);
    ASSERT_EQ(placed.size(), vesk::text::CountRunes(c.text));
    for (std::size_t k = 0; k < placed.size(); ++k) EXPECT_EQ(placed[k].notation(), k == c.at) << k;
    const std::string before = c.text.substr(0, vesk::text::PrefixBytes(c.text, c.at));
    const std::string after = c.text.substr(vesk::text::PrefixBytes(c.text, c.at + 1));
    // As wide as the notation written out, and the characters after it move by that.
    EXPECT_NEAR(engine->Measure(c.text, face, 13).width, engine->Measure(before + c.spelt + after, face, 13).width,
                1e-3);
    // Drawn as the notation's letters, each where the written-out text puts it.
    const auto drawn = engine->Drawn(c.text, face, 13);
    const auto written = engine->Drawn(before + c.spelt + after, face, 13);
    ASSERT_EQ(drawn.size(), written.size());
    const std::size_t from = vesk::text::CountRunes(before);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_EQ(drawn[k].index, written[k].index) << k;
      EXPECT_NEAR(drawn[k].x, written[k].x, 1e-3) << k;
      EXPECT_EQ(drawn[k].notation, k >= from && k < from + c.spelt.size()) << k;
    }
  }
  EXPECT_EQ(CodePointNotation(0x200B), "<U+200B>");
  EXPECT_EQ(CodePointNotation(0x1F600), "<U+1F600>");
}

// Records what the engine asks, and answers with the monospace face.
struct AskedFinder : FallbackFinder {
  explicit AskedFinder(std::vector<FaceFile> answer) : answer(std::move(answer)) {}
  std::vector<FaceFile> Candidates(char32_t cp, const FaceWish& wish) override {
    asked.emplace_back(cp, wish);
    return answer;
  }
  std::vector<FaceFile> answer;
  std::vector<std::pair<char32_t, FaceWish>> asked;
};

TEST_F(FallbackTest, TheFinderIsAskedForTheLookOfTheLinesFace) {
  struct Case {
    std::string_view face;
    std::string ch;
    FaceWish wish;
  };
  const Case cases[] = {
      {"IBMPlexSans-Regular.ttf", "\u4f50", {}},
      {"IBMPlexSans-SemiBold.ttf", "\u4f50", {.bold = true}},
      {"IBMPlexSans-Italic.ttf", "\u4f50", {.italic = true}},
      {"IBMPlexSans-SemiBoldItalic.ttf", "\u4f50", {.bold = true, .italic = true}},
      {"IBMPlexMono-Regular.ttf", "\u4f50", {.monospace = true}},
      {"IBMPlexMono-SemiBold.ttf", "\u4f50", {.bold = true, .monospace = true}},
      // Emoji that show as pictures want colour; the snowman shows as text.
      {"IBMPlexSans-Regular.ttf", "\U0001F600", {.colour = true}},
      {"IBMPlexSans-Regular.ttf", "\u2603", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + c.ch);
    auto finder = std::make_unique<AskedFinder>(std::vector<FaceFile>{});
    AskedFinder* seen = finder.get();
    engine->SetFallbacks(std::move(finder));
    engine->Measure(c.ch, FaceOf(c.face), 13);
    ASSERT_EQ(seen->asked.size(), 1u);
    EXPECT_EQ(seen->asked[0].first, vesk::text::DecodeRune(c.ch, 0).cp);
    EXPECT_TRUE(seen->asked[0].second == c.wish);
  }
}

TEST_F(FallbackTest, AnswersAreKeptPerRangeOfCharacters) {
  auto finder = std::make_unique<AskedFinder>(std::vector<FaceFile>{File(kMono)});
  AskedFinder* seen = finder.get();
  engine->SetFallbacks(std::move(finder));
  const Face& sans = FaceOf(kSans);
  // One question for the box-drawing range: the face found for the first
  // answers its neighbours; one more for the ideographic space's range.
  engine->Measure("\u2500\u2502\u250c\u2500", sans, 13);
  engine->Measure("\u3000", sans, 13);
  engine->Measure("\u2510\u3000", sans, 21);
  ASSERT_EQ(seen->asked.size(), 2u);
  EXPECT_EQ(seen->asked[0].first, 0x2500u);
  EXPECT_EQ(seen->asked[1].first, 0x3000u);
  // A character no face has is asked once, then its notation is kept.
  engine->Measure("\u0378", sans, 13);
  engine->Measure("\u0378\u0378", sans, 15);
  EXPECT_EQ(seen->asked.size(), 3u);
  // Each style has answers of its own.
  engine->Measure("\u2500", FaceOf("IBMPlexSans-SemiBold.ttf"), 13);
  EXPECT_EQ(seen->asked.size(), 4u);
}

TEST_F(FallbackTest, NewFallbacksReplaceEarlierAnswers) {
  const Face& sans = FaceOf(kSans);
  engine->SetFallbacks(NoFallbacks());
  const float notation = engine->Measure("\u2500", sans, 13).width;
  EXPECT_TRUE(engine->Layout("\u2500", sans, 13)[0].notation());
  engine->SetFallbacks(FileFallbacks({File(kMono)}));
  EXPECT_FALSE(engine->Layout("\u2500", sans, 13)[0].notation());
  EXPECT_NEAR(engine->Measure("\u2500", sans, 13).width, Alone(kMono, "\u2500", 13), 1e-3);
  EXPECT_GT(notation, engine->Measure("\u2500", sans, 13).width);
  engine->SetFallbacks(NoFallbacks());
  EXPECT_FLOAT_EQ(engine->Measure("\u2500", sans, 13).width, notation);
}

// Whatever the faces at hand, nothing is drawn with a face's missing glyph
// (glyph 0, the box): each character is drawn by a face that has it or spelt
// out as its notation.
TEST_F(FallbackTest, NoDrawnGlyphIsAMissingGlyph) {
  const std::string texts[] = {
      "Hello, Żółć — “ß” …",
      "\u4f50\u85e4 \u5c0f\u6797 \u674e\u660e \uae40\ubbfc\uc900",  // Japanese, Chinese, Korean
      "\ua7f3\u1d35\u1d31\u1d38\u1d30\u1d3c\u1d3a",                   // modifier letters
      "\U0001F600\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2603\uFE0F",
      "\u0645\u0631\u062d\u0628\u0627 \u0928\u092e\u0938\u094d\u0924\u0947",  // joined scripts, one by one
      "tab\there \U000E0080 \u0378 a\xff" "b \u2500\u3000",
  };
  struct Finders {
    const char* what;
    std::function<std::unique_ptr<FallbackFinder>()> make;
  };
  const Finders finders[] = {
      {"none", [] { return NoFallbacks(); }},
      {"the embedded faces as files", [] { return FileFallbacks({File(kMono), File(kSans)}); }},
      {"the system's", [] { return SystemFallbacks(); }},
  };
  for (const auto& f : finders) {
    engine->SetFallbacks(f.make());
    for (auto name : assets::FontNames()) {
      for (const auto& t : texts) {
        for (const auto& g : engine->Drawn(t, FaceOf(name), 13)) {
          ASSERT_NE(g.face, nullptr) << f.what << " " << name << " " << t;
          EXPECT_NE(g.index, 0u) << f.what << " " << name << " " << t << " at " << g.x;
        }
      }
    }
  }
}

// The Noto faces named by file, so that the machine's other faces change
// nothing.
class ShapingTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    engine->SetFallbacks(FileFallbacks({
        {noto + "NotoColorEmoji.ttf", 0},
        {noto + "NotoSansHebrew-Regular.ttf", 0},
        {noto + "NotoSansArabic-Regular.ttf", 0},
        {noto + "NotoSansDevanagari-Regular.ttf", 0},
    }));
  }
  // The line's clusters from the left, each as its text, with "|" between.
  std::string Seen(std::string_view text) {
    auto line = engine->Clusters(text, FaceOf(kSans), 13);
    std::sort(line.clusters.begin(), line.clusters.end(),
              [](const TextCluster& a, const TextCluster& b) { return a.x0 < b.x0; });
    std::string out;
    for (const auto& c : line.clusters) out += (out.empty() ? "" : "|") + std::string(text.substr(c.byte, c.bytes));
    return out;
  }
};

TEST_F(ShapingTest, PlainTextIsWhatNeedsNoShaping) {
  struct Case {
    std::string text;
    bool plain;
  };
  const Case cases[] = {
      {"Anna Kowalska 42", true},
      {"Zażółć gęślą jaźń", true},
      {"Ωμέγα Юлия", true},
      {"佐藤 太郎 김민준", true},
      {"😀 ☃ …", true},
      {"a\xff" "b", true},
      {"שלום", false},                      // right to left
      {"محمد", false},                      // joins
      {"e\u0301", false},                   // a mark
      {"नमस्ते", false},                     // conjuncts and vowel signs
      {"\U0001F1F5\U0001F1F1", false},      // a flag
      {"\U0001F468\u200D\U0001F469", false},  // an emoji sequence
      {"\u2603\uFE0F", false},              // asked to be a picture
      {"abc\u200Fdef", false},              // a direction mark
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.text), c.plain) << c.text;
}

// ASCII is passed over in stretches: a character among it at any place of a
// line longer than two such stretches still decides.
TEST_F(ShapingTest, PlainTextSeesACharacterAnywhereInALongLine) {
  struct Case {
    const char* inside;
    bool plain;
  };
  const Case cases[] = {{"ł", true}, {"Ω", true}, {"東", true}, {"ש", false}, {"\u0301", false}, {"\u200D", false}};
  for (const auto& c : cases) {
    for (std::size_t at = 0; at <= 20; ++at) {
      std::string line(20, 'a');
      line.insert(at, c.inside);
      EXPECT_EQ(PlainText(line), c.plain) << c.inside << " at " << at;
    }
  }
}

TEST_F(ShapingTest, ClustersEndAfterWholeGraphemes) {
  struct Case {
    std::string text;
    std::vector<std::size_t> ends;
  };
  const Case cases[] = {
      {"ab", {1, 2}},
      {"e\u0301x", {3, 4}},
      {"\U0001F1F5\U0001F1F1\U0001F1EF\U0001F1F5", {8, 16}},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {18, 19}},
      {"\U0001F3F3\uFE0F\u200D\U0001F308", {14}},
      {"\u0915\u094D\u0937\u093F", {12}},  // one conjunct with its vowel sign
      {"\u05e9\u05c1\u05b8\u05dc", {6, 8}},
      {"a\xff" "b", {1, 2, 3}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClusterEnds(c.text), c.ends) << c.text;
}

TEST_F(ShapingTest, LinesAreSeenInVisualOrder) {
  struct Case {
    std::string text;
    std::string seen;  // the clusters from the left
    bool rtl;          // the line's direction, from its first strong character
  };
  const Case cases[] = {
      {"abc", "a|b|c", false},
      {"\u05e9\u05dc\u05d5\u05dd", "\u05dd|\u05d5|\u05dc|\u05e9", true},
      {"ab \u05d0\u05d1", "a|b| |\u05d1|\u05d0", false},
      // Digits keep their order inside a right-to-left line.
      {"\u05d0\u05d1 12 \u05d2", "\u05d2| |1|2| |\u05d1|\u05d0", true},
      {"\u05d0 ab cd \u05d1", "\u05d1| |a|b| |c|d| |\u05d0", true},
      // No strong character: left to right.
      {"12 \u0661\u0662", "1|2| |\u0661|\u0662", false},
      {"e\u0301\u05d0", "e\u0301|\u05d0", false},
      {"\U0001F1F5\U0001F1F1 \u05d0", "\U0001F1F5\U0001F1F1| |\u05d0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Seen(c.text), c.seen);
    EXPECT_EQ(engine->Clusters(c.text, FaceOf(kSans), 13).rtl, c.rtl);
  }
}

TEST_F(ShapingTest, ClustersTileTheLineAndPensFollowTheText) {
  const Face& sans = FaceOf(kSans);
  for (std::string_view t : {"\u05d0\u05d1 12 \u05d2", "\u0645\u062d\u0645\u062f \u0639\u0644\u064a", "ok \U0001F1F5\U0001F1F1 x",
                             "\u0928\u092e\u0938\u094d\u0924\u0947 abc"}) {
    SCOPED_TRACE(t);
    const auto line = engine->Clusters(t, sans, 13);
    EXPECT_NEAR(line.width, engine->Measure(t, sans, 13).width, 1e-3);
    auto by_x = line.clusters;
    std::sort(by_x.begin(), by_x.end(), [](const TextCluster& a, const TextCluster& b) { return a.x0 < b.x0; });
    float x = 0, pen = 0;
    for (const auto& c : by_x) {
      EXPECT_NEAR(c.x0, x, 1e-3) << c.byte;
      EXPECT_GT(c.x1, c.x0) << c.byte;
      x = c.x1;
    }
    EXPECT_NEAR(x, line.width, 1e-3);
    for (const auto& c : line.clusters) {
      EXPECT_NEAR(c.pen, pen, 1e-3);
      pen += c.x1 - c.x0;
    }
  }
}

// A shaped line is measured word by word; its width is still the one the
// whole line is drawn with, kerned Latin words, digits in a right-to-left
// line, other faces' letters and notations included, measured first or after
// being drawn, and again.
TEST_F(ShapingTest, AShapedLineMeasuresAsItIsDrawn) {
  struct Case {
    const char* what;
    std::string text;
    bool fallbacks;
  };
  const Case cases[] = {
      {"Arabic and digits", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 40517", true},
      {"kerned Latin beside Hebrew", "AVATAR Tyre \u05e9\u05dc\u05d5\u05dd To.", true},
      {"Hebrew, digits and a comma", "\u05d7\u05d3\u05e8 12, \u05d1\u05e7\u05d5\u05de\u05d4 3", true},
      {"Devanagari and Latin", "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e Wave", true},
      {"emoji sequences and CJK", "\U0001F1F5\U0001F1F1 \U0001F468\u200D\U0001F469\u200D\U0001F467 \u4f50\u85e4 7", true},
      {"spaces doubled, leading and trailing", "  \u05d0\u05d1  ab   \u05d2 ", true},
      {"a mark on a Latin letter", "Cafe\u0301 Wolf", true},
      {"ligatures and a fraction beside Hebrew", "office fluff 1\u20442 \u05d0", true},
      {"a tag character", "a\U000E0080b \u05d0", true},
      {"notations", "\u05d0\u05d1 AV \u0661\u0662", false},
  };
  const Face& sans = FaceOf(kSans);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fallbacks) engine->SetFallbacks(NoFallbacks());
    const float first = engine->Measure(c.text, sans, 13).width;
    const float drawn = engine->Clusters(c.text, sans, 13).width;
    EXPECT_NEAR(first, drawn, 1e-3);
    EXPECT_NEAR(engine->Measure(c.text, sans, 13).width, drawn, 1e-3);
    EXPECT_NEAR(engine->Measure(c.text, sans, 20).width, engine->Clusters(c.text, sans, 20).width, 1e-3);
  }
}

TEST_F(ShapingTest, JoinedAndSequencedTextTakesOtherGlyphs) {
  const Face& sans = FaceOf(kSans);
  auto glyphs = [&](std::string_view t) {
    std::vector<unsigned> out;
    for (const auto& g : engine->Drawn(t, sans, 13)) out.push_back(g.index);
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    std::size_t drawn;  // glyphs drawn for the whole
  };
  const Case cases[] = {
      {"a flag", "\U0001F1F5\U0001F1F1", 1},
      {"two flags", "\U0001F1EF\U0001F1F5\U0001F1F5\U0001F1F1", 2},
      {"a family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
      {"the rainbow flag", "\U0001F3F3\uFE0F\u200D\U0001F308", 1},
      {"a skin tone", "\U0001F44D\U0001F3FD", 1},
      {"a conjunct", "\u0915\u094D\u0937", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = glyphs(c.text);
    ASSERT_EQ(whole.size(), c.drawn);
    for (unsigned g : whole) EXPECT_NE(g, 0u);
  }
  // An Arabic letter takes its joining form inside a word: each of "محمد"
  // differs from the letter alone, and the line is drawn from its end.
  const std::string word = "\u0645\u062d\u0645\u062f";
  const auto joined = glyphs(word);
  ASSERT_EQ(joined.size(), 4u);
  const char* letters[] = {"\u0645", "\u062d", "\u0645", "\u062f"};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto alone = glyphs(letters[k]);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_NE(joined[3 - k], alone[0]) << k;
  }
  // A mark stands on its base: drawn over it, not after it.
  const auto marked = engine->Drawn("\u05e9\u05b8", sans, 13);
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_NEAR(engine->Measure("\u05e9\u05b8", sans, 13).width, engine->Measure("\u05e9", sans, 13).width, 1e-3);
}

// The window isolates each name it puts in a sentence of its own: the
// sentence stays left to right whatever the name's first letter, and the
// isolates are nothing to see, measure or stop on.
TEST_F(ShapingTest, IsolatedNamesKeepTheSentenceLeftToRight) {
  struct Case {
    const char* what;
    std::string text;
    std::string seen;  // the clusters from the left, the isolates left out
  };
  const Case cases[] = {
      {"a Hebrew name first", "\u2068\u05e9\u05d5\u05e8\u05d4.csv\u2069 and run-note.json",
       "c|s|v|.|\u05d4|\u05e8|\u05d5|\u05e9| |a|n|d| |r|u|n|-|n|o|t|e|.|j|s|o|n"},
      {"an Arabic name after a Latin one", "a.csv, \u2068\u0645\u062d\u0645\u062f.csv\u2069 and b.json",
       "a|.|c|s|v|,| |c|s|v|.|\u062f|\u0645|\u062d|\u0645| |a|n|d| |b|.|j|s|o|n"},
      {"a name that begins in Latin", "\u2068a \u05d0\u05d1.csv\u2069 in /tmp",
       "a| |\u05d1|\u05d0|.|c|s|v| |i|n| |/|t|m|p"},
      {"two Hebrew names", "\u2068\u05d0.csv\u2069 and \u2068\u05d1.csv\u2069",
       "c|s|v|.|\u05d0| |a|n|d| |c|s|v|.|\u05d1"},
  };
  const Face& sans = FaceOf(kSans);
  auto without = [](std::string t) {
    for (const char* mark : {"\u2068", "\u2069"}) {
      for (std::size_t at; (at = t.find(mark)) != std::string::npos;) t.erase(at, 3);
    }
    return t;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto line = engine->Clusters(c.text, sans, 13);
    EXPECT_FALSE(line.rtl);
    auto by_x = line.clusters;
    std::stable_sort(by_x.begin(), by_x.end(), [](const TextCluster& a, const TextCluster& b) { return a.x0 < b.x0; });
    std::string seen;
    for (const auto& k : by_x) {
      const std::string cluster = c.text.substr(k.byte, k.bytes);
      if (cluster == "\u2068" || cluster == "\u2069") {
        EXPECT_EQ(k.x0, k.x1) << "an isolate has a width";
        continue;
      }
      seen += (seen.empty() ? "" : "|") + cluster;
    }
    EXPECT_EQ(seen, c.seen);
    // Its width is the width of the same words with nothing isolated, as
    // measured and as drawn, and nothing of it is a notation.
    const std::string bare = without(c.text);
    EXPECT_NEAR(line.width, engine->Clusters(bare, sans, 13).width, 1e-3);
    EXPECT_NEAR(engine->Measure(c.text, sans, 13).width, engine->Measure(bare, sans, 13).width, 1e-3);
    for (const auto& p : engine->Layout(c.text, sans, 13)) EXPECT_FALSE(p.notation());
    const auto drawn = engine->Drawn(c.text, sans, 13);
    EXPECT_EQ(drawn.size(), engine->Drawn(bare, sans, 13).size());
    for (const auto& g : drawn) EXPECT_FALSE(g.notation);
  }
}

TEST(Isolated, OnlyNamesThatMayTurnTheLineAreIsolated) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"people.csv", "people.csv"},
      {"Zażółć.csv", "Zażółć.csv"},
      {"", ""},
      {"\u05e9\u05d5\u05e8\u05d4.csv", "\u2068\u05e9\u05d5\u05e8\u05d4.csv\u2069"},
      {"\u0645\u062d\u0645\u062f", "\u2068\u0645\u062d\u0645\u062f\u2069"},
      {"/tmp/\u05d0/out", "\u2068/tmp/\u05d0/out\u2069"},
  };
  for (const auto& c : cases) EXPECT_EQ(Isolated(c.name), c.shown) << c.name;
}

TEST(Isolated, AListIsolatesEachNameAlone) {
  struct Case {
    std::vector<std::string> names;
    std::string shown;
  };
  const Case cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a and b"},
      {{"a", "b", "c"}, "a, b and c"},
      {{"\u05d0.csv"}, "\u2068\u05d0.csv\u2069"},
      {{"\u05d0.csv", "b", "\u0645.csv"}, "\u2068\u05d0.csv\u2069, b and \u2068\u0645.csv\u2069"},
  };
  for (const auto& c : cases) EXPECT_EQ(IsolatedList(c.names), c.shown) << c.shown;
}

TEST_F(ShapingTest, AShapedLineKeepsItsNotations) {
  engine->SetFallbacks(NoFallbacks());
  const Face& sans = FaceOf(kSans);
  // No face has Hebrew: each letter is its notation, the last one leftmost.
  const std::string text = "\u05d0\u05d1";
  const auto drawn = engine->Drawn(text, sans, 13);
  const auto written = engine->Drawn("<U+05D1><U+05D0>", sans, 13);
  ASSERT_EQ(drawn.size(), written.size());
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    EXPECT_TRUE(drawn[k].notation);
    EXPECT_EQ(drawn[k].index, written[k].index);
    EXPECT_NEAR(drawn[k].x, written[k].x, 1e-3);
  }
  for (const auto& p : engine->Layout(text, sans, 13)) EXPECT_TRUE(p.notation());
}

// Whatever the machine has installed, every face the system's finder names
// opens and has the character; an unassigned one has none; a colour face, if
// named at all for an emoji that shows as a picture, comes first.
TEST(SystemFallbacks, AnswersNameFacesThatHaveTheCharacter) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  auto finder = SystemFallbacks();
  const FaceWish wishes[] = {{}, {.bold = true}, {.italic = true}, {.monospace = true}, {.colour = true}};
  for (char32_t cp : {U'A', U'\u4f50', U'\uac00', U'\u0915', U'\U0001F600', U'\u0378'}) {
    for (const auto& wish : wishes) {
      const auto answers = finder->Candidates(cp, wish);
      if (cp == U'A') EXPECT_FALSE(answers.empty());
      if (cp == U'\u0378') EXPECT_TRUE(answers.empty());
      bool colour_seen = false, first_colour = false;
      for (std::size_t i = 0; i < answers.size(); ++i) {
        FT_Face ft = nullptr;
        ASSERT_EQ(FT_New_Face(lib, answers[i].path.c_str(), answers[i].index, &ft), 0) << answers[i].path;
        EXPECT_NE(FT_Get_Char_Index(ft, cp), 0u) << answers[i].path << " " << static_cast<unsigned>(cp);
        colour_seen = colour_seen || FT_HAS_COLOR(ft);
        if (i == 0) first_colour = FT_HAS_COLOR(ft);
        FT_Done_Face(ft);
      }
      if (wish.colour && colour_seen) EXPECT_TRUE(first_colour) << static_cast<unsigned>(cp);
    }
  }
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace vesk::toolkit
