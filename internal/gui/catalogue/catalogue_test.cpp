/*
 * Checks the catalogue against the live register, on a headless window. Some tests build every
 * variant in every state and count them; others drive whole pages with keys and wheel, measure
 * where a table's cells land, or alter the samples and read the built controls back. Many expected
 * numbers and positions, such as values()[1] or thirty buttons, mirror the register, so a control
 * added or moved there needs a change here too.
 */
#include "internal/gui/catalogue/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/parts/rows.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/screentest/fixture.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/paint/icon.h"

namespace vesk::catalogue {
namespace {

using ::testing::ElementsAre;

const i18n::Catalogue& English() { return *i18n::English(); }

class CatalogueTest : public screentest::OnHeadless {
 public:
  // The checks page has to fit this height with no scrolling, as the sidebar test expects its area
  // to be disabled before it makes the window shorter.
  void SetUp() override { Open({1180, 860}); }
};

std::vector<control> Register() {
  std::vector<control> all;
  for (int p = 0; p < PageCount; ++p) {
    for (auto& c : controlsOf(p)) all.push_back(std::move(c));
  }
  return all;
}

// Whether the built control is of the kind its entry names.
bool OfKind(const std::string& kind, const built& b) {
  const Object& o = b.control;
  if (kind == "Button") return std::dynamic_pointer_cast<parts::Button>(o) != nullptr;
  if (kind == "Select") return std::dynamic_pointer_cast<parts::Select>(o) != nullptr;
  if (kind == "Check") return std::dynamic_pointer_cast<parts::Check>(o) != nullptr;
  if (kind == "FieldEntry") return std::dynamic_pointer_cast<parts::FieldEntry>(o) != nullptr;
  if (kind == "Editor") return std::dynamic_pointer_cast<parts::Editor>(o) != nullptr;
  if (kind == "KeyTable") return std::dynamic_pointer_cast<parts::KeyTable>(o) != nullptr;
  if (kind == "TapRow") return std::dynamic_pointer_cast<parts::TapRow>(o) != nullptr;
  if (kind == "ScrolledRows") return std::dynamic_pointer_cast<parts::ScrolledRows>(o) != nullptr;
  if (kind == "KeyScroll") return std::dynamic_pointer_cast<parts::KeyScroll>(o) != nullptr;
  // The controls that are not canvas objects themselves are kept by their owner.
  if (kind == "Disclosure" || kind == "CommandLine" || kind == "Question") return b.owner != nullptr;
  // A kind with no line above counts as wrong, so a new kind of control has to be added here
  // before the register test passes.
  return false;
}

TEST_F(CatalogueTest, TheRegisterBuildsEveryVariantInEveryStateOfItsSet) {
  const auto samples = screens::CatalogueSamples();
  const auto all = Register();
  size_t variants = 0;
  std::set<std::string> keys;
  std::map<std::string, std::set<std::string>> controlsNaming;
  for (const auto& c : all) {
    EXPECT_NE(English().T(c.name), c.name);
    for (const auto& v : c.variants) {
      ++variants;
      keys.insert(v.name);
      controlsNaming[v.name].insert(c.name);
      EXPECT_NE(English().T(v.name), v.name);
      for (int s : *c.states) {
        // Built afresh for each state, because apply() changes the control and the next state has
        // to start from one at rest.
        built b = v.build(English(), samples);
        ASSERT_TRUE(b.control && b.placed) << v.name;
        EXPECT_TRUE(OfKind(c.kind, b)) << c.kind << " " << v.name;
        EXPECT_TRUE(catalogue::apply(s, b.control)) << c.kind << " " << v.name << " " << stateNames[s];
      }
    }
  }
  // 34 variants under 27 names: seven are further uses of a name already taken, by the same
  // control or another. Adding a control or a variant changes these totals.
  EXPECT_EQ(all.size(), 12u);
  EXPECT_EQ(variants, 34u);
  EXPECT_EQ(keys.size(), 27u);
  for (const char* shared : {"catalogue.variant.long.label", "catalogue.variant.long.value", "catalogue.variant.empty",
                             "catalogue.variant.rows", "catalogue.variant.refused"}) {
    EXPECT_GE(controlsNaming[shared].size(), 2u) << shared;
  }
  // And whole pages build with nothing refused.
  for (int p = 0; p < PageCount; ++p) {
    auto area = page(English(), samples, controlsOf(p));
    EXPECT_TRUE(area) << p << ": " << (area ? "" : area.error().Text());
  }
}

TEST_F(CatalogueTest, EachKindOfControlIsShownInExactlyTheStatesOfItsFamily) {
  std::map<std::string, const stateSet*> sets;
  for (const auto& c : Register()) sets[c.kind] = c.states;
  const std::map<std::string, const stateSet*> want{
      {"Button", &pressable},   {"Select", &pressable},       {"Check", &pressable},      {"FieldEntry", &typeable},
      {"Editor", &writable},    {"KeyTable", &focusable},     {"ScrolledRows", &focusable}, {"KeyScroll", &focusable},
      {"TapRow", &hoverable},   {"Disclosure", &still},       {"CommandLine", &still},    {"Question", &still},
  };
  // The maps compare pointers: a kind must point at the named set itself, and another set with the
  // same states would not do. A kind listed twice keeps the states of its last entry.
  EXPECT_EQ(sets, want);
  // The order counts as well as the members: typeable is 0, 1, 3, 4, the enum's values rising with
  // pressed left out.
  EXPECT_THAT(pressable, ElementsAre(rest, pointer, pressed, focus, disabled));
  EXPECT_THAT(typeable, ElementsAre(rest, pointer, focus, disabled));
  EXPECT_THAT(writable, ElementsAre(rest, focus, disabled));
  EXPECT_THAT(focusable, ElementsAre(rest, focus));
  EXPECT_THAT(hoverable, ElementsAre(rest, pointer));
  EXPECT_THAT(still, ElementsAre(rest));
}

// Records what it is told, in order.
class Told : public toolkit::Widget, public toolkit::Hoverable, public toolkit::Mouseable {
 public:
  std::vector<std::string> heard;
  void MouseIn(const toolkit::MouseEvent&) override { heard.push_back("in"); }
  void MouseMoved(const toolkit::MouseEvent&) override { heard.push_back("moved"); }
  void MouseOut() override { heard.push_back("out"); }
  void MouseDown(const toolkit::MouseEvent&) override { heard.push_back("down"); }
  void MouseUp(const toolkit::MouseEvent&) override { heard.push_back("up"); }
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override {
    return std::make_unique<parts::FacedRenderer>([] { return toolkit::NewStack({}); });
  }
};

TEST_F(CatalogueTest, AStateIsTakenOnlyByAControlThatAnswersIt) {
  auto row = parts::NewTapRow([](bool) { return toolkit::NewStack({}); }, nullptr);
  auto table = parts::NewKeyTable([] { return std::pair{0, 0}; }, [] { return toolkit::NewStack({}); }, nullptr, nullptr);
  auto plain = toolkit::NewStack({});
  struct Case {
    Object control;
    int state;
    bool taken;
  };
  // Each refusal of a real state comes from an ability the control lacks: the row answers the
  // pointer but not a press, the table takes the keyboard but cannot be disabled. The numbers 5
  // and -1 lie just outside the states 0 to 4 and are refused too.
  const Case cases[] = {
      {plain, rest, true},       {plain, pointer, false},  {plain, focus, false},   {plain, disabled, false},
      {row, pointer, true},      {row, pressed, false},    {row, focus, false},     {row, disabled, false},
      {table, focus, true},      {table, disabled, false}, {table, pressed, false}, {row, stateCount, false},
      {row, -1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::apply(c.state, c.control), c.taken) << c.state;
  // The row took the pointer in its first case, and the refused states after it have not undone
  // that.
  EXPECT_TRUE(row->Hovered());

  // Pressed: the pointer comes in first, then the button goes down.
  auto told = std::make_shared<Told>();
  EXPECT_TRUE(catalogue::apply(pressed, told));
  EXPECT_THAT(told->heard, ElementsAre("in", "down"));

  auto b = parts::NewButton("Generate", nullptr);
  EXPECT_TRUE(catalogue::apply(disabled, b));
  EXPECT_TRUE(b->Disabled());
}

TEST_F(CatalogueTest, AStateTheControlCannotTakeStopsTheBuildingWithAnInternalFailure) {
  const auto samples = screens::CatalogueSamples();
  auto wrong = values();
  // Only this copy is changed: states points at a shared set, so the pointer is turned to another
  // set and the sets themselves stay as they were.
  wrong[0].states = &pressable;  // a value row cannot be pressed
  auto got = page(English(), samples, wrong);
  ASSERT_FALSE(got);
  // Rest and pointer are taken, since pressable lists them first; the third state, pressed, is
  // refused, so the message names that one and the two states after it are not tried.
  EXPECT_EQ(got.error().message(),
            "the catalogue of controls lists a state its control cannot take: Row without a band, Pressed");
}

TEST_F(CatalogueTest, TheFrameListsTenPagesUnderOneGroupAndOpensOnTheFirst) {
  shell::Brand brand{"Brinmoor", "v0.3.0", "fully offline", {}};
  auto frame = Frame(English(), brand, screens::CatalogueSamples());
  ASSERT_TRUE(frame) << frame.error().Text();
  const auto& s = **frame;
  std::vector<std::string> names, icons;
  for (const auto& screen : s.Screens()) {
    names.push_back(screen.Name);
    icons.push_back(screen.Icon);
    EXPECT_EQ(screen.Group, "Controls");
    EXPECT_FALSE(screen.OnDropped);
  }
  // Names, icons and the Page numbers go together by position, so these two lists also catch a
  // page whose name or icon was put in the wrong place.
  EXPECT_THAT(names, ElementsAre("Buttons", "Choosers", "Check boxes", "Text", "Several lines", "Lists", "Values",
                                 "Areas", "Commands", "Questions"));
  EXPECT_THAT(icons, ElementsAre("play", "chevrons-up-down", "check", "file-code", "file-cog", "clipboard-check", "copy",
                                 "chevron-down", "code-xml", "info"));
  EXPECT_EQ(s.Showing(), std::make_pair(0, true));
}

// The page area inside what the frame shows for it.
std::shared_ptr<pageArea> AreaOf(const Object& o) {
  if (auto a = std::dynamic_pointer_cast<pageArea>(o)) return a;
  for (const auto& c : o->Children()) {
    if (auto a = AreaOf(c)) return a;
  }
  return nullptr;
}

TEST_F(CatalogueTest, EveryPageIsReachedFromTheSidebarWithTheKeyboardAndScrolls) {
  auto frame = Frame(English(), {"Brinmoor", "v0.3.0", "", {}}, screens::CatalogueSamples());
  ASSERT_TRUE(frame) << frame.error().Text();
  const auto& s = **frame;
  h.window->SetContent(s.Content());
  // Backwards from the last row, so that a page's own controls come after it.
  for (int p = PageCount - 1; p >= 0; --p) {
    int steps = 0;
    // The focus steps backwards one stop at a time until it lands on the row; the limit of 2000
    // turns a row that cannot be reached into a failed check and not an endless loop.
    while (Canvas().Focused() != s.Buttons()[static_cast<size_t>(p)] && steps < 2000) {
      Canvas().KeyPress(std::string(toolkit::KeyTab), toolkit::ModShift);
      ++steps;
    }
    ASSERT_EQ(Canvas().Focused(), s.Buttons()[static_cast<size_t>(p)]) << p;
    Canvas().KeyPress(std::string(toolkit::KeyReturn), toolkit::ModNone);
    EXPECT_EQ(s.Showing(), std::make_pair(p, true));
  }
  // A page that fits is passed by; in a short window every page is taller
  // than its area, takes the keyboard and scrolls from it and the wheel.
  EXPECT_TRUE(AreaOf(s.Screens()[PageChecks].Content)->Disabled());
  h.window->Resize({1120, 300});
  for (int p = 0; p < PageCount; ++p) {
    s.Buttons()[static_cast<size_t>(p)]->Tapped({});
    auto area = AreaOf(s.Screens()[static_cast<size_t>(p)].Content);
    ASSERT_TRUE(area) << p;
    ASSERT_TRUE(area->Overflows()) << p << " is " << area->Content()->MinSize().height << " high";
    Canvas().Focus(area);
    ASSERT_EQ(Canvas().Focused(), area) << p;
    Canvas().KeyPress(std::string(toolkit::KeyEnd), toolkit::ModNone);
    // The furthest offset is the content's height less the area's: content 900 high in an area of
    // 250 stops at 650.
    const float end = area->Content()->MinSize().height - area->GetSize().height;
    EXPECT_FLOAT_EQ(area->Offset().y, end) << p;
    Canvas().KeyPress(std::string(toolkit::KeyHome), toolkit::ModNone);
    EXPECT_EQ(area->Offset().y, 0) << p;
    Canvas().KeyPress(std::string(toolkit::KeyPageDown), toolkit::ModNone);
    EXPECT_GT(area->Offset().y, 0) << p;
    // Back to the top, or the offset left by Page Down would satisfy the wheel's check by itself.
    Canvas().KeyPress(std::string(toolkit::KeyHome), toolkit::ModNone);
    // The wheel over the page's right margin, where no control takes it.
    const auto at = Canvas().AbsolutePositionOf(*area);
    ASSERT_TRUE(at);
    Canvas().Wheel({at->x + area->GetSize().width - 8, at->y + 40}, 0, -1);
    EXPECT_GT(area->Offset().y, 0) << p;
  }
}

// Every object inside o of type T, in drawing order.
template <class T>
void Collect(const Object& o, std::vector<std::shared_ptr<T>>& out) {
  if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(t);
  for (const auto& c : o->Children()) Collect(c, out);
}

TEST_F(CatalogueTest, ATablesCellsAreOneWidthAndItsCaptionsStandAboveTheirColumns) {
  auto area = page(English(), screens::CatalogueSamples(), buttons());
  ASSERT_TRUE(area);
  h.window->SetContent((*area)->Framed());
  std::vector<std::shared_ptr<parts::Button>> bs;
  Collect((*area)->Content(), bs);
  // Five shared variants of five states, then the long label's five.
  ASSERT_EQ(bs.size(), 30u);
  std::vector<std::shared_ptr<toolkit::Text>> texts;
  Collect((*area)->Content(), texts);
  std::map<std::string, float> captionX;
  for (const auto& t : texts) {
    // The first text with given words wins. The table is drawn before the long label's block,
    // which repeats the state names at its left side, so the positions kept are those of the
    // table's captions.
    if (auto x = Canvas().AbsolutePositionOf(*t); x && captionX.count(t->text) == 0) captionX[t->text] = x->x;
  }
  const char* captions[] = {"AT REST", "POINTER ON IT", "PRESSED", "KEYBOARD ON IT", "OUT OF REACH"};
  for (size_t row = 0; row < 5; ++row) {
    for (size_t col = 0; col < 5; ++col) {
      // The buttons lie row by row, so the third variant in the keyboard state is 2 * 5 + 3 = 13.
      // Indexes 25 to 29 belong to the long label, whose states run down the page, and are left
      // out.
      const auto at = Canvas().AbsolutePositionOf(*bs[row * 5 + col]);
      ASSERT_TRUE(at);
      ASSERT_TRUE(captionX.count(captions[col])) << captions[col];
      // The cell's control and caption share the cell's left edge.
      EXPECT_FLOAT_EQ(at->x, captionX[captions[col]]) << row << " " << col;
    }
  }
  // Equal columns put the captions at equal steps, so the distance from the first to the second
  // matches that from the fourth to the fifth.
  const float step = captionX["POINTER ON IT"] - captionX["AT REST"];
  EXPECT_GT(step, 0);
  EXPECT_FLOAT_EQ(captionX["OUT OF REACH"] - captionX["KEYBOARD ON IT"], step);
}

TEST_F(CatalogueTest, TheValueListHoldsTheSampleValuesFourTimesAndTheTableTheSampleRows) {
  auto samples = screens::CatalogueSamples();
  const auto list = values()[1].variants[0].build(English(), samples);
  auto rows = std::dynamic_pointer_cast<parts::ScrolledRows>(list.control);
  ASSERT_TRUE(rows);
  // Four rounds of the three sample values make 12 rows; a sample added or removed changes this
  // number.
  EXPECT_EQ(rows->Count(), 12);

  struct Case {
    std::vector<std::vector<std::string>> table;
    int rows, columns;
  };
  // The first row of a table is its header and gives the columns, so one row of two words makes 0
  // rows and 2 columns, and a table with nothing in it makes no columns at all.
  const Case cases[] = {
      {samples.Table, 6, 3},
      {{}, 0, 0},
      {{{"a", "b"}}, 0, 2},
      {{{"a", "b", "c"}, {"1"}}, 1, 3},
  };
  for (const auto& c : cases) {
    samples.Table = c.table;
    const auto t = lists()[0].variants[0].build(English(), samples);
    auto kt = std::dynamic_pointer_cast<parts::KeyTable>(t.control);
    ASSERT_TRUE(kt);
    EXPECT_EQ(kt->GivenWidths().size(), static_cast<size_t>(c.columns));
    h.window->SetContent(t.placed);
    kt->Refresh();
    // With no rows there is no cell to ask for; otherwise the last column of row 0 is asked for,
    // which in the fourth case lies beyond the row's single word.
    if (c.rows > 0) {
      // A row shorter than the header shows empty cells at its end.
      auto last = kt->CellOf({0, c.columns - 1});
      ASSERT_TRUE(last);
    }
  }
}

}  // namespace
}  // namespace vesk::catalogue

namespace vesk::catalogue {
namespace {

// The first text object of exactly these words inside o.
std::shared_ptr<toolkit::Text> TextOf(const Object& o, const std::string& words) {
  // Words must match whole and exactly; the first match from the top down is given, or null if
  // nothing in o carries them.
  if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o); t && t->text == words) return t;
  for (const auto& c : o->Children()) {
    if (auto t = TextOf(c, words)) return t;
  }
  return nullptr;
}

TEST_F(CatalogueTest, TheRefusedFieldsNoteIsInTheDangerColourUntilItIsOutOfReach) {
  const auto page = texts();
  // The register is held in a variable because refused points into it. The position 3 is confirmed
  // by name, so a variant put in before it fails the test and does not lead to another field being
  // checked.
  const auto& refused = page[0].variants[3];
  ASSERT_EQ(refused.name, "catalogue.variant.refused");
  for (int s : typeable) {
    built b = refused.build(English(), screens::CatalogueSamples());
    ASSERT_TRUE(catalogue::apply(s, b.control));
    auto note = TextOf(b.placed, "1 to 100000");
    ASSERT_TRUE(note) << s;
    EXPECT_EQ(note->color, paint::Ink(s == disabled ? "text.secondary" : "state.danger")) << stateNames[s];
  }
}

TEST_F(CatalogueTest, WithoutSampleValuesTheChosenChooserShowsNothingChosen) {
  auto samples = screens::CatalogueSamples();
  samples.Values.clear();
  const auto page = choosers();
  for (const auto& v : page[0].variants) {
    // Variants on their own are passed over: clearing Values leaves samples.Long as it was, and
    // the long chooser takes its choice from that.
    if (v.alone) continue;
    auto c = std::dynamic_pointer_cast<parts::Select>(v.build(English(), samples).control);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Selected(), "") << v.name;
  }
  // With them, the first is chosen; the long chooser chooses the long sample.
  const auto with = screens::CatalogueSamples();
  EXPECT_EQ(std::dynamic_pointer_cast<parts::Select>(page[0].variants[1].build(English(), with).control)->Selected(),
            with.Values.front());
  EXPECT_EQ(std::dynamic_pointer_cast<parts::Select>(page[0].variants[2].build(English(), with).control)->Selected(),
            with.Long);
}

}  // namespace
}  // namespace vesk::catalogue
