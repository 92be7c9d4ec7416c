#include "internal/gui/parts/scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/parts/rows.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::Point;
using toolkit::Size;

// A plain object of a given least size to scroll over.
std::shared_ptr<toolkit::Rectangle> Block(float width, float height) {
  auto r = std::make_shared<toolkit::Rectangle>();
  r->min_size = {width, height};
  return r;
}

// Puts WheelLines back after a test changed it.
struct LinesPerNotch {
  explicit LinesPerNotch(int lines) : kept(WheelLines) {
    WheelLines = [lines] { return lines; };
  }
  ~LinesPerNotch() { WheelLines = kept; }
  std::function<int()> kept;
};

class ScrollTest : public testing::WithApp {
 protected:
  // An object at a fixed place and size on the canvas.
  void PlaceAt(const Object& o, toolkit::Rect at) {
    auto root = toolkit::NewWithoutLayout({o});
    h.window->SetContent(root);
    o->Move({at.x, at.y});
    o->Resize({at.width, at.height});
  }
  void Wheel(const Object& over, float notches) { Canvas().Wheel(MiddleOf(*over), 0, notches); }
};

TEST_F(ScrollTest, ANotchMovesByTheSystemsLinesOfBodyText) {
  const float line = paint::BodyLine();
  ASSERT_GT(line, 0);
  struct Row {
    int lines;
    float want;  // the distance of one notch away from the person, in a view 200 high
  };
  const Row rows[] = {{3, 3 * line}, {1, line}, {-1, 200}, {0, 0}};
  for (const Row& r : rows) {
    LinesPerNotch lines(r.lines);
    auto area = NewKeyScroll(Block(100, 5000));
    PlaceAt(area, {0, 0, 300, 200});
    Wheel(area, -1);  // towards the person: the view goes down
    EXPECT_FLOAT_EQ(area->Offset().y, r.want) << r.lines << " lines";
    EXPECT_FLOAT_EQ(NotchDistance(200), r.want);
  }
  // With three lines per notch and a body line 17 high, a notch is 51; with a
  // page per notch, the view.
  EXPECT_FLOAT_EQ(NotchDistance(300, 3, 17), 51);
  EXPECT_FLOAT_EQ(NotchDistance(300, -1, 17), 300);
  EXPECT_FLOAT_EQ(NotchDistance(300, 0, 17), 0);
}

TEST_F(ScrollTest, TheScaledEventKeepsEverythingButItsVerticalDelta) {
  LinesPerNotch lines(3);
  const toolkit::ScrollEvent e{{5, 6}, {7, 8}, 25, 50};
  const auto got = WheelTurned(e, 400);
  EXPECT_FLOAT_EQ(got.dy, 2 * NotchDistance(400));
  EXPECT_EQ(got.dx, 25);
  EXPECT_EQ(got.position, (Point{5, 6}));
  EXPECT_EQ(got.absolute_position, (Point{7, 8}));
  EXPECT_EQ(e.dy, 50);
}

TEST_F(ScrollTest, ASideScrollTakesItsWidthAsTheView) {
  LinesPerNotch lines(-1);
  auto area = NewSideScroll(Block(3000, 20));
  PlaceAt(area, {0, 0, 250, 40});
  area->Scrolled({{}, {}, 0, -25});
  EXPECT_FLOAT_EQ(area->Offset().y, 0);  // it scrolls sideways only
  EXPECT_EQ(area->Direction(), toolkit::ScrollDirection::Horizontal);
}

