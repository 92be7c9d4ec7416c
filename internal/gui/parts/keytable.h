// The window's table: the toolkit's table with a header row, the focus ring
// while it holds the keyboard, a screen told when it gains and loses the
// keyboard, one column stretched over the width the others leave, and the
// wheel scaled like every other scroll area, a line being one of its rows. Pointer hovers and taps never
// report the highlighted cell: the screen hears of highlights only from the
// keyboard. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "internal/gui/parts/scroll.h"
#include "internal/gui/toolkit/table.h"

namespace vesk::parts {

class KeyTable : public toolkit::Table {
 public:
  // Use NewKeyTable.
  KeyTable(Length length, Create create, Update update, std::function<void(bool)> on_focus);

  // The table with its ring over it; screens place this.
  Object Framed() { return ring_.Framed(shared_from_this()); }
  // The same, the table standing clear of the ring's stroke, so that the bars
  // along its edges show whole while it has the keyboard.
  Object FramedClear();
  // Keeps the widths and the stretching column and sets every column's width
  // from the list; a stretch index outside the list never stretches.
  void Widths(std::vector<float> widths, int stretch);
  const std::vector<float>& GivenWidths() const { return widths_; }
  // Where the given widths do not fit, this column narrows, down to its
  // least, so the table fits its room before it scrolls sideways; columns
  // named in several calls narrow in the order of the calls, the stretching
  // column among them if named.
  void GivesWay(int column, float least);

  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;
  void Resize(toolkit::Size to) override;
  void FocusGained() override;
  void FocusLost() override;
  void MouseIn(const toolkit::MouseEvent& e) override;
  void MouseMoved(const toolkit::MouseEvent& e) override;
  void Tapped(const toolkit::PointEvent& e) override;

  std::function<void(bool)> on_focus;
  const Ring& FocusRing() const { return ring_; }

 private:
  void Stretch();
  // Runs a pointer's handler with the highlight callback taken off.
  void Pointing(const std::function<void()>& handler);

  Ring ring_;
  std::vector<float> widths_;
  int stretch_ = -1;
  std::vector<std::pair<int, float>> yielding_;  // column and its least, in turn
};

std::shared_ptr<KeyTable> NewKeyTable(toolkit::Table::Length length, toolkit::Table::Create create,
                                      toolkit::Table::Update update, std::function<void(bool)> on_focus);

}  // namespace vesk::parts
