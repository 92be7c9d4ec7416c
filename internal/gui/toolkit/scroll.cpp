#include "internal/gui/toolkit/scroll.h"

#include <algorithm>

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
    switch (scroll_.Direction()) {
      case ScrollDirection::Both: return {};
      case ScrollDirection::Horizontal: return {0, c.height};
      case ScrollDirection::Vertical: return {c.width, 0};
      case ScrollDirection::None: return c;
    }
    return {};
  }
  void Refresh() override {
    if (scroll_.Content()) scroll_.Content()->Refresh();
  }
  std::vector<Object> Objects() const override {
    if (!scroll_.Content()) return {};
    return {scroll_.Content()};
  }
  bool Clips() const override { return true; }

 private:
  Scroll& scroll_;
};

}  // namespace

Scroll::Scroll(Object content, ScrollDirection direction) : content_(std::move(content)), direction_(direction) {}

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
  const Size c = ContentSize();
  if (content_->GetSize() != c) content_->Resize(c);
  const Point kept = Clamped(offset_);
  const bool moved = kept != offset_;
  offset_ = kept;
  Place();
  if (moved && on_scrolled) on_scrolled(offset_);
}

void Scroll::Scrolled(const ScrollEvent& e) {
  // A turn away from the person shows what lies above.
  ScrollToOffset({offset_.x - e.dx, offset_.y - e.dy});
}

std::unique_ptr<WidgetRenderer> Scroll::CreateRenderer() { return std::make_unique<ScrollRenderer>(*this); }

}  // namespace vesk::toolkit
