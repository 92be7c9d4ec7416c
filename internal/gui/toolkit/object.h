// Canvas objects: what a canvas holds and draws. Plain shapes and texts,
// containers that arrange their objects with a layout, and widgets whose
// renderers say what they are made of. Objects are shared and compared by
// identity; every object belongs on the drawing thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/painter.h"
#include "internal/gui/toolkit/svg.h"
#include "internal/gui/toolkit/text.h"
#include "internal/gui/toolkit/theme.h"

namespace vesk::toolkit {

// What objects draw on: the GL painter in a window, a recording in the
// headless driver. Coordinates are in toolkit units of the canvas.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void DrawRect(const Rect& rect, const RectStyle& style) = 0;
  virtual void DrawShadow(const Rect& box, float radius, const BoxShadow& shadow) = 0;
  virtual void DrawLine(Point from, Point to, float width, Color color) = 0;
  virtual fault::Status DrawImage(const Rect& rect, const SvgResource& image) = 0;
  // One line of text whose line box starts at top_left.
  virtual fault::Status DrawText(Point top_left, std::string_view text, const FontResource& font, float size,
                                 Color color) = 0;
  virtual void PushClip(const Rect& rect) = 0;
  virtual void PopClip() = 0;
};

class CanvasObject;
using Object = std::shared_ptr<CanvasObject>;

class CanvasObject : public std::enable_shared_from_this<CanvasObject> {
 public:
  virtual ~CanvasObject() = default;

  // Position is relative to the object's parent.
  virtual void Move(Point to) { position_ = to; }
  Point Position() const { return position_; }
  virtual void Resize(Size to) { size_ = to; }
  Size GetSize() const { return size_; }
  virtual Size MinSize() const = 0;
  // The size the object takes when it is given all the room it would like:
  // its least size, except for a text that may be cut shorter and what holds
  // one, which would rather be whole.
  virtual Size NaturalSize() const { return MinSize(); }

  virtual void Show() { visible_ = true; }
  virtual void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }

  // Asks for the object to be drawn again.
  virtual void Refresh();

  // The objects inside this one, in drawing order.
  virtual std::vector<Object> Children() const { return {}; }
  // Draws the object itself (not its children) with its top-left at origin.
  virtual fault::Status Paint(Surface&, Point /*origin*/) const { return {}; }
  // Whether the children's drawing is cut to this object's bounds.
  virtual bool Clips() const { return false; }
  // Brings the area (in this object's own coordinates) into view where the
  // object shows only part of what it holds; nothing otherwise.
  virtual void BringIntoView(Rect /*area*/) {}

 private:
  Point position_;
  Size size_;
  bool visible_ = true;
};

// A rectangle with fill, edge, corner radius and an optional box shadow.
class Rectangle : public CanvasObject {
 public:
  explicit Rectangle(Color fill = {0, 0, 0, 0}) { style.fill = fill; }
  Size MinSize() const override { return min_size; }
  fault::Status Paint(Surface& s, Point origin) const override;

  RectStyle style;
  std::optional<BoxShadow> shadow;
  Size min_size;
};

// One line of text. Its least size is the text as measured by the running
// application's text engine in the theme's font for its style. A text that
// is cut may be given less than its width: it then shows the longest
// beginning of whole characters that fits, ended with "…", and asks for no
// more than the "…" itself.
class Text : public CanvasObject {
 public:
  Text(std::string text, Color color, float size = 0) : text(std::move(text)), color(color), text_size(size) {}
  Size MinSize() const override;
  Size NaturalSize() const override;
  fault::Status Paint(Surface& s, Point origin) const override;
  // What Paint shows at the present width.
  std::string Shown() const;

  std::string text;
  bool cut = false;
  Color color;
  float text_size = 0;  // 0: the theme's "text" size
  TextStyle style;
  enum class Align { Leading, Center, Trailing } align = Align::Leading;

 private:
  struct Measured {
    std::string text;
    float size;
    TextStyle style;
    const Theme* theme;
    const void* by;  // the application that measured
    Size least;
  };
  mutable std::optional<Measured> measured_;
};

// An SVG image scaled to fit, keeping its proportions.
class Image : public CanvasObject {
 public:
  explicit Image(SvgResource resource) : resource(std::move(resource)) {}
  Size MinSize() const override { return min_size; }
  fault::Status Paint(Surface& s, Point origin) const override;

  SvgResource resource;
  Size min_size;
};

// A straight line from the top-left corner of its bounds to the bottom-right
// (or, with rising, from the bottom-left to the top-right).
class Line : public CanvasObject {
 public:
  explicit Line(Color color, float width = 1) : color(color), stroke_width(width) {}
  Size MinSize() const override { return {}; }
  fault::Status Paint(Surface& s, Point origin) const override;

  Color color;
  float stroke_width;
  bool rising = false;
};

class Layout;

// A group of objects; with a layout it arranges them whenever it is resized,
// without one each object keeps the place and size it is given.
class Container : public CanvasObject {
 public:
  explicit Container(std::shared_ptr<Layout> layout = nullptr, std::vector<Object> objects = {})
      : layout_(std::move(layout)), objects_(std::move(objects)) {}

  void Resize(Size to) override;
  Size MinSize() const override;
  Size NaturalSize() const override;
  std::vector<Object> Children() const override { return objects_; }

  void Add(Object o);
  void Remove(const Object& o);
  void RemoveAll();
  void SetObjects(std::vector<Object> objects);
  const std::vector<Object>& Objects() const { return objects_; }
  // Arranges the objects again at the present size.
  void Relayout();
  const std::shared_ptr<Layout>& GetLayout() const { return layout_; }

