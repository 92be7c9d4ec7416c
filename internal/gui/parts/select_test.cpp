/*
 * Drives a chooser in a test window and checks where its panel lands, which keys and taps open or
 * close it, and what it reports. One table test calls Place directly; the others share the
 * SelectTest fixture, whose Make sets a button and a chooser at known places so that panel
 * positions can be worked out by hand. Keys go through the canvas to whatever holds the focus: the
 * chooser while closed, the panel or its search field while open. Picks reach the changed list
 * through the chooser's callback, so an empty list means that nothing was reported.
 */
#include "internal/gui/parts/select.h"

#include <gtest/gtest.h>

#include <cmath>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::Point;
using toolkit::Size;

// The expected places follow from a gap of 4 to the chooser, a margin of 4 at the room's edges and
// a height limit of 470. With the chooser at 300, the panel can run from 338 to 776, which is 438
// below against 292 above, so it stays below. With the chooser at 500 there are 238 below and 492
// above, so it goes above, ends at 496 and starts at 26.
TEST(Place, BelowWhenThereIsRoomElseAboveFourFromEverything) {
  struct Row {
    const char* what;
    Size room;
    Point at;
    Size wanted;
    float least;
    Placed want;
  };
  const Size chooser{200, 34};
  // In the last row neither side offers the least height of 100: there are 58 below and 92 above.
  // The panel keeps its 100 and starts at 4, overlapping the chooser slightly instead of leaving
  // the room.
  const Row rows[] = {
      {"below", {800, 780}, {10, 100}, {300, 300}, 50, {{10, 138}, {300, 300}}},
      // The Part's example: the chooser's lower edge at 700 in a window 780 high.
      {"above", {800, 780}, {10, 666}, {300, 300}, 50, {{10, 362}, {300, 300}}},
      {"at most 470", {800, 780}, {10, 100}, {300, 900}, 50, {{10, 138}, {300, 470}}},
      {"below, cut to the room", {800, 780}, {10, 300}, {300, 600}, 50, {{10, 338}, {300, 438}}},
      {"above, cut to 470", {800, 780}, {10, 500}, {300, 600}, 50, {{10, 26}, {300, 470}}},
      {"narrowed to the room less 8", {300, 780}, {10, 100}, {400, 100}, 50, {{4, 138}, {292, 100}}},
      {"moved left to end 4 before the edge", {800, 780}, {600, 100}, {300, 100}, 50, {{496, 138}, {300, 100}}},
      {"never left of 4", {300, 780}, {250, 100}, {296, 100}, 50, {{4, 138}, {292, 100}}},
      {"at least the least height, inside the room", {800, 200}, {10, 100}, {300, 300}, 100, {{10, 4}, {300, 100}}},
  };
  for (const Row& r : rows) {
    const Placed got = Place(r.room, r.at, chooser, r.wanted, r.least);
    EXPECT_EQ(got, r.want) << r.what << ": at (" << got.at.x << ", " << got.at.y << ") size " << got.size.width
                           << " x " << got.size.height;
  }
}

class SelectTest : public testing::WithApp {
 protected:
  // A second call puts a fresh button and chooser in the window, with nothing selected, but
  // changed keeps its earlier entries.
  std::shared_ptr<Select> Make(std::vector<std::string> options) {
    chooser = NewSelect(std::move(options), [this](const std::string& v) { changed.push_back(v); });
    before = NewButton("Before", nullptr);
    auto root = toolkit::NewWithoutLayout({before, chooser});
    h.window->SetContent(root);
    // The container has no layout, so each child needs its own place and size. The chooser covers
    // y 60 to 94, which puts a panel below it at 98.
    before->Move({10, 10});
    before->Resize({100, 34});
    chooser->Move({10, 60});
    chooser->Resize({220, 34});
    return chooser;
  }
  // Call this only while the panel is open, since Panel() is dereferenced.
  std::vector<std::string> Values() const {
    std::vector<std::string> out;
    for (const auto& r : chooser->Panel()->Rows()) out.push_back(r.choice.Value);
    return out;
  }

  std::shared_ptr<Select> chooser;
  std::shared_ptr<Button> before;
  std::vector<std::string> changed;
};

TEST_F(SelectTest, OptionsAloneOpenAPlainPanelBelowTheChooser) {
  Make({"csv", "json", "sql"});
  EXPECT_EQ(chooser->PlaceHolder(), "(Select one)");
  Click(*chooser);
  ASSERT_TRUE(chooser->IsOpen());
  EXPECT_FALSE(chooser->Panel()->Grouped());
  EXPECT_EQ(Values(), (std::vector<std::string>{"csv", "json", "sql"}));
  EXPECT_EQ(chooser->Panel()->Rows()[1].choice.Detail, "");
  EXPECT_EQ(Canvas().TopOverlay(), chooser->Overlay());
  EXPECT_EQ(Canvas().Focused(), chooser->Panel());
  EXPECT_EQ(chooser->Panel()->Position(), (Point{10, 60 + 34 + 4}));
  // Three rows fit in the room below, so the panel is not cut and stands at its full content
  // height.
  EXPECT_EQ(chooser->Panel()->GetSize().height, chooser->Panel()->ContentHeight());
  // Down and Return pick the second row; the panel closes and the keyboard
  // is back on the chooser.
  Key("Down");
  Key("Return");
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_EQ(chooser->Selected(), "json");
  EXPECT_EQ(changed, std::vector<std::string>{"json"});
  EXPECT_EQ(Canvas().TopOverlay(), nullptr);
  EXPECT_EQ(Canvas().Focused(), chooser);
  // Open again, the chosen row is current; picking it again tells again.
  Key("Up");
  ASSERT_TRUE(chooser->IsOpen());
  EXPECT_EQ(chooser->Panel()->Current(), 1);
  Key("KP_Enter");
  EXPECT_EQ(changed, (std::vector<std::string>{"json", "json"}));
}

