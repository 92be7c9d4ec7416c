#include "internal/gui/toolkit/scroll.h"

#include <algorithm>

#include "internal/gui/toolkit/app.h"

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
    return {scroll_.Content(), scroll_.HorizontalBar(), scroll_.VerticalBar()};
  }
  bool Clips() const override { return true; }

 private:
  Scroll& scroll_;
};

}  // namespace

// A bar never gets shorter than this, so it can be seen on a long content.
constexpr float ShortestBar = 16;

Scroll::Scroll(Object content, ScrollDirection direction) : content_(std::move(content)), direction_(direction) {
  for (auto& bar : bars_) {
    bar = std::make_shared<Rectangle>();
    bar->Hide();
  }
}

void Scroll::PlaceBars() {
  const Theme& theme = CurrentTheme();
  const float thick = theme.SizeOf(SizeScrollBarSmall);
  const Size view = GetSize();
  const Size c = ContentSize();
  for (int axis = 0; axis < 2; ++axis) {
    auto& bar = *bars_[axis];
    const float seen = axis == 0 ? view.width : view.height;
    const float whole = axis == 0 ? c.width : c.height;
    if (!content_ || seen <= 0 || whole <= seen) {
      bar.Hide();
      continue;
    }
    bar.style.fill = theme.ColorOf(ColorScrollBar, Variant::Dark);
    bar.style.radius = theme.SizeOf(SizeScrollBarRadius);
    const float length = std::min(seen, std::max(ShortestBar, seen * seen / whole));
    const float at = (seen - length) * (axis == 0 ? offset_.x : offset_.y) / (whole - seen);
    if (axis == 0) {
      bar.Move({at, view.height - thick});
      bar.Resize({length, thick});
    } else {
      bar.Move({view.width - thick, at});
      bar.Resize({thick, length});
    }
    bar.Show();
  }
}

void Scroll::SetDirection(ScrollDirection direction) {
  direction_ = direction;
  Refit();
}

Size Scroll::ContentSize() const {
  if (!content_) return {};
  const Size view = GetSize();
  const Size least = content_->MinSize();
  return {ScrollsX() ? std::max(least.width, view.width) : view.width,
          ScrollsY() ? std::max(least.height, view.height) : view.height};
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
  PlaceBars();
}

void Scroll::ScrollToOffset(Point to) {
  const Point next = Clamped(to);
  if (next == offset_) return;
  offset_ = next;
  Place();
  Refresh();
  if (on_scrolled) on_scrolled(offset_);
}

void Scroll::Refit() {
  if (!content_) return;
  Size c = ContentSize();
  if (content_->GetSize() != c) content_->Resize(c);
  // Text that wraps learns how many lines it takes from the width it is
  // given: the content may want more height once laid out at the view's width.
  if (const Size again = ContentSize(); again != c) {
    c = again;
    content_->Resize(c);
  }
  const Point kept = Clamped(offset_);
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
  ScrollToOffset(to);
}

void Scroll::ScrollToBottom() { ScrollToOffset({offset_.x, ContentSize().height}); }

Point Scroll::Turned(const ScrollEvent& e) const {
  // A turn away from the person shows what lies above (or, sideways, what
  // lies to the left).
  if (!ScrollsY() && e.dx == 0) return {offset_.x - e.dy, offset_.y};
  return {offset_.x - e.dx, offset_.y - e.dy};
}

void Scroll::Scrolled(const ScrollEvent& e) { ScrollToOffset(Turned(e)); }

bool Scroll::WouldMove(const ScrollEvent& e) const { return content_ && Clamped(Turned(e)) != offset_; }

std::unique_ptr<WidgetRenderer> Scroll::CreateRenderer() { return std::make_unique<ScrollRenderer>(*this); }

}  // namespace vesk::toolkit
