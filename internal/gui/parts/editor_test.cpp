/*
 * Exercises the recipe editor through the canvas, with keys, typed characters, pointer presses and
 * wheel turns, then reads back its text, caret, selection, focus and scroll offset. Start sets the
 * text and leaves the caret at its end, so a key sent next acts there unless SetCaretOffset moves
 * it first. The fixture names are aliases of WithEditor, so these suites share one set-up, with
 * the editor focused between two fields. The comment-stripping rules are checked by calling
 * withoutComment directly, with no window.
 */
#include "internal/gui/parts/editor.h"

#include <gtest/gtest.h>

#include "internal/gui/parts/editor_test_util.h"
#include "internal/gui/parts/gutter.h"

namespace vesk::parts {
namespace {

using testing::WithEditor;
using namespace std::chrono_literals;
using toolkit::ModAlt;
using toolkit::ModControl;
using toolkit::ModShift;

using EditorKeys = WithEditor;

// The new line takes the old one's leading spaces, plus two when the line ends in a colon once its
// comment and trailing blanks are left out. In that case list dashes count as indentation too: "
// - key:" gives 2 for the spaces, 2 for "- " and 2 for the colon, so 6, while "  - key: value"
// stays at 2.
TEST_F(EditorKeys, ReturnKeepsTheIndentationAndDeepensItAfterAColon) {
  struct Case {
    const char* line;
    int indent;
  } cases[] = {
      {"  name:", 4},
      {"  - key: value", 2},
      {"  - key:", 6},
      {"    - - key:", 10},
      {"-   key:", 6},
      {"  key: value # a note:", 2},
      {"  key: 'a #b':", 4},
      {"  key: \"a #b\":", 4},
      {"  key: \"a \\\" #b\":", 4},
      {"  key: a#b:", 4},
      {"# all a comment:", 0},
      {"  key:\t # why:", 4},
      {"  plain", 2},
      {"", 0},
  };
  for (const auto& c : cases) {
    Start(c.line);
    Key("Return");
    EXPECT_EQ(editor->Text(), std::string(c.line) + "\n" + std::string(static_cast<size_t>(c.indent), ' '))
        << c.line;
  }
}

// Only the text before the caret decides the indentation: "  fields:" is 9 characters and ends in
// a colon, so the rest moves down behind 2 + 2 spaces. The caret lands before that rest, at 9 + 1
// for the line break + 4 = 14.
TEST_F(EditorKeys, ReturnInsideALineIndentsTheRestOfIt) {
  Start("  fields:generator: x");
  editor->SetCaretOffset(9);
  Key("Return");
  EXPECT_EQ(editor->Text(), "  fields:\n    generator: x");
  EXPECT_EQ(editor->CaretOffset(), 14u);
}

TEST_F(EditorKeys, TabTypesTwoSpacesAndReplacesASelection) {
  Start("ab");
  Key("Tab");
  EXPECT_EQ(editor->Text(), "ab  ");
  // With everything selected, Tab replaces the four characters by its two spaces instead of adding
  // to them.
  Key("A", ModControl);
  Key("Tab");
  EXPECT_EQ(editor->Text(), "  ");
  EXPECT_EQ(Canvas().Focused(), editor);
}

TEST_F(EditorKeys, ShiftTabRemovesAtMostTwoLeadingSpacesAndKeepsTheCaretOnItsText) {
  // The caret moves back by the number of spaces removed, but not past the start of its line. In
  // "x\n  abc\ny" the line starts at 2, so a caret at 3 goes to 2 and not to 3 - 2 = 1, which
  // would be on the line above.
  struct Case {
    std::string text;
    size_t caret;
    std::string want;
    size_t caret_after;
  } cases[] = {
      {" abc", 3, "abc", 2},
      {"     abc", 7, "   abc", 5},
      {"abc", 2, "abc", 2},
      {"x\n  abc\ny", 3, "x\nabc\ny", 2},  // caret inside the spaces stays at the line's start
      {"x\n  abc", 7, "x\nabc", 5},
      {"x\n\tabc", 4, "x\n\tabc", 4},  // only spaces count
  };
  for (const auto& c : cases) {
    editor->SetText(c.text);
    editor->SetCaretOffset(c.caret);
    Key("Tab", ModShift);
    EXPECT_EQ(editor->Text(), c.want) << c.text;
    EXPECT_EQ(editor->CaretOffset(), c.caret_after) << c.text;
    EXPECT_FALSE(editor->Selection()) << c.text;
  }
}

TEST_F(EditorKeys, ShiftTabDropsASelectionAndLeavesShiftSelecting) {
  Start("    key: value");
  // Shift is pressed once and held through the moves and the Tab, because the last check depends
  // on it still being down after the selection was dropped.
  Canvas().KeyPress("LeftShift", ModShift);
  Canvas().KeyPress("Left", ModShift);
  Canvas().KeyPress("Left", ModShift);
  ASSERT_TRUE(editor->Selection());
  Canvas().KeyPress("Tab", ModShift);
  EXPECT_EQ(editor->Text(), "  key: value");
  EXPECT_FALSE(editor->Selection());
  // Shift is still down: the next move selects again.
  Canvas().KeyPress("Left", ModShift);
  EXPECT_TRUE(editor->Selection());
  Canvas().KeyRelease("LeftShift", toolkit::ModNone);
}

TEST_F(EditorKeys, EscapeThenTabLeavesTheEditorEitherWay) {
  Start("a");
  Key("Escape");
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), after);
  EXPECT_EQ(editor->Text(), "a");

