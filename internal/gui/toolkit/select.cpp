/*
 * A Select keeps its state in plain members, and SelectRenderer turns that state into shapes:
 * handlers change a flag or a string and call Refresh, which restyles the face from the select as
 * it then stands. Arrow keys and menu items both end in SetSelected, the one place where the
 * chosen value changes and on_changed is told. ShowPopUp hands the menu to the canvas and keeps
 * just a weak pointer, so the menu counts as open for as long as something else keeps it alive.
 */
#include "internal/gui/toolkit/select.h"

#include <algorithm>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/entry.h"

namespace vesk::toolkit {
namespace {

Color Named(std::string_view name) { return CurrentTheme().ColorOf(name, Variant::Dark); }
float Sized(std::string_view name) { return CurrentTheme().SizeOf(name); }

class SelectRenderer : public WidgetRenderer {
 public:
  explicit SelectRenderer(Select& s)
      : select_(s),
        ground_(std::make_shared<Rectangle>()),
        shade_(std::make_shared<Rectangle>()),
        words_(std::make_shared<Text>("", Color{})),
        icon_(std::make_shared<Image>(SvgResource{})) {
    Refresh();
  }
  void Layout(Size size) override {
    const float pad = Sized(SizeInnerPadding);
    const float icon = Sized(SizeInlineIcon);
    for (auto& r : {ground_, shade_}) {
      r->Move({0, 0});
      r->Resize(size);
    }
    words_->Move({pad, 0});
    // What is left after three pads and the icon: at width 200, with a pad of 8 and an icon of 20,
    // the words run from 8 to 164 and the icon from 172 to 192. A face too narrow gives the words
    // width 0, not a negative one.
    words_->Resize({std::max(0.f, size.width - 3 * pad - icon), size.height});
    icon_->Move({size.width - pad - icon, (size.height - icon) / 2});
    icon_->Resize({icon, icon});
  }
  Size MinSize() const override {
    // One width whatever is chosen.
    const float pad = Sized(SizeInnerPadding);
    float widest = MeasureText(select_.PlaceHolder(), Sized(SizeText), {}).width;
    for (const auto& o : select_.Options()) widest = std::max(widest, MeasureText(o, Sized(SizeText), {}).width);
    const float line = MeasureText("M", Sized(SizeText), {}).height;
    // The three pads and the icon are the same sum that Layout takes off, so the widest words fit
    // exactly. The height comes from a fixed letter, so it holds with no options too.
    return {widest + 3 * pad + Sized(SizeInlineIcon), std::max(line, Sized(SizeInlineIcon)) + 2 * pad};
  }
  void Refresh() override {
    const bool off = select_.Disabled();
    ground_->style = {Named(ColorInputBackground),
                      Named(select_.focused && !off ? ColorPrimary : ColorInputBorder), Sized(SizeInputBorder),
                      Sized(SizeInputRadius)};
    shade_->style.radius = Sized(SizeInputRadius);
    // The order of the tests matters: disabled beats pressed, and pressed beats hovered, since a
    // flag may still be set when the select is disabled.
    shade_->style.fill = off                ? Color{0, 0, 0, 0}
                         : select_.pressed ? Named(ColorPressed)
                         : select_.hovered ? Named(ColorHover)
                                           : Color{0, 0, 0, 0};
    const bool none = select_.Selected().empty();
    words_->text = none ? select_.PlaceHolder() : select_.Selected();
    words_->color = Named(off ? ColorDisabled : none ? ColorPlaceholder : ColorForeground);
    icon_->resource = CurrentTheme().Icon(IconArrowDropDown);
    RequestRedraw();
  }
  std::vector<Object> Objects() const override { return {ground_, shade_, words_, icon_}; }

