/*
 * Turns the toolkit's wheel notch into a distance of so many lines or a whole view, and moves
 * plain areas, row areas and the areas inside toolkit widgets by it. An event is scaled by
 * WheelTurned, which asks WheelLines afresh each time, and then goes to the toolkit's handling
 * through Turn, or to the area a WheelLayer has found. RowScroll follows that move with a second
 * one that settles the view on a row's top. Wheeled keeps the layer last among a widget's objects
 * and has it search again when they change.
 */
#include "internal/gui/parts/scroll.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

using toolkit::Point;
using toolkit::ScrollDirection;
using toolkit::ScrollEvent;
using toolkit::Size;

std::function<int()> WheelLines = [] { return theme::WheelLinesDefault; };

float NotchDistance(float view, int lines, float line) { return lines < 0 ? view : static_cast<float>(lines) * line; }

float NotchDistance(float view) {
  const int lines = WheelLines ? WheelLines() : theme::WheelLinesDefault;
  // A negative count stands for a whole view, where the line height plays no part, so the body
  // line is not measured.
  return NotchDistance(view, lines, lines < 0 ? 0 : paint::BodyLine());
}

// Scales dy alone and passes dx on as it came. With 3 lines of height 20, a dy of -25 becomes -60
// and half a notch, -12.5, becomes -30.
ScrollEvent WheelTurned(const ScrollEvent& e, float view) {
  ScrollEvent out = e;
  out.dy = e.dy / toolkit::ScrollNotch * NotchDistance(view);
  return out;
}

ScrollEvent WheelTurned(const ScrollEvent& e, float view, float line) {
  const int lines = WheelLines ? WheelLines() : theme::WheelLinesDefault;
  ScrollEvent out = e;
  out.dy = e.dy / toolkit::ScrollNotch * NotchDistance(view, lines, line);
  return out;
}

Scroll::Scroll(Object content, ScrollDirection direction) : toolkit::Scroll(std::move(content), direction) {}

Size Scroll::MinSize() const {
  // Asking for the least size may move the view, which a const method can do only through the
  // cast.
  const_cast<Scroll*>(this)->KeepInside();
  return toolkit::Scroll::MinSize();
}

void Scroll::KeepInside() {
  if (!Content()) return;
  const Size area = GetSize();
  if (area.width == 0 && area.height == 0) return;
  const Size content = Content()->GetSize();
  // With content smaller than the area in either direction the limit below would be negative.
  // Otherwise content 500 high in an area 200 high pulls an offset of 350 back to 300.
  if (content.width < area.width || content.height < area.height) return;
  const Point at = Offset();
  const Point kept{std::min(at.x, content.width - area.width), std::min(at.y, content.height - area.height)};
  if (kept != at) ScrollToOffset(kept);
}

float Scroll::View() const {
  return Direction() == ScrollDirection::Horizontal ? GetSize().width : GetSize().height;
}

void Scroll::Scrolled(const ScrollEvent& e) { Turn(WheelTurned(e, View())); }

// The toolkit's handling moves the view, keeps it inside the content, redraws
// the area with its bars and tells on_scrolled.
void Scroll::Turn(const ScrollEvent& e) { toolkit::Scroll::Scrolled(e); }

std::shared_ptr<Scroll> NewScroll(Object content) {
  return std::make_shared<Scroll>(std::move(content), ScrollDirection::Vertical);
}

std::shared_ptr<Scroll> NewSideScroll(Object content) {
  return std::make_shared<Scroll>(std::move(content), ScrollDirection::Horizontal);
}

Ring::Ring(float radius) : frame_(std::make_shared<toolkit::Rectangle>()) {
  frame_->style.stroke_width = paint::EdgeWidth;
  frame_->style.radius = radius;
}

Object Ring::Framed(Object control) const { return toolkit::NewStack({std::move(control), frame_}); }

void Ring::Set(bool on) {
  on_ = on;
  frame_->style.stroke = on ? paint::Ink("mark.focus") : toolkit::Color{0, 0, 0, 0};
  frame_->Refresh();
}

// Starts from end, so an empty list gives end. With tops 0, 42 and 84, an end of 100 and an aim of
// 63, both 42 and 84 lie 21 away and 42 wins.
float StopNear(float aim, float end, const std::vector<float>& tops) {
  float best = end;
  for (const float top : tops) {
    const float candidate = std::min(top, end);
    const float by = std::abs(candidate - aim), best_by = std::abs(best - aim);
    if (by < best_by || (by == best_by && candidate < best)) best = candidate;
  }
  return best;
}

