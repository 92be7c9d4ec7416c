// Values in scripts that run right to left, join, stack or form sequences,
// in the editor, a table and a card: drawn through the GL painter under Xvfb
// with the Noto faces named by file, so that no other installed face changes
// the pictures, and compared with references a person has read.
#include <gtest/gtest.h>

#include "internal/gui/picture/picture.h"
#include "internal/gui/picture/shooting.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/table.h"

namespace vesk::toolkit {
namespace {

using picture::Place;

constexpr float Width = 900;
constexpr float Height = 330;

struct Value {
  const char* what;
  const char* text;
};

class ScriptsSheet : public picture::Shooting<picture::Shooter> {
 protected:
  void SetUp() override {
    Open({Width, Height});
    if (HasFatalFailure()) return;
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    shooter->Text().SetFallbacks(FileFallbacks({
        {noto + "NotoColorEmoji.ttf", 0},
        {noto + "NotoSansHebrew-Regular.ttf", 0},
        {noto + "NotoSansArabic-Regular.ttf", 0},
        {noto + "NotoSansDevanagari-Regular.ttf", 0},
        {noto + "NotoSans-Regular.ttf", 0},
    }));
  }
  void TearDown() override {
    if (shooter) shooter->Text().SetFallbacks(SystemFallbacks());
  }

