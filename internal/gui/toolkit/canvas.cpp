/*
 * Keeps a stack of layers, the content at index 0 and overlays above it, and routes pointer, wheel
 * and key input into the object trees. Hit tests, focus and keys work on the top layer alone,
 * while drawing goes through the layers from the bottom up. Positions are relative to the parent,
 * so the tree walks add up origins on the way down. Hovered, pressed and focused objects are held
 * weakly and must be locked before use, since a callback or a change of content may drop them.
 */
#include "internal/gui/toolkit/canvas.h"

#include <algorithm>

#include "internal/gui/toolkit/app.h"

namespace vesk::toolkit {
namespace {

template <class T>
bool Is(CanvasObject& o) {
  return dynamic_cast<T*>(&o) != nullptr;
}

// The right and bottom edges are excluded, so of two boxes side by side only one claims the shared
// edge: a box at 0 with width 10 takes 9.9 but not 10.
bool Within(Point p, Point at, Size s) {
  return p.x >= at.x && p.y >= at.y && p.x < at.x + s.width && p.y < at.y + s.height;
}

// Depth first, children after their parent, topmost last.
void Collect(const Object& o, std::vector<Object>& out) {
  if (!o || !o->Visible()) return;
  out.push_back(o);
  for (const auto& c : o->Children()) Collect(c, out);
}

// Searches depth first and adds up positions to give the target's place in the canvas. Hidden
// objects are found too, and found may be null when only the answer matters.
bool Contains(const Object& root, const CanvasObject& target, Point origin, Point* found) {
  if (!root) return false;
  const Point here{origin.x + root->Position().x, origin.y + root->Position().y};
  if (root.get() == &target) {
    if (found) *found = here;
    return true;
  }
  for (const auto& c : root->Children()) {
    if (Contains(c, target, here, found)) return true;
  }
  return false;
}

// The objects from the root down to the target, the target last; empty when
// the root does not hold it.
bool PathTo(const Object& root, const CanvasObject& target, std::vector<CanvasObject*>& path) {
  if (!root) return false;
  path.push_back(root.get());
  if (root.get() == &target) return true;
  for (const auto& c : root->Children()) {
    if (PathTo(c, target, path)) return true;
  }
  // Takes back this object's own entry, so a failed branch leaves the path as it was.
  path.pop_back();
  return false;
}

// Whether the target and every object above it are shown.
bool ShownWithin(const Object& root, const CanvasObject& target) {
  if (!root || !root->Visible()) return false;
  if (root.get() == &target) return true;
  for (const auto& c : root->Children()) {
    if (ShownWithin(c, target)) return true;
  }
  return false;
}

// Room beyond an object's box that its own drawing may take: a shadow, an
// edge drawn outside.
constexpr float DrawnBeyond = 48;

// Paints the object and what it holds. `seen` is the part of the window the
// clips leave, in window coordinates: an object that lies wholly outside it
// is passed over when nothing it holds can reach in (it clips them, or holds
// none), so a long content in a scroll area costs only what is in view.
fault::Status PaintTree(const Object& o, Surface& s, Point origin, const Rect& seen) {
  if (!o || !o->Visible()) return {};
  const Point here{origin.x + o->Position().x, origin.y + o->Position().y};
  const Size size = o->GetSize();
  const bool clip = o->Clips();
  // The box grows by DrawnBeyond on each side before it is compared. With the view starting at 0,
  // an object 50 high at y = -100 reaches -2 with its margin and is outside; at y = -90 it reaches
  // 8 and is painted.
  const bool outside = here.y - DrawnBeyond >= seen.Bottom() || here.y + size.height + DrawnBeyond <= seen.y ||
                       here.x - DrawnBeyond >= seen.Right() || here.x + size.width + DrawnBeyond <= seen.x;
  if (outside && clip) return {};
  std::vector<Object> children;
  if (outside) {
    // Without a clip the children may reach into view although the parent does not, so only a
    // childless object can be skipped here.
    children = o->Children();
    if (children.empty()) return {};
  }
  // Painting may make what the object holds, so it is asked for afterwards.
  if (auto ok = o->Paint(s, here); !ok) return ok;
  if (!outside) children = o->Children();
  Rect inner = seen;
  if (clip) {
    s.PushClip({here.x, here.y, size.width, size.height});
    // Mirrors the clip just pushed, so deeper objects are judged against what is still visible.
    inner = seen.Intersect({here.x, here.y, size.width, size.height});
  }
  fault::Status result;
  for (const auto& c : children) {
    if (auto ok = PaintTree(c, s, here, inner); !ok) {
      // Leaves the loop instead of returning, so that the clip pushed above is popped on failure
      // too.
      result = ok;
      break;
    }
  }
  if (clip) s.PopClip();
  return result;
}

// Finds the innermost visible object under the point that passes the test, with its origin in the
// canvas. A parent is checked before its children, so a child that sticks out of its parent's box
// is not found there.
void Deepest(const Object& o, Point at, Point origin, bool (*test)(CanvasObject&), std::pair<Object, Point>& best) {
  if (!o || !o->Visible()) return;
  const Point here{origin.x + o->Position().x, origin.y + o->Position().y};
  if (!Within(at, here, o->GetSize())) return;
  // Stands unless a descendant passes too and replaces it below.
  if (test(*o)) best = {o, here};
  const auto children = o->Children();
  // The topmost child under the point wins: look from the last drawn.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    std::pair<Object, Point> inner;
    Deepest(*it, at, here, test, inner);
    // A child under the point with no match inside does not end the search; the siblings drawn
    // beneath it are still tried.
    if (inner.first) {
      best = inner;
      return;
    }
  }
}

// The path down to what Deepest finds: every object on it that passes.
bool Along(const Object& o, Point at, Point origin, bool (*test)(CanvasObject&),
           std::vector<std::pair<Object, Point>>& chain) {
  if (!o || !o->Visible()) return false;
  const Point here{origin.x + o->Position().x, origin.y + o->Position().y};
  if (!Within(at, here, o->GetSize())) return false;
  const size_t mark = chain.size();
  const bool self = test(*o);
  if (self) chain.push_back({o, here});
  const auto children = o->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Along(*it, at, here, test, chain)) return true;
  }
  // When neither this object nor its children pass, the chain goes back to its earlier length, so
  // the caller can try the next sibling.
  if (!self) chain.resize(mark);
  return self;
}

}  // namespace

