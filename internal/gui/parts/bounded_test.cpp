/*
 * Checks pasted and bound as plain functions, then Bounded on an entry worked through the keys and
 * clipboard of a headless application. The fixture records each text that gets past the bounds and
 * each refusal, so a row can check what was reported on the way and not just the text left at the
 * end. Each row of the last test gets a new field in the same window.
 */
#include <gtest/gtest.h>

#include "internal/gui/parts/field.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/text/text.h"

namespace vesk::parts {
namespace {

TEST(Pasted, TellsAPasteFromTypingByWhatArrived) {
  struct Row {
    const char* name;
    std::string held, typed;
    int longest;
    Takes takes;
    std::string kept;
    PasteRefusal why;
  };
  // What counts is how much arrived between the common beginning and ending. From "9123" to "9x3"
  // that is the x alone, so pasted takes it although the filter would not. From "91" to "9 45 1"
  // it is " 45 ", trimmed and put back between the 9 and the 1.
  const Row rows[] = {
      {"a keystroke", "12", "12a", 0, Digits, "12a", PasteTaken},
      {"a deletion", "123", "13", 0, Digits, "13", PasteTaken},
      {"a selection replaced by one character", "9123", "9x3", 0, Digits, "9x3", PasteTaken},
      {"digits into digits", "12", "1234", 0, Digits, "1234", PasteTaken},
      {"a foreign paste", "12", "1234a", 0, Digits, "12", PasteForeign},
      {"blanks trimmed before the filter", "", "  42\t", 0, Digits, "42", PasteTaken},
      {"a paste too long", "123456789", "12345678901", 10, Digits, "123456789", PasteTooLong},
      {"exactly the limit", "12345678", "1234567890", 10, Digits, "1234567890", PasteTaken},
      {"no limit", "", std::string(300, '7'), 0, Digits, std::string(300, '7'), PasteTaken},
      {"no filter takes inner blanks", "", "a b\tc", 5, nullptr, "a b\tc", PasteTaken},
      {"over a selection", "9123", "9453", 0, Digits, "9453", PasteTaken},
      {"trimmed in the middle of the text", "91", "9 45 1", 0, Digits, "9451", PasteTaken},
      {"the limit counts characters", "ż", "żółw", 4, nullptr, "żółw", PasteTaken},
      {"characters, not bytes, too long", "ż", "żółwi", 4, nullptr, "ż", PasteTooLong},
      {"a repeated letter is not counted twice", "aa", "aaaa", 0, nullptr, "aaaa", PasteTaken},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [kept, why] = pasted(row.held, row.typed, row.longest, row.takes);
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(why, row.why);
  }
}

TEST(Bound, DropsRefusedCharactersAndStopsAtTheLimit) {
  EXPECT_EQ(bound("1a2b3", 0, Digits), "123");
  EXPECT_EQ(bound("1a2b3", 2, Digits), "12");
  // The first three letters take two bytes each in UTF-8, so a limit counted in bytes would stop
  // after two letters.
  EXPECT_EQ(bound("żółwie", 4, nullptr), "żółw");
  // Ten characters are kept before the x is reached, so the limit stops it ahead of the filter.
  EXPECT_EQ(bound("2024-01-31x", 10, DigitsAndDashes), "2024-01-31");
  EXPECT_EQ(bound("anything", -1, nullptr), "anything");
  EXPECT_FALSE(Digits(U'٣')) << "ASCII digits only";
  // An en dash, a different code point from the hyphen the filter takes.
  EXPECT_FALSE(DigitsAndDashes(U'–'));
}

class BoundedTest : public testing::WithApp {
 public:
  void Make(int longest, Takes takes, std::string start = "") {
    field = NewFieldEntry();
    field->SetText(std::move(start));
    // The order matters. The start text is set first, so this callback does not hear it, and
    // Bounded comes after, since it wraps the callback it finds.
    field->on_changed = [this](const std::string& t) { told.push_back(t); };
    Bounded(*field, longest, std::move(takes), [this](PasteRefusal why) { refusals.push_back(why); });
    Place({Field(field)});
    Canvas().Focus(field);
    // The offset is counted in characters, not bytes; at the end, what a row types or pastes
    // follows the start text.
    field->SetCaretOffset(text::CountRunes(field->Text()));
  }
  // The words arrive as a single change, which is what lets pasted see more than one new character
  // and treat them as a paste.
  void Paste(const std::string& words) {
    h.driver->GetClipboard().SetContent(words);
    Canvas().KeyPress("V", toolkit::ModControl);
  }
  // Each character is a change of its own: typing 34 after "12" passes through "123", so it does
  // not count as a paste.
  void Type(std::u32string runes) {
    for (char32_t r : runes) Canvas().TypeRune(r);
  }

