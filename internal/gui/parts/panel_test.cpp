/*
 * Drives the choice panel through its public calls and the widgets it puts in a window, and checks
 * what is visible, in which order, which row is current and what size the panel asks for. The
 * fixture records picks, closings and shape changes in members that the tests read afterwards.
 * Search text goes in through SetText on the search field; keys go either straight to the panel or
 * through the canvas to the focused field. Rows keep the index they were given, while Order and
 * the list's objects follow the search, so the helpers offer both views. FillCounts is checked on
 * its own, without a panel.
 */
#include "internal/gui/parts/panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "internal/gui/paint/option.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

// CountedOne is left empty here, so a panel with these words falls back on Counted even for a
// total of one ("1 kinds").
const PanelWords kQuickWords{"Type to filter, for example pesel or bank", "kinds", "%d of %d match", "Enter to pick",
                             "Nothing matches. Try a shorter word, or a country."};

// 25 generators in five groups, as the quick-values screen lists them; three
// of them speak of PESEL in their value, detail or group.
std::vector<Choice> Generators() {
  std::vector<Choice> out;
  const char* groups[] = {"International", "People", "Places", "Accounts", "Commerce"};
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < 5; ++i) {
      // Values start as the group's first three letters and a number, "Int_0" to "Com_4"; row g *
      // 5 + i is the i-th of group g, so the indices 5 to 7 below are People and 12 and 13 are
      // Places.
      out.push_back({.Value = std::string(groups[g]).substr(0, 3) + "_" + std::to_string(i),
                     .Detail = "A generator of " + std::string(groups[g]),
                     .Note = "",
                     .Group = groups[g]});
    }
  }
  out[5].Value = "pesel";
  out[6].Detail = "The birth date inside a PESEL";
  out[7].Value = "Pesel_Check";
  out[12].Note = "pesel";  // a note is never searched
  out[13].Value = "Pésel";  // accents are not folded
  return out;
}

// Builds a panel inside a test window and gathers what it reports. A test may call Make several
// times: the panel is then replaced, but picked, closed and shaped carry on from their earlier
// contents, so such tests look at the last entry or at a panel's own state.
class PanelTest : public testing::WithApp {
 protected:
  std::shared_ptr<Picker> Make(std::vector<Choice> choices, std::string chosen, PanelWords words = kQuickWords) {
    // The callbacks write into the fixture through this, so they are valid only while the fixture
    // lives.
    panel = NewPicker(std::move(choices), std::move(chosen), std::move(words),
                      [this](const std::string& v) { picked.push_back(v); }, [this] { ++closed; });
    // Set once the panel exists, so filtering done while it is built cannot be counted; a single
    // SetText afterwards gives shaped == 1.
    panel->onShape = [this] { ++shaped; };
    auto root = toolkit::NewWithoutLayout({panel});
    h.window->SetContent(root);
    // The root has no layout, so nothing else places the panel. The size matters to the scrolling
    // test, which needs a list with a real height.
    panel->Move({10, 10});
    panel->Resize({480, 400});
    return panel;
  }
  // The visible values in the order the choices were given, whatever the search did to the list.
  // For "pesel" this gives pesel, Peo_1, Pesel_Check, while ShownInOrder gives pesel, Pesel_Check,
  // Peo_1, because a value that begins with the text goes before a match in the detail.
  std::vector<std::string> ShownValues() const {
    std::vector<std::string> out;
    for (const auto& r : panel->Rows()) {
      // Asks the widget itself and not Row::shown, so a row marked as hidden but still drawn would
      // make the test fail.
      if (r.tap->Visible()) out.push_back(r.choice.Value);
    }
    return out;
  }
  // The shown rows as the list stands them, top to bottom.
  std::vector<std::string> ShownInOrder() const {
    std::vector<std::string> out;
    for (const std::size_t i : panel->Order()) {
      if (panel->Rows()[i].tap->Visible()) out.push_back(panel->Rows()[i].choice.Value);
    }
    return out;
  }
  // Follows Headings(), which keeps the order of the given groups even when a search moves a
  // group's run further up the list. Where a heading really stands has to be read from the list's
  // objects.
  std::vector<std::string> ShownHeadings() const {
    std::vector<std::string> out;
    for (const auto& [heading, group] : panel->Headings()) {
      if (heading->Visible()) out.push_back(group);
    }
    return out;
  }
  std::string CurrentValue() const {
    // Current() is an index into Rows(), not a place in Order(); -1 means no row is current and
    // reads here as an empty value.
    const int c = panel->Current();
    return c < 0 ? "" : panel->Rows()[static_cast<std::size_t>(c)].choice.Value;
  }

