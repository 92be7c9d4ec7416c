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

TEST_F(KeyTableTest, TheWheelMovesTheTableByTheSystemsLines) {
  const auto kept = WheelLines;
  WheelLines = [] { return 2; };
  Canvas().Wheel(At({1, 1}), 0, -1);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y, 2 * paint::BodyLine());
  WheelLines = [] { return -1; };
  const float before_page = table->ScrollArea()->Offset().y;
  Canvas().Wheel(At({1, 1}), 0, -1);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Offset().y - before_page, table->ScrollArea()->GetSize().height);
  WheelLines = kept;
}

}  // namespace
}  // namespace vesk::parts
