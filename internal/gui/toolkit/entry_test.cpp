#include "internal/gui/toolkit/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

constexpr TextStyle Mono{false, false, true, false};

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {600, 400});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
    advance = MeasureText("M", CurrentTheme().SizeOf(SizeText), Mono).width;
    pad = CurrentTheme().SizeOf(SizeInnerPadding);
    ASSERT_GT(advance, 0);
  }
  Canvas& canvas() { return headless.window->GetCanvas(); }

  // A monospaced entry whose rows hold `columns` characters and whose view
  // shows `rows` rows, placed at (10, 10) on the window.
  std::shared_ptr<Entry> Place(std::shared_ptr<Entry> e, int columns, int rows) {
    e->SetTextStyle(Mono);
    e->SetWrapping(Wrapping::Word);
    holder = NewWithoutLayout({e});
    headless.window->SetContent(holder);
    const float rh = e->RowHeight();
    e->Move({10, 10});
    e->Resize({2 * pad + 2 + advance * (static_cast<float>(columns) + 0.5f),
               2 * pad + rh * static_cast<float>(rows) + 0.5f});
    return e;
  }
  std::shared_ptr<Entry> MultiLine(int columns = 10, int rows = 5) {
    return Place(std::make_shared<Entry>(true), columns, rows);
  }
  std::vector<std::size_t> Starts(const Entry& e) {
    std::vector<std::size_t> out;
    for (int r = 0; r < e.RowCount(); ++r) out.push_back(e.RowStart(r));
    return out;
  }
  void Key(const std::string& name, Modifier mods = ModNone) {
    canvas().KeyPress(name, mods);
    canvas().KeyRelease(name, mods);
  }
  void Type(const std::u32string& s) {
    for (char32_t c : s) canvas().TypeRune(c);
  }
  // The canvas point of a place's caret, a little inside its row.
  Point PointOf(const Entry& e, int row, int column) {
    const float rh = e.RowHeight();
    const Point scroll = e.ScrollArea()->Position();
    return {10 + scroll.x + advance * static_cast<float>(column) + 1,
            10 + scroll.y + rh * static_cast<float>(row) + rh / 2 - e.ScrollArea()->Offset().y};
  }

  Headless headless;
  std::shared_ptr<Container> holder;
  float advance = 0;
  float pad = 0;
};

TEST_F(EntryTest, RowsOfWrappedTextWithMultiByteCharacters) {
  struct Case {
    const char* text;
    std::vector<std::size_t> starts;
  };
  const Case cases[] = {
      // Breaks after the last space that fits; a full row of ten keeps its place.
      {"zażółć gęślą jaźń\nłódź", {0, 7, 18}},
      // A word wider than a row is cut inside it.
      {"ąąąąąąąąąąąąą ż", {0, 10}},
      {"ąąąąąąąąąąąąąąąąąąąąą", {0, 10, 20}},
      // Spaces hang past the edge rather than starting a row.
      {"ab          cd", {0, 12}},
      {"", {0}},
      {"\n\n", {0, 1, 2}},
      {"ź\n", {0, 2}},
  };
  auto e = MultiLine();
  for (const auto& c : cases) {
    e->SetText(c.text);
    EXPECT_EQ(Starts(*e), c.starts) << c.text;
  }
}

TEST_F(EntryTest, CaretAsPlaceRowColumnAndPixels) {
  auto e = MultiLine();
  e->SetText("zażółć gęślą jaźń\nłódź");
  struct Case {
    std::size_t place;
    int row;
    int column;
  };
  const Case cases[] = {
      {0, 0, 0}, {6, 0, 6}, {7, 1, 0}, {12, 1, 5}, {17, 1, 10}, {18, 2, 0}, {22, 2, 4}, {99, 2, 4},
  };
  const float rh = e->RowHeight();
  for (const auto& c : cases) {
    e->SetCaretOffset(c.place);
    EXPECT_EQ(e->CaretRow(), c.row) << c.place;
    EXPECT_EQ(e->CaretColumn(), c.column) << c.place;
    EXPECT_FLOAT_EQ(e->CaretPosition().x, advance * static_cast<float>(c.column)) << c.place;
    EXPECT_FLOAT_EQ(e->CaretPosition().y, rh * static_cast<float>(c.row)) << c.place;
  }
  // By row and column: a wrapped row's last column belongs to the next row,
  // so the caret stops before it.
  const struct {
    int row, column;
    std::size_t place;
  } by_row[] = {{0, 0, 0}, {0, 9, 6}, {1, 10, 17}, {2, 99, 22}, {7, 1, 19}, {-1, 3, 3}};
  for (const auto& c : by_row) {
    e->SetCaret(c.row, c.column);
    EXPECT_EQ(e->CaretOffset(), c.place) << c.row << "," << c.column;
  }
}

