// The screen drawn with the window's controls on the headless window: what
// the controls show after the presenter's changes, and the keyboard's road
// through them.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/gui/quickview/testing_test.h"
#include "internal/gui/parts/valuelist.h"
#include "internal/gui/quickview/view.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::quickview {
namespace {

using testing::English;

// A View on a headless window, with fakes for background work and the clipboard. A draw ends only
// when a test runs the work, so a test can look at the screen both before and after its values
// arrive.
struct Shown {
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  toolkit::Headless h;
  std::shared_ptr<View> view;

  explicit Shown(toolkit::Size size = {1280, 800}) {
    auto made = screentest::Headless(size);
    EXPECT_TRUE(made) << made.error().Text();
    h = std::move(*made);
    Services s;
    s.Text = English();
    s.Clipboard = &clipboard;
    s.Read = work.Read();
    // New() has already made the first choices when it returns, so a draw is waiting before the
    // window shows anything.
    view = New(std::move(s));
    screentest::Show(h, view->Content());
  }
  ~Shown() {
    // The window lets go of the content first and the view goes next, while the clipboard and the
    // work it was given still exist.
    h.window->SetContent(nullptr);
    view.reset();
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }
  // Finishes the waiting draws first, then steps the driver, so that the window takes in what the
  // draws changed.
  void Settle() {
    work.RunAll();
    h.driver->Step();
  }
  void Key(std::string_view name, toolkit::Modifier mods = toolkit::ModNone) { screentest::Key(Canvas(), name, mods); }
  void Type(const std::string& s) { screentest::Type(Canvas(), s); }
};

TEST(View, OpensWithTheFirstChoicesInItsControlsAndFillsTheListWhenReady) {
  Shown s;
  EXPECT_EQ(s.view->chooser->Selected(), "ssn");
  EXPECT_EQ(s.view->locales->Selected(), "en-US");
  EXPECT_EQ(s.view->gender->Selected(), "any");
  EXPECT_EQ(s.view->howMany->Text(), "10");
  // The first draw is still waiting, so the controls are filled but the list is empty.
  EXPECT_EQ(s.view->list->Count(), 0);
  s.Settle();
  EXPECT_EQ(s.view->list->Count(), 10);
  // No seed was typed, so the box shows the one drawn for these values.
  EXPECT_EQ(s.view->seedBox->Text(), s.view->model->Seed());
  EXPECT_EQ(s.view->told->Text(), "Each value is drawn on its own, so some may repeat.");
  EXPECT_EQ(s.view->commandBar->Line->Text(), "vesk quick --count 10 --seed " + s.view->model->Seed() + " ssn");
  EXPECT_TRUE(s.view->terminal->Visible());
  // The chooser lists the ranked choices.
  EXPECT_EQ(s.view->chooser->Options().front(), "aba");
  EXPECT_EQ(s.view->chooser->Options().size(), 25u);
  // The aside describes ssn.
  EXPECT_EQ(s.view->about->Objects().size(), 1u);
}

TEST(View, EnterInAFieldAppliesAndARefusalHidesTheBand) {
  Shown s;
  s.Settle();
  s.Canvas().Focus(s.view->howMany);
  // SetText runs the field's handler as typing would, so the presenter knows of the empty count
  // before Enter applies it.
  s.view->howMany->SetText("");
  s.Key(toolkit::KeyReturn);
  s.Settle();
  EXPECT_TRUE(s.view->howMany->Invalid());
  EXPECT_EQ(s.view->told->Text(), "How many is a whole number, such as 10. These are the values from before.");
  // The refused count leaves the ten earlier values on the screen under the note.
  EXPECT_TRUE(s.Canvas().Holds(*s.view->listShown));
  // The count is still empty, and the values kept so far are social security numbers. Nothing can
  // be shown for uuid, so both the list and the command band go.
  s.view->chooser->SetSelected("uuid");
  s.Settle();
  EXPECT_FALSE(s.Canvas().Holds(*s.view->listShown));
  EXPECT_FALSE(s.view->terminal->Visible());
}

TEST(View, AgainDrawsAFreshSeedIntoTheSeedField) {
  Shown s;
  s.Settle();
  const std::string seed = s.view->seedBox->Text();
  s.view->again->OnTapped();
  // The box empties at once; the new seed is written only when the draw ends, which is why the
  // next check comes after Settle.
  EXPECT_EQ(s.view->seedBox->Text(), "");
  s.Settle();
  EXPECT_NE(s.view->seedBox->Text(), seed);
  EXPECT_EQ(s.view->seedBox->Text(), s.view->model->Shown().Seed);
}

TEST(View, TheRowsOfTheSettingsBandFollowTheGenerator) {
  Shown s;
  s.Settle();
  // A control has a position only while it is on the canvas, so this tells whether its row is in
  // the settings band.
  auto holds = [&](const toolkit::Object& o) { return s.Canvas().AbsolutePositionOf(*o).has_value(); };
  EXPECT_FALSE(holds(s.view->gender));
  s.view->chooser->SetSelected("pesel");
  s.Settle();
  EXPECT_TRUE(holds(s.view->gender));
  EXPECT_TRUE(holds(s.view->born));
  EXPECT_FALSE(holds(s.view->locales));
  s.view->chooser->SetSelected("sku");
  s.Settle();
  EXPECT_TRUE(holds(s.view->settingBoxes.at("pattern")));
  EXPECT_EQ(s.view->settingBoxes.at("pattern")->PlaceHolder(), "?\?\?-#####");
}

TEST(View, TheKeyboardReachesEveryControlWithTab) {
  Shown s;
  // Chosen because it adds the gender and birth-date controls to the road.
  s.view->chooser->SetSelected("pesel");
  s.Settle();
  std::vector<toolkit::Object> wanted{s.view->chooser, s.view->howMany, s.view->seedBox, s.view->generate,
                                      s.view->gender,  s.view->born,    s.view->copy,    s.view->again,
                                      s.view->commandBar->Copy};
  s.Canvas().Focus(s.view->chooser);
  // The limit of 30 leaves ample room for the nine controls wanted and whatever else takes the
  // focus between them.
  const auto reached = screentest::TabRoad(s.Canvas(), 30);
  for (const auto& w : wanted) {
    // Only presence is checked here; the test after this one checks the order.
    EXPECT_NE(std::find(reached.begin(), reached.end(), w), reached.end());
  }
}

// Tab follows the screen from top to bottom: the answer's buttons and the
// list come before the command band at the foot.
TEST(View, TabGoesDownTheScreenInTheOrderItReads) {
  Shown s;
  s.Settle();
  s.Canvas().Focus(s.view->chooser);
  const auto reached = screentest::TabRoad(s.Canvas(), 12);
  // Gives the control's place on the road, or the road's length if Tab never reached it.
  const auto at = [&](const toolkit::Object& o) {
    return std::find(reached.begin(), reached.end(), o) - reached.begin();
  };
  const std::vector<toolkit::Object> inOrder{s.view->chooser,  s.view->howMany, s.view->seedBox,
                                             s.view->generate, s.view->copy,    s.view->again,
                                             s.view->commandBar->Copy};
  for (size_t i = 0; i + 1 < inOrder.size(); ++i) {
    // A missing control also fails here, as long as it is not the last: its place is the road's
    // length, and nothing lies beyond that.
    EXPECT_LT(at(inOrder[i]), at(inOrder[i + 1])) << "control " << i << " and the next";
  }
  // The last control needs its own check. If it were missing, its place would be the road's length
  // and the comparison before it would still pass.
  EXPECT_LT(at(inOrder.back()), static_cast<long>(reached.size()));
}

TEST(View, CopyAllAndATappedRowGoToTheClipboardOneConfirmationAtATime) {
  Shown s;
  s.Settle();
  s.view->copy->OnTapped();
  EXPECT_EQ(s.clipboard.Last(), s.view->Value());
  EXPECT_TRUE(s.view->copy->Confirming());
  auto row = std::dynamic_pointer_cast<parts::TapRow>(s.view->list->Built().at(0));
  ASSERT_TRUE(row);
  row->OnTapped();
  EXPECT_EQ(s.clipboard.Last(), s.view->model->Values()[0]);
  // Copying a row ends the button's confirmation, so only the latest copy says it was copied.
  EXPECT_FALSE(s.view->copy->Confirming());
  EXPECT_TRUE(row->Confirmed());
}

TEST(View, TheListsRowIsCopiedFromTheKeyboardAsAClickCopiesIt) {
  struct Case {
    std::string key;
    toolkit::Modifier mods;
  };
  // Three ways to copy the current row: Return, Space and Control with C.
  const Case cases[] = {{"Return", toolkit::ModNone}, {"Space", toolkit::ModNone}, {"C", toolkit::ModControl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new screen for each key, so neither the clipboard nor a confirmation is left over from the
    // case before.
    Shown s;
    s.Settle();
    s.Canvas().Focus(s.view->list);
    // The focused list starts on its first row, so two presses lead to index 2, the third value.
    s.Key("Down");
    s.Key("Down");
    s.Key(c.key, c.mods);
    EXPECT_EQ(s.clipboard.Last(), s.view->model->Values()[2]);
    // The row confirms as a tapped one does, and another ends it.
    std::shared_ptr<parts::TapRow> third, first;
    // Built rows need not stand in the order of the values. Shows() gives the index each one is
    // bound to, and the rows are found by that.
    for (size_t i = 0; i < s.view->list->Built().size(); ++i) {
      auto row = std::dynamic_pointer_cast<parts::TapRow>(s.view->list->Built()[i]);
      if (s.view->list->Shows()[i] == 2) third = row;
      if (s.view->list->Shows()[i] == 0) first = row;
    }
    ASSERT_TRUE(third && first);
    EXPECT_TRUE(third->Confirmed());
    // A tap on another row must end the confirmation that the key began, so both ways of copying
    // share one state.
    first->OnTapped();
    EXPECT_FALSE(third->Confirmed());
    EXPECT_TRUE(first->Confirmed());
  }
}

TEST(View, AValueWiderThanTheListLeavesRoomForTheHint) {
  Shown s;
  s.Settle();
  s.view->chooser->SetSelected("sku");
  // Sixty-four signs, the most a pattern takes, so the values are as long as this field allows.
  s.view->settingBoxes.at("pattern")->SetText(std::string(64, '#'));
  s.view->generate->OnTapped();
  s.Settle();
  ASSERT_EQ(s.view->model->Values().size(), 10u);
  const auto& values = s.view->model->Values();
  for (size_t i = 0; i < s.view->list->Built().size(); ++i) {
    const auto& row = s.view->list->Built()[i];
    const int at = s.view->list->Shows()[i];
    // A built row may be hidden or bound to no value; such a row has no face to compare.
    if (!row->Visible() || at < 0) continue;
    // Both hints are tried, because the list's width has to fit the wider of them.
    for (const char* hint : {"Copy", "Copied"}) {
      // The 2 is the number of digits for ten values, as valuesCard() passes it. With another
      // figure the face measured would not be the one drawn.
      const float face = parts::RowFace(static_cast<size_t>(at), 2, values[static_cast<size_t>(at)], true, hint)->MinSize().width;
      // Half a unit is allowed for rounding in the layout.
      EXPECT_LE(face, row->GetSize().width + 0.5f) << "row " << at << " with " << hint;
    }
  }
}

// At the room the window leaves beside the sidebar at its least size, the
// aside of every tall description stays above the command band, and what
// does not fit is reached by scrolling the aside itself, its last line whole.
TEST(View, TheAsideStaysAboveTheCommandBandAndScrollsAtTheLeastSize) {
  struct Case {
    const char* generator;
    const char* locale;
  };
  const Case cases[] = {{"iban", "pl-PL"}, {"iban", "en-US"}, {"pesel", "pl-PL"},
                        {"postal_code", "pl-PL"}, {"ssn", "en-US"}, {"uuid", "en-US"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.generator) + " in " + c.locale);
    // 780 by 660: the window's 1000 less 220 for the sidebar.
    Shown s({1000 - 220, 660});
    s.Settle();
    // The locale is set before the generator, so the description that opens is the one for this
    // pair.
    s.view->locales->SetSelected(c.locale);
    s.view->chooser->SetSelected(c.generator);
    s.Settle();
    auto& canvas = s.Canvas();
    const auto area = canvas.AbsolutePositionOf(*s.view->aboutScroll);
    ASSERT_TRUE(area);
    // The band's top, or the screen's foot while no command is shown.
    float floor = s.view->content->GetSize().height;
    // A refused pair, such as postal codes in pl-PL, hides the band, and the aside may then reach
    // down to the foot.
    if (s.view->terminal->Visible()) {
      const auto band = canvas.AbsolutePositionOf(*s.view->terminal);
      ASSERT_TRUE(band);
      floor = band->y;
    }
    const float areaBottom = area->y + s.view->aboutScroll->GetSize().height;
    EXPECT_LE(areaBottom, floor + 0.5f) << "the aside runs into the command band";
    ASSERT_EQ(s.view->about->Objects().size(), 1u);
    const auto& face = s.view->about->Objects().front();
    canvas.Focus(s.view->aboutScroll);
    // End scrolls the aside as far as it goes; the extra step lets the window take that in before
    // positions are read.
    s.Key("End");
    s.h.driver->Step();
    const auto seen = canvas.AbsolutePositionOf(*face);
    ASSERT_TRUE(seen);
    // The face's position includes the scrolling. Its lower edge must now lie within the visible
    // area, or its last line could never be read.
    EXPECT_LE(seen->y + face->GetSize().height, areaBottom + 0.5f) << "the aside's end cannot be reached";
  }
}

// The first text object under o whose text is one of those named, with its
// place on the canvas.
std::shared_ptr<toolkit::Text> textIn(const toolkit::Object& o, const std::vector<std::string>& texts) {
  // A hidden object is skipped with everything under it, so a hint that is present but not shown
  // is not found.
  if (!o || !o->Visible()) return nullptr;
  if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o)) {
    // The whole text must match, so a search for "Copy" does not stop at "Copied".
    if (std::find(texts.begin(), texts.end(), t->text) != texts.end()) return t;
  }
  for (const auto& c : o->Children()) {
    if (auto t = textIn(c, texts)) return t;
  }
  return nullptr;
}

