/*
 * Turns the fields of shapes and texts into Surface calls, and lets containers and widgets hand
 * their sizing to a layout or a renderer. Sizes travel down through Resize, which stores the size
 * before anything inside is arranged, while MinSize and NaturalSize answer upwards from the
 * objects held. Paint reads the size stored last. Changes to a container's list or a widget's
 * state end in Refresh, which asks for a redraw.
 */
#include "internal/gui/toolkit/object.h"

#include <algorithm>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {

void CanvasObject::Refresh() { RequestRedraw(); }

fault::Status Rectangle::Paint(Surface& s, Point origin) const {
  const Rect r{origin.x, origin.y, GetSize().width, GetSize().height};
  if (shadow) s.DrawShadow(r, style.radius, *shadow);
  s.DrawRect(r, style);
  return {};
}

Size Text::NaturalSize() const {
  const Theme* theme = &CurrentTheme();
  // Without a running application this is null, and the stored measure is then never used: each
  // call measures afresh.
  const void* by = CurrentApp();
  const float size = text_size > 0 ? text_size : theme->SizeOf(SizeText);
  // Layouts ask again and again; the words are measured again only when
  // something that shapes them changed, or the application measuring them.
  if (measured_ && by != nullptr && measured_->by == by && measured_->theme == theme && measured_->size == size &&
      measured_->style == style && measured_->text == text) {
    return measured_->least;
  }
  const Size least = MeasureText(text, size, style);
  measured_ = Measured{text, size, style, theme, by, least};
  return least;
}

Size Text::MinSize() const {
  const Size whole = NaturalSize();
  if (!cut || text.empty()) return whole;
  const float size = text_size > 0 ? text_size : CurrentTheme().SizeOf(SizeText);
  // The smaller width wins, so a text narrower than the "…" keeps its own: 80 against 9 gives 9, 4
  // against 9 gives 4. The height stays that of the whole text.
  return {std::min(whole.width, MeasureText("\u2026", size, style).width), whole.height};
}

std::string Text::Shown() const {
  if (!cut) return text;
  const float size = text_size > 0 ? text_size : CurrentTheme().SizeOf(SizeText);
  auto measure = [&](std::string_view s) { return MeasureText(s, size, style).width; };
  const float width = GetSize().width;
  const float whole = measure(text);
  if (whole <= width + 0.01f) return text;
  // Where each character ends: a whole cluster (a letter with its marks, a
  // flag), an invalid byte counting as one.
  const std::vector<size_t> ends = ClusterEnds(text);
  const long count = static_cast<long>(ends.size());
  auto prefix = [&](long kept) { return text.substr(0, kept > 0 ? ends[kept - 1] : 0) + "\u2026"; };
  // A proportional guess saves measuring every prefix: 40 clusters 200 wide in a room of 50 start
  // at 10. The first loop drops clusters until the "…" fits as well, the second adds what the
  // guess left out. With none kept the "…" is returned even if it is too wide.
  long kept = whole > 0 ? std::clamp(static_cast<long>(static_cast<double>(count) * width / whole), 0L, count) : 0;
  while (kept > 0 && measure(prefix(kept)) > width) --kept;
  while (kept < count && measure(prefix(kept + 1)) <= width) ++kept;
  return prefix(kept);
}

fault::Status Text::Paint(Surface& s, Point origin) const {
  if (text.empty()) return {};
  const float size = text_size > 0 ? text_size : CurrentTheme().SizeOf(SizeText);
  float x = origin.x;
  const std::string shown = cut ? Shown() : text;
  if (align != Align::Leading) {
    // Negative when the text is wider than the object: centred text then spills over both sides,
    // trailing text over the left.
    const float room = GetSize().width - MeasureText(shown, size, style).width;
    x += align == Align::Center ? room / 2 : room;
  }
  const float y = origin.y + (GetSize().height - MinSize().height) / 2;
  return s.DrawText({x, y}, shown, CurrentTheme().Font(style), size, color);
}

fault::Status Image::Paint(Surface& s, Point origin) const {
  if (resource.content.empty()) return {};
  return s.DrawImage({origin.x, origin.y, GetSize().width, GetSize().height}, resource);
}