RowScroll::RowScroll(std::shared_ptr<toolkit::Container> rows)
    : Scroll(rows, ScrollDirection::Vertical), rows_(std::move(rows)) {}

float RowScroll::End() const { return std::max(0.f, rows_->MinSize().height - GetSize().height); }

std::vector<float> RowScroll::Tops() const {
  std::vector<float> tops;
  for (const auto& item : rows_->Objects()) {
    if (item->Visible()) tops.push_back(item->Position().y);
  }
  return tops;
}

float RowScroll::StopNear(float aim) const { return parts::StopNear(aim, End(), Tops()); }

void RowScroll::Scrolled(const ScrollEvent& e) {
  // Something else moved the view (the panel showing its current row): the
  // wheel starts again from there.
  if (Offset().y != stood_) aim_ = Offset().y;
  const ScrollEvent scaled = WheelTurned(e, GetSize().height);
  // The aim is kept apart from the offset so that small steps add up. With tops 42 apart and steps
  // of 15 down, the first aim, 15, stops at 0 and the second, 30, stops at 42.
  aim_ = std::clamp(aim_ - scaled.dy, 0.f, End());
  Turn(scaled);
  ScrollToOffset({Offset().x, StopNear(aim_)});
  // Read back after both moves, so that the next event can tell this stop from a move made
  // elsewhere.
  stood_ = Offset().y;
}

std::shared_ptr<RowScroll> NewRowScroll(std::shared_ptr<toolkit::Container> rows) {
  return std::make_shared<RowScroll>(std::move(rows));
}

namespace {

class EmptyRenderer : public toolkit::WidgetRenderer {
 public:
  EmptyRenderer() : empty_(toolkit::NewWithoutLayout({})) {}
  void Layout(Size size) override { empty_->Resize(size); }
  // Asks for no room, so the layer never makes a widget larger.
  Size MinSize() const override { return {}; }
  void Refresh() override {}
  std::vector<Object> Objects() const override { return {empty_}; }

 private:
  std::shared_ptr<toolkit::Container> empty_;
};

}  // namespace

WheelLayer::WheelLayer(const std::vector<Object>& objects) { Find(objects); }

void WheelLayer::Find(const std::vector<Object>& objects) {
  std::shared_ptr<toolkit::Scroll> only;
  int found = 0;
  for (const auto& o : objects) {
    // Looks only at the objects handed in, not inside them; an area nested in a container is not
    // found.
    if (auto s = std::dynamic_pointer_cast<toolkit::Scroll>(o)) {
      only = s;
      ++found;
    }
  }
  if (found == 1) {
    area_ = only;
    Show();
  } else {
    area_.reset();
    Hide();
  }
}

void WheelLayer::Scrolled(const ScrollEvent& e) {
  auto area = area_.lock();
  if (!area) return;
  const float view = area->GetSize().height;
  // A missing line function, or one that gives 0 or less, falls back to the height of body text.
  const float own = line ? line() : 0;
  area->Scrolled(own > 0 ? WheelTurned(e, view, own) : WheelTurned(e, view));
}

bool WheelLayer::WouldMove(const ScrollEvent& e) const {
  auto area = area_.lock();
  return area && area->WouldMove(e);
}

std::unique_ptr<toolkit::WidgetRenderer> WheelLayer::CreateRenderer() { return std::make_unique<EmptyRenderer>(); }

Wheeled::Wheeled(std::unique_ptr<toolkit::WidgetRenderer> inner) : toolkit::WrappingRenderer(std::move(inner)) {
  kept_ = Inner().Objects();
  layer_ = std::make_shared<WheelLayer>(kept_);
  kept_.push_back(layer_);
}

void Wheeled::Layout(Size size) {
  Inner().Layout(size);
  layer_->Move({0, 0});
  layer_->Resize(size);
}

std::vector<Object> Wheeled::Objects() const {
  auto now = Inner().Objects();
  // kept_ holds the widget's objects plus the layer, hence the 1: two objects match a kept_ of
  // three when both pointers are the same in order. Only a mismatch makes the layer search again.
  const bool same = now.size() + 1 == kept_.size() && std::equal(now.begin(), now.end(), kept_.begin());
  if (same) return kept_;
  layer_->Find(now);
  now.push_back(layer_);
  kept_ = now;
  return kept_;
}

std::unique_ptr<Wheeled> WithWheel(std::unique_ptr<toolkit::WidgetRenderer> inner) {
  return std::make_unique<Wheeled>(std::move(inner));
}

}  // namespace vesk::parts
