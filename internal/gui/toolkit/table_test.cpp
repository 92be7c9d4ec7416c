#include "internal/gui/toolkit/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/select.h"

namespace vesk::toolkit {
namespace {

std::string Name(TableCellID id) { return std::to_string(id.row) + ":" + std::to_string(id.col); }

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {400, 300});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
    table = std::make_shared<Table>(
        [this] { return std::pair{rows, 3}; },
        [] {
          auto l = std::make_shared<Label>("template");
          l->SetTruncation(Truncation::Ellipsis);
          return l;
        },
        [this](TableCellID id, const Object& cell) {
          ++updates;
          std::static_pointer_cast<Label>(cell)->SetText(Name(id));
        });
    table->ShowHeaderRow([] { return std::make_shared<Label>("head"); },
                         [](TableCellID id, const Object& cell) {
                           std::static_pointer_cast<Label>(cell)->SetText("column " + std::to_string(id.col));
                         });
    table->on_selected = [this](TableCellID id) { selected.push_back(Name(id)); };
    table->on_highlighted = [this](TableCellID id) { highlighted.push_back(Name(id)); };
    for (int c = 0; c < 3; ++c) table->SetColumnWidth(c, 100);
    before = std::make_shared<Select>(std::vector<std::string>{"a"}, nullptr);
    headless.window->SetContent(NewBorder(before, nullptr, nullptr, nullptr, {table}));
  }
  Canvas& canvas() { return headless.window->GetCanvas(); }
  // The canvas point in the middle of a cell in view.
  Point At(TableCellID id) {
    const Point t = *canvas().AbsolutePositionOf(*table);
    const Point off = table->ScrollArea()->Offset();
    const float rh = table->RowHeight();
    return {t.x + 100 * static_cast<float>(id.col) + 50 - off.x,
            t.y + table->ScrollArea()->Position().y + rh * (static_cast<float>(id.row) + 0.5f) - off.y};
  }
  void Tap(Point p) {
    canvas().PointerDown(p, ButtonPrimary, ModNone);
    canvas().PointerUp(p, ButtonPrimary, ModNone);
  }

  Headless headless;
  int rows = 1000;
  int updates = 0;
  std::shared_ptr<Table> table;
  std::shared_ptr<Select> before;
  std::vector<std::string> selected, highlighted;
};

// The inset is room inside each row and column: the rows grow by it, a cell's
// object sits inside it, and a tap on that room still chooses the cell.
TEST_F(TableTest, TheCellInsetIsRoomInsideEachCell) {
  const float bare = table->RowHeight();
  const float head = table->ScrollArea()->Position().y;
  table->SetCellInset(4, 6);
  const float rh = table->RowHeight();
  EXPECT_FLOAT_EQ(rh, bare + 8);
  EXPECT_FLOAT_EQ(table->ScrollArea()->Position().y, head + 8);  // the header row too
  const auto cell = table->CellOf({2, 1});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->Position(), (Point{106, 2 * rh + 4}));
  EXPECT_EQ(cell->GetSize(), (Size{88, rh - 8}));
  const Point t = *canvas().AbsolutePositionOf(*table);
  Tap({t.x + 102, t.y + table->ScrollArea()->Position().y + 2 * rh + 1});  // in the room, not on the object
  EXPECT_EQ(selected, (std::vector<std::string>{"2:1"}));
}

