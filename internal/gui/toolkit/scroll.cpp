#include "internal/gui/toolkit/scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/richtext.h"

namespace vesk::toolkit {
namespace {

class ScrollRenderer : public WidgetRenderer {
 public:
  explicit ScrollRenderer(Scroll& scroll) : scroll_(scroll) {}
  void Layout(Size) override { scroll_.Refit(); }
  Size MinSize() const override {
    // An axis that scrolls needs no room of its own; the other one needs the
    // content's.
    const Size c = scroll_.Content() ? scroll_.Content()->MinSize() : Size{};
    Size least;
    switch (scroll_.Direction()) {
      case ScrollDirection::Both: break;
      case ScrollDirection::Horizontal: least = {0, c.height}; break;
      case ScrollDirection::Vertical: least = {c.width, 0}; break;
      case ScrollDirection::None: least = c; break;
    }
    return {std::max(least.width, Scroll::MinLength), std::max(least.height, Scroll::MinLength)};
  }
  void Refresh() override {
    if (scroll_.Content()) scroll_.Content()->Refresh();
  }
  std::vector<Object> Objects() const override {
    if (!scroll_.Content()) return {};
    // An area of lines shows its content through a clip cut at the last
    // whole line.
    return {scroll_.Drawn(), scroll_.HorizontalTrack(), scroll_.VerticalTrack(),
            scroll_.HorizontalBar(), scroll_.VerticalBar()};
  }
  bool Clips() const override { return true; }

 private:
  Scroll& scroll_;
};

// The clip an area of lines shows its content through.
class LinesClip : public CanvasObject {
 public:
  explicit LinesClip(Object content) : content_(std::move(content)) {}
  Size MinSize() const override { return {}; }
  std::vector<Object> Children() const override { return {content_}; }
  bool Clips() const override { return true; }