// The chain runs from the outermost match to the innermost, so its last entry is the object Find
// would give.
std::vector<std::pair<Object, Point>> Canvas::FindAll(Point at, Predicate test) const {
  std::vector<std::pair<Object, Point>> chain;
  Along(Top().root, at, {0, 0}, test, chain);
  return chain;
}

void Canvas::SetContent(Object content) {
  // Replaces the whole layer, so the focus remembered for the old content goes with it; overlays
  // stay.
  layers_[0] = LayerState{std::move(content), {}};
  if (layers_[0].root) {
    layers_[0].root->Move({0, 0});
    layers_[0].root->Resize(size_);
  }
  RequestRedraw();
}

void Canvas::Resize(Size size) {
  // Remembered because content and overlays added later are fitted to it.
  size_ = size;
  for (auto& l : layers_) {
    if (l.root) l.root->Resize(size);
  }
  RequestRedraw();
}

void Canvas::AddOverlay(Object overlay) {
  if (!overlay) return;
  overlay->Move({0, 0});
  overlay->Resize(size_);
  // What the pointer was over is covered now.
  PointerLeave();
  layers_.push_back(LayerState{std::move(overlay), {}});
  RequestRedraw();
}

void Canvas::RemoveOverlay(const Object& overlay) {
  // Starts at 1, so the content layer cannot be removed here.
  for (size_t i = 1; i < layers_.size(); ++i) {
    if (layers_[i].root == overlay) {
      const bool top = i + 1 == layers_.size();
      // Keyboard input goes to the top layer alone, so only its focused object is told of the
      // loss. The layer beneath then takes over with the focus it remembered.
      if (top) {
        if (auto f = layers_[i].focused.lock()) {
          // Cleared first, so that Focused gives none while FocusLost runs.
          layers_[i].focused.reset();
          if (auto* fo = dynamic_cast<Focusable*>(f.get())) fo->FocusLost();
        }
      }
      layers_.erase(layers_.begin() + static_cast<long>(i));
      hovered_.reset();
      RequestRedraw();
      return;
    }
  }
}

Object Canvas::TopOverlay() const { return layers_.size() > 1 ? layers_.back().root : nullptr; }

std::vector<Object> Canvas::Overlays() const {
  std::vector<Object> out;
  for (size_t i = 1; i < layers_.size(); ++i) out.push_back(layers_[i].root);
  return out;
}