TEST_F(TableTest, CellsExistOnlyForTheRowsInView) {
  const float rh = table->RowHeight();
  ASSERT_GT(rh, 0);
  const float view = table->ScrollArea()->GetSize().height;
  const auto in_view = static_cast<std::size_t>(std::ceil(view / rh));
  EXPECT_EQ(table->CellsMade(), 3 * in_view);
  EXPECT_TRUE(table->CellOf({0, 2}));
  EXPECT_FALSE(table->CellOf(TableCellID{static_cast<int>(in_view) + 1, 0}));
  EXPECT_EQ(std::static_pointer_cast<Label>(table->CellOf({1, 2}))->Text(), "1:2");
  EXPECT_EQ(table->ScrollArea()->Position().y, table->MinSize().height - 32);  // under the header row

  // Scrolling by one row fills one row anew and makes nothing.
  updates = 0;
  table->ScrollArea()->ScrollToOffset({0, rh});
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(table->CellsMade(), 3 * in_view);
  EXPECT_FALSE(table->CellOf({0, 0}));
  const int last = static_cast<int>(in_view);
  EXPECT_EQ(std::static_pointer_cast<Label>(table->CellOf({last, 0}))->Text(), Name({last, 0}));

  // Far down, the header scrolls sideways with the body.
  table->ScrollArea()->ScrollToOffset({50, 500 * rh});
  EXPECT_EQ(std::static_pointer_cast<Label>(table->CellOf({500, 1}))->Text(), "500:1");
  EXPECT_EQ(table->CellsMade(), 3 * in_view + 3);  // a row cut at both ends
  EXPECT_EQ(table->CellOf({500, 1})->Position().x, 100);

  // Fewer rows: the cells of rows gone are let go.
  rows = 2;
  table->Refresh();
  EXPECT_EQ(table->ScrollArea()->Offset(), (Point{0, 0}));
  EXPECT_TRUE(table->CellOf({1, 0}));
  EXPECT_FALSE(table->CellOf({2, 0}));
}

TEST_F(TableTest, TapSelectsWithoutTellingTheHighlightKeysHighlight) {
  // A tap gives the keyboard and selects, and tells no highlight.
  Tap(At({2, 1}));
  EXPECT_TRUE(table->Focused());
  EXPECT_EQ(selected, std::vector<std::string>{"2:1"});
  EXPECT_TRUE(highlighted.empty());
  // The keyboard moves on from the tapped cell.
  canvas().KeyPress("Down", ModNone);
  canvas().KeyPress("Right", ModNone);
  canvas().KeyPress("Right", ModNone);  // the last column: no move, nothing told
  EXPECT_EQ(highlighted, (std::vector<std::string>{"3:1", "3:2"}));
  EXPECT_EQ(selected, std::vector<std::string>{"2:1"});
  canvas().KeyPress("Return", ModNone);
  canvas().TypeRune(' ');
  EXPECT_EQ(selected, (std::vector<std::string>{"2:1", "3:2", "3:2"}));

  // Reaching the table by Tab tells the highlighted cell.
  canvas().Focus(before);
  highlighted.clear();
  canvas().KeyPress("Tab", ModNone);
  ASSERT_TRUE(table->Focused());
  EXPECT_EQ(highlighted, std::vector<std::string>{"3:2"});
}

