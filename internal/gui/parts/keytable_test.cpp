#include "internal/gui/parts/keytable.h"

#include <gtest/gtest.h>

#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::TableCellID;

class KeyTableTest : public testing::WithApp {
 protected:
  void SetUp() override {
    WithApp::SetUp();
    table = NewKeyTable([this] { return std::pair{rows, 4}; }, [] { return paint::TableCell(); },
                        [](TableCellID id, const toolkit::Object& cell) {
                          paint::SetTableCell(cell, std::to_string(id.row) + ":" + std::to_string(id.col));
                        },
                        [this](bool on) { focus.push_back(on); });
    table->on_highlighted = [this](TableCellID id) { highlighted.push_back(id); };
    table->on_selected = [this](TableCellID id) { selected.push_back(id); };
    before = NewButton("Before", nullptr);
    auto root = toolkit::NewWithoutLayout({before, table->Framed()});
    h.window->SetContent(root);
    before->Move({0, 0});
    before->Resize({100, 34});
    root->Objects()[1]->Move({0, 40});
    root->Objects()[1]->Resize({900, 400});
  }
  // The middle of a cell in view, on the canvas.
  toolkit::Point At(TableCellID id) {
    const auto t = *Canvas().AbsolutePositionOf(*table);
    float x = 0;
    for (int c = 0; c < id.col; ++c) x += table->ColumnWidth(c);
    return {t.x + x + table->ColumnWidth(id.col) / 2,
            t.y + table->ScrollArea()->Position().y + table->RowHeight() * (static_cast<float>(id.row) + 0.5f) -
                table->ScrollArea()->Offset().y};
  }
  void TapAt(toolkit::Point p) {
    Canvas().PointerMove(p);
    Canvas().PointerDown(p, toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerUp(p, toolkit::ButtonPrimary, toolkit::ModNone);
  }

  int rows = 1000;
  std::shared_ptr<KeyTable> table;
  std::shared_ptr<Button> before;
  std::vector<bool> focus;
  std::vector<TableCellID> highlighted, selected;
};

TEST_F(KeyTableTest, TheStretchColumnTakesWhatTheOthersLeaveButNeverLessThanGiven) {
  table->Widths({200, 184, 216, 148}, 0);
  struct Row {
    float width;
    float want[4];
  };
  const Row cases[] = {{900, {352, 184, 216, 148}}, {600, {200, 184, 216, 148}}, {1000, {452, 184, 216, 148}}};
  for (const Row& r : cases) {
    table->Resize({r.width, 400});
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(table->ColumnWidth(c), r.want[c]) << r.width << " col " << c;
  }
  // Given before the table has a size, the widths still stretch at the next one.
  auto later = NewKeyTable([] { return std::pair{3, 2}; }, [] { return paint::TableCell(); }, nullptr, nullptr);
  later->Widths({100, 50}, 1);
  later->Resize({400, 200});
  EXPECT_FLOAT_EQ(later->ColumnWidth(1), 300);
}

// Narrower than its given widths, the table first takes the room from the
// columns that give way, each in turn down to its least, and only then
// scrolls sideways; the stretching column may be the first to give.
TEST_F(KeyTableTest, TheColumnThatGivesWayNarrowsBeforeTheTableScrollsSideways) {
  struct Row {
    float width;
    float want[4];
    bool sideways;
  };
  struct Setup {
    const char* what;
    std::vector<std::pair<int, float>> yielding;
    std::vector<Row> rows;
  };
  const Setup setups[] = {
      {"the second column alone",
       {{1, 120}},
       {{900, {352, 184, 216, 148}, false},
        {748, {200, 184, 216, 148}, false},
        {740, {200, 176, 216, 148}, false},
        {716, {200, 152, 216, 148}, false},
        {684, {200, 120, 216, 148}, false},
        {600, {200, 120, 216, 148}, true},
        {800, {252, 184, 216, 148}, false}}},
      {"the stretching column, then the second",
       {{0, 160}, {1, 120}},
       {{900, {352, 184, 216, 148}, false},
        {748, {200, 184, 216, 148}, false},
        {740, {192, 184, 216, 148}, false},
        {708, {160, 184, 216, 148}, false},
        {700, {160, 176, 216, 148}, false},
        {644, {160, 120, 216, 148}, false},
        {600, {160, 120, 216, 148}, true},
        {800, {252, 184, 216, 148}, false}}},
  };
  for (const Setup& setup : setups) {
    auto t = NewKeyTable([] { return std::pair{1000, 4}; }, [] { return paint::TableCell(); }, nullptr, nullptr);
    h.window->SetContent(t->Framed());
    t->Widths({200, 184, 216, 148}, 0);
    for (const auto& [column, least] : setup.yielding) t->GivesWay(column, least);
    for (const Row& r : setup.rows) {
      SCOPED_TRACE(std::string(setup.what) + " at " + std::to_string(r.width));
      t->Resize({r.width, 400});
      for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(t->ColumnWidth(c), r.want[c]) << "col " << c;
      EXPECT_EQ(t->ScrollArea()->HorizontalBar()->Visible(), r.sideways);
    }
    EXPECT_EQ(t->GivenWidths(), (std::vector<float>{200, 184, 216, 148}));
  }
}

TEST_F(KeyTableTest, AStretchIndexOutsideTheListNeverStretches) {
  for (int stretch : {4, -1, 9}) {
    table->Widths({200, 184, 216, 148}, stretch);
    table->Resize({900, 400});
    EXPECT_FLOAT_EQ(table->ColumnWidth(0), 200) << stretch;
    EXPECT_FLOAT_EQ(table->ColumnWidth(3), 148) << stretch;
    EXPECT_EQ(table->GivenWidths().size(), 4u);
  }
}

TEST_F(KeyTableTest, HoverAndTapNeverReportTheHighlightButTheKeyboardDoes) {
  table->Widths({200, 184, 216, 148}, 0);
  table->Resize({900, 400});
  ASSERT_TRUE(table->HeaderRowShown());
  Canvas().PointerMove(At({2, 1}));
  Canvas().PointerMove(At({3, 1}));
  EXPECT_EQ(table->Hovered(), (TableCellID{3, 1}));
  TapAt(At({4, 2}));
  EXPECT_EQ(Canvas().Focused(), table) << "a tap gives it the keyboard";
  EXPECT_EQ(selected, (std::vector<TableCellID>{{4, 2}}));
  EXPECT_TRUE(highlighted.empty());
  EXPECT_TRUE(table->on_highlighted) << "the callback is back after the tap";

  // The keyboard moves the highlight, and the screen hears of it.
  Key("Down");
  EXPECT_EQ(highlighted, (std::vector<TableCellID>{{5, 2}}));
  // Reached by Tab, the table tells the highlighted cell at once.
  highlighted.clear();
  Canvas().Focus(before);
  Key("Tab");
  ASSERT_EQ(Canvas().Focused(), table);
  EXPECT_EQ(highlighted, (std::vector<TableCellID>{{5, 2}}));
}

TEST_F(KeyTableTest, OnFocusAndTheRingFollowTheKeyboard) {
  EXPECT_EQ(table->FocusRing().Frame()->style.radius, 6);
  EXPECT_EQ(table->FocusRing().Frame()->style.stroke.a, 0);
  Canvas().Focus(before);
  Key("Tab");
  ASSERT_EQ(Canvas().Focused(), table);
  EXPECT_EQ(focus, std::vector<bool>{true});
  EXPECT_EQ(table->FocusRing().Frame()->style.stroke, paint::Ink("mark.focus"));
  EXPECT_TRUE(table->Focused());
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), before);
  EXPECT_EQ(focus, (std::vector<bool>{true, false}));
  EXPECT_EQ(table->FocusRing().Frame()->style.stroke.a, 0);
  EXPECT_FALSE(table->Focused());
}

