// The canvas of a window: its content, a stack of overlays over it, the
// keyboard focus and shortcuts, and the routing of input to objects. Each
// layer (the content, then each overlay) keeps its own focus; only the top
// layer takes input, so an open overlay keeps the keyboard and pointer to
// itself, and the focus below comes back when it closes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/animation.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

class Canvas {
 public:
  explicit Canvas(const TimeSource& time) : time_(time) {}

  void SetContent(Object content);
  const Object& Content() const { return layers_[0].root; }

  void Resize(Size size);
  Size GetSize() const { return size_; }
  // Device pixels per toolkit unit.
  float Scale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }

  // Overlays: each is given the whole canvas.
  void AddOverlay(Object overlay);
  void RemoveOverlay(const Object& overlay);
  // The topmost overlay, or none.
  Object TopOverlay() const;
  std::vector<Object> Overlays() const;

  // Focus within the top layer. Refused (and nothing changes) for an object
  // that is not focusable, not in the top layer, hidden, disabled or not
  // accepting focus.
  void Focus(const Object& o);
  void Unfocus();
  Object Focused() const;
  // Tab order: the top layer's focusable objects in drawing order, skipping
  // hidden, disabled and refusing ones; both wrap round.
  // Whether the focus now being given comes from a press of the pointer
  // (true only while FocusGained runs for it), not from the keyboard or the
  // program.
  bool FocusingByPointer() const { return pointer_focus_; }
  // Tab and Shift+Tab: the next control takes the keyboard and is scrolled
  // into view.
  void FocusNext();
  void FocusPrevious();

  // Shortcuts the canvas runs when the focused object does not take them.
  void AddShortcut(const Shortcut& s, std::function<void()> action);
  void RemoveShortcut(const Shortcut& s);
  // Keys and characters typed while nothing holds the keyboard.
  std::function<void(const KeyEvent&)> on_typed_key;
  std::function<void(char32_t)> on_typed_rune;

  // Where an object lies on the canvas, if it is on it.
  std::optional<Point> AbsolutePositionOf(const CanvasObject& o) const;
  bool Holds(const CanvasObject& o) const { return AbsolutePositionOf(o).has_value(); }

  // Input, positions in the canvas's units.
  void PointerMove(Point at);
  void PointerLeave();
  void PointerDown(Point at, MouseButton button, Modifier mods);
  void PointerUp(Point at, MouseButton button, Modifier mods);
  void Wheel(Point at, float notches_x, float notches_y);
  // A key pressed (or repeated, when held) and released.
  void KeyPress(const KeyName& key, Modifier mods, bool repeat = false);
  void KeyRelease(const KeyName& key, Modifier mods);
  void TypeRune(char32_t r);

  // Draws the content and the overlays.
  fault::Status Draw(Surface& surface, Color background) const;

  // Two taps on one object within this time make a double tap.
  static constexpr std::chrono::milliseconds DoubleTapDelay{300};

 private:
  // Scrolls every area around the object so it is in view.
  void Reveal(const Object& o);
  struct LayerState {
    Object root;
    std::weak_ptr<CanvasObject> focused;
  };
  using Predicate = bool (*)(CanvasObject&);

  LayerState& Top() { return layers_.back(); }
  const LayerState& Top() const { return layers_.back(); }
  // The deepest visible object under the point in the top layer that passes
  // the test, and where that object lies.
  // Every object under the point that passes the test, outermost first,
  // down to the one Find gives.
  std::vector<std::pair<Object, Point>> FindAll(Point at, Predicate test) const;
  std::pair<Object, Point> Find(Point at, Predicate test) const;
  std::vector<Object> FocusChain() const;
  bool CanFocus(const Object& o) const;
  void SetFocus(const Object& o);

  const TimeSource& time_;
  std::vector<LayerState> layers_{LayerState{}};
  Size size_;
  float scale_ = 1;
  bool pointer_focus_ = false;
  bool shift_held_ = false;  // a Shift key is down: the wheel moves sideways
  std::vector<std::pair<Shortcut, std::function<void()>>> shortcuts_;
  std::weak_ptr<CanvasObject> hovered_;
  std::weak_ptr<CanvasObject> pressed_;   // the object a mouse button went down on
  std::weak_ptr<CanvasObject> tap_target_;
  std::weak_ptr<CanvasObject> last_tapped_;
  Clock::time_point last_tap_{};
};

}  // namespace vesk::toolkit