TEST_F(SelectTest, TheShieldAndEscapeCloseWithoutChoosing) {
  Make({"csv", "json", "sql"});
  chooser->SetSelected("sql");
  // Setting the selection may itself report a value; after the clear, an entry can only come from
  // the steps that follow.
  changed.clear();
  Click(*chooser);
  ASSERT_TRUE(chooser->IsOpen());
  // A tap beside the panel lands on the shield.
  Canvas().PointerDown({700, 500}, toolkit::ButtonPrimary, toolkit::ModNone);
  Canvas().PointerUp({700, 500}, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_EQ(chooser->Selected(), "sql");
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(Canvas().Overlays().empty());

  // The second round opens with a typed space instead of a tap and leaves with Escape. Moving
  // through the rows first must not count as a choice.
  Canvas().Focus(chooser);
  Canvas().TypeRune(' ');
  ASSERT_TRUE(chooser->IsOpen());
  Key("Down");
  Key("Escape");
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_EQ(chooser->Selected(), "sql");
  EXPECT_TRUE(changed.empty());
  Advance(std::chrono::milliseconds(10));  // the closed panel is let go on the next turn
}

TEST_F(SelectTest, ATapOnThePanelsPaddingDoesNothing) {
  Make({"csv", "json", "sql"});
  Click(*chooser);
  ASSERT_TRUE(chooser->IsOpen());
  const Point corner = chooser->Panel()->Position();
  // A point 3 inside the corner lies on the panel but on no row. The panel must take the tap
  // itself, or it would fall through to the shield and close the panel.
  Canvas().PointerDown({corner.x + 3, corner.y + 3}, toolkit::ButtonPrimary, toolkit::ModNone);
  Canvas().PointerUp({corner.x + 3, corner.y + 3}, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_TRUE(chooser->IsOpen());
  EXPECT_TRUE(changed.empty());
}

TEST_F(SelectTest, ATapOnARowPicksIt) {
  Make({"csv", "json", "sql"});
  Click(*chooser);
  ASSERT_TRUE(chooser->IsOpen());
  Click(*chooser->Panel()->Rows()[2].tap);
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_EQ(changed, std::vector<std::string>{"sql"});
  Advance(std::chrono::milliseconds(10));
}

TEST_F(SelectTest, TabReachesTheChooserAndItsFaceShowsTheKeyboard) {
  Make({"a", "b"});
  // The cast relies on the chooser's renderer being a FacedRenderer. A redraw makes a new face, so
  // comparing Face() before and after shows whether the state was drawn.
  auto& faced = static_cast<FacedRenderer&>(chooser->Renderer());
  const auto rest = faced.Face();
  Canvas().Focus(before);
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), chooser);
  EXPECT_TRUE(chooser->focused);
  EXPECT_NE(faced.Face(), rest);
  Key("Down");
  EXPECT_TRUE(chooser->IsOpen());
}

// Stepping wraps at both ends: from no choice Left goes to c and then b, while Right goes from no
// choice to a and from c back to a. It works on the closed chooser and must not open the panel.
TEST_F(SelectTest, LeftAndRightStepThroughTheOptions) {
  Make({"a", "b", "c"});
  Canvas().Focus(chooser);
  Key("Left");
  EXPECT_EQ(chooser->Selected(), "c") << "nothing chosen: the last";
  Key("Left");
  EXPECT_EQ(chooser->Selected(), "b");
  Make({"a", "b", "c"});
  Canvas().Focus(chooser);
  Key("Right");
  EXPECT_EQ(chooser->Selected(), "a") << "nothing chosen: the first";
  chooser->SetSelected("c");
  Key("Right");
  EXPECT_EQ(chooser->Selected(), "a");
  EXPECT_FALSE(chooser->IsOpen());
}

TEST_F(SelectTest, ADisabledChooserIgnoresEverything) {
  Make({"a", "b"});
  chooser->Disable();
  // The handlers are called directly, so the refusal tested is the chooser's own and does not
  // depend on the canvas holding input back.
  chooser->Tapped({});
  chooser->TypedRune(' ');
  for (const char* k : {"Up", "Down", "Return", "KP_Enter", "Left", "Right"}) chooser->TypedKey({k});
  EXPECT_FALSE(chooser->IsOpen());
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(chooser->Selected(), "");
}