  Canvas().Focus(editor);
  Key("Escape");
  // Pressing Shift comes between Escape and Tab here, and must not cancel the Escape, or Shift+Tab
  // would stay in the editor instead of moving back.
  Canvas().KeyPress("LeftShift", ModShift);
  Canvas().KeyPress("Tab", ModShift);
  Canvas().KeyRelease("LeftShift", toolkit::ModNone);
  EXPECT_EQ(Canvas().Focused(), before);
  EXPECT_EQ(editor->Text(), "a");
}

TEST_F(EditorKeys, AnythingBetweenEscapeAndTabKeepsTabTyping) {
  Start("");
  Key("Escape");
  Type("x");
  Key("Tab");
  EXPECT_EQ(editor->Text(), "x  ");
  EXPECT_EQ(Canvas().Focused(), editor);

  // A caret move cancels the Escape just as typing does. Left puts the caret at 2 in "x  ", and
  // two more spaces there make four after the x.
  Key("Escape");
  Key("Left");
  Key("Tab");
  EXPECT_EQ(editor->Text(), "x    ");
  EXPECT_EQ(Canvas().Focused(), editor);
}

TEST_F(EditorKeys, TabWithControlAltOrSuperDoesNothing) {
  Start("a");
  for (auto mods : {ModControl, ModAlt, toolkit::ModSuper, ModControl | ModShift}) {
    Key("Tab", mods);
    EXPECT_EQ(editor->Text(), "a");
    EXPECT_EQ(Canvas().Focused(), editor);
  }
}

TEST_F(EditorKeys, ControlHomeAndEndGoToTheEndsAndDropTheSelection) {
  Start("abc\ndef\nghi");
  // The caret starts in the middle line, so neither end can be reached by simply staying put.
  editor->SetCaretOffset(5);
  Key("A", ModControl);
  ASSERT_TRUE(editor->Selection());
  Key("Home", ModControl);
  EXPECT_EQ(editor->CaretOffset(), 0u);
  EXPECT_FALSE(editor->Selection());
  Key("End", ModControl);
  EXPECT_EQ(editor->CaretOffset(), 11u);
  EXPECT_FALSE(editor->Selection());
  // Control+Up is the entry's: it moves a row like Up.
  Key("Up", ModControl);
  // From offset 11, which is column 3 of the last row, one row up is column 3 of "def": 4 + 3 = 7.
  EXPECT_EQ(editor->CaretOffset(), 7u);
}

TEST_F(EditorKeys, ControlSRunsTheSaveActionOrIsLeftToTheEntry) {
  Start("abc");
  // With no OnSave set the key falls through to the entry, which must not write an "s" either.
  Key("S", ModControl);
  EXPECT_EQ(editor->Text(), "abc");
  int saved = 0;
  editor->OnSave = [&] { ++saved; };
  Key("S", ModControl);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(editor->Text(), "abc");
}

