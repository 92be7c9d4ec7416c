// A row drawn anew by a drawing function of its hover state, which runs an
// action when tapped and can show the passing confirmation a button shows
// (750 ms out and 750 ms back). Virtual lists reuse rows with Rebind, which
// drops the hover and the confirmation left from the row's earlier contents.
// Drawing thread only.
#pragma once

#include <functional>
#include <memory>

#include "internal/gui/parts/button.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class TapRow : public toolkit::Widget, public toolkit::Tappable, public toolkit::Hoverable {
 public:
  using DrawFn = std::function<toolkit::Object(bool hovered)>;

  // Use NewTapRow.
  TapRow(DrawFn draw, std::function<void()> tapped);

  DrawFn Draw;
  std::function<void()> OnTapped;

  bool Hovered() const { return pointer_is_here_; }
  // The keyboard's row of a list: drawn as the pointer's row is.
  void SetCurrent(bool current);
  bool Current() const { return current_; }
  // New contents for a reused row: no hover, no confirmation; redrawn once.
  void Rebind(DrawFn draw, std::function<void()> tapped);
  // The confirmed look for one leg out and one back, then the plain look.
  void Confirm();
  // Ends a running confirmation at once and redraws.
  void Settle();
  // Whether the confirmed look is on; the drawing function asks it.
  bool Confirmed() const { return confirm_.On(); }

  void Tapped(const toolkit::PointEvent& e) override;
  void MouseIn(const toolkit::MouseEvent& e) override;
  void MouseMoved(const toolkit::MouseEvent& e) override;
  void MouseOut() override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

 private:
  std::function<void()> Redraw();

  bool pointer_is_here_ = false;
  bool current_ = false;
  Confirmation confirm_;
};

std::shared_ptr<TapRow> NewTapRow(TapRow::DrawFn draw, std::function<void()> tapped);

}  // namespace vesk::parts
