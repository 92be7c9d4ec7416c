// The recipe editor's gutter: the number of every visible line at the line's
// first row, a danger mark on each marked line, and the caret line's band
// behind the text. It draws what the editor tells it of the rows in view;
// texts and marks are made once and reused by position. Drawing thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/theme.h"

namespace vesk::parts {

// A row in view that begins a line: where it stands and the line's number.
struct viewRow {
  float top = 0;
  std::size_t line = 0;
};
struct span {
  float top = 0;
  float bottom = 0;
  bool shown = false;
};
// What the gutter shows: the rows in view that begin a line, a row's height,
// the caret's line (0 for none), the caret line's band, and how many lines
// the text has, which sizes the numbers.
struct lineView {
  std::vector<viewRow> rows;
  float height = 0;
  std::size_t current = 0;
  span band;
  std::size_t lines = 1;
};

class lineMarks : public toolkit::Widget, public toolkit::Scrollable {
 public:
  // Use newLineMarks; the numbers are measured in the text's style.
  explicit lineMarks(toolkit::TextStyle style);

  // Digits the numbers are sized for: those of the line count, at least 3.
  int digits() const;
  float width() const;
  void show(const lineView& v, const std::set<std::size_t>& problems);
  void placeBand(float width);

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
  // Takes the wheel turned over the gutter: the text moves, not the gutter.
  std::function<void(const toolkit::ScrollEvent&)> onWheel;

  void Scrolled(const toolkit::ScrollEvent& e) override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

 private:
  std::shared_ptr<toolkit::Text> number(std::size_t n);
  std::shared_ptr<toolkit::Container> mark(std::size_t n);

  toolkit::TextStyle style_;
  std::size_t lines_ = 1;
  std::shared_ptr<toolkit::Container> holder_;
  std::shared_ptr<toolkit::Rectangle> room_;
  std::shared_ptr<toolkit::Rectangle> band_;
  span at_;
  std::vector<std::shared_ptr<toolkit::Text>> numbers_;
  std::vector<std::shared_ptr<toolkit::Container>> marks_;
};

std::shared_ptr<lineMarks> newLineMarks(toolkit::TextStyle style);

}  // namespace vesk::parts