  std::shared_ptr<Picker> panel;
  std::vector<std::string> picked;
  // Goes up for a pick as well as for Escape, since picking also dismisses the panel.
  int closed = 0;
  int shaped = 0;
};

TEST_F(PanelTest, TheSearchShowsWhatMatchesAndCountsIt) {
  Make(Generators(), "Pla_4");
  ASSERT_TRUE(panel->Grouped());
  EXPECT_EQ(panel->Foot(), "25 kinds");
  EXPECT_EQ(CurrentValue(), "Pla_4");
  EXPECT_EQ(panel->Search()->PlaceHolder(), kQuickWords.Prompt);
  std::vector<toolkit::Object> before = panel->List()->Objects();
  // A search reorders the list's objects, so both snapshots are sorted and the comparison sees
  // only whether the same widgets are in the list.
  std::sort(before.begin(), before.end());

  // The blanks and capitals are there to show that the text is trimmed and lower-cased before
  // matching.
  panel->Search()->SetText("  PESEL ");
  EXPECT_EQ(ShownValues(), (std::vector<std::string>{"pesel", "Peo_1", "Pesel_Check"}));
  EXPECT_EQ(panel->Foot(), "3 of 25 match");
  EXPECT_EQ(ShownHeadings(), std::vector<std::string>{"People"}) << "headings of other groups hide";
  // The chosen Pla_4 is hidden by this search, so the first row of the list becomes current in its
  // place.
  EXPECT_EQ(CurrentValue(), "pesel");
  EXPECT_EQ(shaped, 1);
  std::vector<toolkit::Object> after = panel->List()->Objects();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before) << "a search only shows, hides and orders the rows made once";

  // A group's name matches every row of it.
  panel->Search()->SetText("commerce");
  EXPECT_EQ(ShownValues().size(), 5u);
  EXPECT_EQ(ShownHeadings(), std::vector<std::string>{"Commerce"});

  // Cleared: every row, and the chosen row is current again.
  panel->Search()->SetText("");
  EXPECT_EQ(ShownValues().size(), 25u);
  EXPECT_EQ(ShownHeadings().size(), 5u);
  EXPECT_EQ(panel->Foot(), "25 kinds");
  EXPECT_EQ(CurrentValue(), "Pla_4");
}

TEST_F(PanelTest, NothingMatchingShowsTheMessageAndEnterDoesNothing) {
  Make(Generators(), "");
  panel->Search()->SetText("zzz");
  EXPECT_FALSE(panel->ScrollArea()->Visible());
  EXPECT_TRUE(panel->NothingMessage()->Visible());
  EXPECT_EQ(panel->Foot(), "0 of 25 match");
  EXPECT_EQ(panel->Current(), -1);
  // With no current row Return neither picks nor closes, so the panel stays open for another
  // search.
  panel->TypedKey({"Return"});
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(ShownHeadings().empty());
  // The height is the panel's own while there is no list to cut.
  EXPECT_FLOAT_EQ(panel->Fitted(123), 123);
  EXPECT_FLOAT_EQ(panel->ContentHeight(), panel->Body()->MinSize().height);
}

TEST_F(PanelTest, NotesAreNotSearchedAndAccentsAreNotFolded) {
  Make(Generators(), "");
  panel->Search()->SetText("pesel");
  const auto shown = ShownValues();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Pla_2"), 0) << "its note says pesel";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Pésel"), 0);
  // Simple lower-casing still applies to the first letter, so "pés" finds "Pésel" although "pesel"
  // does not.
  panel->Search()->SetText("pés");
  EXPECT_EQ(ShownValues(), std::vector<std::string>{"Pésel"});
}