TEST_F(ScrollTest, KeysMoveTheViewAndTellOnlyWhenItMoved) {
  auto area = NewKeyScroll(Block(100, 1000));
  PlaceAt(area, {0, 0, 300, 200});
  std::vector<float> told;
  area->on_scrolled = [&](Point p) { told.push_back(p.y); };
  struct Row {
    std::string_view key;
    float want;
  };
  // Page is the view less the "major" step: 200 - 32.
  const Row rows[] = {{"Up", 0},     {"Down", 32},   {"Next", 200},  {"Prior", 32}, {"End", 800},
                      {"Down", 800}, {"Home", 0},    {"Up", 0},      {"Next", 168}, {"Return", 168},
                      {"Left", 168}, {"Prior", 0}};
  std::vector<float> want_told;
  float was = 0;
  for (const Row& r : rows) {
    area->TypedKey({std::string(r.key)});
    EXPECT_FLOAT_EQ(area->Offset().y, r.want) << r.key;
    if (r.want != was) want_told.push_back(r.want);
    was = r.want;
  }
  EXPECT_EQ(told, want_told);
}

TEST_F(ScrollTest, NextInASmallAreaMovesByTheWholeArea) {
  auto area = NewKeyScroll(Block(100, 1000));
  PlaceAt(area, {0, 0, 300, 20});
  area->TypedKey({"Next"});
  EXPECT_FLOAT_EQ(area->Offset().y, 20);
  area->TypedKey({"Prior"});
  EXPECT_FLOAT_EQ(area->Offset().y, 0);
}

// An area that stops at its lines moves by whole lines from the keyboard,
// and Next and Prior move even where the view less the "major" step is less
// than a line: a view two lines high pages by one.
TEST_F(ScrollTest, KeysMoveAnAreaWithAStepByWholeLines) {
  constexpr float line = 17;
  struct Row {
    float view;
    float down, next, prior, up, end;
  };
  const Row rows[] = {
      {line, 2 * line, 3 * line, 2 * line, 0, 58 * line},
      {2 * line, 2 * line, 3 * line, 2 * line, 0, 57 * line},
      {3 * line, 2 * line, 3 * line, 2 * line, 0, 56 * line},
      {10 * line, 2 * line, 10 * line, 2 * line, 0, 49 * line},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.view);
    auto area = NewKeyScroll(Block(100, 1000));
    area->step = [] { return line; };
    PlaceAt(area, {0, 0, 300, r.view});
    const std::pair<std::string_view, float> keys[] = {
        {"Down", r.down}, {"Next", r.next}, {"Prior", r.prior}, {"Up", r.up}, {"End", r.end}};
    for (const auto& [key, want] : keys) {
      area->TypedKey({std::string(key)});
      EXPECT_FLOAT_EQ(area->Offset().y, want) << key;
    }
  }
}

TEST_F(ScrollTest, HomeAlsoBringsASidewaysOffsetBack) {
  auto area = NewKeyScroll(Block(1000, 1000));
  area->SetDirection(toolkit::ScrollDirection::Both);
  PlaceAt(area, {0, 0, 300, 200});
  area->ScrollToOffset({120, 300});
  ASSERT_EQ(area->Offset(), (Point{120, 300}));
  area->TypedKey({"Home"});
  EXPECT_EQ(area->Offset(), (Point{0, 0}));
}

TEST_F(ScrollTest, TheRingShowsOnlyWhileTheAreaHoldsTheKeyboard) {
  auto area = NewKeyScroll(Block(100, 1000));
  auto before = NewButton("Before", nullptr);
  Place({before, area->Framed()});
  EXPECT_EQ(area->FocusRing().Frame()->style.stroke.a, 0);
  EXPECT_EQ(area->FocusRing().Frame()->style.radius, 10);
  Canvas().Focus(before);
  Key("Tab");
  ASSERT_EQ(Canvas().Focused(), area);
  EXPECT_EQ(area->FocusRing().Frame()->style.stroke, paint::Ink("mark.focus"));
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), before);
  EXPECT_EQ(area->FocusRing().Frame()->style.stroke.a, 0);
}