 private:
  Select& select_;
  std::shared_ptr<Rectangle> ground_, shade_;
  std::shared_ptr<Text> words_;
  std::shared_ptr<Image> icon_;
};

}  // namespace

Select::Select(std::vector<std::string> options, std::function<void(const std::string&)> changed)
    : on_changed(std::move(changed)), options_(std::move(options)), placeholder_(Localize("(Select one)")) {}

std::unique_ptr<WidgetRenderer> Select::CreateRenderer() { return std::make_unique<SelectRenderer>(*this); }

int Select::SelectedIndex() const {
  // The index is looked up by value on each call, so it follows new options; of equal options the
  // first is found.
  if (selected_.empty()) return -1;
  const auto it = std::find(options_.begin(), options_.end(), selected_);
  return it == options_.end() ? -1 : static_cast<int>(it - options_.begin());
}

void Select::SetSelected(const std::string& value) {
  if (std::find(options_.begin(), options_.end(), value) == options_.end()) return;
  selected_ = value;
  Refresh();
  // Told last, so the action already finds the new value in Selected.
  if (on_changed) on_changed(selected_);
}

void Select::SetSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(options_.size())) return;
  SetSelected(options_[static_cast<std::size_t>(index)]);
}

void Select::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  Refresh();
}

void Select::SetPlaceHolder(std::string words) {
  placeholder_ = std::move(words);
  Refresh();
}

void Select::ShowPopUp() {
  if (Disabled() || PopUpOpen() || CurrentApp() == nullptr) return;
  Canvas* canvas = CurrentApp()->GetDriver().CanvasForObject(*this);
  if (canvas == nullptr) return;
  const Point at = *canvas->AbsolutePositionOf(*this);
  // The menu's items hold the select weakly, so an open menu does not keep it alive.
  // shared_from_this needs the select to be owned by a shared_ptr.
  const std::weak_ptr<Select> self = std::dynamic_pointer_cast<Select>(shared_from_this());
  std::vector<EntryMenu::Item> items;
  for (const auto& o : options_) {
    // The option is copied into the action, so it outlasts a SetOptions made while the menu is
    // open; SetSelected then ignores a value no longer offered.
    items.push_back({o, [self, o] {
                       if (auto s = self.lock()) s->SetSelected(o);
                     }});
  }
  auto menu = std::make_shared<EntryMenu>(Point{at.x, at.y + GetSize().height}, std::move(items));
  canvas->AddOverlay(menu);
  // The keyboard goes to the menu, so the keys that follow reach it and not the select.
  canvas->Focus(menu);
  menu_ = menu;
}

void Select::FocusGained() {
  focused = true;
  Refresh();
}

void Select::FocusLost() {
  focused = false;
  Refresh();
}

void Select::TypedRune(char32_t r) {
  // No check of its own for a disabled select: ShowPopUp makes it.
  if (r == ' ') ShowPopUp();
}

void Select::TypedKey(const KeyEvent& e) {
  if (Disabled()) return;
  const int count = static_cast<int>(options_.size());
  if (e.name == KeyUp || e.name == KeyDown || e.name == KeyReturn || e.name == KeyEnter) {
    ShowPopUp();
  } else if (e.name == KeyLeft && count > 0) {
    const int at = SelectedIndex();
    // Both -1 and 0 go to the last option: with three options, Left from nothing chosen or from
    // the first gives 2.
    SetSelectedIndex(at <= 0 ? count - 1 : at - 1);
  } else if (e.name == KeyRight && count > 0) {
    const int at = SelectedIndex();
    SetSelectedIndex(at < 0 || at == count - 1 ? 0 : at + 1);
  }
}

void Select::Tapped(const PointEvent&) { ShowPopUp(); }

void Select::MouseIn(const MouseEvent&) {
  hovered = true;
  Refresh();
}

void Select::MouseOut() {
  hovered = false;
  // A button released outside the select would otherwise leave the pressed shade on.
  pressed = false;
  Refresh();
}

void Select::MouseDown(const MouseEvent&) {
  pressed = true;
  Refresh();
}

void Select::MouseUp(const MouseEvent&) {
  pressed = false;
  Refresh();
}

}  // namespace vesk::toolkit