fault::Status Line::Paint(Surface& s, Point origin) const {
  const Size z = GetSize();
  if (rising) {
    s.DrawLine({origin.x, origin.y + z.height}, {origin.x + z.width, origin.y}, stroke_width, color);
  } else {
    s.DrawLine(origin, {origin.x + z.width, origin.y + z.height}, stroke_width, color);
  }
  return {};
}

void Container::Resize(Size to) {
  // The size has to be stored first, because Relayout arranges the objects by GetSize.
  CanvasObject::Resize(to);
  Relayout();
}

void Container::Relayout() {
  if (layout_) layout_->Arrange(objects_, GetSize());
}

Size Container::NaturalSize() const {
  if (layout_) return layout_->NaturalSize(objects_);
  Size m;
  for (const auto& o : objects_) {
    // Hidden objects take no room. Visible ones 30 by 10 and 20 by 40 together give 30 by 40,
    // whatever their positions.
    if (!o->Visible()) continue;
    const Size s = o->NaturalSize();
    m = {std::max(m.width, s.width), std::max(m.height, s.height)};
  }
  return m;
}

Size Container::MinSize() const {
  if (layout_) return layout_->MinSize(objects_);
  Size m;
  for (const auto& o : objects_) {
    if (!o->Visible()) continue;
    const Size s = o->MinSize();
    m = {std::max(m.width, s.width), std::max(m.height, s.height)};
  }
  return m;
}

void Container::Add(Object o) {
  objects_.push_back(std::move(o));
  Relayout();
  Refresh();
}

void Container::Remove(const Object& o) {
  std::erase(objects_, o);
  Relayout();
  Refresh();
}

void Container::RemoveAll() {
  objects_.clear();
  Refresh();
}

void Container::SetObjects(std::vector<Object> objects) {
  objects_ = std::move(objects);
  Relayout();
  Refresh();
}

Widget::~Widget() {
  // Tests the pointer rather than calling Renderer(), which would make a renderer through a
  // virtual call the derived class can no longer answer.
  if (renderer_) renderer_->Destroy();
}

WidgetRenderer& Widget::Renderer() const {
  if (!renderer_) {
    // CreateRenderer must not return null, as the result is dereferenced, nor call Renderer()
    // itself, which would recurse while the pointer is still empty.
    renderer_ = const_cast<Widget*>(this)->CreateRenderer();
  }
  return *renderer_;
}

void Widget::Resize(Size to) {
  CanvasObject::Resize(to);
  Renderer().Layout(to);
}

Size Widget::MinSize() const { return Renderer().MinSize(); }

void Widget::Refresh() {
  Renderer().Refresh();
  RequestRedraw();
}

std::vector<Object> Widget::Children() const { return Renderer().Objects(); }
bool Widget::Clips() const { return Renderer().Clips(); }

void DisableableWidget::Enable() {
  if (!disabled_) return;
  disabled_ = false;
  Refresh();
}

void DisableableWidget::Disable() {
  if (disabled_) return;
  disabled_ = true;
  Refresh();
}

bool IsDisabled(const CanvasObject& o) {
  // Disableable is no base of CanvasObject, so the cast searches the object's actual type; objects
  // without it count as enabled.
  const auto* d = dynamic_cast<const Disableable*>(&o);
  return d != nullptr && d->Disabled();
}

bool IsModifierKey(std::string_view key) {
  return key == KeyLeftShift || key == KeyRightShift || key == KeyLeftControl || key == KeyRightControl ||
         key == KeyLeftAlt || key == KeyRightAlt || key == KeyLeftSuper || key == KeyRightSuper;
}

std::string Shortcut::Name() const {
  // The fixed order gives one name per combination: Control and Shift with key "S" make
  // "Control+Shift+S".
  std::string n;
  if (modifiers & ModControl) n += "Control+";
  if (modifiers & ModAlt) n += "Alt+";
  if (modifiers & ModShift) n += "Shift+";
  if (modifiers & ModSuper) n += "Super+";
  return n + key;
}

}  // namespace vesk::toolkit