TEST_F(EditorKeys, ASpaceTypedWithControlIsNotWrittenButWithControlAndAltItIs) {
  Start("a");
  // TypeRune carries no modifiers of its own, so what decides is the state left by the key presses
  // and releases before it. That is why they are sent one by one here.
  Canvas().KeyPress("LeftControl", ModControl);
  Canvas().TypeRune(U' ');
  EXPECT_EQ(editor->Text(), "a");
  Canvas().KeyPress("LeftAlt", ModControl | ModAlt);
  Canvas().TypeRune(U' ');
  EXPECT_EQ(editor->Text(), "a ");
  Canvas().KeyRelease("LeftAlt", ModControl);
  Canvas().KeyRelease("LeftControl", toolkit::ModNone);
  Canvas().TypeRune(U' ');
  EXPECT_EQ(editor->Text(), "a  ");
  // A tab character arriving as typed text is dropped; indentation comes from the Tab key alone,
  // as spaces.
  Canvas().TypeRune(U'\t');
  EXPECT_EQ(editor->Text(), "a  ");
}

TEST_F(EditorKeys, EveryChangeIsReportedWithTheWholeText) {
  Start("");
  // The count is taken after Start, whose own SetText may already have been reported. Two letters
  // and a Return then make at least three more reports.
  const int before_typing = changes;
  Type("ab");
  Key("Return");
  EXPECT_EQ(last, "ab\n");
  EXPECT_GE(changes, before_typing + 3);
  editor->SetText("x: 1");
  EXPECT_EQ(last, "x: 1");
  // Setting a whole text also clears the undo history, so undo cannot bring back the text of
  // another file.
  EXPECT_FALSE(editor->CanUndo());
}

// A text set whole (a file opened, an example taken) is shown from its first
// line with the caret there, whatever the text before it scrolled to.
TEST_F(EditorKeys, ANewWholeTextStartsAtItsFirstLineInView) {
  std::string old;
  for (int i = 1; i <= 80; ++i) old += "line_" + std::to_string(i) + ": " + std::string(40, 'x') + "\n";
  Start(old);
  // Resizing the window to the size it already has lays it out again, so the offset read next
  // belongs to the long text.
  h.window->Resize(h.window->GetCanvas().GetSize());
  ASSERT_GT(editor->ScrollArea()->Offset().y, 0) << "the long text should scroll to its end";
  struct Case {
    std::string text;
  };
  // The short text would fit at offset 0 anyway; the second, one line longer than the old, shows
  // that the view really returns to the top.
  for (const Case& c : std::vector<Case>{{"entities:\n  customer:\n    count: 3\n"}, {old + "more: 1\n"}}) {
    Start(old);
    editor->SetText(c.text);
    EXPECT_EQ(editor->CaretOffset(), 0u);
    EXPECT_EQ(editor->LineOfCaret(), 1u);
    EXPECT_EQ(editor->ScrollArea()->Offset(), (toolkit::Point{0, 0}));
  }
}

TEST_F(EditorKeys, KeysAreIgnoredWhileDisabled) {
  Start("a:");
  editor->Disable();
  Key("Return");
  Key("Tab");
  Type("b");
  EXPECT_EQ(editor->Text(), "a:");
  editor->Enable();
  Canvas().Focus(editor);
  Key("Return");
  EXPECT_EQ(editor->Text(), "a:\n  ");
}

using EditorPointer = WithEditor;