TEST_F(ScrollTest, TabPassesAnAreaByWhileItsContentFits) {
  auto content = Block(100, 50);
  auto area = NewKeyScroll(content)->StopOnlyWhenItScrolls();
  auto before = NewButton("Before", nullptr);
  auto after = NewButton("After", nullptr);
  auto root = toolkit::NewWithoutLayout({before, area, after});
  h.window->SetContent(root);
  before->Move({0, 0});
  before->Resize({100, 34});
  area->Move({0, 40});
  area->Resize({300, 200});
  after->Move({0, 250});
  after->Resize({100, 34});

  Canvas().Focus(before);
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), after) << "the content fits";
  content->min_size = {100, 201};
  Canvas().Focus(before);
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), area) << "the content overflows";
  // Turned off, it is passed by whatever its content.
  area->Disable();
  Canvas().Focus(before);
  Key("Tab");
  EXPECT_EQ(Canvas().Focused(), after);
}

TEST_F(ScrollTest, AShrunkContentBringsTheViewBackToItsEnd) {
  auto content = Block(100, 1000);
  auto area = NewScroll(content);
  PlaceAt(area, {0, 0, 300, 200});
  area->ScrollToOffset({0, 800});
  std::vector<float> told;
  area->on_scrolled = [&](Point p) { told.push_back(p.y); };
  content->min_size = {100, 500};
  area->Resize({300, 200});  // the next layout
  EXPECT_FLOAT_EQ(area->Offset().y, 300);
  EXPECT_EQ(told, std::vector<float>{300});
  // Asked its size only, the area keeps its view inside the content too.
  content->Resize({300, 400});
  (void)area->MinSize();
  EXPECT_FLOAT_EQ(area->Offset().y, 200);
}

// A list of rows whose binding is counted by index.
class RowsTest : public ScrollTest {
 protected:
  std::shared_ptr<ScrolledRows> MakeList(int count) {
    list = NewScrolledRows(Block(0, 0), "tight", [this] {
      ++made;
      return Block(10, 10);
    });
    PlaceAt(list, {0, 0, 400, 500});
    list->Hold(count, 300, [this](const Object&, int i) { bound.push_back(i); });
    return list;
  }
  int Shown() const {
    return static_cast<int>(std::count_if(list->Built().begin(), list->Built().end(),
                                          [](const Object& r) { return r->Visible(); }));
  }

  std::shared_ptr<ScrolledRows> list;
  int made = 0;
  std::vector<int> bound;
};

TEST_F(RowsTest, RowsGrowToFillAViewThatHasRoom) {
  MakeList(5);
  EXPECT_FLOAT_EQ(list->RowHeight(), 64);
  EXPECT_EQ(list->Ground()->GetSize().height, 5 * 64 + 16);
  EXPECT_TRUE(list->Ground()->Visible());
  EXPECT_EQ(made, 5);
  EXPECT_EQ(list->Built()[2]->Position(), (Point{8, 2 * 64 + 8}));
  EXPECT_EQ(list->Built()[2]->GetSize(), (Size{400 - 16, 64}));
}