TEST_F(TableTest, KeysScrollTheHighlightIntoViewAndHoverMarksACell) {
  canvas().Focus(table);
  EXPECT_EQ(highlighted, std::vector<std::string>{"0:0"});
  const float rh = table->RowHeight();
  const float view = table->ScrollArea()->GetSize().height;
  const int down = static_cast<int>(view / rh) + 3;
  for (int i = 0; i < down; ++i) canvas().KeyPress("Down", ModNone);
  EXPECT_EQ(table->Highlighted(), (TableCellID{down, 0}));
  // The highlighted row is the last whole row in view; the view stops at a row's top.
  const float rows_above = std::ceil((rh * static_cast<float>(down + 1) - view) / rh - 1e-3f);
  EXPECT_NEAR(table->ScrollArea()->Offset().y, rows_above * rh, 1e-3);
  for (int i = 0; i < down + 5; ++i) canvas().KeyPress("Up", ModNone);
  EXPECT_EQ(table->Highlighted(), (TableCellID{0, 0}));
  EXPECT_EQ(table->ScrollArea()->Offset().y, 0);

  canvas().PointerMove(At({1, 2}));
  EXPECT_EQ(table->Hovered(), (TableCellID{1, 2}));
  canvas().PointerLeave();
  EXPECT_FALSE(table->Hovered());
  EXPECT_EQ(highlighted.back(), "0:0");  // hovering told nothing
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// The cells that are on the body, whatever rows they show.
std::vector<std::string> Showing(const Table& t) {
  std::vector<std::string> out;
  for (const auto& o : t.ScrollArea()->Content()->Children()) {
    if (auto l = std::dynamic_pointer_cast<Label>(o); l && o->Visible()) out.push_back(l->Text());
  }
  return out;
}

// A key that names the cell already highlighted brings it back into view
// after the view left it, by the wheel or by a smaller window, and tells no
// new highlight.
TEST_F(TableTest, AKeyToTheHighlightedCellShowsItWhereverTheViewWent) {
  struct Case {
    const char* what;
    std::string_view key;
    Modifier mods;
    int row;
    bool smaller;  // the window made shorter, else the view moved away
  };
  const Case cases[] = {
      {"Control+End, the view moved", KeyEnd, ModControl, 999, false},
      {"Control+End, the window shorter", KeyEnd, ModControl, 999, true},
      {"End on the last cell, the view moved", KeyEnd, ModNone, 999, false},
      {"Control+Home, the view moved", KeyHome, ModControl, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless.window->Resize({400, 300});
    canvas().Focus(table);
    canvas().KeyPress(std::string(c.row > 0 ? KeyEnd : KeyHome), ModControl);
    ASSERT_EQ(table->Highlighted(), (TableCellID{c.row, c.row > 0 ? 2 : 0}));
    if (c.smaller) {
      headless.window->Resize({400, 160});
    } else {
      table->ScrollArea()->ScrollToOffset({0, c.row == 0 ? 400 * table->RowHeight() : 0});
    }
    const std::size_t told = highlighted.size();
    canvas().KeyPress(std::string(c.key), c.mods);
    const float rh = table->RowHeight(), top = table->ScrollArea()->Offset().y;
    const float row_top = rh * static_cast<float>(c.row) - top;
    EXPECT_GE(row_top, -0.5f) << "the highlighted row lies above the view";
    EXPECT_LE(row_top + rh, table->ScrollArea()->ShownHeight() + 0.5f) << "the highlighted row lies below the view";
    EXPECT_EQ(highlighted.size(), told) << "the same cell told again";
    canvas().KeyPress(std::string(KeyHome), ModControl);
  }
}

// A view that grows while the rows keep their size shows the rows it now
// holds at once, not at the next turn of the wheel.
TEST_F(TableTest, AResizedViewShowsItsRowsAtOnce) {
  rows = 40;
  headless.window->Resize({400, 60});
  const float rh = table->RowHeight();
  ASSERT_GT(rh, 0);
  headless.window->Resize({400, 300});
  const auto shown = Showing(*table);
  const int wanted = static_cast<int>(std::floor(table->ScrollArea()->GetSize().height / rh));
  for (int r = 0; r < wanted; ++r) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::to_string(r) + ":0"), shown.end()) << "row " << r;
  }
}