TEST_F(PanelTest, AGroupInterruptedByAChoiceWithoutOneGetsOneHeading) {
  // The list becomes heading A, a1, none, a2, heading B, b. The ungrouped row does not end the run
  // of A, so a2 gets no second heading and B's heading stands at index 4.
  Make({{.Value = "a1", .Group = "A"}, {.Value = "none"}, {.Value = "a2", .Group = "A"}, {.Value = "b", .Group = "B"}},
       "");
  ASSERT_EQ(panel->Headings().size(), 2u);
  EXPECT_EQ(panel->Headings()[0].second, "A");
  EXPECT_EQ(panel->Rows()[0].heading, panel->Headings()[0].first);
  EXPECT_FALSE(panel->Rows()[2].heading);
  // Each heading stands directly before the first row of its run.
  const auto& items = panel->List()->Objects();
  EXPECT_EQ(items[0], panel->Headings()[0].first);
  EXPECT_EQ(items[1], panel->Rows()[0].tap);
  EXPECT_EQ(items[4], panel->Headings()[1].first);
  // Searching for the second A row keeps heading A, which it belongs to.
  panel->Search()->SetText("a2");
  // Heading A was made for row a1, which is now hidden; its visibility has to depend on the whole
  // run and not on the row it stands before.
  EXPECT_EQ(ShownHeadings(), std::vector<std::string>{"A"});
}

TEST_F(PanelTest, TheKeysMoveWithinTheShownRowsAndPick) {
  Make(Generators(), "Int_1");
  panel->Search()->SetText("peo");  // Peo_0 .. Peo_4 but pesel and Pesel_Check: People rows
  // The three values beginning with "peo" come first, then the two that match through their group
  // or detail: Peo_1, Peo_3, Peo_4, pesel, Pesel_Check.
  const auto shown = ShownInOrder();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(CurrentValue(), shown.front());
  // Key sends to the focused widget, so the field must have the focus; it hands the arrows, Enter
  // and Escape on to the panel.
  Canvas().Focus(panel->Search());
  Key("Up");
  EXPECT_EQ(CurrentValue(), shown.front()) << "no wrapping at the top";
  // Four steps reach the last of the five rows; the other two must leave it current.
  for (int i = 0; i < 6; ++i) Key("Down");
  EXPECT_EQ(CurrentValue(), shown.back()) << "no wrapping at the bottom";
  Key("Up");
  EXPECT_EQ(CurrentValue(), shown[3]);
  Key("KP_Enter");
  EXPECT_EQ(picked, std::vector<std::string>{shown[3]});
  EXPECT_EQ(closed, 1);
  Key("Escape");
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(picked.size(), 1u);
  // Other keys edit the search text.
  Key("End");
  Canvas().TypeRune('x');
  EXPECT_EQ(panel->Search()->Text(), "peox");
}

