/*
 * Tests the suggestions through a real editor, with a small completer that offers keys or locales
 * by prefix. Typing, keys and taps go in by the helpers of WithEditor, and the results are read
 * from the editor's text and from Suggested(), which is empty while no panel is open. The
 * Suggestions fixture installs the completer for each test; tests that need other offers replace
 * it with their own. The last test checks opensByTyping alone, without an editor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/paint/option.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/editor_test_util.h"

namespace vesk::parts {
namespace {

using testing::WithEditor;
using toolkit::ModControl;
using toolkit::ModShift;
using Words = std::vector<std::string>;

// Digits are not word characters here, so a number ends the word that Offers looks back over.
bool IsWord(char c) { return c == '_' || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Keys at the start of a value, locales after "locale: "; the texts here are
// ASCII, so places are bytes.
Completion Offers(const std::string& text, size_t caret) {
  // Walks back from the caret to the start of the word. For "seed: 1\nlo" with the caret at 10,
  // from stops at 8 and the typed part is "lo".
  size_t from = caret;
  while (from > 0 && IsWord(text[from - 1])) --from;
  const std::string typed = text.substr(from, caret - from);
  std::vector<Offer> all;
  // The test looks at the text before the word, so locales are offered both right after "locale: "
  // and while one is being typed.
  if (text.substr(0, from).ends_with("locale: ")) {
    all = {{{"en-US", "United States"}, "", false}, {{"pl-PL", "Poland"}, "", false}};
  } else {
    all = {{{"seed", "Makes every run give the same rows"}, "", false},
           {{"second", "Another key"}, "", false},
           {{"locale", "Whose names, places and numbers to make"}, "locale: ", true}};
  }
  // The range covers just the typed part, so a taken offer replaces it. With nothing typed the
  // range is empty and every candidate passes the prefix test.
  Completion c{static_cast<long>(from), static_cast<long>(caret), {}};
  for (const auto& o : all) {
    if (o.choice.Value.starts_with(typed)) c.Offers.push_back(o);
  }
  return c;
}

class Suggestions : public WithEditor {
 public:
  void SetUp() override {
    // The base must run first, because it provides the editor used below.
    WithEditor::SetUp();
    editor->Suggest([this](const std::string& text, size_t caret) {
      ++asked;
      return Offers(text, caret);
    });
  }
  int asked = 0;
};

TEST_F(Suggestions, TypingAWordOrASpaceAfterPunctuationOpensThePanel) {
  Type("s");
  EXPECT_EQ(editor->Suggested(), (Words{"seed", "second"}));
  Key("Escape");
  EXPECT_TRUE(editor->Suggested().empty());
  // The space follows the s left in the text by the first step. After a colon the same key opens
  // the panel, with all three keys since no prefix is typed yet.
  Type(" ");
  EXPECT_TRUE(editor->Suggested().empty()) << "a space after a letter";
  Start("x:");
  Type(" ");
  EXPECT_EQ(editor->Suggested(), (Words{"seed", "second", "locale"}));
  Start("");
  Type(".");
  EXPECT_TRUE(editor->Suggested().empty()) << "a full stop";
}

TEST_F(Suggestions, ThePanelFollowsTheTypingAndClosesWhenItsOnlyOfferIsWritten) {
  Type("se");
  EXPECT_EQ(editor->Suggested(), (Words{"seed", "second"}));
  Type("e");
  EXPECT_EQ(editor->Suggested(), Words{"seed"});
  // The word now equals the one offer left, so the panel closes by itself. Control+Space asks
  // explicitly and shows that same offer again.
  Type("d");
  EXPECT_TRUE(editor->Suggested().empty());
  Key("Space", ModControl);
  EXPECT_EQ(editor->Suggested(), Words{"seed"});
  // BackSpace is a key the editor passes on: the panel follows it too.
  Key("BackSpace");
  Key("BackSpace");
  EXPECT_EQ(editor->Suggested(), (Words{"seed", "second"}));
  Type("x");
  EXPECT_TRUE(editor->Suggested().empty()) << "nothing offered";
}

TEST_F(Suggestions, ReturnOrTabTakesTheCurrentOfferAndTypesNothingElse) {
  for (const char* key : {"Return", "Tab", "KP_Enter"}) {
    Start("");
    Type("s");
    Key(key);
    EXPECT_EQ(editor->Text(), "seed") << key;
    EXPECT_TRUE(editor->Suggested().empty()) << key;
  }
  // The current row goes 0, 1, 1, 0, 1, so Return takes the second offer. A second Down that
  // counted past the end would leave Up on the wrong row.
  Start("");
  Type("s");
  Key("Down");
  Key("Down");  // past the end: stays on the last
  Key("Up");
  Key("Down");
  Key("Return");
  EXPECT_EQ(editor->Text(), "second");
}

TEST_F(Suggestions, EscapeClosesAndTheNextTabIndentsShiftTabClosesAndOutdents) {
  Type("s");
  Key("Escape");
  EXPECT_TRUE(editor->Suggested().empty());
  // With the panel closed, Tab is the editor's own again and adds two spaces.
  Key("Tab");
  EXPECT_EQ(editor->Text(), "s  ");
  EXPECT_EQ(Canvas().Focused(), editor);

  Start("  ");
  Type("s");
  ASSERT_FALSE(editor->Suggested().empty());
  // One key does two things here: the panel closes without taking an offer, and the editor still
  // removes the two leading spaces.
  Key("Tab", ModShift);
  EXPECT_TRUE(editor->Suggested().empty());
  EXPECT_EQ(editor->Text(), "s");
}

TEST_F(Suggestions, ATakenOfferIsOnePasteThatOneUndoTakesBackAndTheClipboardIsLeftAlone) {
  h.app->GetClipboard().SetContent("the person's own");
  Start("seed: 1\n");
  Type("lo");
  ASSERT_EQ(editor->Suggested(), Words{"locale"});
  // The offer's written text differs from its value: "lo" at 8 to 10 becomes "locale: ", with the
  // caret after the space.
  Key("Return");
  EXPECT_EQ(editor->Text(), "seed: 1\nlocale: ");
  EXPECT_EQ(editor->CaretOffset(), editor->Length());
  EXPECT_EQ(h.app->GetClipboard().Content(), "the person's own");
  // The offer said More: the values that follow are offered at once, and the
  // first panel's dismissal did not close the new one.
  EXPECT_EQ(editor->Suggested(), (Words{"en-US", "pl-PL"}));
  Key("Down");
  Key("Tab");
  EXPECT_EQ(editor->Text(), "seed: 1\nlocale: pl-PL");
  // Each taken offer is one undo step. The first undo removes "pl-PL", which replaced an empty
  // range, and the second brings "lo" back in place of "locale: ".
  Key("Z", ModControl);
  EXPECT_EQ(editor->Text(), "seed: 1\nlocale: ");
  Key("Z", ModControl);
  EXPECT_EQ(editor->Text(), "seed: 1\nlo");
  EXPECT_EQ(h.app->GetClipboard().Content(), "the person's own");
}

TEST_F(Suggestions, ATapOnAnOfferTakesIt) {
  Type("s");
  const auto panel = editor->Panel();
  ASSERT_TRUE(panel);
  const auto at = Canvas().AbsolutePositionOf(*panel);
  ASSERT_TRUE(at);
  // The second row: below the first by a compact row and the gap.
  const toolkit::Point second{at->x + 30, at->y + panel->GetSize().height - 14};
  Canvas().PointerMove(second);
  Canvas().PointerDown(second, toolkit::ButtonPrimary, toolkit::ModNone);
  Canvas().PointerUp(second, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_EQ(editor->Text(), "second");
  // The tap must not move the keyboard to the panel, or typing could not go on.
  EXPECT_EQ(Canvas().Focused(), editor);
}

TEST_F(Suggestions, ThePanelStandsUnderTheWordOrAboveItNearTheBottom) {
  Type("s");
  auto panel = editor->Panel();
  ASSERT_TRUE(panel);
  const auto area = editor->area();
  // The caret's place is within the scrolled content, so the area's position is added and its
  // scroll offset taken off to get a place in the editor.
  const float row_top = editor->CaretPosition().y + area->Position().y - area->Offset().y;
  const float rh = editor->RowHeight();
  EXPECT_FLOAT_EQ(panel->Position().y, row_top + rh + 4);
  EXPECT_FLOAT_EQ(panel->Position().x, 0) << "the word's left less 20, not below 0";
  EXPECT_GT(panel->GetSize().height, 0);

  std::string many;
  // Two hundred lines push the caret's row to the bottom of the view, where the panel no longer
  // has its room below.
  for (int i = 0; i < 200; ++i) many += "x: 1\n";
  Start(many);
  Type("s");
  panel = editor->Panel();
  ASSERT_TRUE(panel);
  const float low_top = editor->CaretPosition().y + area->Position().y - area->Offset().y;
  // Makes sure the row really is in the lower half, so that the check on the panel standing above
  // means something.
  ASSERT_GT(low_top, editor->GetSize().height / 2);
  EXPECT_FLOAT_EQ(panel->Position().y + panel->GetSize().height, low_top - 4);
  // Cut to whole rows: no more than the rows' own height and the chrome.
  EXPECT_LE(panel->GetSize().height, panel->ContentHeight());
}

// A description is cut only where the editor ends: the panel takes the room
// its whole details need, up to the editor's width.
TEST_F(WithEditor, ThePanelIsAsWideAsItsDetailsUpToTheEditorsWidth) {
  const std::string dialect = "For sql, the database the statements are written for: postgresql, mysql, sqlserver or sqlite";
  const std::string format = "How the rows are written: csv, json or sql";
  // The range is the single typed d, and both offers are returned whatever the text is.
  editor->Suggest([&](const std::string&, size_t caret) {
    return Completion{static_cast<long>(caret) - 1, static_cast<long>(caret),
                      {{{"dialect", dialect}, "", false}, {{"delimiter", format}, "", false}}};
  });
  struct Case {
    float width;  // of the window, and so of the editor
    bool whole;   // the details fit
  };
  const Case cases[] = {{1200, true}, {800, true}, {420, false}};
  for (const auto& c : cases) {
    h.window->Resize({c.width, 600});
    Start("");
    Type("d");
    auto panel = editor->Panel();
    ASSERT_TRUE(panel) << c.width;
    const auto& rows = panel->Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Compares two truths: the detail is unchanged exactly when the case says that it fits, so a
    // cut at 1200 or 800 fails just as a missing cut at 420 does.
    EXPECT_EQ(rows[0].choice.Detail == dialect, c.whole) << c.width << ": " << rows[0].choice.Detail;
    EXPECT_LE(panel->Position().x + panel->GetSize().width, editor->GetSize().width) << c.width;
    if (c.whole) {
      // Every row's face fits whole within the panel.
      const float face = paint::OptionWidth({.Name = "dialect", .Detail = dialect,
                                             .NameWidth = paint::OptionNameWidth({"dialect", "delimiter"}),
                                             .Compact = true});
      EXPECT_GE(panel->GetSize().width, face) << c.width;
    } else {
      EXPECT_TRUE(rows[0].choice.Detail.ends_with("\u2026")) << rows[0].choice.Detail;
      // At 420 the panel must be wider than 336, so a narrow panel with a cut detail does not
      // pass.
      EXPECT_GT(panel->GetSize().width, c.width * 0.8f) << "the panel takes the room there is";
    }
  }
}

TEST_F(Suggestions, ThePanelClosesWhenTheCaretsRowScrollsOutOfSight) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += "x: 1\n";
  Start(many);
  Type("s");
  ASSERT_FALSE(editor->Suggested().empty());
  // The caret stays at the end of the text while the view scrolls away from it. With its row out
  // of sight there is no word to stand at, and the panel closes.
  for (int i = 0; i < 10; ++i) Canvas().Wheel(MiddleOf(*editor), 0, 1);
  EXPECT_TRUE(editor->Suggested().empty());
}

TEST_F(Suggestions, PressesFocusLossSetTextAndDisablingCloseThePanel) {
  const std::function<void()> closers[] = {
      [&] { Click(*editor); },
      [&] { Canvas().Focus(after); },
      [&] { editor->SetText("s"); },
      [&] { editor->Disable(); },
      [&] { Key("Home", ModControl); },
      [&] { Key("A", ModControl); },
  };
  for (const auto& close : closers) {
    // An earlier closer may have disabled the editor or moved the focus, so both are restored
    // before the next one. Enabling comes first so that the editor can take the focus.
    editor->Enable();
    Canvas().Focus(editor);
    Start("");
    Type("s");
    ASSERT_FALSE(editor->Suggested().empty());
    close();
    EXPECT_TRUE(editor->Suggested().empty());
  }
  // A disabled editor must refuse both ways of asking, the key and the direct call.
  editor->Disable();
  Key("Space", ModControl);
  editor->SuggestHere();
  EXPECT_TRUE(editor->Suggested().empty());
}

TEST_F(Suggestions, OffersAreAskedWithTheWholeTextAndTheCaretInCharacters) {
  std::string seen;
  size_t at = 0;
  editor->Suggest([&](const std::string& text, size_t caret) {
    seen = text;
    at = caret;
    return Completion{};
  });
  // The text has 8 characters but 12 bytes in UTF-8, so a caret of 8 shows that places are counted
  // in characters.
  Start("zażółć: ");
  Key("Space", ModControl);
  EXPECT_EQ(seen, "zażółć: ");
  EXPECT_EQ(at, 8u);
  EXPECT_TRUE(editor->Suggested().empty());
}

// A colon or hyphen does not open the panel itself, but a space after it does. The ż row shows
// that letters beyond ASCII count.
TEST(OpensByTyping, LettersDigitsAndPunctuationOpenSpacesOnlyAfterPunctuation) {
  struct Case {
    char32_t typed, before;
    bool opens;
  } cases[] = {
      {U'a', U' ', true},  {U'ż', U' ', true},  {U'7', U' ', true}, {U'_', U' ', true}, {U'{', U' ', true},
      {U'[', U' ', true},  {U',', U' ', true},  {U' ', U':', true}, {U' ', U',', true}, {U' ', U'{', true},
      {U' ', U'[', true},  {U' ', U'-', true},  {U' ', U'a', false}, {U'.', U' ', false}, {U':', U' ', false},
      {U'-', U' ', false}, {U'"', U' ', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opensByTyping(c.typed, c.before), c.opens) << static_cast<int>(c.typed) << " after "
                                                          << static_cast<int>(c.before);
  }
}

}  // namespace
}  // namespace vesk::parts

