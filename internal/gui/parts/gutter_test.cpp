/*
 * Drives a real editor through text, caret, focus and wheel changes, then reads back what its
 * gutter draws. The helpers tell the drawn objects apart by type: texts are line numbers,
 * containers are danger marks, and the band is a plain rectangle that neither helper counts.
 * Expected places are built from the editor's own row height and measured text, so the checks do
 * not depend on a particular font.
 */
#include "internal/gui/parts/gutter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "internal/gui/paint/icon.h"
#include "internal/gui/parts/editor_test_util.h"

namespace vesk::parts {
namespace {

using testing::WithEditor;

// One drawn number: its text, its y within the gutter, and whether it has the ink of the caret's
// line.
struct Number {
  std::string words;
  float top;
  bool primary;
};

class Gutter : public WithEditor {
 public:
  lineMarks& g() { return *editor->Gutter(); }
  std::vector<Number> Numbers() {
    std::vector<Number> out;
    for (const auto& o : g().Holder()->Objects()) {
      if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o)) {
        out.push_back({t->text, t->Position().y, t->color == paint::Ink("text.primary")});
      }
    }
    return out;
  }
  std::vector<std::string> Words() {
    std::vector<std::string> out;
    for (const auto& n : Numbers()) out.push_back(n.words);
    return out;
  }
  int Marks() {
    int n = 0;
    for (const auto& o : g().Holder()->Objects()) n += std::dynamic_pointer_cast<toolkit::Container>(o) != nullptr;
    return n;
  }
  // Puts line feeds only between the lines, so the text has exactly n of them: 3 gives
  // "line\nline\nline".
  static std::string Lines(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += (i > 1 ? "\n" : "") + std::string("line");
    return out;
  }
  float RowHeight() { return editor->RowHeight(); }
};

TEST_F(Gutter, ALineWrappedOverThreeRowsIsNumberedAtItsFirstRowAndBandedWhole) {
  std::string text = "short\n";
  editor->SetText(text);
  // Adds words until the long line fills three rows below "short", whatever the width and font.
  // The last space is then dropped, and the row count is checked again in case that space caused
  // the wrap.
  while (editor->RowCount() < 4) {
    text += "word ";
    editor->SetText(text);
  }
  text.pop_back();
  ASSERT_EQ(editor->RowCount(), 4) << "a line over three rows";
  editor->SetText(text + "\nend");
  editor->MarkLines({2});
  // The added "\nend" is four characters, so five back from the end is just before the long line's
  // last character.
  editor->SetCaretOffset(editor->Length() - 5);  // on the long line's last row
  ASSERT_EQ(editor->CaretRow(), 3);
  const float rh = RowHeight();
  const auto numbers = Numbers();
  ASSERT_EQ(Words(), (std::vector<std::string>{"1", "2", "3"}));
  const float top = numbers[0].top;
  EXPECT_FLOAT_EQ(numbers[1].top, top + rh);
  EXPECT_FLOAT_EQ(numbers[2].top, top + 4 * rh);
  EXPECT_EQ(Marks(), 1);
  EXPECT_TRUE(numbers[1].primary);
  EXPECT_FALSE(numbers[0].primary);
  const span band = g().Shown();
  ASSERT_TRUE(band.shown);
  EXPECT_FLOAT_EQ(band.top, top + rh);
  EXPECT_FLOAT_EQ(band.bottom, top + 4 * rh);
  // The band lies behind the text only, never behind the numbers.
  EXPECT_FLOAT_EQ(g().Band()->Position().x, g().Room()->min_size.width);
  EXPECT_GT(g().Band()->GetSize().width, 100);
}

TEST_F(Gutter, TheWidthFollowsTheDigitsOfTheLineCountAndNeverDropsBelowThree) {
  const float zero = toolkit::MeasureText("0", toolkit::CurrentTheme().SizeOf(toolkit::SizeText), {.monospace = true}).width;
  struct Case {
    int lines;
    // The last case returns to 999 after 10000 in the same editor, which shows that the column
    // narrows again and does not keep its widest size.
    int digits;
  } cases[] = {{1, 3}, {99, 3}, {100, 3}, {999, 3}, {1000, 4}, {10000, 5}, {999, 3}};
  for (const auto& c : cases) {
    editor->SetText(Lines(c.lines));
    EXPECT_EQ(g().digits(), c.digits) << c.lines;
    EXPECT_FLOAT_EQ(g().Room()->min_size.width, static_cast<float>(c.digits) * zero + 4 + 15 + 12) << c.lines;
    // The editor stands right of the room as the room widens or narrows.
    EXPECT_FLOAT_EQ(editor->Position().x, g().Room()->min_size.width) << c.lines;
  }
}