bool Canvas::CanFocus(const Object& o) const {
  if (!o) return false;
  auto* f = dynamic_cast<Focusable*>(o.get());
  if (f == nullptr || !f->AcceptsFocus() || IsDisabled(*o)) return false;
  // Only the top layer counts, so an object in content covered by an overlay is refused, as is one
  // with a hidden ancestor.
  return ShownWithin(Top().root, *o);
}

void Canvas::SetFocus(const Object& o) {
  auto old = Top().focused.lock();
  // Focusing the same object again sends neither FocusLost nor FocusGained.
  if (old == o) return;
  // Recorded before the callbacks, so that Focused already gives the new object while they run.
  Top().focused = o;
  if (old) {
    if (auto* f = dynamic_cast<Focusable*>(old.get())) f->FocusLost();
  }
  if (o) {
    if (auto* f = dynamic_cast<Focusable*>(o.get())) f->FocusGained();
  }
}

void Canvas::Focus(const Object& o) {
  if (CanFocus(o)) SetFocus(o);
}

void Canvas::Unfocus() { SetFocus(nullptr); }

Object Canvas::Focused() const { return Top().focused.lock(); }

// Tab order is tree order: a parent before its children, and siblings in the order they are drawn.
// Collect leaves out hidden branches.
std::vector<Object> Canvas::FocusChain() const {
  std::vector<Object> all;
  Collect(Top().root, all);
  std::vector<Object> chain;
  for (const auto& o : all) {
    auto* f = dynamic_cast<Focusable*>(o.get());
    if (f != nullptr && f->AcceptsFocus() && !IsDisabled(*o)) chain.push_back(o);
  }
  return chain;
}

void Canvas::FocusNext() {
  const auto chain = FocusChain();
  if (chain.empty()) return;
  const auto now = Focused();
  auto it = std::find(chain.begin(), chain.end(), now);
  // Wraps from the last entry to the first. A focus that is absent from the chain, or none at all,
  // also leads to the first.
  if (it == chain.end() || ++it == chain.end()) it = chain.begin();
  SetFocus(*it);
  Reveal(*it);
}

void Canvas::FocusPrevious() {
  const auto chain = FocusChain();
  if (chain.empty()) return;
  const auto now = Focused();
  auto it = std::find(chain.begin(), chain.end(), now);
  // Stepping back from the end gives the last entry, which covers both the first entry and a focus
  // that is not in the chain.
  if (it == chain.end() || it == chain.begin()) it = chain.end();
  SetFocus(*--it);
  Reveal(*it);
}

void Canvas::Reveal(const Object& o) {
  std::vector<CanvasObject*> path;
  if (!o || !PathTo(Top().root, *o, path)) return;
  // Drops the object itself, leaving only what lies around it.
  path.pop_back();
  // The innermost scroll first; each one around it then shows the part that holds it.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    // Worked out anew in each round, because the scroll before may have moved the object.
    const auto at = AbsolutePositionOf(*o);
    const auto area = AbsolutePositionOf(**it);
    if (!at || !area) return;
    (*it)->BringIntoView({at->x - area->x, at->y - area->y, o->GetSize().width, o->GetSize().height});
  }
}

void Canvas::AddShortcut(const Shortcut& s, std::function<void()> action) {
  // Removing first leaves one action per shortcut, the latest.
  RemoveShortcut(s);
  shortcuts_.emplace_back(s, std::move(action));
}

void Canvas::RemoveShortcut(const Shortcut& s) {
  std::erase_if(shortcuts_, [&](const auto& p) { return p.first == s; });
}

// Searches every layer, not only the top one, and gives nothing for an object that none of them
// holds.
std::optional<Point> Canvas::AbsolutePositionOf(const CanvasObject& o) const {
  for (const auto& l : layers_) {
    Point found;
    if (Contains(l.root, o, {0, 0}, &found)) return found;
  }
  return std::nullopt;
}

std::pair<Object, Point> Canvas::Find(Point at, Predicate test) const {
  std::pair<Object, Point> best;
  Deepest(Top().root, at, {0, 0}, test, best);
  return best;
}