// A table's line is its row: a notch moves the system's number of rows.
TEST_F(KeyTableTest, TheWheelMovesTheTableByTheSystemsLines) {
  const auto kept = WheelLines;
  const toolkit::Point in_table = At({1, 1});
  WheelLines = [] { return 3; };
  Canvas().Wheel(in_table, 0, -1);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y, 3 * table->RowHeight());
  Canvas().Wheel(in_table, 0, 1);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y, 0);
  WheelLines = [] { return 2; };
  Canvas().Wheel(in_table, 0, -1);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y, 2 * table->RowHeight());
  WheelLines = [] { return -1; };
  const float before_page = table->ScrollArea()->Offset().y;
  Canvas().Wheel(in_table, 0, -1);
  // A page is the whole rows in view: the view stops at a row's top.
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y - before_page,
                  static_cast<float>(table->RowsPerPage()) * table->RowHeight());
  WheelLines = kept;
}

// The keys every table has, from a highlight at row 5, column 2 of 1000 rows
// by 4 columns; the highlight ends in view and the screen hears of it.
TEST_F(KeyTableTest, PageHomeAndEndKeysTravelTheTable) {
  table->Widths({200, 184, 216, 148}, 0);
  table->Resize({900, 400});
  const int page = table->RowsPerPage();
  ASSERT_GT(page, 5);
  struct Case {
    const char* key;
    toolkit::Modifier mods;
    TableCellID from, to;
  };
  const Case cases[] = {
      {"Next", toolkit::ModNone, {5, 2}, {5 + page, 2}},
      {"Prior", toolkit::ModNone, {5 + page, 2}, {5, 2}},
      {"Prior", toolkit::ModNone, {5, 2}, {0, 2}},
      {"Next", toolkit::ModNone, {998, 1}, {999, 1}},
      {"Home", toolkit::ModNone, {5, 2}, {5, 0}},
      {"End", toolkit::ModNone, {5, 2}, {5, 3}},
      {"Home", toolkit::ModControl, {500, 2}, {0, 0}},
      {"End", toolkit::ModControl, {5, 2}, {999, 3}},
  };
  Canvas().Focus(before);
  Key("Tab");
  ASSERT_EQ(Canvas().Focused(), table);
  for (const Case& c : cases) {
    // Put the highlight where the case starts: from the top, down by pages
    // and rows.
    Key("Home", toolkit::ModControl);
    for (int r = 0; r < c.from.row % page; ++r) Key("Down");
    for (int p = 0; p < c.from.row / page; ++p) Key("Next");
    for (int col = 0; col < c.from.col; ++col) Key("Right");
    ASSERT_EQ(table->Highlighted(), c.from) << c.key;
    highlighted.clear();
    Key(c.key, c.mods);
    EXPECT_EQ(table->Highlighted(), c.to) << c.key << " " << int(c.mods);
    EXPECT_EQ(highlighted, std::vector<TableCellID>{c.to}) << c.key;
    // The highlighted row is in view.
    const float top = table->RowHeight() * static_cast<float>(c.to.row);
    const float off = table->ScrollArea()->Offset().y;
    EXPECT_GE(top, off - 0.5f) << c.key;
    EXPECT_LE(top + table->RowHeight(), off + table->ScrollArea()->GetSize().height + 0.5f) << c.key;
  }
}