// Two quick presses 3 apart count as separate taps and select nothing, while two on the same spot
// select the word under them.
TEST_F(EditorPointer, ADoubleTapPicksAWordOnlyWhenThePressesAreClose) {
  Start("alpha beta gamma");
  const auto at = Canvas().AbsolutePositionOf(*editor);
  ASSERT_TRUE(at);
  const auto text_at = [&](float dx) { return toolkit::Point{at->x + 20 + dx, at->y + 8}; };
  for (float apart : {3.f, 0.f}) {
    editor->SetCaretOffset(0);
    // Moving the time on by a second keeps the presses of one round from pairing with those of the
    // round before.
    Advance(1s);
    Canvas().PointerDown(text_at(0), toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerUp(text_at(0), toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerDown(text_at(apart), toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerUp(text_at(apart), toolkit::ButtonPrimary, toolkit::ModNone);
    if (apart > 2) {
      EXPECT_FALSE(editor->Selection()) << apart;
    } else {
      ASSERT_TRUE(editor->Selection()) << apart;
      EXPECT_EQ(editor->SelectedText(), "alpha");
    }
  }
}

// A # opens a comment only outside quotes and at the start of the line or after a blank, and the
// blank before it is kept. A doubled single quote stays inside its string. In "a\\" the second
// backslash is itself escaped, so the next quote closes the string and the # after it counts.
TEST(EditorRules, WithoutCommentFollowsQuotesAndEscapes) {
  struct Case {
    const char* line;
    const char* kept;
  } cases[] = {
      {"a: b # c", "a: b "},   {"#c", ""},          {"a#b", "a#b"},
      {"'x #y' # z", "'x #y' "}, {"\"x \\\" #y\" #z", "\"x \\\" #y\" "},
      {"'it''s' #n", "'it''s' "}, {"a:\t#b", "a:\t"}, {"\"a\\\\\" #b", "\"a\\\\\" "},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutComment(c.line), c.kept) << c.line;
}

}  // namespace
}  // namespace vesk::parts

namespace vesk::parts {
namespace {

using EditorFrame = testing::WithEditor;

TEST_F(EditorFrame, FramedIsMadeOnceAndHoldsTheGutterLeftOfTheText) {
  EXPECT_EQ(editor->Framed(), framed);
  ASSERT_TRUE(editor->Gutter());
  const auto text_at = Canvas().AbsolutePositionOf(*editor);
  const auto gutter_at = Canvas().AbsolutePositionOf(*editor->Gutter());
  ASSERT_TRUE(text_at && gutter_at);
  // The text begins exactly where the gutter's room ends, with no gap or overlap, and both share
  // the same top so that numbers can line up with rows.
  EXPECT_FLOAT_EQ(text_at->x - gutter_at->x, editor->Gutter()->Room()->min_size.width);
  EXPECT_FLOAT_EQ(text_at->y, gutter_at->y);
  EXPECT_TRUE(editor->GetTextStyle().monospace);
  EXPECT_EQ(editor->GetWrapping(), toolkit::Wrapping::Word);
}

}  // namespace
}  // namespace vesk::parts

namespace vesk::parts {
namespace {

// Wherever the text stands, the gutter shows a number only beside a row in
// view, whole: none in the room above or below the rows.
TEST_F(EditorFrame, TheGutterShowsNumbersOnlyBesideRowsInView) {
  std::string text;
  for (int i = 1; i <= 90; ++i) text += "line " + std::to_string(i) + ": a few words\n";
  Start(text);
  const auto& area = editor->ScrollArea();
  const auto at = Canvas().AbsolutePositionOf(*editor);
  ASSERT_TRUE(at);
  for (int turn = 0; turn < 12; ++turn) {
    SCOPED_TRACE("after " + std::to_string(turn) + " turns");
    // Eight whole turns one way and four of 0.7 back leave the rows at varied offsets, including
    // ones where a row is cut by an edge.
    Canvas().Wheel({at->x + 40, at->y + 40}, 0, turn < 8 ? -1.f : 0.7f);
    // The area's and the numbers' positions are compared without conversion, so both have to be
    // measured from the same origin. The 0.01 below only allows for float rounding.
    const float top = area->Position().y, foot = top + area->GetSize().height;
    int shown = 0;
    for (const auto& o : editor->Gutter()->Holder()->Objects()) {
      const auto number = std::dynamic_pointer_cast<toolkit::Text>(o);
      if (!number || !number->Visible()) continue;
      ++shown;
      EXPECT_GE(number->Position().y, top - 0.01f) << number->text << " above the rows";
      EXPECT_LE(number->Position().y + number->GetSize().height, foot + 0.01f) << number->text << " below the rows";
    }
    // Without this the loop would also pass with every number hidden.
    EXPECT_GT(shown, 3);
  }
}

}  // namespace
}  // namespace vesk::parts
