// A scroll area: a view over one content object that may be larger than the
// view, moved by the wheel or by its owner. The content is laid out at the
// larger of its least size and the view on each axis that scrolls, and at the
// view's size on an axis that does not. While the content overflows an axis,
// a bar over the content's edge shows where the view lies, as thick as the
// theme's "scrollBarSmall" size with corners of its "scrollBarRadius".
#pragma once

#include <functional>
#include <memory>
#include <vector>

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
  // Moves the view to the content's lower end, keeping its x.
  void ScrollToBottom();
  // Told the new offset whenever the view moved.
  std::function<void(Point)> on_scrolled;

  // The content's least size changed: lay it out again and keep the view
  // inside it.
  void Refit();

  // A turn of the wheel; an area that scrolls sideways only moves sideways
  // for a turn up or down as well.
  void Scrolled(const ScrollEvent& e) override;
  bool WouldMove(const ScrollEvent& e) const override;
  // The least move that shows the area, its start when it is longer than the view.
  void BringIntoView(Rect area) override;
  std::unique_ptr<WidgetRenderer> CreateRenderer() override;

  // The bars, shown only while the content overflows their axis.
  const std::shared_ptr<Rectangle>& VerticalBar() const { return bars_[1]; }
  const std::shared_ptr<Rectangle>& HorizontalBar() const { return bars_[0]; }

  // The least size of any scroll area.
  static constexpr float MinLength = 32;

 private:
  bool ScrollsX() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Horizontal; }
  bool ScrollsY() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Vertical; }
  Size ContentSize() const;
  // The move of the offset a wheel event asks for.
  Point Turned(const ScrollEvent& e) const;
  Point Clamped(Point p) const;
  void Place();
  void PlaceBars();

  Object content_;
  std::shared_ptr<Rectangle> bars_[2];
  ScrollDirection direction_;
  Point offset_;
};

}  // namespace vesk::toolkit