// The bar of a 1000-row table is taken by the pointer: a drag on it moves the
// view and chooses no cell, a press on its track moves a page, and it is long
// enough to be taken.
TEST_F(KeyTableTest, TheBarIsDraggedAndItsTrackPages) {
  h.window->Resize({1000, 600});  // the whole table on the canvas
  table->Widths({200, 184, 216, 148}, 0);
  table->Resize({900, 400});
  auto area = table->ScrollArea();
  const auto bar = area->VerticalBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_GE(bar->GetSize().height, toolkit::Scroll::ShortestBar);
  const auto origin = *Canvas().AbsolutePositionOf(*area);
  const float x = origin.x + area->GetSize().width - 4;
  const auto bar_middle = [&] { return toolkit::Point{x, origin.y + bar->Position().y + bar->GetSize().height / 2}; };
  const float rest = bar->GetSize().width;

  // Hovered, the bar widens; pressed and dragged half the track down, the view
  // follows to the middle of the content.
  Canvas().PointerMove(bar_middle());
  EXPECT_GT(bar->GetSize().width, rest) << "the hovered bar stays thin";
  const toolkit::Point from = bar_middle();
  Canvas().PointerDown(from, toolkit::ButtonPrimary, toolkit::ModNone);
  const float travel = area->GetSize().height - bar->GetSize().height;
  // The pointer leaves the track sideways while dragging; the drag holds.
  Canvas().PointerMove({from.x - 300, from.y + travel / 2});
  const float whole = area->Content()->GetSize().height - area->GetSize().height;
  EXPECT_NEAR(area->Offset().y, whole / 2, table->RowHeight() / 2 + 1);  // at the nearest row's top
  EXPECT_EQ(bar->style.fill.a, 255) << "the dragged bar looks taken";
  Canvas().PointerMove({from.x, from.y + travel + 50});
  EXPECT_FLOAT_EQ(area->Offset().y, whole) << "dragged past the end, the view stops at the end";
  Canvas().PointerUp({from.x, from.y + travel + 50}, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_TRUE(selected.empty()) << "a drag on the bar chose a cell";
  EXPECT_TRUE(highlighted.empty());
  EXPECT_FALSE(table->Hovered()) << "a hover went to a cell under the dragging pointer";

  // A press on the track above the bar moves a page up; below it, a page down.
  const float at_end = area->Offset().y;
  const float page = static_cast<float>(table->RowsPerPage()) * table->RowHeight();
  TapAt({x, origin.y + 5});
  EXPECT_FLOAT_EQ(area->Offset().y, at_end - page);
  TapAt({x, origin.y + area->GetSize().height - 2});
  EXPECT_FLOAT_EQ(area->Offset().y, at_end);
  EXPECT_TRUE(selected.empty()) << "a press on the track chose a cell";

  // Off the track, the bar is thin again.
  Canvas().PointerMove(At({1, 1}));
  EXPECT_FLOAT_EQ(bar->GetSize().width, rest);
}

}  // namespace
}  // namespace vesk::parts