 private:
  std::shared_ptr<Layout> layout_;
  std::vector<Object> objects_;
};

// An empty object that a box layout stretches over the room its other
// objects leave.
class Spacer : public CanvasObject {
 public:
  Size MinSize() const override { return {}; }
  bool fix_horizontal = false;  // a horizontal box does not stretch it
  bool fix_vertical = false;    // a vertical box does not stretch it
};

// What a widget is made of: it lays out and draws the widget's objects.
class WidgetRenderer {
 public:
  virtual ~WidgetRenderer() = default;
  virtual void Layout(Size size) = 0;
  virtual Size MinSize() const = 0;
  virtual void Refresh() = 0;
  virtual std::vector<Object> Objects() const = 0;
  virtual void Destroy() {}
  // The widget's drawing is cut to its bounds.
  virtual bool Clips() const { return false; }
};

// A renderer that hands every operation to another one; controls that dress
// a toolkit widget override only what they change.
class WrappingRenderer : public WidgetRenderer {
 public:
  explicit WrappingRenderer(std::unique_ptr<WidgetRenderer> inner) : inner_(std::move(inner)) {}
  void Layout(Size size) override { inner_->Layout(size); }
  Size MinSize() const override { return inner_->MinSize(); }
  void Refresh() override { inner_->Refresh(); }
  std::vector<Object> Objects() const override { return inner_->Objects(); }
  void Destroy() override { inner_->Destroy(); }
  bool Clips() const override { return inner_->Clips(); }
  WidgetRenderer& Inner() const { return *inner_; }

 private:
  std::unique_ptr<WidgetRenderer> inner_;
};

// The base of every widget. The renderer is made on first need and kept for
// the widget's life; size and refresh go through it.
class Widget : public CanvasObject {
 public:
  ~Widget() override;
  virtual std::unique_ptr<WidgetRenderer> CreateRenderer() = 0;

  void Resize(Size to) override;
  Size MinSize() const override;
  void Refresh() override;
  std::vector<Object> Children() const override;
  bool Clips() const override;

  // The kept renderer, made when it is first asked for.
  WidgetRenderer& Renderer() const;
  bool HasRenderer() const { return renderer_ != nullptr; }

 private:
  mutable std::unique_ptr<WidgetRenderer> renderer_;
};

class Disableable {
 public:
  virtual ~Disableable() = default;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual bool Disabled() const = 0;
};

// A widget with a disabled flag; both changes redraw it.
class DisableableWidget : public Widget, public Disableable {
 public:
  void Enable() override;
  void Disable() override;
  bool Disabled() const override { return disabled_; }

 private:
  bool disabled_ = false;
};

// What an object may answer; the canvas looks for these.
class Tappable {
 public:
  virtual ~Tappable() = default;
  virtual void Tapped(const PointEvent& e) = 0;
};
class DoubleTappable {
 public:
  virtual ~DoubleTappable() = default;
  virtual void DoubleTapped(const PointEvent& e) = 0;
};
class Hoverable {
 public:
  virtual ~Hoverable() = default;
  virtual void MouseIn(const MouseEvent& e) = 0;
  virtual void MouseMoved(const MouseEvent& e) = 0;
  virtual void MouseOut() = 0;
};
class Mouseable {
 public:
  virtual ~Mouseable() = default;
  virtual void MouseDown(const MouseEvent& e) = 0;
  virtual void MouseUp(const MouseEvent& e) = 0;
};
// A pressed object that follows the pointer until the button comes up,
// wherever the pointer goes meanwhile; hovers wait until then.
class Draggable {
 public:
  virtual ~Draggable() = default;
  virtual void Dragged(const MouseEvent& e) = 0;
};
class Scrollable {
 public:
  virtual ~Scrollable() = default;
  virtual void Scrolled(const ScrollEvent& e) = 0;
  // Whether the event would move what this scrolls; the canvas hands a
  // wheel that would not on to the scroll area around it.
  virtual bool WouldMove(const ScrollEvent& /*e*/) const { return true; }
};
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual void FocusGained() = 0;
  virtual void FocusLost() = 0;
  virtual void TypedRune(char32_t r) = 0;
  virtual void TypedKey(const KeyEvent& e) = 0;
  // False refuses the keyboard for now: the canvas will not focus the object
  // and Tab passes it by.
  virtual bool AcceptsFocus() const { return true; }
};
// Key presses and releases, beside the typed keys, for the focused object.
class Keyable {
 public:
  virtual ~Keyable() = default;
  virtual void KeyDown(const KeyEvent& e) = 0;
  virtual void KeyUp(const KeyEvent& e) = 0;
};
// A focused object that takes Tab itself rather than moving the keyboard on.
class TabAcceptor {
 public:
  virtual ~TabAcceptor() = default;
  virtual bool AcceptsTab() const = 0;
};
// A focused object offered shortcuts first; false passes the shortcut on to
// the canvas.
class Shortcutable {
 public:
  virtual ~Shortcutable() = default;
  virtual bool TypedShortcut(const Shortcut& s) = 0;
};

// The root of an overlay that answers keys as a whole, as a dialog does: it
// is offered every key before the object that holds the keyboard, and takes
// those its objects leave (Escape, and Return while none of them holds the
// keyboard).
class KeyLayer {
 public:
  virtual ~KeyLayer() = default;
  // True when the layer took the key; the focused object (or none) is told
  // so the layer can leave typing to a field.
  virtual bool LayerKey(const KeyEvent& e, const CanvasObject* focused) = 0;
};

// Whether the object can be disabled and is.
bool IsDisabled(const CanvasObject& o);

}  // namespace vesk::toolkit