// A character no face has shows as its notation, nine columns of "<U+E0080>"
// here, yet the caret steps over it, a press lands on one of its sides and a
// backspace removes it whole.
TEST_F(EntryTest, ACharacterShownAsItsNotationIsOneCaretStep) {
  auto e = MultiLine(30, 2);
  e->SetText("a\U000E0080b\nxy");
  canvas().Focus(e);
  e->SetCaretOffset(0);
  struct Step {
    const char* key;
    std::size_t place;
    float columns;  // the caret's place in pixels, in columns
  };
  const Step steps[] = {{"Right", 1, 1}, {"Right", 2, 10}, {"Right", 3, 11}, {"Left", 2, 10},
                        {"Left", 1, 1},  {"End", 3, 11},   {"Home", 0, 0}};
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(e->CaretOffset(), s.place) << s.key;
    EXPECT_FLOAT_EQ(e->CaretPosition().x, advance * s.columns) << s.key;
  }
  // Presses inside the notation: the nearer of its two sides.
  const struct {
    int column;
    std::size_t place;
  } presses[] = {{2, 1}, {4, 1}, {6, 2}, {9, 2}, {11, 3}};
  for (const auto& p : presses) {
    headless.driver->Advance(std::chrono::seconds(1));  // no double tap
    canvas().PointerDown(PointOf(*e, 0, p.column), ButtonPrimary, ModNone);
    canvas().PointerUp(PointOf(*e, 0, p.column), ButtonPrimary, ModNone);
    EXPECT_EQ(e->CaretOffset(), p.place) << p.column;
  }
  // Down from after the notation keeps the caret's pixels: "xy" ends at 2.
  e->SetCaretOffset(2);
  Key("Down");
  EXPECT_EQ(e->CaretOffset(), 6u);
  e->SetCaretOffset(2);
  Key("BackSpace");
  EXPECT_EQ(e->Text(), "ab\nxy");
  EXPECT_EQ(e->CaretOffset(), 1u);
}