  std::shared_ptr<FieldEntry> field;
  // What the callback wrapped by Bounded heard, oldest first.
  std::vector<std::string> told;
  std::vector<PasteRefusal> refusals;
};

TEST_F(BoundedTest, TheFieldKeepsWhatItTakesAndSaysWhyAPasteWasRefused) {
  struct Row {
    const char* name;
    int longest;
    Takes takes;
    std::string start;
    // Runs after Make, so the field it reaches through the fixture is the row's own.
    std::function<void(BoundedTest&)> act;
    std::string text;
    std::vector<PasteRefusal> refusals;
    // Compared with whole reported texts; empty means there is nothing to check. A text shown
    // briefly and then put right would leave no trace in the final text.
    std::string never_told;  // a text the screen must not see
  };
  // In the row typing past the limit, the 0 makes ten characters and is kept; the 1 makes eleven
  // and is cut off without a refusal, since one character is typing.
  const Row rows[] = {
      {"typing a letter into digits", 0, Digits, "12", [](BoundedTest& t) { t.Type(U"a"); }, "12", {}, "12a"},
      {"typing digits", 0, Digits, "12", [](BoundedTest& t) { t.Type(U"34"); }, "1234", {}, ""},
      {"pasting digits into digits", 0, Digits, "12", [](BoundedTest& t) { t.Paste("34"); }, "1234", {}, ""},
      {"a foreign paste", 0, Digits, "12", [](BoundedTest& t) { t.Paste("34a"); }, "12", {PasteForeign},
       "1234a"},
      {"a single foreign character pasted is typing", 0, Digits, "12", [](BoundedTest& t) { t.Paste("x"); },
       "12", {}, "12x"},
      {"a trimmed paste", 0, Digits, "", [](BoundedTest& t) { t.Paste("  42  "); }, "42", {}, "  42  "},
      {"a paste too long", 10, Digits, "123456789", [](BoundedTest& t) { t.Paste("01"); }, "123456789",
       {PasteTooLong}, "12345678901"},
      {"typing past the limit", 10, Digits, "123456789", [](BoundedTest& t) { t.Type(U"01"); }, "1234567890", {},
       "12345678901"},
      {"a date", 10, DigitsAndDashes, "", [](BoundedTest& t) { t.Paste("2024-01-31"); }, "2024-01-31", {}, ""},
      {"a date with slashes", 10, DigitsAndDashes, "", [](BoundedTest& t) { t.Paste("2024/01/31"); }, "",
       {PasteForeign}, "2024/01/31"},
      {"no limit and no filter", 0, nullptr, "", [](BoundedTest& t) { t.Paste("a seed with blanks"); },
       "a seed with blanks", {}, ""},
      {"a paste over a selection", 0, Digits, "9123",
       [](BoundedTest& t) {
         // Starts after the 9 and extends the selection by two characters, so the paste replaces
         // "12" and keeps the 9 and the 3.
         t.field->SetCaretOffset(1);
         t.Canvas().KeyPress(std::string(toolkit::KeyLeftShift), toolkit::ModNone);
         t.Canvas().KeyPress("Right", toolkit::ModShift);
         t.Canvas().KeyPress("Right", toolkit::ModShift);
         t.Canvas().KeyRelease(std::string(toolkit::KeyLeftShift), toolkit::ModNone);
         // A failure here leaves just this lambda: the paste is skipped, but the row's checks
         // below still run.
         ASSERT_EQ(t.field->SelectedText(), "12");
         t.Paste("45");
       },
       "9453", {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The records belong to the fixture and would otherwise still hold the previous row's entries.
    told.clear();
    refusals.clear();
    Make(row.longest, row.takes, row.start);
    row.act(*this);
    EXPECT_EQ(field->Text(), row.text);
    EXPECT_EQ(refusals, row.refusals);
    if (!row.never_told.empty()) {
      EXPECT_EQ(std::count(told.begin(), told.end(), row.never_told), 0) << "the screen saw " << row.never_told;
    }
    // Holds after a refusal too, because putting the held text back is itself a reported change:
    // refusing "34a" after "12" reports "12". It also guards back() below, which needs at least
    // one element.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), row.text) << "the screen's last word is the text kept";
  }
}

}  // namespace
}  // namespace vesk::parts
