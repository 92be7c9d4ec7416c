// The recipe editor as the window draws it, under Xvfb: its gutter with a
// problem mark, the caret line's band and the suggestion panel open under
// the caret, compared with the picture a person has looked at
// (testdata/editor.png; VESK_EDITOR_SHEET_WRITE names a file to write this
// run's picture to).
#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/text.h"
#include "internal/text/text.h"

namespace vesk::parts {
namespace {

constexpr float Width = 760;
constexpr float Height = 460;

constexpr const char* Recipe =
    "version: \"0.1\"\n"
    "seed: 42\n"
    "locale: en-US\n"
    "entities:\n"
    "  people:\n"
    "    count: 100\n"
    "    fields:\n"
    "      email:\n"
    "        generator: emial\n"
    "      city:\n"
    "        \n"
    "      note:\n"
    "        values: [a long list of words that does not fit on one row of the editor, so it wraps "
    "onto a second row, and the gutter numbers only its first]\n";

Completion Keys(const std::string&, size_t caret) {
  Completion c{static_cast<long>(caret), static_cast<long>(caret), {}};
  const std::pair<const char*, const char*> keys[] = {
      {"generator", "What fills the column"},        {"type", "The kind of value, such as a whole number"},
      {"unique", "No value repeats in the column"}, {"required", "The column is never empty"},
      {"max_length", "The longest value allowed"},  {"values", "A list of values to draw from"},
  };
  for (const auto& [k, d] : keys) c.Offers.push_back({{k, d}, std::string(k) + ": ", false});
  return c;
}

TEST(EditorSheet, GutterMarkBandAndSuggestionsMatchTheReference) {
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";

  auto editor = NewEditor(nullptr);
  editor->Suggest(Keys);
  (*shooter)->Show(toolkit::NewPadded(24, 24, 24, 24, editor->Framed()));
  editor->SetText(Recipe);
  editor->MarkLines({9});
  (*shooter)->Canvas().Focus(editor);
  editor->GoToLine(11);
  editor->SetCaretOffset(editor->CaretOffset());
  editor->SuggestHere();
  ASSERT_EQ(editor->Suggested().size(), 6u);

  auto frame = (*shooter)->Take(1);
  ASSERT_TRUE(frame) << frame.error().Text();
  EXPECT_EQ(screentest::LikeReference(*frame, "testdata/editor.png", "VESK_EDITOR_SHEET_WRITE",
                                      "vesk-editor-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

// Values in scripts the embedded fonts lack. With the Noto faces the set-up
// installs (named, so that no other installed face changes the picture) they
// are drawn from those faces, emoji in colour; U+A7F3 is in none of them and
// U+E0080 is unassigned, so both show as their notation in the secondary ink
// (testdata/editor-scripts.png, VESK_EDITOR_SCRIPTS_WRITE). With no faces
// found at all every such character shows as its notation, and the caret
// after one stands after the whole notation (testdata/editor-notation.png,
// VESK_EDITOR_NOTATION_WRITE).
constexpr const char* Scripts =
    "entities:\n"
    "  people:\n"
    "    fields:\n"
    "      name:      # Japanese\n"
    "        values: [\u4f50\u85e4 \u592a\u90ce, \u5c71\u7530 \u82b1\u5b50]\n"
    "      city:      # Chinese\n"
    "        values: [\u5317\u4eac, \u4e0a\u6d77, \u5e7f\u5dde]\n"
    "      greeting:  # Korean\n"
    "        values: [\uc548\ub155\ud558\uc138\uc694, \uae40\ubbfc\uc900]\n"
    "      styled:    # modifier letters\n"
    "        values: [\ua7f3\u1d35\u1d31\u1d38\u1d30\u1d3c\u1d3a, \u1d34\u1d49\u02e1\u02e1\u1d52]\n"
    "      mood:      # emoji\n"
    "        values: [\U0001F600, \U0001F389, \U0001F44D, \u2603]\n"
    "      odd:       # unassigned\n"
    "        values: [a\U000E0080b]\n";

TEST(EditorSheet, CharactersOutsideTheEmbeddedFontsAndTheirNotation) {
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  const std::string noto = "/usr/share/fonts/";
  (*shooter)->Text().SetFallbacks(toolkit::FileFallbacks({
      {noto + "truetype/noto/NotoColorEmoji.ttf", 0},
      {noto + "opentype/noto/NotoSansCJK-Regular.ttc", 5},  // the monospace Japanese face
      {noto + "truetype/noto/NotoSansMono-Regular.ttf", 0},
      {noto + "truetype/noto/NotoSans-Regular.ttf", 0},
  }));

  auto editor = NewEditor(nullptr);
  (*shooter)->Show(toolkit::NewPadded(24, 24, 24, 24, editor->Framed()));
  auto draw = [&](const char* reference, const char* variable, const char* kept) {
    editor->SetText(Scripts);
    (*shooter)->Canvas().Focus(editor);
    // The caret just after the unassigned character.
    editor->SetCaretOffset(text::CountRunes(Scripts) - 3);
    auto frame = (*shooter)->Take(1);
    ASSERT_TRUE(frame) << frame.error().Text();
    EXPECT_EQ(screentest::LikeReference(*frame, reference, variable, kept), "");
  };
  draw("testdata/editor-scripts.png", "VESK_EDITOR_SCRIPTS_WRITE", "vesk-editor-scripts-actual.png");
  (*shooter)->Text().SetFallbacks(toolkit::NoFallbacks());
  draw("testdata/editor-notation.png", "VESK_EDITOR_NOTATION_WRITE", "vesk-editor-notation-actual.png");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::parts