// On values wider than the list, the keyboard's row's "Copy" and a copied
// row's "Copied" stand at the list's right edge however far the list is
// moved sideways, inside the view; at the values' end every character lies
// clear of them.
TEST(View, TheRowsHintStandsAtTheListsRightEdgeWhateverTheSidewaysScroll) {
  Shown s;
  s.h.window->Resize({1000, 660});
  s.Settle();
  s.view->chooser->SetSelected("sku");
  // Four characters and sixty signs make the full 64, which gives values wider than the list.
  s.view->settingBoxes.at("pattern")->SetText("SKU-" + std::string(60, '#'));
  s.view->generate->OnTapped();
  s.Settle();
  const auto& list = s.view->list;
  s.Canvas().Focus(list);
  // Focus starts on the first row, so this press leads to the second, index 1.
  s.Key("Down");
  s.Key("Return");  // the second row copied, the keyboard on it
  s.Key("Down");    // and on the third
  s.Settle();
  const auto view_at = *s.Canvas().AbsolutePositionOf(*list);
  const float view_right = view_at.x + list->GetSize().width;
  // If the values fitted, there would be nothing to scroll and the checks below would prove
  // nothing.
  ASSERT_GT(list->Content()->GetSize().width, list->GetSize().width + 40) << "the values fit the list";
  const auto& values = s.view->model->Values();
  struct Case {
    const char* what;
    int rights;  // presses of Right
  };
  // The presses add up, as the list is not moved back between cases: 0, then 3, then 60 more.
  const Case cases[] = {{"at rest", 0}, {"part way", 3}, {"at the end", 60}};
  // Set from the first hint measured and compared with all later ones, so both hints must keep the
  // same distance from the right edge in all three positions.
  std::optional<float> edge;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.rights; ++i) s.Key("Right");
    s.Settle();
    // Row 1 was copied and says "Copied"; row 2 has the keyboard and says "Copy".
    for (const auto& [row_at, hint] : {std::pair{1, "Copied"}, std::pair{2, "Copy"}}) {
      std::shared_ptr<toolkit::Text> shown, value;
      for (std::size_t i = 0; i < list->Built().size(); ++i) {
        // Rows are looked up by the index they show, not by their place among the built ones.
        if (list->Shows()[i] != row_at) continue;
        shown = textIn(list->Built()[i], {hint});
        value = textIn(list->Built()[i], {values[static_cast<std::size_t>(row_at)]});
      }
      ASSERT_TRUE(shown && value) << "row " << row_at;
      const auto at = *s.Canvas().AbsolutePositionOf(*shown);
      const float right = at.x + shown->GetSize().width;
      EXPECT_GE(at.x, view_at.x) << hint;
      EXPECT_LE(right, view_right) << hint << " lies past the list's edge";
      if (!edge) edge = view_right - right;
      EXPECT_NEAR(view_right - right, *edge, 0.5f) << hint << " moved with the rows";
      // Overlap is checked only at the end of the scroll. Before that, the value runs on to the
      // right and may pass under the hint.
      if (c.rights > 0 && list->Offset().x + list->GetSize().width >= list->Content()->GetSize().width - 0.5f) {
        const auto v = *s.Canvas().AbsolutePositionOf(*value);
        // The minimum width is used as the width of the text itself, since the object may have
        // been given more room than that.
        EXPECT_LT(v.x + value->MinSize().width, at.x) << hint << " lies over the value's end";
      }
    }
  }
  // Makes sure the last case really reached the end; otherwise the overlap check above could have
  // been skipped unnoticed.
  EXPECT_GE(list->Offset().x + list->GetSize().width, list->Content()->GetSize().width - 0.5f) << "never reached the end";
}

