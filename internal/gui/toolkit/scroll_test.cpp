#include "internal/gui/toolkit/scroll.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/richtext.h"

namespace vesk::toolkit {
namespace {

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {600, 600});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
  }
  std::shared_ptr<Scroll> Placed(Size content, ScrollDirection direction, Size view) {
    inner = std::make_shared<Rectangle>();
    inner->min_size = content;
    auto s = std::make_shared<Scroll>(inner, direction);
    s->on_scrolled = [this](Point p) { told.push_back(p); };
    headless.window->SetContent(NewWithoutLayout({s}));
    s->Resize(view);
    return s;
  }

  Headless headless;
  std::shared_ptr<Rectangle> inner;
  std::vector<Point> told;
};

TEST_F(ScrollTest, OffsetsAreKeptInsideTheContent) {
  struct Case {
    ScrollDirection direction;
    Size content;
    Point asked;
    Point got;
  };
  const Case cases[] = {
      {ScrollDirection::Vertical, {300, 1000}, {0, -50}, {0, 0}},
      {ScrollDirection::Vertical, {300, 1000}, {0, 250}, {0, 250}},
      {ScrollDirection::Vertical, {300, 1000}, {0, 5000}, {0, 600}},
      {ScrollDirection::Vertical, {300, 1000}, {80, 100}, {0, 100}},  // x does not scroll
      {ScrollDirection::Horizontal, {1000, 50}, {50, 30}, {50, 0}},
      {ScrollDirection::Horizontal, {1000, 50}, {900, 0}, {800, 0}},
      {ScrollDirection::Both, {1000, 1000}, {900, 900}, {800, 600}},
      {ScrollDirection::Both, {100, 100}, {10, 10}, {0, 0}},  // nothing overflows
  };
  for (const auto& c : cases) {
    auto s = Placed(c.content, c.direction, {200, 400});
    told.clear();
    s->ScrollToOffset(c.asked);
    EXPECT_EQ(s->Offset(), c.got) << c.asked.x << "," << c.asked.y;
    // Only a move is told, once.
    EXPECT_EQ(told, c.got == Point{} ? std::vector<Point>{} : std::vector<Point>{c.got});
    EXPECT_EQ(inner->Position(), (Point{-c.got.x, -c.got.y}));
  }
}

TEST_F(ScrollTest, BottomShrinkingContentAndTheWheelTellTheOwner) {
  auto s = Placed({300, 1000}, ScrollDirection::Vertical, {200, 400});
  s->ScrollToBottom();
  EXPECT_EQ(s->Offset(), (Point{0, 600}));
  s->ScrollToBottom();
  EXPECT_EQ(told, (std::vector<Point>{{0, 600}}));

  // The content shrinks under the view: the next fit pulls the view back.
  inner->min_size = {300, 500};
  s->Refit();
  EXPECT_EQ(s->Offset(), (Point{0, 100}));
  EXPECT_EQ(told.back(), (Point{0, 100}));

  // A notch towards the person moves the view down by the toolkit's step.
  s->ScrollToOffset({0, 0});
  headless.window->GetCanvas().Wheel({50, 50}, 0, -1);
  EXPECT_EQ(s->Offset(), (Point{0, ScrollNotch}));
  EXPECT_EQ(told.back(), (Point{0, ScrollNotch}));
}

TEST_F(ScrollTest, LeastSizeIsThirtyTwoAndTheContentsAcross) {
  struct Case {
    ScrollDirection direction;
    Size content;
    Size least;
  };
  const Case cases[] = {
      {ScrollDirection::Vertical, {300, 1000}, {300, 32}},
      {ScrollDirection::Horizontal, {1000, 50}, {32, 50}},
      {ScrollDirection::Both, {1000, 1000}, {32, 32}},
      {ScrollDirection::Vertical, {10, 10}, {32, 32}},
  };
  for (const auto& c : cases) {
    auto s = Placed(c.content, c.direction, {200, 400});
    EXPECT_EQ(s->MinSize(), c.least);
  }
}