TEST_F(PanelTest, TheSearchPutsTheSameValueFirstThenThoseBeginningWithIt) {
  // As the quick-values screen lists them for en-US: "card" is an account's,
  // after two countries' groups.
  const std::vector<Choice> choices = {
      {.Value = "ssn", .Detail = "Social Security number", .Group = "United States"},
      {.Value = "pl_id_card", .Detail = "Polish identity card number", .Group = "Poland"},
      {.Value = "pesel", .Detail = "Polish personal number", .Group = "Poland"},
      {.Value = "cardinal", .Detail = "A bird", .Group = "People"},
      {.Value = "iban", .Detail = "Bank account number", .Group = "Accounts"},
      {.Value = "card", .Detail = "Test payment card number", .Group = "Accounts"},
      {.Value = "card_id", .Detail = "Card holder", .Group = "Accounts"},
  };
  struct Case {
    std::string typed;
    std::vector<std::string> order;  // the shown rows, top to bottom
    std::vector<std::string> headings;
  };
  // For "card" the Accounts run comes first because it holds the very value, then People with
  // cardinal, which begins with it, then Poland with pl_id_card, which only contains it. Inside
  // Accounts card goes before card_id. The headings column keeps the given group order, as
  // ShownHeadings does.
  const Case cases[] = {
      {"card", {"card", "card_id", "cardinal", "pl_id_card"}, {"Poland", "People", "Accounts"}},
      {" CARD ", {"card", "card_id", "cardinal", "pl_id_card"}, {"Poland", "People", "Accounts"}},
      {"card_", {"card_id"}, {"Accounts"}},
      {"pesel", {"pesel"}, {"Poland"}},
      // No value is the text: those beginning with it first, then the rest.
      {"p", {"pl_id_card", "pesel", "cardinal", "card"}, {"Poland", "People", "Accounts"}},
      {"number", {"ssn", "pl_id_card", "pesel", "iban", "card"}, {"United States", "Poland", "Accounts"}},
      // Cleared: the order they were given in.
      {"", {"ssn", "pl_id_card", "pesel", "cardinal", "iban", "card", "card_id"},
       {"United States", "Poland", "People", "Accounts"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    // A fresh panel for each case, with the first choice as the chosen one, so a search that hides
    // ssn must also move the current row.
    Make(choices, "ssn");
    Canvas().Focus(panel->Search());
    panel->Search()->SetText(c.typed);
    EXPECT_EQ(ShownInOrder(), c.order);
    EXPECT_EQ(ShownHeadings(), c.headings);
    // Each heading still stands right above its rows.
    const auto& items = panel->List()->Objects();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i]->Visible()) continue;
      for (const auto& [heading, group] : panel->Headings()) {
        if (heading != items[i]) continue;
        // Hidden rows stay among the list's objects, so they are passed over to find what is seen
        // directly below the heading.
        std::size_t next = i + 1;
        while (next < items.size() && !items[next]->Visible()) ++next;
        ASSERT_LT(next, items.size());
        // Were the next visible object another heading, no row would own it and the search would
        // end at Rows().end(), failing the check below.
        const auto row = std::find_if(panel->Rows().begin(), panel->Rows().end(),
                                      [&](const Picker::Row& r) { return r.tap == items[next]; });
        ASSERT_NE(row, panel->Rows().end());
        EXPECT_EQ(row->full.Group, group);
      }
    }
    // Return takes the first row; the keys walk the rows as they stand.
    if (c.typed.empty()) continue;
    EXPECT_EQ(CurrentValue(), c.order.front());
    if (c.order.size() > 1) {
      Key("Down");
      EXPECT_EQ(CurrentValue(), c.order[1]);
      Key("Up");
    }
    Key("Return");
    // picked grows from case to case, so only its last entry belongs to this one.
    EXPECT_EQ(picked.back(), c.order.front());
  }
}

TEST_F(PanelTest, ThePlainFormTypesAheadByTheFirstLetterAlone) {
  // No choice has a group, so the panel takes the plain form: no search field, no counts line, and
  // typed letters go to the panel itself.
  Make({{.Value = "alpha"}, {.Value = "Bravo"}, {.Value = "beta"}, {.Value = "charlie"}}, "charlie");
  ASSERT_FALSE(panel->Grouped());
  EXPECT_EQ(panel->Foot(), "");
  EXPECT_EQ(CurrentValue(), "charlie");
  panel->TypedRune('b');
  EXPECT_EQ(CurrentValue(), "Bravo");
  panel->TypedRune('b');
  EXPECT_EQ(CurrentValue(), "Bravo") << "a letter again stays on the same first row";
  // A letter that begins no value leaves the current row where it was.
  panel->TypedRune('Z');
  EXPECT_EQ(CurrentValue(), "Bravo");
  panel->TypedRune('C');
  EXPECT_EQ(CurrentValue(), "charlie");
  panel->TypedKey({"Down"});
  EXPECT_EQ(CurrentValue(), "charlie");
  panel->TypedKey({"Return"});
  EXPECT_EQ(picked, std::vector<std::string>{"charlie"});
}

TEST_F(PanelTest, EmptyAndUnknownChoices) {
  Make({}, "x");
  EXPECT_EQ(panel->Current(), -1);
  panel->TypedKey({"Return"});
  panel->TypedKey({"Down"});
  EXPECT_TRUE(picked.empty());
  EXPECT_TRUE(panel->List()->Objects().empty());

  Make({{.Value = "one"}, {.Value = "two"}}, "three");
  // A chosen value that is not among the choices makes the first row current.
  EXPECT_EQ(CurrentValue(), "one");
  // Indices outside the rows are ignored on both sides, without a pick.
  panel->Pick(5);
  panel->Pick(-1);
  EXPECT_TRUE(picked.empty());
}