TEST(View, APasteRefusedByAFieldIsToldAndChangesNothingElse) {
  struct Case {
    const char* name;
    // A function picks the field, because each case makes its own View and no field exists yet
    // when the table is written.
    std::function<std::shared_ptr<EnterField>(View&)> field;
    std::string pasted, told;
  };
  const std::vector<Case> cases = {
      {"count too long", [](View& v) { return v.howMany; }, "12345678",
       "Nothing was pasted. 100000 values is the most this screen shows at once. The command line below takes any "
       "number."},
      {"count not digits", [](View& v) { return v.howMany; }, "12a",
       "Nothing was pasted. How many is a whole number, such as 10."},
      {"seed too long", [](View& v) { return v.seedBox; }, std::string(129, 's'),
       "Nothing was pasted. 128 characters is the most a seed takes."},
      {"born", [](View& v) { return v.born; }, "1990/05/01",
       "Nothing was pasted. A date of birth is written as YYYY-MM-DD."},
      {"pattern with a backslash", [](View& v) { return v.settingBoxes.at("pattern"); }, "PL-\\##",
       "Nothing was pasted. A pattern needs at least one # (a digit), ? (a capital letter) or * (either) and cannot "
       "begin with = + - or @. It takes up to 64 English letters, digits and signs, without a backslash."},
  };
  // The pattern case pastes into a field that is not on the screen: ssn is chosen, yet every
  // setting has its field from the start. The seed of 129 characters is one over the limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shown s;
    s.Settle();
    // A copy, not a reference, so a change to the presenter's values would show in the comparison
    // below.
    const auto values = s.view->model->Values();
    auto field = c.field(*s.view);
    const std::string before = field->Text();
    // The paste comes from a clipboard of its own, apart from the one the screen copies to.
    screentest::FakeClipboard from;
    from.SetContent(c.pasted);
    field->Paste(from);
    EXPECT_EQ(field->Text(), before);
    EXPECT_EQ(s.view->told->Text(), c.told);
    EXPECT_EQ(s.view->model->Values(), values);
    EXPECT_TRUE(s.view->terminal->Visible());
  }
}