 private:
  Object content_;
};

void Collect(const Object& o, float top, std::vector<LineSpan>& out) {
  if (!o || !o->Visible()) return;
  const float height = o->GetSize().height;
  // Both kinds of text stand in the middle of their height.
  if (const auto* rich = dynamic_cast<const RichText*>(o.get())) {
    const auto& lines = rich->Lines();
    float total = 0;
    for (const auto& l : lines) total += l.height;
    float y = top + std::max(0.f, (height - total) / 2);
    for (const auto& l : lines) {
      out.push_back({y, y + l.height});
      y += l.height;
    }
    return;
  }
  if (const auto* text = dynamic_cast<const Text*>(o.get())) {
    const float h = text->MinSize().height;
    const float y = top + std::max(0.f, (height - h) / 2);
    out.push_back({y, y + h});
    return;
  }
  for (const auto& c : o->Children()) Collect(c, top + c->Position().y, out);
}

}  // namespace

float StepsInto(float length, float step) {
  const float slack = std::max(1e-3f, 4 * std::numeric_limits<float>::epsilon() * std::abs(length) / step);
  return std::ceil(length / step - slack);
}

std::vector<LineSpan> TextLines(const Object& content) {
  std::vector<LineSpan> out;
  Collect(content, 0, out);
  std::sort(out.begin(), out.end(), [](const LineSpan& a, const LineSpan& b) {
    return a.top != b.top ? a.top < b.top : a.bottom < b.bottom;
  });
  return out;
}

Scroll::Scroll(Object content, ScrollDirection direction)
    : content_(std::move(content)), window_(std::make_shared<LinesClip>(content_)), direction_(direction) {
  for (int axis = 0; axis < 2; ++axis) {
    bars_[axis] = std::make_shared<Rectangle>();
    bars_[axis]->Hide();
    tracks_[axis] = std::make_shared<ScrollTrack>(*this, axis);
    tracks_[axis]->Hide();
  }
}

Scroll::BarSpan Scroll::SpanOf(int axis) const {
  const Size view = GetSize();
  const Size c = ContentSize();
  const float seen = axis == 0 ? view.width : view.height;
  const float whole = axis == 0 ? c.width : c.height;
  if (seen <= 0 || whole <= seen) return {seen, 0};
  const float length = std::min(seen, std::max(ShortestBar, seen * seen / whole));
  return {length, (seen - length) * (axis == 0 ? offset_.x : offset_.y) / (whole - seen)};
}

void Scroll::PlaceBars() {
  const Theme& theme = CurrentTheme();
  const Size view = GetSize();
  const Size c = ContentSize();
  for (int axis = 0; axis < 2; ++axis) {
    auto& bar = *bars_[axis];
    auto& track = *tracks_[axis];
    const float seen = axis == 0 ? view.width : view.height;
    const float whole = axis == 0 ? c.width : c.height;
    if (!content_ || seen <= 0 || whole <= seen) {
      bar.Hide();
      track.Hide();
      continue;
    }
    // At rest the bar is a thin line; under the pointer it widens to be taken.
    const bool taken = track.Hovered() || track.Dragging();
    const float thick = theme.SizeOf(taken ? SizeScrollBar : SizeScrollBarSmall);
    Color fill = theme.ColorOf(ColorScrollBar, Variant::Dark);
    if (track.Dragging()) {
      fill.a = 255;
    } else if (taken) {
      fill.a = static_cast<std::uint8_t>(std::min(255, fill.a + 60));
    }
    bar.style.fill = fill;
    bar.style.radius = std::min(theme.SizeOf(SizeScrollBarRadius), thick / 2);
    const auto [length, at] = SpanOf(axis);
    const float across = std::min(TrackWidth, axis == 0 ? view.height : view.width);
    if (axis == 0) {
      bar.Move({at, view.height - thick});
      bar.Resize({length, thick});
      track.Move({0, view.height - across});
      track.Resize({view.width, across});
    } else {
      bar.Move({view.width - thick, at});
      bar.Resize({thick, length});
      track.Move({view.width - across, 0});
      track.Resize({across, view.height});
    }
    bar.Show();
    track.Show();
  }
}

void Scroll::DragBarTo(int axis, float at) {
  Forget();
  const Size view = GetSize();
  const Size c = ContentSize();
  const float seen = axis == 0 ? view.width : view.height;
  const float whole = axis == 0 ? c.width : c.height;
  const float length = SpanOf(axis).length;
  if (seen - length <= 0 || whole <= seen) return;
  const float to = std::clamp(at, 0.f, seen - length) / (seen - length) * (whole - seen);
  ScrollToOffset(axis == 0 ? Point{to, offset_.y} : Point{offset_.x, to});
}

const Scroll::Lined& Scroll::Lines() const {
  if (lined_) return *lined_;
  lined_.emplace();
  if (!lines || !ScrollsY()) return *lined_;
  // TextLines gives them from the top down.
  lined_->spans = lines();
  const auto& spans = lined_->spans;
  // A line's top where no line above reaches further down, as a taller one
  // beside it would.
  auto& stops = lined_->stops;
  stops.push_back(0);
  float reach = 0;  // the lowest foot of the lines above the one looked at
  for (std::size_t i = 0; i < spans.size();) {
    const float top = spans[i].top;
    if (top > 0.01f && reach <= top + 0.01f && top > stops.back() + 0.01f) stops.push_back(top);
    for (; i < spans.size() && spans[i].top <= top + 0.01f; ++i) reach = std::max(reach, spans[i].bottom);
  }
  return *lined_;
}

float Scroll::StopNear(float y, int way) const {
  const std::vector<float>& stops = Lines().stops;
  if (stops.empty()) return y;
  if (way > 0) {
    for (const float s : stops) {
      if (s > y + 0.01f) return s;
    }
    return std::max(y, stops.back());
  }
  if (way < 0) {
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
      if (*it < y - 0.01f) return *it;
    }
    return 0;
  }
  float best = stops.front();
  for (const float s : stops) {
    if (std::abs(s - y) < std::abs(best - y)) best = s;
  }
  return best;
}

float Scroll::ShownHeight() const { return ShownAt(offset_.y); }

float Scroll::ShownAt(float top) const {
  const float view = GetSize().height;
  if (!lines || !ScrollsY()) return view;
  const std::vector<LineSpan>& spans = Lines().spans;
  // Up from the view's foot past every line it would cut: from the lowest
  // line up, so a line passed lies wholly under the foot it left.
  float foot = top + view;
  for (auto l = spans.rbegin(); l != spans.rend(); ++l) {
    if (l->top < foot - 0.01f && l->bottom > foot + 0.01f) foot = l->top;
  }
  // A line taller than the view shows what fits of it.
  return foot - top > 0.01f ? foot - top : view;
}

