/*
 * Draws a tappable row through a caller's function and redraws it when its highlight, binding or
 * confirmation changes. The pointer and the current mark are kept apart and joined only when
 * drawing, so losing one leaves the other's highlight.
 */
#include "internal/gui/parts/taprow.h"

#include "internal/gui/parts/faced.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

TapRow::TapRow(DrawFn draw, std::function<void()> tapped) : Draw(std::move(draw)), OnTapped(std::move(tapped)) {}

std::unique_ptr<toolkit::WidgetRenderer> TapRow::CreateRenderer() {
  return std::make_unique<FacedRenderer>([this]() -> toolkit::Object {
    // A row without a draw function shows an empty stack.
    if (!Draw) return toolkit::NewStack({});
    return Draw(pointer_is_here_ || current_);
  });
}

std::function<void()> TapRow::Redraw() {
  // The confirmation's tick may come after the row has gone.
  std::weak_ptr<CanvasObject> weak = weak_from_this();
  return [weak] {
    if (auto self = weak.lock()) self->Refresh();
  };
}

void TapRow::Tapped(const toolkit::PointEvent&) {
  if (OnTapped) OnTapped();
}

void TapRow::SetCurrent(bool current) {
  if (current == current_) return;
  current_ = current;
  Refresh();
}

void TapRow::MouseIn(const toolkit::MouseEvent&) {
  pointer_is_here_ = true;
  Refresh();
}

void TapRow::MouseMoved(const toolkit::MouseEvent&) {
  // Rebind clears the pointer mark even if the pointer is still over the row; the next move sets
  // it again.
  if (pointer_is_here_) return;
  pointer_is_here_ = true;
  Refresh();
}

void TapRow::MouseOut() {
  pointer_is_here_ = false;
  Refresh();
}

void TapRow::Rebind(DrawFn draw, std::function<void()> tapped) {
  Draw = std::move(draw);
  OnTapped = std::move(tapped);
  pointer_is_here_ = false;
  // The empty callback leaves the redrawing to the Refresh below, after all state is reset.
  confirm_.End([] {});
  Refresh();
}

void TapRow::Confirm() { confirm_.Start(Redraw()); }

void TapRow::Settle() { confirm_.End(Redraw()); }

std::shared_ptr<TapRow> NewTapRow(TapRow::DrawFn draw, std::function<void()> tapped) {
  return std::make_shared<TapRow>(std::move(draw), std::move(tapped));
}

}  // namespace vesk::parts