TEST(View, TheFramesContentKeepsTheScreenAlive) {
  screentest::FakeWork work;
  auto made = screentest::Headless({1000, 760});
  ASSERT_TRUE(made) << made.error().Text();
  // The View is never held here, only the object Screen() returns. The null clipboard shows that
  // the screen can be built without one.
  toolkit::Object content = Screen(English(), nullptr, work.Read());
  screentest::Show(*made, content);
  // The draw ends after Screen() has returned, so its values arrive only if the content has kept
  // the view and its presenter alive.
  work.RunAll();
  made->driver->Step();
  // Only the content is held: the value list still fills on a new draw.
  std::function<std::shared_ptr<parts::ScrolledRows>(const toolkit::Object&)> listIn =
      [&](const toolkit::Object& o) -> std::shared_ptr<parts::ScrolledRows> {
    // Searches depth first and returns the first value list it meets. The std::function type lets
    // the lambda call itself by name.
    if (auto l = std::dynamic_pointer_cast<parts::ScrolledRows>(o)) return l;
    for (const auto& c : o->Children()) {
      if (auto l = listIn(c)) return l;
    }
    return nullptr;
  };
  auto list = listIn(content);
  ASSERT_TRUE(list);
  // The rows come through changed() and valuesCard(), so a count of 10 means the whole path from
  // presenter to list still works.
  EXPECT_EQ(list->Count(), 10);
  // Takes the content off the window before the locals of this test are destroyed.
  made->window->SetContent(nullptr);
}

}  // namespace
}  // namespace vesk::quickview
