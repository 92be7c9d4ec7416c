// The recipe editor's gutter: the number of every visible line at the line's
// first row, a danger mark on each marked line, and the caret line's band
// behind the text. Only the rows in view are visited; texts and marks are
// made once and reused by position. Drawing thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "internal/gui/parts/editor.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class lineMarks : public toolkit::Widget, public toolkit::Scrollable {
 public:
  // Use newLineMarks.
  explicit lineMarks(Editor& editor);

  // Digits the numbers are sized for: those of the line count, at least 3.
  int digits();
  float width();
  // What the gutter shows now, from the editor's view.
  lineView view();
  void show(const lineView& v, const std::set<std::size_t>& problems);
  void placeBand(float width);
  void redraw();

  // The band's place and whether it is on screen.
  span Shown() const;
  // The objects drawn now: the band first, then numbers and marks.
  const std::shared_ptr<toolkit::Container>& Holder() const { return holder_; }
  const std::shared_ptr<toolkit::Rectangle>& Room() const { return room_; }
  const std::shared_ptr<toolkit::Rectangle>& Band() const { return band_; }
  // Number texts and marks made so far.
  std::size_t NumbersMade() const { return numbers_.size(); }

  // The arrangement the room stands in, laid out again when it widens.
  std::weak_ptr<toolkit::Container> arrangement;

  void Scrolled(const toolkit::ScrollEvent& e) override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

 private:
  std::shared_ptr<toolkit::Text> number(std::size_t n);
  std::shared_ptr<toolkit::Container> mark(std::size_t n);
  span bandAround(int caret_row, float in_sight, float bottom, float shift, float height);

  Editor& editor_;
  std::shared_ptr<toolkit::Container> holder_;
  std::shared_ptr<toolkit::Rectangle> room_;
  std::shared_ptr<toolkit::Rectangle> band_;
  span at_;
  std::vector<std::shared_ptr<toolkit::Text>> numbers_;
  std::vector<std::shared_ptr<toolkit::Container>> marks_;
};

std::shared_ptr<lineMarks> newLineMarks(Editor& editor);

}  // namespace vesk::parts