TEST_F(ScrollTest, BarsShowWhereTheViewLies) {
  auto s = Placed({300, 1000}, ScrollDirection::Vertical, {200, 400});
  const float thick = CurrentTheme().SizeOf(SizeScrollBarSmall);
  EXPECT_FALSE(s->HorizontalBar()->Visible());
  ASSERT_TRUE(s->VerticalBar()->Visible());
  EXPECT_EQ(s->VerticalBar()->GetSize(), (Size{thick, 160}));  // 400 of 1000 seen
  EXPECT_EQ(s->VerticalBar()->Position(), (Point{200 - thick, 0}));
  s->ScrollToBottom();
  EXPECT_EQ(s->VerticalBar()->Position(), (Point{200 - thick, 240}));
  EXPECT_EQ(s->VerticalBar()->style.fill, CurrentTheme().ColorOf(ColorScrollBar, Variant::Dark));
  inner->min_size = {300, 100};
  s->Refit();
  EXPECT_FALSE(s->VerticalBar()->Visible());
}

// However long the content, the bar can be taken: at least ShortestBar long,
// and its track follows a sideways bar along the bottom too; a drag by the
// bar keeps the view inside the content.
TEST_F(ScrollTest, BarsStayLongEnoughToTakeAndDragOnEitherAxis) {
  struct Case {
    ScrollDirection direction;
    Size content;
    int axis;
  };
  const Case cases[] = {
      {ScrollDirection::Vertical, {100, 110000 * 25}, 1},
      {ScrollDirection::Horizontal, {90000, 100}, 0},
  };
  for (const Case& c : cases) {
    auto s = Placed(c.content, c.direction, {200, 400});
    const auto& bar = c.axis == 0 ? s->HorizontalBar() : s->VerticalBar();
    const auto& track = c.axis == 0 ? s->HorizontalTrack() : s->VerticalTrack();
    ASSERT_TRUE(bar->Visible());
    ASSERT_TRUE(track->Visible());
    const float length = c.axis == 0 ? bar->GetSize().width : bar->GetSize().height;
    EXPECT_FLOAT_EQ(length, Scroll::ShortestBar);
    // Pressed in its middle, then dragged far beyond the track's end.
    const Point in_bar = c.axis == 0 ? Point{bar->Position().x + 10, 400 - 4} : Point{200 - 4, bar->Position().y + 10};
    auto& canvas = headless.window->GetCanvas();
    canvas.PointerMove(in_bar);
    canvas.PointerDown(in_bar, ButtonPrimary, ModNone);
    EXPECT_TRUE(track->Dragging());
    canvas.PointerMove({in_bar.x + 5000, in_bar.y + 5000});
    const Point end = c.axis == 0 ? Point{c.content.width - 200, 0} : Point{0, c.content.height - 400};
    EXPECT_EQ(s->Offset(), end);
    canvas.PointerMove({-5000, -5000});
    EXPECT_EQ(s->Offset(), (Point{0, 0}));
    canvas.PointerUp({-5000, -5000}, ButtonPrimary, ModNone);
    EXPECT_FALSE(track->Dragging());
    EXPECT_FALSE(track->Hovered());
  }
}