TEST_F(RowsTest, ALongListBuildsOnlyWhatIsInView) {
  MakeList(100);
  EXPECT_FLOAT_EQ(list->RowHeight(), 42);
  // The whole rows under the padding of a view 500 high.
  EXPECT_EQ(made, 11);
  EXPECT_EQ(bound, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(RowsTest, AHundredThousandRowsBuildOnlyTheRowsEverInViewAndBindOnScroll) {
  MakeList(100000);
  const int at_start = made;
  EXPECT_EQ(at_start, 11);
  EXPECT_EQ(list->Content()->MinSize().width, 300 + 16);
  // Rows wider than the view scroll sideways; they never widen the list.
  EXPECT_EQ(list->MinSize().width, toolkit::Scroll::MinLength);
  EXPECT_EQ(list->Content()->MinSize().height, 42 * 100000 + 16);

  // One row down binds exactly the row that came into view.
  bound.clear();
  list->ScrollToOffset({0, 42});
  EXPECT_EQ(bound, std::vector<int>{11});
  // Asked to stand within a row, the view stays on its top and binds nothing.
  bound.clear();
  list->ScrollToOffset({0, 50});
  EXPECT_TRUE(bound.empty());

  // Page by page to the end: at most one more row than at the top is ever
  // made, every index is bound once, and each view shows its rows in place.
  bound.clear();
  std::set<int> every;
  for (int page = 0; page < 400; ++page) {
    list->TypedKey({"Next"});
    const float top = list->Offset().y - 8;
    const int first = std::max(0, static_cast<int>(std::floor(top / 42)));
    for (std::size_t s = 0; s < list->Built().size(); ++s) {
      const int i = list->Shows()[s];
      if (!list->Built()[s]->Visible()) continue;
      EXPECT_EQ(list->Built()[s]->Position().y, 42.f * static_cast<float>(i) + 8) << i;
      EXPECT_GE(i, first);
    }
  }
  EXPECT_LE(made, at_start + 1);
  for (int i : bound) EXPECT_TRUE(every.insert(i).second) << i << " bound twice";
  list->TypedKey({"End"});
  EXPECT_TRUE(std::find(list->Shows().begin(), list->Shows().end(), 99999) != list->Shows().end());
  EXPECT_LE(made, at_start + 1);
  EXPECT_LE(Shown(), 13);
}

TEST_F(RowsTest, HoldingAgainBindsAgainAndHoldingNoneHidesEverything) {
  MakeList(100);
  list->ScrollToOffset({0, 420});
  const int before = made;
  bound.clear();
  list->Hold(50, 300, [this](const Object&, int i) { bound.push_back(-i); });
  EXPECT_EQ(list->Offset().y, 0);
  EXPECT_EQ(bound.size(), 11u) << "every row in view is bound again";
  EXPECT_EQ(bound.front(), 0);

  list->Hold(0, 300, nullptr);
  EXPECT_FALSE(list->Ground()->Visible());
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(list->Offset().y, 0);
  EXPECT_EQ(made, before) << "built rows are kept for later";
  EXPECT_EQ(list->Built().size(), static_cast<std::size_t>(before));
}

// At heights that hold a part of a row, wherever the wheel, the bar or the
// keys leave a list, the view stands on a row's top and shows only whole
// rows: every row that fits whole, none cut at either edge, the room left
// over empty ground under the last one; a page never passes over a row
// unseen, and at the end the last row shows whole.
TEST_F(RowsTest, EveryStopShowsWholeRowsOnly) {
  constexpr float pad = 8;
  std::optional<LinesPerNotch> lines;
  const auto corner = [&] { return *Canvas().AbsolutePositionOf(*list); };
  const auto bar = [&] { return list->VerticalBar(); };
  const auto track_x = [&] { return corner().x + list->GetSize().width - 4; };
  const auto drag_by = [&](float along) {
    const Point from{track_x(), corner().y + bar()->Position().y + bar()->GetSize().height / 2};
    Canvas().PointerMove(from);
    Canvas().PointerDown(from, toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerMove({from.x, from.y + along});
    Canvas().PointerUp({from.x, from.y + along}, toolkit::ButtonPrimary, toolkit::ModNone);
  };
  const auto press_below_bar = [&] {
    const Point at{track_x(), corner().y + bar()->Position().y + bar()->GetSize().height + 3};
    Canvas().PointerMove(at);
    Canvas().PointerDown(at, toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerUp(at, toolkit::ButtonPrimary, toolkit::ModNone);
  };
  const auto wheel = [&](float notches) {
    Canvas().Wheel({corner().x + 50, corner().y + 20}, 0, notches);
  };
  // The keys move the current row, and the view only as far as it shows it.
  int current = 0;
  const auto key = [&](std::string_view name) {
    Canvas().Focus(list);
    current = list->Current();
    Key(name);
  };
  enum class Moves { Rows, AtMostAView, Anywhere, Current };
  constexpr int page = 1000;  // with Moves::Current: the whole rows in view
  struct Case {
    const char* what;
    std::function<void()> move;
    Moves moves = Moves::Anywhere;
    int rows = 0;  // with Moves::Rows or Current: down by this many rows
    bool ends = false;  // leaves the view at the end
  };
  const Case cases[] = {
      {"a short turn down", [&] { wheel(-0.1f); }, Moves::Rows, 1},
      {"a notch down", [&] { wheel(-1); }},
      {"Down", [&] { key("Down"); }, Moves::Current, 1},
      {"Page Down", [&] { key("Next"); }, Moves::Current, page},
      {"a press on the track below the bar", press_below_bar, Moves::AtMostAView},
      {"a notch down, a page per notch",
       [&] {
         lines.emplace(-1);
         wheel(-1);
         lines.reset();
       },
       Moves::AtMostAView},
      {"the bar dragged a third of the way", [&] { drag_by(list->GetSize().height / 3); }},
      {"the bar dragged a little more", [&] { drag_by(7.3f); }},
      {"a short turn up", [&] { wheel(0.1f); }, Moves::Rows, -1},
      {"Up", [&] { key("Up"); }, Moves::Current, -1},
      {"Page Up", [&] { key("Prior"); }, Moves::Current, -page},
      {"End", [&] { key("End"); }, Moves::Current, 1 << 30, true},
      {"Up from the end", [&] { key("Up"); }, Moves::Current, -1},
      {"the bar dragged past the end", [&] { drag_by(5000); }, Moves::Anywhere, 0, true},
      {"the bar dragged up a little", [&] { drag_by(-5.5f); }},
      {"Home", [&] { key("Home"); }, Moves::Current, -(1 << 30)},
      {"the bar dragged to the end", [&] { drag_by(5000); }, Moves::Anywhere, 0, true},
  };
  const auto showing = [&](int i) {
    for (std::size_t s = 0; s < list->Built().size(); ++s) {
      if (list->Shows()[s] == i && list->Built()[s]->Visible()) return true;
    }
    return false;
  };
  // The list's stand, against the view it was left in.
  const auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    const float rh = list->RowHeight(), view = list->GetSize().height, top = list->Offset().y;
    const float at = top / rh;
    EXPECT_NEAR(at, std::round(at), 1e-3) << "the view stands " << at << " rows down";
    std::set<int> shown;
    for (std::size_t s = 0; s < list->Built().size(); ++s) {
      const Object& row = list->Built()[s];
      if (!row->Visible()) continue;
      const int i = list->Shows()[s];
      shown.insert(i);
      EXPECT_FLOAT_EQ(row->Position().y, pad + static_cast<float>(i) * rh) << "row " << i << " out of its place";
      EXPECT_FLOAT_EQ(row->GetSize().height, rh) << "row " << i;
      EXPECT_GE(row->Position().y - top, -0.01f) << "row " << i << " is cut at the top";
      EXPECT_LE(row->Position().y + rh - top, view + 0.01f) << "row " << i << " is cut at the bottom";
    }
    std::set<int> whole;
    for (int i = 0; i < list->Count(); ++i) {
      const float y = pad + static_cast<float>(i) * rh - top;
      if (y >= -0.01f && y + rh <= view + 0.01f) whole.insert(i);
    }
    EXPECT_EQ(shown, whole) << "not the rows that fit whole";
    EXPECT_FALSE(shown.empty());
    if (list->Overflows()) {
      const Object& ground = list->Ground();
      EXPECT_LE(ground->Position().y, top);
      EXPECT_GE(ground->Position().y + ground->GetSize().height, top + view - 0.01f)
          << "the room under the rows is not ground";
    }
  };
  for (const int count : {10, 300}) {
    MakeList(count);
    // The quick screen's list at the least window size, and views with
    // little and much of a row over the whole ones.
    for (const float view : {294.f, 70.f, 230.f, 500.f}) {
      list->Resize({400, view});
      const std::string held = std::to_string(count) + " rows in a view " + std::to_string(static_cast<int>(view)) + " high";
      check(held + ", resized");
      list->ScrollToOffset({0, 0});
      const float rh = list->RowHeight();
      const int in_view = static_cast<int>(std::floor((view - pad) / rh + 1e-3f));
      for (const Case& c : cases) {
        const float before = list->Offset().y;
        c.move();
        check(held + ", " + c.what);
        const float moved = (list->Offset().y - before) / rh;
        const float end = (list->Content()->GetSize().height - view) / rh, was = before / rh;
        if (c.moves == Moves::Current) {
          const int by = c.rows == page ? in_view : c.rows == -page ? -in_view : c.rows;
          const long want = std::clamp(static_cast<long>(current) + by, 0L, static_cast<long>(count - 1));
          EXPECT_EQ(list->Current(), want) << held << ", " << c.what;
          EXPECT_TRUE(showing(list->Current())) << held << ", " << c.what << ": the current row is out of view";
        }
        if (!list->Overflows()) {
          EXPECT_FLOAT_EQ(moved, 0) << held << ", " << c.what;
        } else if (c.moves == Moves::Rows) {
          EXPECT_NEAR(moved, std::clamp(was + static_cast<float>(c.rows), 0.f, end) - was, 1e-3)
              << held << ", " << c.what;
        } else if (c.moves == Moves::AtMostAView) {
          EXPECT_GE(moved, std::min(1.f, end - was) - 1e-3) << held << ", " << c.what;
          EXPECT_LE(moved, static_cast<float>(in_view) + 1e-3) << held << ", " << c.what << ": a row went by unseen";
        }
        if (c.ends) {
          EXPECT_TRUE(showing(count - 1)) << held << ", " << c.what << ": the last row does not show";
        }
      }
    }
  }
}

// A view too short for a whole row still shows the row at its top rather
// than an empty list, and moves a row at a time.
TEST_F(RowsTest, AViewShorterThanARowShowsTheRowAtItsTop) {
  MakeList(100);
  for (const float view : {40.f, 32.f}) {
    list->Resize({400, view});
    for (const int row : {0, 1, 57}) {
      list->ScrollToOffset({0, 42.f * static_cast<float>(row)});
      std::vector<int> shown;
      for (std::size_t s = 0; s < list->Built().size(); ++s) {
        if (list->Built()[s]->Visible()) shown.push_back(list->Shows()[s]);
      }
      EXPECT_EQ(shown, std::vector<int>{row}) << "a view " << view << " high at row " << row;
    }
  }
  list->ScrollToOffset({0, 0});
  Canvas().Focus(list);
  Key("Next");
  EXPECT_FLOAT_EQ(list->Offset().y, 42);
}

TEST(StopNear, ThePlaceNearestTheAimAndOfTwoTheHigher) {
  const std::vector<float> tops{0, 44, 88, 132};
  struct Row {
    float aim, end, want;
  };
  const Row rows[] = {
      {20, 500, 0},   // 0 is 20 away, 44 is 24 away
      {40, 500, 44},  //
      {22, 500, 0},   // equally near: the higher
      {66, 500, 44},  // equally near 44 and 88: the higher
      {120, 100, 100},  // tops past the end count as the end
      {400, 500, 500},  // the end itself is a stop
      {0, 0, 0},
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(StopNear(r.aim, r.end, tops), r.want) << r.aim;
  EXPECT_FLOAT_EQ(StopNear(30, 90, {}), 90);
}

TEST_F(ScrollTest, WheelStepsStopAtRowsAndTheAimKeepsTheRest) {
  // Rows that start 44 apart, as the choice panel's rows of 40 with 4 between.
  auto list = toolkit::NewVBox({});
  for (int i = 0; i < 20; ++i) list->Add(Block(100, 44));
  auto area = NewRowScroll(list);
  PlaceAt(area, {0, 0, 300, 200});
  ASSERT_EQ(area->Tops()[1], 44);

  // An event that scales to 20, whatever the body line is.
  const float dy = -20 * toolkit::ScrollNotch / NotchDistance(200);
  area->Scrolled({{}, {}, 0, dy});
  EXPECT_FLOAT_EQ(area->Offset().y, 0);
  EXPECT_FLOAT_EQ(area->Aim(), 20);
  area->Scrolled({{}, {}, 0, dy});
  EXPECT_FLOAT_EQ(area->Offset().y, 44);
  EXPECT_FLOAT_EQ(area->Aim(), 40);
  // Moved by something else, the wheel starts again from there.
  area->ScrollToOffset({0, 176});
  area->Scrolled({{}, {}, 0, -dy});
  EXPECT_FLOAT_EQ(area->Aim(), 156);
  EXPECT_FLOAT_EQ(area->Offset().y, 176);
}

// A widget whose renderer holds the given scroll areas side by side.
class Areas : public toolkit::Widget {
 public:
  explicit Areas(std::vector<Object> areas) : areas_(std::move(areas)) {}
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override {
    class Plain : public toolkit::WidgetRenderer {
     public:
      explicit Plain(std::vector<Object> o) : o_(std::move(o)) {}
      void Layout(Size size) override {
        const float w = size.width / static_cast<float>(o_.size());
        for (std::size_t i = 0; i < o_.size(); ++i) {
          o_[i]->Move({w * static_cast<float>(i), 0});
          o_[i]->Resize({w, size.height});
        }
      }
      Size MinSize() const override { return {}; }
      void Refresh() override {}
      std::vector<Object> Objects() const override { return o_; }

     private:
      std::vector<Object> o_;
    };
    return WithWheel(std::make_unique<Plain>(areas_));
  }

 private:
  std::vector<Object> areas_;
};

TEST_F(ScrollTest, TheWheelLayerScalesTheWheelOfAWidgetsOneArea) {
  LinesPerNotch lines(-1);
  auto one = std::make_shared<toolkit::Scroll>(Block(100, 5000), toolkit::ScrollDirection::Vertical);
  auto widget = std::make_shared<Areas>(std::vector<Object>{one});
  PlaceAt(widget, {0, 0, 300, 200});
  auto& wheeled = static_cast<Wheeled&>(widget->Renderer());
  EXPECT_TRUE(wheeled.Layer()->Visible());
  EXPECT_EQ(wheeled.Objects().back(), wheeled.Layer());
  EXPECT_EQ(wheeled.Layer()->GetSize(), (Size{300, 200}));
  Wheel(widget, -1);
  EXPECT_FLOAT_EQ(one->Offset().y, 200) << "a page per notch";
}

TEST_F(ScrollTest, AWidgetWithTwoAreasKeepsTheToolkitsOwnStep) {
  LinesPerNotch lines(-1);
  auto left = std::make_shared<toolkit::Scroll>(Block(100, 5000), toolkit::ScrollDirection::Vertical);
  auto right = std::make_shared<toolkit::Scroll>(Block(100, 5000), toolkit::ScrollDirection::Vertical);
  auto widget = std::make_shared<Areas>(std::vector<Object>{left, right});
  PlaceAt(widget, {0, 0, 300, 200});
  auto& wheeled = static_cast<Wheeled&>(widget->Renderer());
  EXPECT_FALSE(wheeled.Layer()->Visible());
  EXPECT_FALSE(wheeled.Layer()->Area());
  Canvas().Wheel({50, 100}, 0, -1);
  EXPECT_FLOAT_EQ(left->Offset().y, toolkit::ScrollNotch);
}

}  // namespace
}  // namespace vesk::parts