TEST_F(SelectTest, GroupedChoicesOpenASearchablePanelWhoseFieldHoldsTheKeyboard) {
  Make({});
  std::vector<Choice> choices;
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < 5; ++i) {
      choices.push_back({.Value = "kind" + std::to_string(g * 5 + i), .Detail = "detail", .Group = "G" + std::to_string(g)});
    }
  }
  // Three choices hold the word, each in a different field and case: 3 in its detail, 9 as its
  // whole value and 20 in its group. The search must look at all three fields and ignore case to
  // count 3 of 25.
  choices[3].Detail = "PESEL";
  choices[9].Value = "pesel";
  choices[20].Group = "Pesel cards";
  chooser->SetChoices(choices, {});
  EXPECT_EQ(chooser->Options().size(), 25u);
  EXPECT_EQ(chooser->Options()[9], "pesel");
  Canvas().Focus(chooser);
  Key("Return");
  ASSERT_TRUE(chooser->IsOpen());
  const auto panel = chooser->Panel();
  ASSERT_TRUE(panel->Grouped());
  EXPECT_EQ(panel->GetSize().width, 480);
  EXPECT_EQ(Canvas().Focused(), panel->Search());
  EXPECT_EQ(panel->Search()->PlaceHolder(), "Type to filter") << "the catalogue's words for a chooser given none";
  EXPECT_EQ(panel->Foot(), "25 choices");

  // The runes go to whatever has the focus, so this also shows that opening the panel gave the
  // keyboard to the search field. After the filter, row 0 is pesel and row 1 is kind3, which is
  // why Down, Up and Return report pesel.
  for (char32_t c : std::u32string(U"pesel")) Canvas().TypeRune(c);
  EXPECT_EQ(panel->Foot(), "3 of 25 match");
  const float fitted = panel->GetSize().height;
  EXPECT_FLOAT_EQ(fitted, panel->Fitted(panel->ContentHeight())) << "fitted again after the search";
  // Every focusable part of the open panel is reached with Tab, and only they.
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), panel);
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), panel->Search());
  // The value that is the word stands first, then the others that hold it.
  Key("Down");
  EXPECT_EQ(panel->Rows()[static_cast<std::size_t>(panel->Current())].choice.Value, "kind3");
  Key("Up");
  Key("Return");
  EXPECT_EQ(changed, std::vector<std::string>{"pesel"});
  EXPECT_FALSE(chooser->IsOpen());
  Advance(std::chrono::milliseconds(10));
}

// Forty rows would need 40 * 44 - 4 = 1756, far more than the limit, so the panel must be cut. Its
// lower edge has to stay 4 above the chooser after the cut.
TEST_F(SelectTest, APanelAboveIsCutToWholeRowsAndEndsFourAboveTheChooser) {
  std::vector<std::string> options;
  for (int i = 0; i < 40; ++i) options.push_back("option " + std::to_string(i));
  Make(options);
  h.window->Resize({800, 780});
  chooser->Move({10, 666});  // its lower edge at 700
  chooser->Open();
  ASSERT_TRUE(chooser->IsOpen());
  const auto panel = chooser->Panel();
  const float bottom = panel->Position().y + panel->GetSize().height;
  EXPECT_FLOAT_EQ(bottom, 666 - 4);
  EXPECT_LE(panel->GetSize().height, PanelTallest);
  EXPECT_FLOAT_EQ(panel->GetSize().height, panel->Fitted(panel->GetSize().height));
  // The list ends after a whole row: the chrome plus rows of 40 and gaps of 4.
  const float chrome = panel->Body()->MinSize().height - panel->ScrollArea()->MinSize().height;
  const float rows = panel->GetSize().height - chrome;
  // With n whole rows the height is 40n + 4(n - 1) = 44n - 4, so adding 4 gives a multiple of 44.
  EXPECT_FLOAT_EQ(std::fmod(rows + 4, 44), 0) << rows;
  // Less than one row and gap may be left unused, so the cut does not drop a row that would have
  // fitted.
  EXPECT_GT(rows, 470 - chrome - 44);
}

TEST_F(SelectTest, OpeningAChooserOnNoWindowDoesNothing) {
  auto alone = NewSelect({"a"}, nullptr);
  alone->Open();
  EXPECT_FALSE(alone->IsOpen());
  // Closing with no panel open must also be harmless.
  alone->ClosePanel();
}

TEST_F(SelectTest, TheFaceKeepsOneWidthAndFollowsTheState) {
  Make({"a", "a much longer option"});
  auto& faced = static_cast<FacedRenderer&>(chooser->Renderer());
  // The least width has to allow for the longest option from the start; otherwise choosing it
  // would widen the chooser and shift its neighbours.
  const float width = faced.MinSize().width;
  chooser->SetSelected("a much longer option");
  EXPECT_FLOAT_EQ(faced.MinSize().width, width);
  const auto rest = faced.Face();
  chooser->MouseIn({});
  EXPECT_NE(faced.Face(), rest) << "drawn anew on hover";
}

}  // namespace
}  // namespace vesk::parts