// Columns wider than the view bring the sideways bar: the body keeps room
// under its last row for it, so scrolled to the end no row lies under it.
TEST_F(TableTest, TheSidewaysBarNeverCoversTheLastRow) {
  rows = 40;
  for (int c = 0; c < 3; ++c) table->SetColumnWidth(c, 300);
  headless.window->Resize({400, 300});
  const auto& scroll = table->ScrollArea();
  ASSERT_TRUE(scroll->HorizontalBar()->Visible());
  scroll->ScrollToBottom();
  const float bottom_of_last_row = 40 * table->RowHeight() - scroll->Offset().y;
  EXPECT_LE(bottom_of_last_row, scroll->HorizontalBar()->Position().y + 0.01f);
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// However the view is moved, by the bar, a page, a short turn or the keys, it
// stops at the top of a row, so no part of a row shows under the header; at
// the end the last row shows whole.
TEST_F(TableTest, TheViewStopsOnlyAtTheTopOfARow) {
  rows = 200;
  const float rh = table->RowHeight();
  ASSERT_GT(rh, 0);
  const auto& scroll = table->ScrollArea();
  // Room for a whole number of rows and a part of one: the view takes the
  // whole rows, so no row is ever cut at its lower edge.
  headless.window->Resize({400, 300});
  const auto room_for_rows = [&] { return table->GetSize().height - scroll->Position().y; };
  headless.window->Resize({400, 300 + rh / 2 - std::fmod(room_for_rows(), rh)});
  const float room = room_for_rows();
  ASSERT_GT(std::fmod(room, rh), rh / 4);
  const float view = scroll->GetSize().height;
  EXPECT_NEAR(std::remainder(view, rh), 0, 0.01f) << "the view is not whole rows";
  const auto& bar = scroll->VerticalBar();
  const Point corner = *canvas().AbsolutePositionOf(*scroll);
  const float track_x = corner.x + scroll->GetSize().width - 4;
  const auto drag_by = [&](float along) {
    const Point from{track_x, corner.y + bar->Position().y + bar->GetSize().height / 2};
    canvas().PointerMove(from);
    canvas().PointerDown(from, ButtonPrimary, ModNone);
    canvas().PointerMove({from.x, from.y + along});
    canvas().PointerUp({from.x, from.y + along}, ButtonPrimary, ModNone);
  };
  const auto press_below_bar = [&] {
    const Point at{track_x, corner.y + bar->Position().y + bar->GetSize().height + 10};
    canvas().PointerMove(at);
    canvas().PointerDown(at, ButtonPrimary, ModNone);
    canvas().PointerUp(at, ButtonPrimary, ModNone);
  };
  const auto wheel = [&](float notches) { canvas().Wheel({corner.x + 50, corner.y + 50}, 0, notches); };
  const auto key = [&](const char* name, int times, Modifier mods) {
    canvas().Focus(table);
    for (int i = 0; i < times; ++i) canvas().KeyPress(name, mods);
  };
  struct Case {
    const char* what;
    std::function<void()> move;
    std::optional<int> moved;  // rows from where the view stood, when the move has a length of its own
  };
  const int page = static_cast<int>(std::floor(view / rh));
  const Case cases[] = {
      {"the bar dragged a third of the way", [&] { drag_by(view / 3); }, {}},
      {"the bar dragged a little more", [&] { drag_by(7.3f); }, {}},
      {"a press on the track below the bar", press_below_bar, page},
      {"a short turn down", [&] { wheel(-0.1f); }, 1},
      {"a short turn up", [&] { wheel(0.1f); }, -1},
      {"the highlight moved down out of view", [&] { key("Down", page + 4, ModNone); }, {}},
      {"Control+End", [&] { key("End", 1, ModControl); }, {}},
      {"the bar dragged up a little", [&] { drag_by(-5.5f); }, {}},
      {"the bar dragged past the end", [&] { drag_by(5000); }, {}},
  };
  for (const Case& c : cases) {
    const float before = scroll->Offset().y;
    c.move();
    const float at = scroll->Offset().y / rh;
    EXPECT_NEAR(at, std::round(at), 1e-3) << c.what << ": the view stops " << at << " rows down";
    if (c.moved) EXPECT_NEAR((scroll->Offset().y - before) / rh, *c.moved, 1e-3) << c.what;
    // Every row in view whole, from its top to its foot.
    for (int r = 0; r < rows; ++r) {
      if (!table->CellOf({r, 0})) continue;
      EXPECT_LE(static_cast<float>(r + 1) * rh - scroll->Offset().y, view + 0.01f) << c.what << ": row " << r << " is cut";
    }
  }
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// Columns wider than the view bring the sideways bar: it lies in its own room
// under the last whole row at every height, and no row, nor the selection's
// ground, shows in that room, wherever the view stands.
TEST_F(TableTest, TheSidewaysBarLiesUnderTheLastWholeRow) {
  for (int c = 0; c < 3; ++c) table->SetColumnWidth(c, 300);
  const float rh = table->RowHeight();
  ASSERT_GT(rh, 0);
  const auto& scroll = table->ScrollArea();
  const auto& bar = scroll->HorizontalBar();
  for (const float part : {0.f, 0.25f, 0.5f, 0.9f}) {
    headless.window->Resize({400, 300 + part * rh});
    ASSERT_TRUE(bar->Visible());
    for (const int row : {0, 7, 500, 999}) {
      SCOPED_TRACE("a part " + std::to_string(part) + " of a row over, at row " + std::to_string(row));
      table->Select({row + 1, 0});
      scroll->ScrollToOffset({0, static_cast<float>(row) * rh});
      const float top = scroll->Offset().y;
      const float under = bar->Position().y;
      EXPECT_NEAR(std::remainder(under, rh), 0, 0.01f) << "the bar does not lie under a whole row";
      for (int r = 0; r < rows; ++r) {
        if (table->CellOf({r, 0})) EXPECT_LE(static_cast<float>(r + 1) * rh - top, under + 0.01f) << "row " << r;
      }
      // The selection's ground is the first thing the view moves.
      const Object ground = scroll->Content()->Children().front();
      if (ground->Visible()) {
        EXPECT_LE(ground->Position().y + ground->GetSize().height - top, under + 0.01f) << "the ground shows";
      }
    }
  }
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// The keyboard's ring round a cell of the last column stays clear of the
// vertical bar, thin or widened under the pointer, whether the columns fill
// the view or are wider and scrolled to their end.
TEST_F(TableTest, TheKeyboardRingStaysClearOfTheVerticalBar) {
  const auto& scroll = table->ScrollArea();
  struct Case {
    const char* what;
    float last_width;  // of the third column, the first two being 100
  };
  const Case cases[] = {{"columns filling the view", 200}, {"columns wider than the view", 450}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table->SetColumnWidth(2, c.last_width);
    headless.window->Resize({400, 300});
    canvas().Focus(table);
    canvas().KeyPress("End", ModControl);
    ASSERT_TRUE(scroll->VerticalBar()->Visible());
    const Object ring = scroll->Content()->Children().back();
    ASSERT_TRUE(ring->Visible());
    const auto& track = scroll->VerticalTrack();
    const Point corner = *canvas().AbsolutePositionOf(*scroll);
    for (const bool hovered : {false, true}) {
      canvas().PointerMove(hovered ? Point{corner.x + track->Position().x + 6, corner.y + 20} : corner);
      const float right = ring->Position().x + ring->GetSize().width - scroll->Offset().x;
      EXPECT_LE(right, scroll->VerticalBar()->Position().x + 0.01f) << (hovered ? "widened" : "at rest");
    }
  }
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// A table of 110,000 rows, far enough down that a row's top no longer lands
// on a whole float: every way to its end (the bar dragged past it, presses
// on the track, the wheel, Control+End, End, Page Down) shows the same last
// whole rows, with no empty slot under them, whether the columns fit the view
// or bring the sideways bar.
TEST_F(TableTest, EveryWayToTheEndShowsTheSameLastRows) {
  rows = 110000;
  const auto& scroll = table->ScrollArea();
  // Rows of a whole number of pixels high, and rows a part of one higher (as
  // the results screen's, 24.9), whose tops far down are no whole floats.
  const float bare = table->RowHeight();
  ASSERT_LT(bare, 24.9f);
  for (const float high_rows : {bare, 24.9f, bare + 0.7f}) {
  table->SetCellInset((high_rows - bare) / 2, 0);
  const float rh = table->RowHeight();
  ASSERT_GT(rh, 0);
  struct Width {
    const char* what;
    float each;
  };
  for (const Width w : {Width{"columns that fit", 100}, Width{"columns wider than the view", 300}}) {
    for (int c = 0; c < 3; ++c) table->SetColumnWidth(c, w.each);
    for (const float high : {300.f, 300.f + rh / 3, 1440.f}) {
      headless.window->Resize({400, high});
      const float view = scroll->GetSize().height;
      const bool bar = scroll->HorizontalBar()->Visible();
      const float seen = view - (bar ? CurrentTheme().SizeOf(SizeScrollBarSmall) : 0);
      const int whole = static_cast<int>(std::floor(seen / rh + 1e-3f));
      ASSERT_GE(whole, 4);
      const Point corner = *canvas().AbsolutePositionOf(*scroll);
      const float track_x = corner.x + scroll->GetSize().width - 4;
      const auto& thumb = scroll->VerticalBar();
      const auto home = [&] {
        canvas().Focus(table);
        canvas().KeyPress("Home", ModControl);
      };
      const auto drag_past_the_end = [&] {
        const Point from{track_x, corner.y + thumb->Position().y + thumb->GetSize().height / 2};
        canvas().PointerMove(from);
        canvas().PointerDown(from, ButtonPrimary, ModNone);
        canvas().PointerMove({from.x, from.y + view / 2});
        canvas().PointerMove({from.x - 40, corner.y + view + 200});
        canvas().PointerUp({from.x - 40, corner.y + view + 200}, ButtonPrimary, ModNone);
      };
      const auto pages_on = [&] {
        // From a few pages short of the end, a page on each time, as a press
        // on the track below the bar moves it.
        scroll->ScrollToOffset({0, static_cast<float>(rows - 4 * whole) * rh});
        for (int i = 0; i < 8; ++i) scroll->Page(1, +1);
      };
      const auto wheel_down = [&] {
        for (int i = 0; i < 4; ++i) canvas().Wheel({corner.x + 50, corner.y + 50}, 0, -40000);
      };
      const auto key = [&](const char* name, int times, Modifier mods) {
        canvas().Focus(table);
        for (int i = 0; i < times; ++i) canvas().KeyPress(name, mods);
      };
      const auto page_down = [&] {
        canvas().Focus(table);
        table->Highlight({rows - 5 * whole, 0});
        key("Next", 8, ModNone);
      };
      struct Way {
        const char* what;
        std::function<void()> move;
      };
      const Way ways[] = {
          {"the bar dragged past the end", drag_past_the_end},
          {"pages on, as presses on the track", pages_on},
          {"the wheel", wheel_down},
          {"Control+End", [&] { key("End", 1, ModControl); }},
          {"Control+End, then End", [&] { key("End", 1, ModControl); key("End", 1, ModNone); }},
          {"Page Down", page_down},
      };
      for (const Way& way : ways) {
        SCOPED_TRACE(std::string(w.what) + ", rows " + std::to_string(rh) + " high in a view " + std::to_string(high) +
                     " high, " + way.what);
        home();
        way.move();
        // The rows whose cells stand wholly in the part of the view rows show in.
        std::vector<int> shown;
        const float top = scroll->Offset().y;
        for (int r = rows - 2 * whole; r < rows; ++r) {
          if (!table->CellOf({r, 0})) continue;
          const float y = static_cast<float>(r) * rh - top;
          if (y > -0.5f && y + rh < seen + 0.5f) shown.push_back(r);
        }
        std::vector<int> last;
        for (int r = rows - whole; r < rows; ++r) last.push_back(r);
        EXPECT_EQ(shown, last) << "the view stands " << top / rh << " rows down";
      }
    }
  }
  }
}

}  // namespace
}  // namespace vesk::toolkit