// Text in both directions and in clusters of several code points, its
// faces named by file. Places are checked against where the engine draws
// each cluster.
class MixedEntryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    headless.driver->Text().SetFallbacks(FileFallbacks({
        {noto + "NotoColorEmoji.ttf", 0},
        {noto + "NotoSansHebrew-Regular.ttf", 0},
        {noto + "NotoSansDevanagari-Regular.ttf", 0},
    }));
  }
  // The clusters of one line as the entry draws it.
  LineClusters Drawn(std::string_view line) {
    return MeasureClusters(line, CurrentTheme().SizeOf(SizeText), Mono);
  }
  // Where the cluster at that place is drawn.
  static std::pair<float, float> Box(const LineClusters& line, std::size_t cp) {
    for (const auto& c : line.clusters) {
      if (c.cp == cp) return {c.x0, c.x1};
    }
    return {0, 0};
  }
  // The canvas point at that x of the entry's first row.
  Point At(const Entry& e, float x) {
    const Point scroll = e.ScrollArea()->Position();
    return {10 + scroll.x + x, 10 + scroll.y + e.RowHeight() / 2};
  }
  void Press(Point at) {
    headless.driver->Advance(std::chrono::seconds(1));  // no double tap
    canvas().PointerDown(at, ButtonPrimary, ModNone);
    canvas().PointerUp(at, ButtonPrimary, ModNone);
  }
  // The stretches painted in the selection's colour, from the left.
  std::vector<std::pair<float, float>> Painted() {
    RecordingSurface s;
    EXPECT_TRUE(headless.window->Draw(s));
    const Color selection = CurrentTheme().ColorOf(ColorSelection, Variant::Dark);
    std::vector<std::pair<float, float>> out;
    for (const auto& op : s.ops) {
      if (op.kind == RecordingSurface::Kind::Rect && op.style.fill == selection) {
        out.push_back({op.rect.x, op.rect.Right()});
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// "ab אבג cd" is seen as "ab גבא cd": Right takes the caret through it as it
// is seen, Left back the same way.
TEST_F(MixedEntryTest, LeftAndRightMoveAsTheLineIsSeen) {
  struct Case {
    const char* text;
    std::vector<std::size_t> right;  // the places Right goes through from the start
  };
  const Case cases[] = {
      {"ab \u05d0\u05d1\u05d2 cd", {1, 2, 3, 6, 5, 4, 7, 8, 9}},
      {"\u05d0\u05d1 12", {}},  // a right-to-left line starts at its right
      {"a\U0001F1F5\U0001F1F1b\U0001F468\u200D\U0001F469\u200D\U0001F467c", {1, 3, 4, 9, 10}},
      {"e\u0301\u0915\u094D\u0937x", {2, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = MultiLine(40, 2);
    e->SetText(c.text);
    canvas().Focus(e);
    const std::size_t end = text::CountRunes(c.text);
    if (c.right.empty()) {
      // "אב 12" is seen as "12 בא": from its start at the right, Left goes
      // over א and ב, to the end beside the 2, the space's end at the same
      // spot, and between the digits.
      e->SetCaretOffset(0);
      const float start = e->CaretPosition().x;
      EXPECT_NEAR(start, Drawn(c.text).width, 0.01f);
      const std::vector<std::size_t> left{1, 2, 5, 3, 4};
      for (std::size_t to : left) {
        Key("Left");
        EXPECT_EQ(e->CaretOffset(), to);
        EXPECT_LT(e->CaretPosition().x, start);
      }
      continue;
    }
    e->SetCaretOffset(0);
    float x = e->CaretPosition().x;
    for (std::size_t to : c.right) {
      Key("Right");
      EXPECT_EQ(e->CaretOffset(), to);
      EXPECT_GE(e->CaretPosition().x, x - 0.01f) << to;
      x = e->CaretPosition().x;
    }
    Key("Right");
    EXPECT_EQ(e->CaretOffset(), end) << "the line's end";
    for (std::size_t k = c.right.size(); k-- > 0;) {
      if (k + 1 < c.right.size()) {
        Key("Left");
        EXPECT_EQ(e->CaretOffset(), c.right[k]);
      } else {
        e->SetCaretOffset(c.right[k]);
      }
    }
    Key("Left");
    EXPECT_EQ(e->CaretOffset(), 0u);
    // Home and End: the line's ends in the text's order.
    Key("End");
    EXPECT_EQ(e->CaretOffset(), end);
    Key("Home");
    EXPECT_EQ(e->CaretOffset(), 0u);
  }
}

TEST_F(MixedEntryTest, TheCaretStandsBesideWhatWasJustTyped) {
  auto e = MultiLine(40, 2);
  canvas().Focus(e);
  Type(U"ab ");
  const float after_space = e->CaretPosition().x;
  Type(U"\u05d0\u05d1");
  // The Hebrew runs from the right: the caret is at its left end, beside
  // the ב just typed, where the space ended.
  EXPECT_EQ(e->CaretOffset(), 5u);
  EXPECT_NEAR(e->CaretPosition().x, after_space, 0.01f);
  Type(U"\u05d2");
  EXPECT_NEAR(e->CaretPosition().x, after_space, 0.01f);
  EXPECT_EQ(e->Text(), "ab \u05d0\u05d1\u05d2");
  // Latin typed after it goes on at the right of the Hebrew.
  Type(U" x");
  EXPECT_NEAR(e->CaretPosition().x, Drawn(e->Text()).width, 0.01f);
}

TEST_F(MixedEntryTest, APressLandsOnThePlaceUnderThePointer) {
  const std::string line = "ab \u05d0\u05d1\u05d2 cd";
  const auto drawn = Drawn(line);
  auto box = [&](std::size_t cp) { return Box(drawn, cp); };
  struct Case {
    const char* what;
    std::size_t cluster;  // the cluster pressed on, by its place
    float part;           // where on it, from its left edge (0) to its right (1)
    std::size_t place;
  };
  const Case cases[] = {
      {"the left of a", 0, 0.2f, 0},
      {"the right of a", 0, 0.8f, 1},
      {"the right of א, where it is read from", 3, 0.8f, 3},
      {"the left of א", 3, 0.2f, 4},
      {"the right of ג", 5, 0.8f, 5},
      {"the left of ג", 5, 0.2f, 6},
      {"the right of d", 8, 0.8f, 9},
  };
  auto e = MultiLine(40, 2);
  e->SetText(line);
  canvas().Focus(e);
  for (const auto& c : cases) {
    const auto [x0, x1] = box(c.cluster);
    ASSERT_LT(x0, x1) << c.what;
    Press(At(*e, x0 + (x1 - x0) * c.part));
    EXPECT_EQ(e->CaretOffset(), c.place) << c.what;
  }
}

TEST_F(MixedEntryTest, ASelectionIsPaintedWhereItsCharactersAreSeen) {
  const std::string line = "ab \u05d0\u05d1\u05d2 cd";
  const auto drawn = Drawn(line);
  auto box = [&](std::size_t cp) { return Box(drawn, cp); };
  struct Case {
    const char* what;
    std::size_t from, to;
    std::vector<std::pair<std::size_t, std::size_t>> seen;  // each stretch from the cluster at its left to the one at its right
  };
  const Case cases[] = {
      {"Latin only", 0, 2, {{0, 1}}},
      {"Hebrew only", 3, 5, {{4, 3}}},
      {"into the Hebrew: ג stands between", 1, 5, {{1, 2}, {4, 3}}},
      {"out of the Hebrew", 5, 8, {{5, 5}, {6, 7}}},
      {"all of it", 0, 9, {{0, 8}}},
  };
  auto e = MultiLine(40, 2);
  e->SetText(line);
  canvas().Focus(e);
  const float left = 10 + e->ScrollArea()->Position().x;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e->Select(c.from, c.to);
    const auto painted = Painted();
    ASSERT_EQ(painted.size(), c.seen.size());
    for (std::size_t k = 0; k < painted.size(); ++k) {
      EXPECT_NEAR(painted[k].first - left, box(c.seen[k].first).first, 0.01f) << k;
      EXPECT_NEAR(painted[k].second - left, box(c.seen[k].second).second, 0.01f) << k;
    }
  }
}

TEST_F(MixedEntryTest, DeleteAndBackSpaceTakeAWholeCluster) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t caret;
    const char* key;
    const char* left;
    std::size_t after;
  };
  const Case cases[] = {
      {"a flag", "a\U0001F1F5\U0001F1F1b", 3, "BackSpace", "ab", 1},
      {"a flag ahead", "a\U0001F1F5\U0001F1F1b", 1, "Delete", "ab", 1},
      {"a family", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", 5, "BackSpace", "!", 0},
      {"the rainbow flag", "x\U0001F3F3\uFE0F\u200D\U0001F308", 1, "Delete", "x", 1},
      {"a letter with its mark", "ae\u0301", 3, "BackSpace", "a", 1},
      {"a conjunct", "\u0915\u094D\u0937\u093F", 0, "Delete", "", 0},
      {"a Hebrew letter with its points", "\u05e9\u05c1\u05b8\u05dc", 3, "BackSpace", "\u05dc", 0},
      {"one of two flags", "\U0001F1EF\U0001F1F5\U0001F1F5\U0001F1F1", 2, "Delete", "\U0001F1EF\U0001F1F5", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = MultiLine(40, 2);
    e->SetText(c.text);
    canvas().Focus(e);
    e->SetCaretOffset(c.caret);
    Key(c.key);
    EXPECT_EQ(e->Text(), c.left);
    EXPECT_EQ(e->CaretOffset(), c.after);
  }
}

TEST_F(EntryTest, CaretMovesByKeys) {
  auto e = MultiLine(10, 2);
  e->SetText("zażółć gęślą jaźń\nłódź");
  canvas().Focus(e);
  e->SetCaretOffset(0);
  struct Step {
    const char* key;
    Modifier mods;
    std::size_t place;
  };
  const Step steps[] = {
      {"Down", ModNone, 7},  {"End", ModNone, 17},     {"Up", ModNone, 6},    {"Right", ModNone, 7},
      {"Left", ModNone, 6},  {"Home", ModNone, 0},     {"Left", ModNone, 0},  {"End", ModControl, 22},
      {"Right", ModNone, 22}, {"Home", ModControl, 0}, {"Next", ModNone, 18}, {"Prior", ModNone, 0},
      {"Up", ModNone, 0},    {"Down", ModControl, 7},
  };
  for (const auto& s : steps) {
    Key(s.key, s.mods);
    EXPECT_EQ(e->CaretOffset(), s.place) << s.key << " " << int(s.mods);
    EXPECT_FALSE(e->Selection()) << s.key;
  }
}

TEST_F(EntryTest, ShiftHeldDownSelectsAndItsReleaseEndsSelecting) {
  auto e = MultiLine();
  e->SetText("zażółć gęślą jaźń\nłódź");
  canvas().Focus(e);
  e->SetCaretOffset(2);
  canvas().KeyPress(std::string(KeyLeftShift), ModNone);
  canvas().KeyPress("Right", ModShift);
  canvas().KeyPress("Right", ModShift);
  EXPECT_EQ(e->SelectedText(), "żó");
  canvas().KeyPress("Down", ModShift);
  EXPECT_EQ(e->SelectedText(), "żółć gęśl");
  canvas().KeyPress("Home", ModShift | ModControl);
  EXPECT_EQ(e->SelectedText(), "za");  // the anchor stays where Shift went down
  canvas().KeyRelease(std::string(KeyLeftShift), ModNone);
  // Without Shift down a move ends the selection at its edge.
  Key("Right");
  EXPECT_FALSE(e->Selection());
  EXPECT_EQ(e->CaretOffset(), 2u);
  // The Shift bit alone, without the key going down, selects nothing.
  canvas().KeyPress("Right", ModShift);
  EXPECT_FALSE(e->Selection());
  EXPECT_EQ(e->CaretOffset(), 3u);

  // Typing over a selection replaces it; with Shift still down the next
  // move selects from after the typed character.
  canvas().KeyPress(std::string(KeyRightShift), ModNone);
  canvas().KeyPress("Right", ModShift);
  EXPECT_EQ(e->SelectedText(), "ó");
  Type(U"Ó");
  EXPECT_EQ(e->Text(), "zażÓłć gęślą jaźń\nłódź");
  canvas().KeyPress("Right", ModShift);
  EXPECT_EQ(e->SelectedText(), "ł");
  canvas().KeyRelease(std::string(KeyRightShift), ModNone);
}

TEST_F(EntryTest, PointerPlacesCaretSelectsByDragShiftAndDoubleTap) {
  auto e = MultiLine();
  e->SetText("zażółć gęślą jaźń\nłódź");
  canvas().PointerDown(PointOf(*e, 1, 2), ButtonPrimary, ModNone);
  EXPECT_EQ(canvas().Focused(), e);
  EXPECT_EQ(e->CaretOffset(), 9u);
  canvas().PointerMove(PointOf(*e, 2, 3));
  canvas().PointerUp(PointOf(*e, 2, 3), ButtonPrimary, ModNone);
  EXPECT_EQ(e->SelectedText(), "ślą jaźń\nłód");
  // Moving the pointer after the release selects no further.
  canvas().PointerMove(PointOf(*e, 2, 4));
  EXPECT_EQ(e->CaretOffset(), 21u);

  headless.driver->Advance(std::chrono::seconds(1));
  canvas().PointerDown(PointOf(*e, 0, 1), ButtonPrimary, ModShift);
  canvas().PointerUp(PointOf(*e, 0, 1), ButtonPrimary, ModShift);
  // Shift extends from where the drag began.
  EXPECT_EQ(e->SelectedText(), "ażółć gę");

  headless.driver->Advance(std::chrono::seconds(1));
  for (int i = 0; i < 2; ++i) {
    canvas().PointerDown(PointOf(*e, 1, 1), ButtonPrimary, ModNone);
    canvas().PointerUp(PointOf(*e, 1, 1), ButtonPrimary, ModNone);
  }
  EXPECT_EQ(e->SelectedText(), "gęślą");
}

TEST_F(EntryTest, UndoTakesAPasteBackAsOneStep) {
  auto e = Place(std::make_shared<Entry>(false), 30, 1);
  std::vector<std::string> seen;
  e->on_changed = [&](const std::string& t) { seen.push_back(t); };
  canvas().Focus(e);
  headless.app->GetClipboard().SetContent("xyż");
  Type(U"ab");
  Key("V", ModControl);
  Type(U"c");
  EXPECT_EQ(e->Text(), "abxyżc");
  struct Step {
    const char* key;
    Modifier mods;
    const char* text;
    std::size_t caret;
  };
  const Step steps[] = {
      {"Z", ModControl, "abxyż", 5},           {"Z", ModControl, "ab", 2},
      {"Z", ModControl, "", 0},                {"Z", ModControl, "", 0},
      {"Z", ModControl | ModShift, "ab", 2},   {"Y", ModControl, "abxyż", 5},
      {"Y", ModControl, "abxyżc", 6},          {"Y", ModControl, "abxyżc", 6},
  };
  for (const auto& s : steps) {
    Key(s.key, s.mods);
    EXPECT_EQ(e->Text(), s.text) << s.key;
    EXPECT_EQ(e->CaretOffset(), s.caret) << s.key;
  }
  EXPECT_EQ(seen.back(), "abxyżc");

  // A paste over a selection comes back with the selected text.
  Key("A", ModControl);
  Key("V", ModControl);
  EXPECT_EQ(e->Text(), "xyż");
  Key("Z", ModControl);
  EXPECT_EQ(e->Text(), "abxyżc");
  // A new edit after an undo drops what could have been redone.
  Key("End", ModControl);
  Type(U"!");
  EXPECT_FALSE(e->CanRedo());
  // Setting the text starts the history afresh and is told too.
  e->SetText("new");
  EXPECT_EQ(seen.back(), "new");
  EXPECT_FALSE(e->CanUndo());
}

TEST_F(EntryTest, ABreakOrAPasteOfLinesPutsTheCaretAfterWhatWasInserted) {
  auto e = MultiLine(20, 5);
  canvas().Focus(e);
  struct Case {
    const char* text;
    std::size_t caret;
    const char* key;
    const char* want;
    std::size_t after;
  } cases[] = {
      {"ab", 2, "Return", "ab\n", 3},
      {"abcd", 2, "Return", "ab\ncd", 3},
      {"ab\ncd", 5, "Return", "ab\ncd\n", 6},
      {"ab", 1, "V", "a1\n2\nb", 5},
  };
  headless.app->GetClipboard().SetContent("1\n2\n");
  for (const auto& c : cases) {
    e->SetText(c.text);
    e->SetCaretOffset(c.caret);
    Key(c.key, c.key == std::string("V") ? ModControl : ModNone);
    EXPECT_EQ(e->Text(), c.want) << c.text;
    EXPECT_EQ(e->CaretOffset(), c.after) << c.text;
    Key("Z", ModControl);
    EXPECT_EQ(e->CaretOffset(), c.caret) << c.text;
  }
}

TEST_F(EntryTest, SelectMarksARangeThatAPasteReplacesInOneStep) {
  auto e = MultiLine(20, 5);
  canvas().Focus(e);
  e->SetText("key: na");
  e->Select(5, 99);
  EXPECT_EQ(e->SelectedText(), "na");
  EXPECT_EQ(e->CaretOffset(), 7u);
  headless.app->GetClipboard().SetContent("name");
  Key("V", ModControl);
  EXPECT_EQ(e->Text(), "key: name");
  Key("Z", ModControl);
  EXPECT_EQ(e->Text(), "key: na");
}

TEST_F(EntryTest, PasteFromAGivenClipboardLeavesTheSystemClipboardAlone) {
  auto e = Place(std::make_shared<Entry>(false), 30, 1);
  headless.app->GetClipboard().SetContent("system");
  MemoryClipboard offered;
  offered.SetContent("offered");
  e->SetText("ab");
  e->SetCaretOffset(1);
  EXPECT_TRUE(e->RunShortcut({"V", ModControl}, &offered));
  EXPECT_EQ(e->Text(), "aofferedb");
  e->SelectAll();
  EXPECT_TRUE(e->RunShortcut({"C", ModControl}, &offered));
  EXPECT_EQ(offered.Content(), "aofferedb");
  EXPECT_EQ(headless.app->GetClipboard().Content(), "system");
  // One step: a single undo takes the paste back whole.
  e->Undo();
  EXPECT_EQ(e->Text(), "ab");

  // A single-line entry turns the pasted line breaks into spaces.
  offered.SetContent("one\r\ntwo\nthree");
  e->SetText("");
  e->Paste(offered);
  EXPECT_EQ(e->Text(), "one two three");
  EXPECT_EQ(e->RowCount(), 1);
}

TEST_F(EntryTest, DisabledEntryIgnoresInput) {
  auto e = MultiLine();
  e->SetText("abc");
  e->SetCaretOffset(1);
  canvas().Focus(e);
  e->Disable();
  int changes = 0, moves = 0;
  e->on_changed = [&](const std::string&) { ++changes; };
  e->on_caret_moved = [&] { ++moves; };
  headless.app->GetClipboard().SetContent("pasted");

  e->KeyDown({std::string(KeyLeftShift), ModNone});
  for (const char* k : {"Right", "Left", "End", "BackSpace", "Delete", "Return", "Tab"}) e->TypedKey({k, ModShift});
  e->TypedRune('x');
  for (const char* k : {"V", "X", "A", "Z", "Y", "End"}) EXPECT_FALSE(e->TypedShortcut({k, ModControl})) << k;
  e->Paste(headless.app->GetClipboard());
  e->MouseDown({{20, 10}, {30, 20}, ButtonPrimary, ModNone});
  e->MouseMoved({{40, 30}, {50, 40}, ButtonNone, ModNone});
  e->MouseUp({{40, 30}, {50, 40}, ButtonPrimary, ModNone});
  e->DoubleTapped({{20, 10}, {30, 20}});
  e->MouseDown({{20, 10}, {30, 20}, ButtonSecondary, ModNone});

  EXPECT_EQ(e->Text(), "abc");
  EXPECT_EQ(e->CaretOffset(), 1u);
  EXPECT_FALSE(e->Selection());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(canvas().TopOverlay(), nullptr);
  EXPECT_EQ(headless.app->GetClipboard().Content(), "pasted");
  // The canvas gives a disabled entry no keyboard.
  canvas().Unfocus();
  canvas().PointerDown(PointOf(*e, 0, 1), ButtonPrimary, ModNone);
  EXPECT_EQ(canvas().Focused(), nullptr);

  // Setting the text is the program's, not the person's: it still works.
  e->SetText("set");
  EXPECT_EQ(changes, 1);
  e->Enable();
  e->TypedRune('!');
  EXPECT_EQ(e->Text(), "s!et");
}

TEST_F(EntryTest, CaretCallbackFollowsPlaceRowAndColumn) {
  auto e = MultiLine();
  int moves = 0;
  e->on_caret_moved = [&] { ++moves; };
  e->SetText("abc");
  EXPECT_EQ(moves, 0);  // the caret stayed at 0
  e->SetCaretOffset(3);
  EXPECT_EQ(moves, 1);
  e->SetCaretOffset(3);
  EXPECT_EQ(moves, 1);
  canvas().Focus(e);
  Type(U"d");
  EXPECT_EQ(moves, 2);
  e->SetText("a");  // the caret is pulled back inside the text
  EXPECT_EQ(e->CaretOffset(), 1u);
  EXPECT_EQ(moves, 3);
}

TEST_F(EntryTest, MenuSpeaksTheToolkitWordsAndActs) {
#ifdef _WIN32
  // Windows says the person's language itself: the words go to that one,
  // and are taken back at the end.
  const std::string speaks = SystemLocale();
  struct Back {
    std::string locale;
    ~Back() {
      (void)AddTranslationsForLocale(locale, R"({"Cut":"Cut","Copy":"Copy","Paste":"Paste",)"
                                             R"("Select all":"Select all","Undo":"Undo","Redo":"Redo"})");
    }
  } back{speaks};
#else
  const std::string speaks = "pl";
#endif
  ASSERT_TRUE(AddTranslationsForLocale(
      speaks, R"({"Cut":"Wytnij","Copy":"Kopiuj","Paste":"Wklej","Select all":"Zaznacz wszystko",)"
              R"("Undo":"Cofnij","Redo":"Ponów"})"));
  const char* lang = std::getenv("LANG");
  const std::string kept = lang ? lang : "";
  ::setenv("LANG", "pl_PL.UTF-8", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");

  auto e = MultiLine(20, 3);
  e->SetText("kot i pies");
  canvas().PointerDown(PointOf(*e, 0, 1), ButtonSecondary, ModNone);
  auto menu = std::dynamic_pointer_cast<EntryMenu>(canvas().TopOverlay());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Words(),
            (std::vector<std::string>{"Wytnij", "Kopiuj", "Wklej", "Zaznacz wszystko", "Cofnij", "Ponów"}));
  auto tap = [&](std::size_t item) {
    const Rect r = menu->ItemBounds(item);
    const Point p{r.x + r.width / 2, r.y + r.height / 2};
    canvas().PointerDown(p, ButtonPrimary, ModNone);
    canvas().PointerUp(p, ButtonPrimary, ModNone);
  };
  tap(3);  // select all
  EXPECT_EQ(canvas().TopOverlay(), nullptr);
  EXPECT_EQ(e->SelectedText(), "kot i pies");
  canvas().PointerDown(PointOf(*e, 0, 1), ButtonSecondary, ModNone);
  menu = std::dynamic_pointer_cast<EntryMenu>(canvas().TopOverlay());
  ASSERT_NE(menu, nullptr);
  tap(0);  // cut
  EXPECT_EQ(e->Text(), "");
  EXPECT_EQ(headless.app->GetClipboard().Content(), "kot i pies");
  canvas().PointerDown(PointOf(*e, 0, 0), ButtonSecondary, ModNone);
  menu = std::dynamic_pointer_cast<EntryMenu>(canvas().TopOverlay());
  ASSERT_NE(menu, nullptr);
  tap(4);  // undo
  EXPECT_EQ(e->Text(), "kot i pies");
  // Escape closes it and gives the keyboard back to the entry.
  canvas().PointerDown(PointOf(*e, 0, 0), ButtonSecondary, ModNone);
  ASSERT_NE(canvas().TopOverlay(), nullptr);
  Key("Escape");
  EXPECT_EQ(canvas().TopOverlay(), nullptr);
  EXPECT_EQ(canvas().Focused(), e);

  if (lang) {
    ::setenv("LANG", kept.c_str(), 1);
  } else {
    ::unsetenv("LANG");
  }
}

TEST_F(EntryTest, TabMovesTheKeyboardOrIsTypedAsTheOwnerDecides) {
  auto a = std::make_shared<Entry>(false), b = std::make_shared<Entry>(false);
  headless.window->SetContent(NewVBox({a, b}));
  for (bool typed : {false, true}) {
    a->tab_typed = typed;
    a->SetText("x");
    canvas().Focus(a);
    a->SetCaretOffset(1);
    Key("Tab");
    EXPECT_EQ(canvas().Focused(), typed ? a : b) << typed;
    EXPECT_EQ(a->Text(), typed ? "x\t" : "x") << typed;
  }
}

TEST_F(EntryTest, InnerScrollAreaFollowsTheCaretAndTheWheel) {
  auto e = MultiLine(10, 3);
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\n";
  e->SetText(text);
  std::vector<Point> told;
  e->ScrollArea()->on_scrolled = [&](Point p) { told.push_back(p); };
  const float rh = e->RowHeight();
  const float view = e->ScrollArea()->GetSize().height;
  canvas().Focus(e);
  Key("End", ModControl);
  ASSERT_EQ(e->CaretRow(), 20);
  EXPECT_FLOAT_EQ(e->ScrollArea()->Offset().y, 21 * rh - view);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told.back(), e->ScrollArea()->Offset());
  // The wheel over the text moves the view by whole rows, kept inside the
  // content.
  const Point over{10 + pad + 5, 10 + pad + 5};
  canvas().Wheel(over, 0, 1);
  EXPECT_FLOAT_EQ(e->ScrollArea()->Offset().y, 21 * rh - view - std::max(1.f, std::trunc(ScrollNotch / rh)) * rh);
  canvas().Wheel(over, 0, 100);
  EXPECT_FLOAT_EQ(e->ScrollArea()->Offset().y, 0);
  canvas().Wheel(over, 0, -100);
  EXPECT_FLOAT_EQ(e->ScrollArea()->Offset().y, 21 * rh - view);
  // Shortening the text pulls the view back to the content's end.
  e->SetText("short");
  EXPECT_FLOAT_EQ(e->ScrollArea()->Offset().y, 0);
  EXPECT_EQ(told.back(), (Point{0, 0}));
}

TEST_F(EntryTest, DrawsOnlyTheRowsInView) {
  auto e = MultiLine(10, 3);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "r" + std::to_string(i) + "\n";
  e->SetText(text);
  e->SetCaretOffset(text.find("r30"));
  RecordingSurface s;
  ASSERT_TRUE(headless.window->Draw(s));
  std::vector<std::string> drawn;
  for (const auto& op : s.ops) {
    if (op.kind == RecordingSurface::Kind::Text) drawn.push_back(op.text);
  }
  ASSERT_FALSE(drawn.empty());
  EXPECT_LE(drawn.size(), 5u);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "r30"), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "r0"), drawn.end());

  // The placeholder shows only while the text is empty.
  e->SetPlaceHolder("nothing yet");
  e->SetText("");
  s.ops.clear();
  ASSERT_TRUE(headless.window->Draw(s));
  bool shown = false;
  for (const auto& op : s.ops) shown |= op.kind == RecordingSurface::Kind::Text && op.text == "nothing yet";
  EXPECT_TRUE(shown);
}