TEST_F(PanelTest, WidthsOfTheThreeForms) {
  Make(Generators(), "");
  // The grouped form asks for a fixed width, whether the chooser is wider or narrower; the plain
  // form takes the larger of the chooser's width and its own.
  EXPECT_FLOAT_EQ(panel->Width(600), 480);
  EXPECT_FLOAT_EQ(panel->Width(100), 480);
  Make({{.Value = "one"}, {.Value = "two"}}, "");
  const float own = panel->Body()->MinSize().width;
  EXPECT_FLOAT_EQ(panel->Width(own + 50), own + 50);
  EXPECT_FLOAT_EQ(panel->Width(1), own);
}

TEST_F(PanelTest, FittedEndsAfterAWholeRow) {
  Make({{.Value = "one"}, {.Value = "two"}, {.Value = "three"}, {.Value = "four"}}, "");
  const float row = panel->Rows()[0].tap->MinSize().height;
  ASSERT_EQ(row, paint::OptionHeight);
  // What the body needs besides the rows, found by taking the list's minimum height from the
  // whole.
  const float chrome = panel->Body()->MinSize().height - panel->ScrollArea()->MinSize().height;
  // Four rows have three gaps of 4 between them.
  EXPECT_FLOAT_EQ(panel->ContentHeight(), chrome + 4 * row + 3 * 4);
  // Room for two and a half rows: the list ends after the second.
  EXPECT_FLOAT_EQ(panel->Fitted(chrome + 2.5f * row + 8), chrome + 2 * row + 4);
  // Less than a row: the height as it was.
  EXPECT_FLOAT_EQ(panel->Fitted(chrome + row / 2), chrome + row / 2);
  // Exactly every row.
  EXPECT_FLOAT_EQ(panel->Fitted(panel->ContentHeight()), panel->ContentHeight());
}

TEST_F(PanelTest, RevealScrollsTheLeastDistance) {
  std::vector<Choice> many;
  for (int i = 0; i < 30; ++i) many.push_back({.Value = "v" + std::to_string(i)});
  Make(many, "");
  const float view = panel->ScrollArea()->GetSize().height;
  ASSERT_GT(view, 0);
  // The first row is current at the start, so twelve steps end on index 12.
  for (int i = 0; i < 12; ++i) panel->TypedKey({"Down"});
  const auto& tap = panel->Rows()[12].tap;
  // Scrolling down stops as soon as the row's lower edge meets the lower edge of the view; going
  // back up stops at the row's upper edge.
  EXPECT_FLOAT_EQ(panel->ScrollArea()->Offset().y, tap->Position().y + tap->GetSize().height - view);
  panel->TypedRune('v');  // back to the first row
  EXPECT_FLOAT_EQ(panel->ScrollArea()->Offset().y, 0);
}

TEST_F(PanelTest, AChooserGivenNoWordsSpeaksTheCataloguesDefaults) {
  Make(Generators(), "", PanelWords{});
  EXPECT_EQ(panel->Search()->PlaceHolder(), "Type to filter");
  EXPECT_EQ(panel->Foot(), "25 choices");
  panel->Search()->SetText("pesel");
  EXPECT_EQ(panel->Foot(), "3 of 25 match");
  // A word given is kept; only the empty ones are filled.
  const PanelWords some = Completed({.Prompt = "Find a kind"});
  EXPECT_EQ(some.Prompt, "Find a kind");
  EXPECT_EQ(some.Counted, "choices");
  EXPECT_EQ(some.Matches, "%d of %d match");
  EXPECT_EQ(some.Enter, "Enter to pick");
  EXPECT_EQ(some.Nothing, "Nothing matches. Try a shorter word.");
  // CountedOne is empty in these words and is expected to stay so: a caller's own Counted is not
  // paired with the default singular, which would turn one "kinds" into "1 choice".
  EXPECT_EQ(Completed(kQuickWords), kQuickWords);
}

