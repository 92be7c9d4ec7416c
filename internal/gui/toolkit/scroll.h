// A scroll area: a view over one content object that may be larger than the
// view, moved by the wheel or by its owner. The content is laid out at the
// larger of its least size and the view on each axis that scrolls, and at the
// view's size on an axis that does not. While the content overflows an axis,
// a bar over the content's edge shows where the view lies, as thick as the
// theme's "scrollBarSmall" size with corners of its "scrollBarRadius", and
// never shorter than ShortestBar. The bar lies in a track along that edge,
// wider than the bar so a pointer finds it: the bar can be dragged, growing
// to the "scrollBar" size while the pointer is over the track or drags it,
// and a press on the track beside the bar moves the view by a page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

enum class ScrollDirection { Both, Horizontal, Vertical, None };

// Where one line of text lies down a content, its top and its foot.
struct LineSpan {
  float top = 0, bottom = 0;
  bool operator==(const LineSpan&) const = default;
};

// Every line of the texts a content shows, in the content's own coordinates,
// from the top down: what a scroll area of text stops at.
std::vector<LineSpan> TextLines(const Object& content);

// How many whole steps a length reaches into. Far down a long content a
// float holds a length only to a part of a pixel, so a length that lies
// within that of a stop counts as ending on it.
float StepsInto(float length, float step);

class Scroll;

// The strip along one edge of a scroll area that the bar moves in; it takes
// the pointer's presses, drags and hovers there, so nothing under it does.
class ScrollTrack : public CanvasObject, public Hoverable, public Mouseable, public Tappable, public Draggable {
 public:
  ScrollTrack(Scroll& scroll, int axis) : scroll_(scroll), axis_(axis) {}
  Size MinSize() const override { return {}; }
  void MouseIn(const MouseEvent& e) override;
  void MouseMoved(const MouseEvent&) override {}
  void MouseOut() override;
  void MouseDown(const MouseEvent& e) override;
  void MouseUp(const MouseEvent& e) override;
  void Dragged(const MouseEvent& e) override;
  void Tapped(const PointEvent&) override {}

  bool Hovered() const { return hovered_; }
  bool Dragging() const { return grab_.has_value(); }

 private:
  float Along(Point p) const { return axis_ == 0 ? p.x : p.y; }

  Scroll& scroll_;
  int axis_;
  bool hovered_ = false;
  std::optional<float> grab_;  // where along the bar the press took it
};

class Scroll : public Widget, public Scrollable {
 public:
  explicit Scroll(Object content, ScrollDirection direction = ScrollDirection::Both);

  const Object& Content() const { return content_; }
  // What the area draws: its content, or for lines the clip it is seen through.
  const Object& Drawn() const { return lines ? window_ : content_; }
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
  // When set and above 0, the vertical offset stops only at whole multiples
  // of what it gives (a table's row): a drag lands on the nearest, a page
  // moves the whole steps in view, a turn at least one step, and the content
  // is lengthened to end on a stop, so the view never opens part way into one.
  std::function<float()> step;
  // When set and above 0, the vertical length a page moves in place of the
  // view's height: a list that leaves room under its last whole row pages by
  // the rows it shows, so none goes by unseen.
  std::function<float()> page;
  // When set, for a content of text: the view stops only where a line of the
  // text begins (none being cut there), and shows only the lines it holds
  // whole, the room under the last of them left empty; at the end the last
  // line shows whole.
  std::function<std::vector<LineSpan>()> lines;
  // Makes this an area of lines over the lines of its content's texts.
  void StopAtTextLines();
  // How much of the view's height shows the content: all of it, but for an
  // area of lines the part down to the last whole line.
  float ShownHeight() const;
  // The content's lines changed where no layout followed (a part made when
  // first drawn): the view is cut again at its last whole line.
  void Reclip();
  // Moves the view a page back (-1) or on (+1); an area of lines moves so
  // the line first cut, or first wholly hidden, stands at the top.
  void Page(int axis, int way);
  // Moves the view to the next line's top back (-1) or on (+1); a page for
  // an area without lines.
  void Line(int way);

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
  const std::shared_ptr<ScrollTrack>& VerticalTrack() const { return tracks_[1]; }
  const std::shared_ptr<ScrollTrack>& HorizontalTrack() const { return tracks_[0]; }

  // The least size of any scroll area.
  static constexpr float MinLength = 32;
  // The shortest a bar gets on a long content, so it can be seen and taken.
  static constexpr float ShortestBar = 24;
  // How wide the track is that a pointer finds the bar in.
  static constexpr float TrackWidth = 12;

 private:
  bool ScrollsX() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Horizontal; }
  bool ScrollsY() const { return direction_ == ScrollDirection::Both || direction_ == ScrollDirection::Vertical; }
  Size ContentSize() const;
  // The move of the offset a wheel event asks for.
  Point Turned(const ScrollEvent& e) const;
  Point Clamped(Point p) const;
  float Step() const;
  // The offset on the nearest stop.
  Point Snapped(Point p) const;
  void Place();
  void PlaceBars();
  friend class ScrollTrack;
  // The bar's length and its start along the axis, for the view's length
  // and the content's on that axis.
  struct BarSpan {
    float length, at;
  };
  BarSpan SpanOf(int axis) const;
  // Moves the view so the bar starts at `at` along the axis.
  void DragBarTo(int axis, float at);
  // The lines of an area of lines, and the tops the view may stop at (0
  // among them), in order; both empty for another area. Found once a move
  // or a layout, and forgotten at the start of the next.
  struct Lined {
    std::vector<LineSpan> spans;
    std::vector<float> stops;
  };
  const Lined& Lines() const;
  void Forget() const { lined_.reset(); }
  // The nearest stop to y, or with a way the nearest beyond y in that way.
  float StopNear(float y, int way = 0) const;
  // The part of the view that shows whole lines with the view's top at top.
  float ShownAt(float top) const;

  Object content_;
  std::shared_ptr<CanvasObject> window_;  // the content's clip in an area of lines
  mutable std::optional<Lined> lined_;
  std::shared_ptr<Rectangle> bars_[2];
  std::shared_ptr<ScrollTrack> tracks_[2];
  ScrollDirection direction_;
  Point offset_;
};

}  // namespace vesk::toolkit
