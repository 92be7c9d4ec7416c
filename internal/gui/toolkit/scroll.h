// A scroll area: a view over one content object that may be larger than the
// view, moved by the wheel or by its owner. The content is laid out at the
// larger of its least size and the view on each axis that scrolls, and at the
// view's size on an axis that does not.
#pragma once

#include <functional>
#include <memory>

#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

enum class ScrollDirection { Both, Horizontal, Vertical, None };

class Scroll : public Widget, public Scrollable {
 public:
  explicit Scroll(Object content, ScrollDirection direction = ScrollDirection::Both);

  const Object& Content() const { return content_; }
  ScrollDirection Direction() const { return direction_; }
  void SetDirection(ScrollDirection direction);

  // The content's top-left that lies at the view's top-left.
  Point Offset() const { return offset_; }
  // Moves the view, kept inside the content; tells on_scrolled when it moved.
  void ScrollToOffset(Point to);
  // Told the new offset whenever the view moved.
  std::function<void(Point)> on_scrolled;

  // The content's least size changed: lay it out again and keep the view
  // inside it.
  void Refit();

  void Scrolled(const ScrollEvent& e) override;
  std::unique_ptr<WidgetRenderer> CreateRenderer() override;

 private:
  bool ScrollsX() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Horizontal; }
  bool ScrollsY() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Vertical; }
  Size ContentSize() const;
  Point Clamped(Point p) const;
  void Place();

  Object content_;
  ScrollDirection direction_;
  Point offset_;
};

}  // namespace vesk::toolkit