TEST_F(Gutter, NoBandAndNoCurrentNumberWhileSelectingUnfocusedOrDisabled) {
  editor->SetText("a: 1\nb: 2\nc: 3");
  // Offset 6 is just after the "b" of the second line, as the first line and its line feed take 0
  // to 4 and "b" is at 5.
  editor->SetCaretOffset(6);
  ASSERT_TRUE(g().Shown().shown);
  auto primaries = [&] {
    int n = 0;
    for (const auto& x : Numbers()) n += x.primary;
    return n;
  };
  EXPECT_EQ(primaries(), 1);

  Key("A", toolkit::ModControl);
  EXPECT_FALSE(g().Shown().shown) << "selected";
  // Right drops the selection, which brings the band back without a change of focus.
  Key("Right");
  EXPECT_TRUE(g().Shown().shown);

  Canvas().Focus(after);
  EXPECT_FALSE(g().Shown().shown) << "unfocused";
  EXPECT_EQ(primaries(), 0);
  Canvas().Focus(editor);
  EXPECT_TRUE(g().Shown().shown);

  editor->Disable();
  EXPECT_FALSE(g().Shown().shown) << "disabled";
  EXPECT_EQ(primaries(), 0);
}

TEST_F(Gutter, AnEmptyTextHasLineOneAndAFinalLineFeedItsOwnLastLine) {
  editor->SetText("");
  EXPECT_EQ(Words(), std::vector<std::string>{"1"});
  editor->SetText("a\n");
  EXPECT_EQ(Words(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(Gutter, GoToLineClampsAndLandsAfterTheLeadingSpaces) {
  editor->SetText("first\n    indented: 1\n   \nlast");
  struct Case {
    long line;
    size_t caret;
    size_t line_of_caret;
  } cases[] = {{0, 0, 1}, {-5, 0, 1}, {2, 10, 2}, {3, 25, 3}, {4, 26, 4}, {99, 26, 4}};
  for (const auto& c : cases) {
    // Focus starts elsewhere in each round, so the last check proves that GoToLine itself takes
    // the keyboard back.
    Canvas().Focus(after);
    Key("A", toolkit::ModControl);
    editor->GoToLine(c.line);
    EXPECT_EQ(editor->CaretOffset(), c.caret) << c.line;
    EXPECT_EQ(editor->LineOfCaret(), c.line_of_caret) << c.line;
    EXPECT_FALSE(editor->Selection()) << c.line;
    EXPECT_EQ(Canvas().Focused(), editor) << c.line;
  }
}

TEST_F(Gutter, MarksCollapseRepeatsAndAMarkPastTheTextIsKeptButNotDrawn) {
  editor->SetText(Lines(10));
  // Given out of order and with a repeat, the lines come back sorted and single.
  editor->MarkLines({7, 3, 3});
  EXPECT_EQ(editor->Marked(), (std::vector<size_t>{3, 7}));
  EXPECT_EQ(Marks(), 2);
  editor->MarkLines({40});
  EXPECT_EQ(editor->Marked(), std::vector<size_t>{40});
  EXPECT_EQ(Marks(), 0);
  editor->MarkLines({});
  EXPECT_TRUE(editor->Marked().empty());
}

TEST_F(Gutter, TheWheelOverTheGutterScrollsTheTextAsOverTheText) {
  editor->SetText(Lines(300));
  auto area = editor->area();
  ASSERT_TRUE(area);
  const auto over_text = MiddleOf(*editor);
  const auto gutter_at = Canvas().AbsolutePositionOf(*editor->Gutter());
  ASSERT_TRUE(gutter_at);
  // Same height as the point over the text, but 5 inside the gutter's left edge, so only the
  // target of the wheel differs.
  const toolkit::Point over_gutter{gutter_at->x + 5, over_text.y};
  Canvas().Wheel(over_text, 0, -1);
  const float by_text = area->Offset().y;
  EXPECT_GT(by_text, 0);
  Canvas().Wheel(over_gutter, 0, -1);
  // Exactly double means that both notches moved the same distance and that 300 lines left room
  // for the second.
  EXPECT_FLOAT_EQ(area->Offset().y, 2 * by_text);
  // The numbers followed the scroll: the first one shown is no longer 1.
  EXPECT_NE(Words().front(), "1");
}

TEST_F(Gutter, OnlyTheRowsInViewAreVisited) {
  editor->SetText(Lines(10000));
  const auto area = editor->area();
  ASSERT_TRUE(area);
  // The whole rows that fit, plus two for rows cut at the top and bottom: a height of 110 with
  // rows of 20 gives 5 + 2 = 7.
  const int in_view = static_cast<int>(area->GetSize().height / RowHeight()) + 2;
  editor->GoToLine(5000);
  const auto words = Words();
  ASSERT_FALSE(words.empty());
  EXPECT_LE(static_cast<int>(words.size()), in_view);
  EXPECT_LE(static_cast<int>(g().NumbersMade()), in_view);
  // Coming from the top, the view moves just far enough to show the target, which is therefore the
  // last number.
  EXPECT_EQ(words.back(), "5000");
  editor->GoToLine(10000);
  EXPECT_EQ(Words().back(), "10000");
  // A second far jump must reuse the texts already made, so the pool stays within one view.
  EXPECT_LE(static_cast<int>(g().NumbersMade()), in_view);
}

}  // namespace
}  // namespace vesk::parts