// Tab and Shift+Tab scroll the control that takes the keyboard into view, in
// a scroll inside another scroll too.
TEST_F(ScrollTest, TheKeyboardsControlIsScrolledIntoView) {
  std::vector<Object> rows;
  std::vector<std::shared_ptr<DialogButton>> buttons;
  for (int i = 0; i < 8; ++i) {
    buttons.push_back(std::make_shared<DialogButton>("row " + std::to_string(i), [] {}));
    rows.push_back(buttons.back());
  }
  auto inside = std::make_shared<Scroll>(NewVBox(rows), ScrollDirection::Vertical);
  auto filler = std::make_shared<Rectangle>();
  filler->min_size = {100, 300};
  auto room = std::make_shared<Rectangle>();
  room->min_size = {200, 100};  // the inner area's height
  auto outside =
      std::make_shared<Scroll>(NewVBox({filler, NewStack({room, inside})}), ScrollDirection::Vertical);
  headless.window->SetContent(NewWithoutLayout({outside}));
  outside->Resize({200, 200});
  Canvas& canvas = headless.window->GetCanvas();
  const auto shown = [&](const std::shared_ptr<DialogButton>& b) {
    const auto at = canvas.AbsolutePositionOf(*b);
    const auto in = canvas.AbsolutePositionOf(*inside);
    const float slack = 0.01f;  // the sums of sizes are floats
    return at && in && at->y >= -slack && at->y + b->GetSize().height <= 200 + slack && at->y >= in->y - slack &&
           at->y + b->GetSize().height <= in->y + inside->GetSize().height + slack;
  };
  ASSERT_FALSE(shown(buttons[0]));
  for (size_t i = 0; i < buttons.size(); ++i) {
    canvas.KeyPress("Tab", ModNone);
    ASSERT_EQ(canvas.Focused(), buttons[i]);
    EXPECT_TRUE(shown(buttons[i])) << i;
  }
  EXPECT_GT(inside->Offset().y, 0);
  for (size_t i = buttons.size() - 1; i-- > 0;) {
    canvas.KeyPress("Tab", ModShift);
    ASSERT_EQ(canvas.Focused(), buttons[i]);
    EXPECT_TRUE(shown(buttons[i])) << i;
  }
  EXPECT_EQ(inside->Offset().y, 0);
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// The wheel goes where the pointer is: to the innermost area under it that
// the turn would move, else to the area around it; Shift turns it sideways,
// and an area that scrolls only sideways moves sideways for a plain turn.
TEST_F(ScrollTest, TheWheelMovesTheInnermostAreaItCanMove) {
  auto content = [](Size s) {
    auto r = std::make_shared<Rectangle>();
    r->min_size = s;
    return r;
  };
  // A page 2000 high holding, at its top, a table-like area that scrolls both
  // ways over content 900 wide and as high as itself, and a side-only band.
  auto table = std::make_shared<Scroll>(content({900, 100}), ScrollDirection::Both);
  auto band = std::make_shared<Scroll>(content({900, 30}), ScrollDirection::Horizontal);
  auto page_content = NewWithoutLayout({table, band, content({300, 2000})});
  auto page = std::make_shared<Scroll>(page_content, ScrollDirection::Vertical);
  headless.window->SetContent(NewWithoutLayout({page}));
  page->Resize({300, 400});
  page_content->Resize({300, 2000});
  table->Move({0, 0});
  table->Resize({300, 100});
  band->Move({0, 120});
  band->Resize({300, 30});
  Canvas& canvas = headless.window->GetCanvas();
  struct Case {
    const char* what;
    Point at;
    bool shift;
    float notches;
    Point page, table, band;
  };
  const float n = ScrollNotch;
  const std::vector<Case> cases = {
      {"down over the table, which cannot move down", {50, 50}, false, -1, {0, n}, {0, 0}, {0, 0}},
      {"shift and down over the table", {50, 50}, true, -1, {0, n}, {n, 0}, {0, 0}},
      {"down over the band", {50, 110}, false, -1, {0, n}, {n, 0}, {n, 0}},
      {"up over the band goes back to its start", {50, 110}, false, 1, {0, n}, {n, 0}, {0, 0}},
      {"up over the band at its start: the page", {50, 110}, false, 1, {0, 0}, {n, 0}, {0, 0}},
      {"down beside both", {250, 300}, false, -1, {0, n}, {n, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    if (c.shift) canvas.KeyPress(std::string(KeyLeftShift), ModShift);
    canvas.Wheel(c.at, 0, c.notches);
    if (c.shift) canvas.KeyRelease(std::string(KeyLeftShift), ModNone);
    EXPECT_EQ(page->Offset(), c.page) << c.what;
    EXPECT_EQ(table->Offset(), c.table) << c.what;
    EXPECT_EQ(band->Offset(), c.band) << c.what;
  }
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

std::shared_ptr<RichText> Words(const std::string& words, std::string_view size) {
  SegmentStyle style;
  style.size_name = std::string(size);
  auto r = std::make_shared<RichText>(std::vector<TextSegment>{{words, style}});
  r->SetWrapping(Wrapping::Word);
  return r;
}

// An area of text of mixed sizes (headings, wrapped paragraphs, a gap, two
// texts of different heights side by side), at view heights that hold a part
// of a line: however it is moved, it stops where a line begins and none is
// cut there, and the part it shows holds whole lines only; at the end the
// last line shows whole.
TEST_F(ScrollTest, AnAreaOfLinesStopsAtALineAndShowsOnlyWholeLines) {
  std::vector<Object> blocks;
  for (int i = 0; i < 6; ++i) {
    blocks.push_back(Words("Heading " + std::to_string(i), SizeHeadingText));
    blocks.push_back(Words("A paragraph long enough to wrap over several lines of the area, so that its lines "
                           "stand one under another with no room between them.",
                           SizeText));
    auto gap = std::make_shared<Rectangle>();
    gap->min_size = {1, 7};
    blocks.push_back(gap);
    blocks.push_back(NewHBox({Words("tall", SizeHeadingText), Words("short beside it", SizeCaptionText)}));
  }
  auto content = NewVBox(blocks);
  auto s = std::make_shared<Scroll>(content, ScrollDirection::Vertical);
  s->lines = [content] { return TextLines(content); };
  headless.window->SetContent(NewWithoutLayout({s}));
  const auto wheel = [&](float dy) { s->Scrolled(ScrollEvent{{10, 10}, {10, 10}, 0, dy}); };
  struct Move {
    const char* what;
    std::function<void()> move;
    int way;  // where the view must have gone: 1 on, -1 back, 0 anywhere
  };
  const Move moves[] = {
      {"a short turn down", [&] { wheel(-1); }, 1},
      {"a long turn down", [&] { wheel(-130); }, 1},
      {"a short turn up", [&] { wheel(1); }, -1},
      {"a line on", [&] { s->Line(1); }, 1},
      {"a page on", [&] { s->Page(1, 1); }, 1},
      {"a page on", [&] { s->Page(1, 1); }, 1},
      {"a page back", [&] { s->Page(1, -1); }, -1},
      {"a line back", [&] { s->Line(-1); }, -1},
      {"asked to stand mid-line", [&] { s->ScrollToOffset({0, s->Offset().y + 31.3f}); }, 0},
      {"asked past the end", [&] { s->ScrollToOffset({0, 1e6f}); }, 1},
      {"a page on at the end", [&] { s->Page(1, 1); }, 0},
  };
  // Brought into view, an area stands whole in the lines shown.
  const auto bring = [&](float y, float h) {
    s->BringIntoView({0, y - s->Offset().y, 10, h});
    EXPECT_GE(y, s->Offset().y - 0.01f) << "brought into view at " << y;
    EXPECT_LE(y + h, s->Offset().y + s->ShownHeight() + 0.01f) << "brought into view at " << y;
  };
  for (const float high : {97.f, 131.f, 160.5f}) {
    s->Resize({220, high});
    s->ScrollToOffset({0, 0});
    bring(333.3f, 21.f);
    bring(41.7f, 9.f);
    bring(501.1f, 30.f);
    s->ScrollToOffset({0, 0});
    ASSERT_GT(content->GetSize().height, 3 * high);
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(m.what) + " in a view " + std::to_string(high) + " high");
      const float before = s->Offset().y;
      m.move();
      const float top = s->Offset().y, shown = s->ShownHeight();
      if (m.way != 0) EXPECT_GT((top - before) * static_cast<float>(m.way), 0) << "it did not move";
      EXPECT_GT(shown, 0);
      EXPECT_LE(shown, high + 0.01f);
      EXPECT_NEAR(s->Drawn()->GetSize().height, shown, 0.01f) << "the clip is not cut at the last whole line";
      for (const LineSpan& l : TextLines(content)) {
        const bool in = l.bottom > top + 0.01f && l.top < top + shown - 0.01f;
        if (!in) continue;
        EXPECT_GE(l.top, top - 0.01f) << "a line cut at the top, at " << l.top;
        EXPECT_LE(l.bottom, top + shown + 0.01f) << "a line cut at the foot, at " << l.top;
      }
    }
    // At the end the last line is in view, whole.
    const LineSpan last = TextLines(content).back();
    EXPECT_LE(last.bottom, s->Offset().y + s->ShownHeight() + 0.01f);
  }
}

}  // namespace
}  // namespace vesk::toolkit