void Canvas::PointerMove(Point at) {
  if (auto p = pressed_.lock()) {
    if (auto* d = dynamic_cast<Draggable*>(p.get())) {
      // While a draggable object is pressed it gets the moves even outside its own box, and
      // hovering stays frozen until PointerUp.
      if (auto where = AbsolutePositionOf(*p)) d->Dragged({{at.x - where->x, at.y - where->y}, at, ButtonNone, ModNone});
      return;
    }
  }
  auto [target, origin] = Find(at, Is<Hoverable>);
  auto old = hovered_.lock();
  const MouseEvent e{{at.x - origin.x, at.y - origin.y}, at, ButtonNone, ModNone};
  // Also true when both are null, and then nothing happens.
  if (old == target) {
    if (target) dynamic_cast<Hoverable*>(target.get())->MouseMoved(e);
    return;
  }
  // Stored before the callbacks; the old object hears MouseOut before the new one hears MouseIn.
  hovered_ = target;
  if (old) dynamic_cast<Hoverable*>(old.get())->MouseOut();
  if (target) dynamic_cast<Hoverable*>(target.get())->MouseIn(e);
}

void Canvas::PointerLeave() {
  if (auto old = hovered_.lock()) {
    hovered_.reset();
    dynamic_cast<Hoverable*>(old.get())->MouseOut();
  }
}

void Canvas::PointerDown(Point at, MouseButton button, Modifier mods) {
  // A press on something that takes the keyboard gives it the keyboard; a
  // press elsewhere takes the keyboard away.
  auto [focus, fo] = Find(at, Is<Focusable>);
  // A focusable object that refuses, such as a disabled one, leaves the focus where it is; only a
  // press that finds none clears it.
  if (focus && CanFocus(focus)) {
    // Raised only while the focus callbacks run, which marks this change of focus as coming from a
    // press.
    pointer_focus_ = true;
    SetFocus(focus);
    pointer_focus_ = false;
  } else if (!focus) {
    Unfocus();
  }
  // A separate search, because the object that takes the mouse need not be the one that takes the
  // keyboard.
  auto [target, origin] = Find(at, Is<Mouseable>);
  pressed_ = target;
  if (target) {
    dynamic_cast<Mouseable*>(target.get())->MouseDown({{at.x - origin.x, at.y - origin.y}, at, button, mods});
  }
  // Remembers where a primary press began; a press of another button drops a pending tap.
  tap_target_ = button == ButtonPrimary ? Find(at, [](CanvasObject& o) {
                                            return Is<Tappable>(o) || Is<DoubleTappable>(o);
                                          }).first
                                        : nullptr;
}

void Canvas::PointerUp(Point at, MouseButton button, Modifier mods) {
  if (auto p = pressed_.lock()) {
    // Cleared before the PointerMove below, which would otherwise treat the move as a continued
    // drag.
    pressed_.reset();
    if (auto where = AbsolutePositionOf(*p)) {
      // The release goes to the object that was pressed, wherever the pointer is now, so the local
      // position may lie outside its box.
      dynamic_cast<Mouseable*>(p.get())->MouseUp({{at.x - where->x, at.y - where->y}, at, button, mods});
    }
    // Hovers waited for the drag to end.
    if (dynamic_cast<Draggable*>(p.get()) != nullptr) PointerMove(at);
  }
  auto down_on = tap_target_.lock();
  tap_target_.reset();
  if (button != ButtonPrimary || !down_on) return;
  auto [target, origin] = Find(at, [](CanvasObject& o) { return Is<Tappable>(o) || Is<DoubleTappable>(o); });
  // A tap needs press and release on the same object; sliding off before the release cancels it.
  if (target != down_on) return;
  const PointEvent e{{at.x - origin.x, at.y - origin.y}, at};
  const auto now = time_.Now();
  // Settled before the callbacks. Two quick taps on one object give Tapped, Tapped and
  // DoubleTapped, and the memory is then cleared so that a third tap counts as a first one.
  const bool twice = last_tapped_.lock() == target && now - last_tap_ <= DoubleTapDelay;
  if (auto* t = dynamic_cast<Tappable*>(target.get())) t->Tapped(e);
  if (twice) {
    last_tapped_.reset();
    if (auto* d = dynamic_cast<DoubleTappable*>(target.get())) d->DoubleTapped(e);
  } else {
    last_tapped_ = target;
    last_tap_ = now;
  }
}

void Canvas::Wheel(Point at, float notches_x, float notches_y) {
  // With Shift held a turn up or down moves sideways.
  if (shift_held_ && notches_x == 0) std::swap(notches_x, notches_y);
  const auto chain = FindAll(at, Is<Scrollable>);
  if (chain.empty()) return;
  // The innermost area that the turn moves takes it; when none would move,
  // the innermost still hears it.
  auto chosen = chain.back();
  // Goes from the innermost area outwards: when an inner list is already at its end, the area
  // around it takes the turn. The event is built per area because its position is relative to that
  // area.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const ScrollEvent e{{at.x - it->second.x, at.y - it->second.y}, at, notches_x * ScrollNotch, notches_y * ScrollNotch};
    if (dynamic_cast<Scrollable*>(it->first.get())->WouldMove(e)) {
      chosen = *it;
      break;
    }
  }
  const auto& [target, origin] = chosen;
  dynamic_cast<Scrollable*>(target.get())
      ->Scrolled({{at.x - origin.x, at.y - origin.y}, at, notches_x * ScrollNotch, notches_y * ScrollNotch});
}