// The counts line says its noun in the counted form: one for a total of one.
TEST_F(PanelTest, TheCountsLineCountsItsNoun) {
  struct Case {
    int total;
    PanelWords words;
    std::string foot;
  };
  PanelWords quick = kQuickWords;
  quick.CountedOne = "kind";
  const Case cases[] = {
      {1, quick, "1 kind"},
      {2, quick, "2 kinds"},
      {1, PanelWords{}, "1 choice"},
      {3, PanelWords{}, "3 choices"},
      {1, kQuickWords, "1 kinds"},  // a screen that gives no word for one keeps its one noun
  };
  for (const auto& c : cases) {
    std::vector<Choice> some;
    for (int i = 0; i < c.total; ++i) some.push_back({.Value = "v" + std::to_string(i), .Group = "People"});
    Make(some, "", c.words);
    EXPECT_EQ(panel->Foot(), c.foot);
  }
}

TEST(FillCounts, FillsThePlacesInOrder) {
  EXPECT_EQ(FillCounts("%d of %d match", {3, 25}), "3 of 25 match");
  // "%%" uses up no number, so 25 still goes to the second place.
  EXPECT_EQ(FillCounts("%d%% of %d", {3, 25}), "3% of 25");
  // A place with no number left stays as written, and surplus numbers are dropped, as the next
  // line shows.
  EXPECT_EQ(FillCounts("%d of %d", {3}), "3 of %d");
  EXPECT_EQ(FillCounts("no places", {1, 2}), "no places");
}

TEST_F(PanelTest, TheCompactFormCutsDetailsToTheWidthAndRedrawsOnlyWhatChanged) {
  // The dismiss callback is empty, so the Pick at the end also shows that a pick works without
  // one; calling an empty std::function would throw.
  panel = NewSuggestionPanel({{.Value = "iban", .Detail = "International Bank Account Number of a Polish bank"},
                              {.Value = "ssn", .Detail = "Short"},
                              {.Value = "aba", .Detail = "Bank routing number of a bank in the United States", .Note = "US"}},
                             [this](const std::string& v) { picked.push_back(v); }, nullptr);
  h.window->SetContent(toolkit::NewWithoutLayout({panel}));
  ASSERT_TRUE(panel->Compact());
  EXPECT_FALSE(panel->Search());
  // A chooser of width 0 leaves the panel's natural width, the one at which no detail needs
  // cutting.
  const float natural = panel->Width(0);
  EXPECT_GT(natural, 300);
  EXPECT_FLOAT_EQ(panel->Width(natural + 10), natural + 10);
  panel->Resize({260, 200});
  panel->FitDetails(260);
  const auto& long_row = panel->Rows()[0];
  EXPECT_NE(long_row.choice.Detail, long_row.full.Detail);
  EXPECT_TRUE(long_row.choice.Detail.ends_with("\u2026")) << long_row.choice.Detail;
  EXPECT_EQ(panel->Rows()[1].choice.Detail, "Short");
  // A row with a note keeps the note clear of the cut detail.
  const auto& noted = panel->Rows()[2];
  // NameWidth is measured over all three values, as the rows share one name column; the row's own
  // name alone would give a smaller width than the one drawn.
  EXPECT_LE(paint::OptionWidth({.Name = noted.choice.Value, .Detail = noted.choice.Detail, .Note = noted.choice.Note,
                                .NameWidth = paint::OptionNameWidth({"iban", "ssn", "aba"}), .Compact = true}) +
                2 * 8 + 12,
            260.5f);
  // Gives the face a row is drawn with now. A redraw replaces the face, so comparing two of them
  // tells whether the row was drawn again.
  const auto face = [&](int i) {
    return static_cast<FacedRenderer&>(panel->Rows()[static_cast<std::size_t>(i)].tap->Renderer()).Face();
  };
  const auto first = face(0), second = face(1);
  panel->FitDetails(260);
  EXPECT_EQ(face(0), first) << "nothing changed, nothing drawn";
  EXPECT_EQ(face(1), second);
  // The cut starts again from the full detail each time, so a wider panel gets the whole text back
  // and not the shortened one.
  panel->FitDetails(2000);
  EXPECT_EQ(panel->Rows()[0].choice.Detail, panel->Rows()[0].full.Detail);
  EXPECT_NE(face(0), first) << "the row whose detail changed is drawn again";
  EXPECT_EQ(face(1), second);
  panel->Pick(1);
  EXPECT_EQ(picked, std::vector<std::string>{"ssn"});
}

}  // namespace
}  // namespace vesk::parts