void Scroll::Line(int way) {
  Forget();
  if (Lines().stops.empty()) {
    Page(1, way);
    return;
  }
  ScrollToOffset({offset_.x, StopNear(offset_.y, way)});
}

void Scroll::Page(int axis, int way) {
  Forget();
  const Size view = GetSize();
  if (axis == 1 && !Lines().stops.empty()) {
    // On: the first line not shown whole comes to the top. Back: the
    // highest stop from which the old top line still shows, and one line
    // at least.
    float to = 0;
    if (way > 0) {
      to = StopNear(offset_.y + ShownHeight() - 0.02f, +1);
    } else {
      to = std::min(StopNear(offset_.y - view.height - 0.02f, +1), StopNear(offset_.y, -1));
    }
    ScrollToOffset({offset_.x, to});
    return;
  }
  float page = axis == 0 ? view.width : view.height;
  if (const float seen = this->page ? this->page() : 0; axis == 1 && seen > 0) page = std::min(page, seen);
  if (const float s = Step(); axis == 1 && s > 0) page = std::max(1.f, std::floor(page / s)) * s;
  const float step = static_cast<float>(way) * page;
  ScrollToOffset(axis == 0 ? Point{offset_.x + step, offset_.y} : Point{offset_.x, offset_.y + step});
}

void ScrollTrack::MouseIn(const MouseEvent&) {
  scroll_.Forget();
  hovered_ = true;
  scroll_.PlaceBars();
  RequestRedraw();
}

void ScrollTrack::MouseOut() {
  scroll_.Forget();
  hovered_ = false;
  scroll_.PlaceBars();
  RequestRedraw();
}

void ScrollTrack::MouseDown(const MouseEvent& e) {
  scroll_.Forget();
  if (e.button != ButtonPrimary) return;
  const float p = Along(e.position);
  const auto [length, at] = scroll_.SpanOf(axis_);
  if (p < at) {
    scroll_.Page(axis_, -1);
  } else if (p >= at + length) {
    scroll_.Page(axis_, +1);
  } else {
    grab_ = p - at;
  }
  scroll_.PlaceBars();
  RequestRedraw();
}

void ScrollTrack::Dragged(const MouseEvent& e) {
  if (!grab_) return;
  scroll_.DragBarTo(axis_, Along(e.position) - *grab_);
}

void ScrollTrack::MouseUp(const MouseEvent&) {
  if (!grab_) return;
  grab_.reset();
  scroll_.PlaceBars();
  RequestRedraw();
}

void Scroll::SetDirection(ScrollDirection direction) {
  direction_ = direction;
  Refit();
}

Size Scroll::ContentSize() const {
  if (!content_) return {};
  const Size view = GetSize();
  const Size least = content_->MinSize();
  Size c{ScrollsX() ? std::max(least.width, view.width) : view.width,
         ScrollsY() ? std::max(least.height, view.height) : view.height};
  // The last stop shows the content's end: what lies past the view is made
  // a whole number of steps.
  if (const float s = Step(); s > 0 && c.height > view.height) {
    c.height = view.height + StepsInto(c.height - view.height, s) * s;
  }
  // For lines, the last stop is the first from which the rest fits.
  if (c.height > view.height) {
    for (const float stop : Lines().stops) {
      if (c.height - stop <= view.height + 0.01f) {
        c.height = stop + view.height;
        break;
      }
    }
  }
  return c;
}

float Scroll::Step() const { return step && ScrollsY() ? step() : 0; }

Point Scroll::Snapped(Point p) const {
  if (lines && ScrollsY()) return {p.x, StopNear(p.y)};
  const float s = Step();
  if (s <= 0) return p;
  return {p.x, std::round(p.y / s) * s};
}

Point Scroll::Clamped(Point p) const {
  const Size view = GetSize();
  const Size c = ContentSize();
  const float max_x = ScrollsX() ? std::max(0.f, c.width - view.width) : 0;
  const float max_y = ScrollsY() ? std::max(0.f, c.height - view.height) : 0;
  return {std::clamp(p.x, 0.f, max_x), std::clamp(p.y, 0.f, max_y)};
}

void Scroll::Place() {
  if (content_) content_->Move({-offset_.x, -offset_.y});
  window_->Move({0, 0});
  window_->Resize({GetSize().width, ShownHeight()});
  PlaceBars();
}