// Every edit lays out again only part of the text; the rows must be those of
// laying the whole text out afresh.
TEST_F(EntryTest, EditedLayoutMatchesAFreshLayout) {
  auto e = MultiLine(10, 4);
  auto fresh = std::make_shared<Entry>(true);
  fresh->SetTextStyle(Mono);
  fresh->SetWrapping(Wrapping::Word);
  holder->Add(fresh);
  fresh->Resize(e->GetSize());
  e->SetText("ala ma kota\nżółw i jeż są tu\nąąąąąąąąąąąąąąąąąąąą koniec\n\nx");
  canvas().Focus(e);
  headless.app->GetClipboard().SetContent("wklejone\nz dwóch linii ");
  std::uint32_t seed = 7;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const std::u32string letters = U"ab ąż\u00e9 xyzwv";
  for (int i = 0; i < 400; ++i) {
    const std::size_t total = text::CountRunes(e->Text());
    e->SetCaretOffset(next(static_cast<std::uint32_t>(total + 1)));
    switch (next(6)) {
      case 0: Key("BackSpace"); break;
      case 1: Key("Delete"); break;
      case 2: Key("Return"); break;
      case 3: Key("V", ModControl); break;
      case 4:
        canvas().KeyPress(std::string(KeyLeftShift), ModNone);
        for (std::uint32_t k = next(15); k > 0; --k) canvas().KeyPress("Right", ModShift);
        canvas().KeyRelease(std::string(KeyLeftShift), ModNone);
        Key("Delete");
        break;
      default:
        for (std::uint32_t k = next(6) + 1; k > 0; --k) canvas().TypeRune(letters[next(letters.size())]);
    }
    fresh->SetText(e->Text());
    ASSERT_EQ(Starts(*e), Starts(*fresh)) << "after edit " << i << ": " << e->Text();
  }
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// An entry of many rows in room for some rows and a part of one: its view is
// whole rows, and however it is moved (the wheel, the caret, a page, the bar
// dragged) it stops at a row's top, so no row shows cut at either edge.
TEST_F(EntryTest, ManyRowsStopAtARowAndShowWholeRows) {
  auto e = MultiLine(10, 4);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
  e->SetText(text);
  const float rh = e->RowHeight();
  ASSERT_GT(rh, 0);
  e->Resize({e->GetSize().width, e->GetSize().height + rh / 2});
  const auto& area = e->ScrollArea();
  const float room = e->GetSize().height - 2 * pad;
  ASSERT_GT(std::fmod(room, rh), rh / 4);
  EXPECT_NEAR(std::remainder(area->GetSize().height, rh), 0, 0.01f) << "the view is not whole rows";
  canvas().Focus(e);
  const Point over{10 + pad + 5, 10 + pad + 5};
  const auto drag_bar = [&](float along) {
    const auto& bar = area->VerticalBar();
    const Point at = *canvas().AbsolutePositionOf(*area);
    const Point from{at.x + area->GetSize().width - 3, at.y + bar->Position().y + bar->GetSize().height / 2};
    canvas().PointerMove(from);
    canvas().PointerDown(from, ButtonPrimary, ModNone);
    canvas().PointerMove({from.x, from.y + along});
    canvas().PointerUp({from.x, from.y + along}, ButtonPrimary, ModNone);
  };
  struct Move {
    const char* what;
    std::function<void()> move;
  };
  const Move moves[] = {
      {"a short wheel turn", [&] { canvas().Wheel(over, 0, -0.2f); }},
      {"a long wheel turn", [&] { canvas().Wheel(over, 0, -3.3f); }},
      {"the caret moved down out of view", [&] { for (int i = 0; i < 30; ++i) Key("Down"); }},
      {"a page down", [&] { Key("Next"); }},
      {"the bar dragged a little", [&] { drag_bar(7.3f); }},
      {"the caret moved up out of view", [&] { for (int i = 0; i < 25; ++i) Key("Up"); }},
      {"Control+End", [&] { Key("End", ModControl); }},
  };
  for (const Move& m : moves) {
    const float before = area->Offset().y;
    m.move();
    const float rows = area->Offset().y / rh;
    EXPECT_NEAR(rows, std::round(rows), 1e-3) << m.what << ": the view stops " << rows << " rows down";
    EXPECT_NE(area->Offset().y, before) << m.what << ": the view did not move";
  }
}

}  // namespace
}  // namespace vesk::toolkit