// Offers the key in a fixed order: the focused object's KeyDown, Tab movement, shortcuts, an
// overlay that is a KeyLayer, and last the focused object's TypedKey or the canvas's own handler.
// Each stage that takes the key ends the walk.
void Canvas::KeyPress(const KeyName& key, Modifier mods, bool repeat) {
  // Wheel gets no modifiers of its own, so Shift is remembered from the key events.
  if (key == KeyLeftShift || key == KeyRightShift) shift_held_ = true;
  const auto focused = Focused();
  auto* f = focused ? dynamic_cast<Focusable*>(focused.get()) : nullptr;
  const KeyEvent e{key, mods};
  // A held key sends KeyDown once, but its repeats still go through the stages below.
  if (!repeat && focused) {
    if (auto* k = dynamic_cast<Keyable*>(focused.get())) k->KeyDown(e);
  }
  if (IsModifierKey(key)) return;
  // Only plain Tab and Shift+Tab move the focus; with another modifier the key goes on to the
  // shortcuts.
  if (key == KeyTab && (mods & ~ModShift) == 0) {
    auto* t = focused ? dynamic_cast<TabAcceptor*>(focused.get()) : nullptr;
    // An object that accepts tabs keeps the key and receives it as TypedKey further down.
    if (f == nullptr || t == nullptr || !t->AcceptsTab()) {
      if (mods & ModShift) {
        FocusPrevious();
      } else {
        FocusNext();
      }
      return;
    }
  }
  if (mods & (ModControl | ModAlt | ModSuper)) {
    const Shortcut s{key, mods};
    auto* sc = focused ? dynamic_cast<Shortcutable*>(focused.get()) : nullptr;
    // The focused object has first refusal, ahead of the canvas's shortcuts. A combination nobody
    // claims goes on as an ordinary key.
    if (sc != nullptr && sc->TypedShortcut(s)) return;
    for (const auto& [have, action] : shortcuts_) {
      if (have == s) {
        const auto run = action;  // the action may change the list
        run();
        return;
      }
    }
  }
  if (layers_.size() > 1) {
    // A dialog keeps its keys: none goes to the screen beneath it.
    if (auto* layer = dynamic_cast<KeyLayer*>(Top().root.get())) {
      // The layer is asked first and told which object has the focus; what it declines goes to
      // that object, and never to on_typed_key.
      if (layer->LayerKey(e, f != nullptr ? focused.get() : nullptr)) return;
      if (f != nullptr) f->TypedKey(e);
      return;
    }
  }
  if (f != nullptr) {
    f->TypedKey(e);
  } else if (on_typed_key) {
    on_typed_key(e);
  }
}

void Canvas::KeyRelease(const KeyName& key, Modifier mods) {
  if (key == KeyLeftShift || key == KeyRightShift) shift_held_ = false;
  if (auto focused = Focused()) {
    if (auto* k = dynamic_cast<Keyable*>(focused.get())) k->KeyUp({key, mods});
  }
}

// Text goes to the focused object. Without one, a KeyLayer on top swallows it, so that typing in a
// dialog does not reach the canvas's handler.
void Canvas::TypeRune(char32_t r) {
  if (auto focused = Focused()) {
    if (auto* f = dynamic_cast<Focusable*>(focused.get())) {
      f->TypedRune(r);
      return;
    }
  }
  if (layers_.size() > 1 && dynamic_cast<KeyLayer*>(Top().root.get()) != nullptr) return;
  if (on_typed_rune) on_typed_rune(r);
}

fault::Status Canvas::Draw(Surface& surface, Color background) const {
  // The background goes down first and the layers follow from the bottom up, so overlays cover the
  // content. The first failure ends the drawing.
  surface.DrawRect({0, 0, size_.width, size_.height}, {background});
  for (const auto& l : layers_) {
    if (auto ok = PaintTree(l.root, surface, {0, 0}, {0, 0, size_.width, size_.height}); !ok) return ok;
  }
  return {};
}

}  // namespace vesk::toolkit