void Scroll::StopAtTextLines() {
  lines = [this] { return TextLines(content_); };
}

void Scroll::Reclip() {
  if (!lines) return;
  Forget();
  window_->Resize({GetSize().width, ShownHeight()});
  // Asked while a frame is drawn, the next frame must come even with no
  // event to wake the loop: the queue wakes it.
  if (!RunOnMain([] { RequestRedraw(); })) RequestRedraw();
}

void Scroll::ScrollToOffset(Point to) {
  Forget();
  const Point next = Clamped(Snapped(to));
  if (next == offset_) return;
  offset_ = next;
  Place();
  Refresh();
  if (on_scrolled) on_scrolled(offset_);
}

void Scroll::Refit() {
  if (!content_) return;
  Forget();
  Size c = ContentSize();
  if (content_->GetSize() != c) {
    content_->Resize(c);
    Forget();
  }
  // Text that wraps learns how many lines it takes from the width it is
  // given: the content may want more height once laid out at the view's width.
  if (const Size again = ContentSize(); again != c) {
    c = again;
    content_->Resize(c);
    Forget();
  }
  const Point kept = Clamped(Snapped(offset_));
  const bool moved = kept != offset_;
  offset_ = kept;
  Place();
  if (moved && on_scrolled) on_scrolled(offset_);
}

void Scroll::BringIntoView(Rect area) {
  // The area's start and end in the content, against the part in view.
  const auto fit = [](float start, float length, float view, float offset) {
    const float begin = start + offset;
    if (begin < offset) return begin;
    if (begin + length > offset + view) return std::min(begin, begin + length - view);
    return offset;
  };
  const Size view = GetSize();
  Point to = offset_;
  if (ScrollsX()) to.x = fit(area.x, area.width, view.width, offset_.x);
  if (ScrollsY()) to.y = fit(area.y, area.height, view.height, offset_.y);
  // Lines: to the stop that shows the area whole above the last whole line,
  // not the nearest.
  if (lines && ScrollsY()) {
    Forget();
    if (to.y < offset_.y - 0.01f) {
      to.y = StopNear(to.y + 0.02f, -1);
    } else if (to.y > offset_.y + 0.01f) {
      const float foot = area.y + offset_.y + area.height, begin = area.y + offset_.y;
      to.y = StopNear(to.y - 0.02f, +1);
      while (foot > to.y + ShownAt(to.y) + 0.01f && begin > to.y + 0.01f) {
        const float next = StopNear(to.y, +1);
        if (next <= to.y + 0.01f) break;
        to.y = next;
      }
    }
  }
  ScrollToOffset(to);
}

void Scroll::ScrollToBottom() {
  Forget();
  ScrollToOffset({offset_.x, ContentSize().height});
}

Point Scroll::Turned(const ScrollEvent& e) const {
  // A turn away from the person shows what lies above (or, sideways, what
  // lies to the left).
  if (!ScrollsY() && e.dx == 0) return {offset_.x - e.dy, offset_.y};
  // Lines: to the stop nearest the turn, and at least to the next one.
  if (lines && e.dy != 0) {
    const float to = StopNear(offset_.y - e.dy);
    const int way = e.dy > 0 ? -1 : 1;
    return {offset_.x - e.dx, (to - offset_.y) * static_cast<float>(way) > 0.01f ? to : StopNear(offset_.y, way)};
  }
  const float s = Step();
  if (s <= 0 || e.dy == 0) return {offset_.x - e.dx, offset_.y - e.dy};
  // Whole steps, and at least one, so a short turn still moves.
  float steps = std::trunc(-e.dy / s);
  if (steps == 0) steps = e.dy > 0 ? -1 : 1;
  return {offset_.x - e.dx, Snapped(offset_).y + steps * s};
}

void Scroll::Scrolled(const ScrollEvent& e) {
  Forget();
  ScrollToOffset(Turned(e));
}

bool Scroll::WouldMove(const ScrollEvent& e) const {
  Forget();
  return content_ && Clamped(Turned(e)) != offset_;
}

std::unique_ptr<WidgetRenderer> Scroll::CreateRenderer() { return std::make_unique<ScrollRenderer>(*this); }

}  // namespace vesk::toolkit