  // The editor with every value on a line of its own and a selection over
  // the mixed one; a table of the values; a card of them, one cut and one
  // wrapped.
  Bitmap Sheet(const std::vector<Value>& values, std::size_t select_from, std::size_t select_to) {
    Canvas& canvas = shooter->Canvas();
    auto sheet = NewWithoutLayout({});
    auto editor = std::make_shared<Entry>(true);
    std::string all;
    for (const auto& v : values) all += std::string(all.empty() ? "" : "\n") + v.text;
    editor->SetText(all);
    Place(sheet, editor, {16, 16, 280, Height - 32});

    auto table = std::make_shared<Table>(
        [n = values.size()] { return std::pair{static_cast<int>(n), 2}; },
        [] { return std::make_shared<Label>("cell"); },
        [values](TableCellID id, const Object& cell) {
          const Value& v = values[static_cast<std::size_t>(id.row)];
          std::static_pointer_cast<Label>(cell)->SetText(id.col == 0 ? v.what : v.text);
        });
    table->SetColumnWidth(0, 90);
    table->SetColumnWidth(1, 170);
    Place(sheet, std::make_shared<Rectangle>(Color{32, 32, 35, 255}), {312, 16, 270, Height - 32});
    Place(sheet, table, {312, 16, 270, Height - 32});

    auto card = std::make_shared<Rectangle>(Color{40, 41, 46, 255});
    card->style.stroke = {70, 72, 80, 255};
    card->style.stroke_width = 1;
    card->style.radius = 6;
    Place(sheet, card, {598, 16, 286, Height - 32});
    float y = 28;
    for (const auto& v : values) {
      auto label = std::make_shared<Label>(std::string(v.what) + ": " + v.text);
      Place(sheet, label, {610, y, 262, 20});
      y += 24;
    }
    auto cut = std::make_shared<Label>(std::string(values.front().text) + " " + values[1].text + " " +
                                       values.front().text + " " + values[1].text);
    cut->SetTruncation(Truncation::Ellipsis);
    Place(sheet, cut, {610, y + 8, 150, 20});
    auto wrapped = std::make_shared<Label>(std::string(values[1].text) + " " + values.front().text + " " +
                                           values[1].text + " " + values.front().text);
    wrapped->SetWrapping(Wrapping::Word);
    Place(sheet, wrapped, {610, y + 36, 150, 60});

    canvas.SetContent(sheet);
    canvas.Focus(editor);
    editor->Select(select_from, select_to);
    return Frame();
  }
};

TEST_F(ScriptsSheet, RightToLeftJoinedAndStackedScriptsReadAsWritten) {
  if (shooter->Canvas().Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  const std::vector<Value> values{
      {"Hebrew", "\u05e9\u05dc\u05d5\u05dd"},                                            // shalom
      {"Arabic", "\u0645\u062d\u0645\u062f \u0639\u0644\u064a"},                         // Muhammad Ali
      {"mixed", "\u05d7\u05d3\u05e8 12 \u05d1\u05e7\u05d5\u05de\u05d4 3"},               // room 12 on floor 3
      {"in Latin", "room \u05d7\u05d3\u05e8 12, ok"},
      {"Hindi", "\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f"},  // namaste, kshatriya
      {"marks", "e\u0301 \u05e9\u05c1\u05b8"},
  };
  // The selection from inside the Latin word to inside the Hebrew one.
  const std::size_t line = 4 + 1 + 8 + 1 + 14 + 1;
  const Bitmap frame = Sheet(values, line + 2, line + 7);
  EXPECT_EQ(picture::LikeReference(frame, "testdata/scripts.png", "VESK_SCRIPTS_SHEET_WRITE",
                                   "vesk-scripts-actual.png"),
            "");
}

TEST_F(ScriptsSheet, FlagsAndEmojiSequencesAreOnePictureEach) {
  if (shooter->Canvas().Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  const std::vector<Value> values{
      {"flags", "\U0001F1F5\U0001F1F1 \U0001F1EF\U0001F1F5"},
      {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F3F3\uFE0F\u200D\U0001F308"},
      {"with text", "ok \U0001F1F5\U0001F1F1 \u05e9\u05dc\u05d5\u05dd \U0001F44D\U0001F3FD"},
  };
  const Bitmap frame = Sheet(values, 0, 2);
  EXPECT_EQ(picture::LikeReference(frame, "testdata/emoji-sequences.png", "VESK_EMOJI_SHEET_WRITE",
                                   "vesk-emoji-sequences-actual.png"),
            "");
}

// The Noto faces by file, the bold ones for bold text.
struct NotoByWeight : FallbackFinder {
  std::vector<FaceFile> Candidates(char32_t, const FaceWish& wish) override {
    const std::string noto = "/usr/share/fonts/truetype/noto/NotoSans";
    const char* weight = wish.bold ? "-Bold.ttf" : "-Regular.ttf";
    return {{noto + "Hebrew" + weight, 0}, {noto + "Arabic" + weight, 0}};
  }
};

// Lines of several looks read as one: a bold or linked word inside a
// right-to-left sentence stays where it is read, digits with it.
TEST_F(ScriptsSheet, ABoldOrLinkedWordKeepsItsPlaceInTheSentence) {
  if (shooter->Canvas().Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  shooter->Text().SetFallbacks(std::make_unique<NotoByWeight>());
  SegmentStyle bold, link;
  bold.text_style.bold = true;
  link.underline = true;
  link.color_name = std::string(ColorPrimary);
  const std::vector<std::vector<TextSegment>> lines{
      // "peace to the beautiful world", its third word bold
      {{"\u05e9\u05dc\u05d5\u05dd \u05dc", {}}, {"\u05e2\u05d5\u05dc\u05dd", bold}, {" \u05d9\u05e4\u05d4", {}}},
      // "room 12 is ready", the room a link
      {{"\u05d7\u05d3\u05e8 ", {}}, {"12", link}, {" \u05de\u05d5\u05db\u05df", {}}},
      {{"\u05e9\u05dc\u05d5\u05dd ", {}}, {"vesk", link}, {" \u05e2\u05d5\u05dc\u05dd", {}}},
      // "Muhammad Ali", the name bold
      {{"\u0645\u062d\u0645\u062f ", bold}, {"\u0639\u0644\u064a", {}}},
      {{"room ", {}}, {"\u05d7\u05d3\u05e8", bold}, {" 12 ok", {}}},
  };
  auto sheet = NewWithoutLayout({});
  Place(sheet, std::make_shared<Rectangle>(Color{40, 41, 46, 255}), {16, 16, 300, 160});
  float y = 28;
  for (const auto& segments : lines) {
    Place(sheet, std::make_shared<RichText>(segments), {28, y, 276, 20});
    y += 28;
  }
  shooter->Canvas().SetContent(sheet);
  const Bitmap frame = Frame();
  EXPECT_EQ(picture::LikeReference(frame, "testdata/scripts-rich-text.png", "VESK_SCRIPTS_RICH_WRITE",
                                   "vesk-scripts-rich-text-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::toolkit
