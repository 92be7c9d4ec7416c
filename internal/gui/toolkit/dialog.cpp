/*
 * Builds modal boxes as canvas overlays. A dialog assembles heading, content and button row into
 * one box, and hands that box to a full-window layer together with a function that works out its
 * size. Show puts the layer on the window's canvas and makes it hold the dialog; Hide takes it off
 * and lets go. While shown, keys offered to the layer pass to the dialog's key handling, which
 * runs a callback, presses the last button or declines the key.
 */
#include "internal/gui/toolkit/dialog.h"

#include <algorithm>

#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

// Asks for the dark variant whatever the theme's own preference.
Color Named(std::string_view name) { return CurrentTheme().ColorOf(name, Variant::Dark); }
float Sized(std::string_view name) { return CurrentTheme().SizeOf(name); }

// Holds a plain reference to its button, so the button must outlive the renderer.
class ButtonRenderer : public WidgetRenderer {
 public:
  explicit ButtonRenderer(DialogButton& b)
      : button_(b), ground_(std::make_shared<Rectangle>()), words_(std::make_shared<Text>("", Color{})) {
    words_->align = Text::Align::Center;
    Refresh();
  }
  void Layout(Size size) override {
    ground_->Resize(size);
    words_->Resize(size);
  }
  // The padding counts twice on each side and once above and below: with a padding of 4, a 20 by
  // 10 text needs 36 by 18.
  Size MinSize() const override {
    const float pad = Sized(SizeInnerPadding);
    const Size t = words_->MinSize();
    return {t.width + 4 * pad, t.height + 2 * pad};
  }
  void Refresh() override {
    const bool off = button_.Disabled();
    Color fill = Named(off ? "disabledButton" : button_.primary ? ColorPrimary : ColorButton);
    // Hovering changes only an enabled button that is not primary; a primary one keeps its fill.
    if (!off && button_.hovered) fill = Named(button_.primary ? ColorPrimary : ColorHover);
    // The edge is there in both states and only its colour changes, so gaining focus does not
    // shift the layout.
    ground_->style = {fill, Named(button_.focused && !off ? ColorFocus : ColorButton), 2, Sized(SizeInputRadius)};
    words_->text = button_.LabelText();
    words_->color = Named(off ? ColorDisabled : button_.primary ? "foregroundOnPrimary" : ColorForeground);
    RequestRedraw();
  }
  std::vector<Object> Objects() const override { return {ground_, words_}; }

 private:
  DialogButton& button_;
  std::shared_ptr<Rectangle> ground_;
  std::shared_ptr<Text> words_;
};

// The overlay of a shown dialog: a shade over the window that takes every
// tap, and the box in the middle.
class DialogLayer : public Widget, public Tappable, public KeyLayer {
 public:
  DialogLayer(std::shared_ptr<Container> box, std::function<Size(Size)> size_for)
      : box_(std::move(box)), size_for_(std::move(size_for)) {}
  // The layer holds its dialog only between Show and Hide; outside that time the key is declined.
  bool LayerKey(const KeyEvent& e, const CanvasObject* focused) override {
    const auto d = keep;  // the key may close the dialog
    return d != nullptr && d->TakeKey(e, focused);
  }
  std::unique_ptr<WidgetRenderer> CreateRenderer() override {
    class R : public WidgetRenderer {
     public:
      explicit R(DialogLayer& l) : layer_(l), shade_(std::make_shared<Rectangle>()) {}
      // The shade's colour is read here and not in Refresh, so a new theme colour appears at the
      // next layout. The max with 0 keeps the box from starting left of or above the window.
      void Layout(Size size) override {
        shade_->style.fill = Named(ColorShadow);
        shade_->Resize(size);
        const Size s = layer_.size_for_(size);
        layer_.box_->Move({std::max(0.f, (size.width - s.width) / 2), std::max(0.f, (size.height - s.height) / 2)});
        layer_.box_->Resize(s);
        // A wrapping text knows its height only once it has its width.
        const Size again = layer_.size_for_(size);
        if (again != s) {
          layer_.box_->Move(
              {std::max(0.f, (size.width - again.width) / 2), std::max(0.f, (size.height - again.height) / 2)});
          layer_.box_->Resize(again);
        }
      }
      Size MinSize() const override { return {}; }
      void Refresh() override {}
      std::vector<Object> Objects() const override { return {shade_, layer_.box_}; }

     private:
      DialogLayer& layer_;
      std::shared_ptr<Rectangle> shade_;
    };
    return std::make_unique<R>(*this);
  }
  void Tapped(const PointEvent&) override {}
  std::shared_ptr<Dialog> keep;  // a shown dialog lives while it shows

 private:
  std::shared_ptr<Container> box_;
  std::function<Size(Size)> size_for_;
};

}  // namespace

DialogButton::DialogButton(std::string label, std::function<void()> act, bool is_primary)
    : action(std::move(act)), primary(is_primary), label_(std::move(label)) {}

std::unique_ptr<WidgetRenderer> DialogButton::CreateRenderer() { return std::make_unique<ButtonRenderer>(*this); }

void DialogButton::SetLabel(std::string label) {
  label_ = std::move(label);
  Refresh();
}

void DialogButton::Activate() {
  if (Disabled() || !action) return;
  const auto run = action;  // the action may drop the button
  run();
}

void DialogButton::FocusGained() {
  focused = true;
  Refresh();
}
void DialogButton::FocusLost() {
  focused = false;
  Refresh();
}
// Space arrives as a typed character and Return as a named key, so the two handlers together cover
// the keyboard.
void DialogButton::TypedRune(char32_t r) {
  if (r == ' ') Activate();
}
void DialogButton::TypedKey(const KeyEvent& e) {
  if (e.name == KeyReturn || e.name == KeyEnter) Activate();
}
void DialogButton::MouseIn(const MouseEvent&) {
  hovered = true;
  Refresh();
}
void DialogButton::MouseOut() {
  hovered = false;
  Refresh();
}

Dialog::Dialog(std::string title, Object content, std::shared_ptr<AppWindow> window)
    : title_(std::move(title)), content_(std::move(content)), window_(std::move(window)) {
  heading_ = std::make_shared<Label>(title_);
  heading_->SetStyle({true, false, false, false});
  heading_->SetSizeName(std::string(SizeSubHeadingText));
  heading_->SetTruncation(Truncation::Ellipsis);
  Build();
}

Dialog::~Dialog() = default;

// Runs again whenever the buttons change, wrapping the same heading and content in fresh spacing
// and ground.
void Dialog::Build() {
  const float pad = 2 * Sized(SizeInnerPadding);
  std::vector<Object> row{NewSpacer()};
  for (const auto& b : buttons_) {
    // The spacer is already in the row, so a size above 1 means a button came before and a gap is
    // due.
    if (row.size() > 1) {
      auto gap = std::make_shared<Rectangle>();
      gap->min_size = {Sized(SizeInnerPadding), 0};
      row.push_back(gap);
    }
    row.push_back(b);
  }
  auto under = std::make_shared<Rectangle>();
  under->min_size = {0, pad};
  auto top = NewVBox({heading_, under});
  Object bottom;
  if (!buttons_.empty()) {
    auto over = std::make_shared<Rectangle>();
    over->min_size = {0, pad};
    bottom = NewVBox({over, NewHBox(row)});
  }
  std::vector<Object> middle;
  if (content_) middle.push_back(content_);
  auto ground = std::make_shared<Rectangle>();
  ground->style = {Named(ColorOverlayBackground), Named(ColorInputBorder), Sized(SizeInputBorder),
                   Sized(SizeInputRadius)};
  auto inside = NewPadded(pad, pad, pad, pad, NewBorder(top, bottom, nullptr, nullptr, std::move(middle)));
  // The box object is kept across rebuilds because the layer holds the same pointer; a new box
  // would never be displayed.
  if (!box_) {
    box_ = NewStack({ground, inside});
  } else {
    box_->SetObjects({ground, inside});
  }
  if (!layer_) {
    // The wanted size is a floor and the room a ceiling, with the room winning. With 400 wanted, a
    // least width of 250 and a room of 800, the box is 400 wide; in a room of 300 it is 300.
    layer_ = std::make_shared<DialogLayer>(box_, [this](Size room) {
      const Size least = box_->MinSize();
      return Size{std::min(room.width, std::max(least.width, wanted_.width)),
                  std::min(room.height, std::max(least.height, wanted_.height))};
    });
  }
  if (shown_) layer_->Resize(layer_->GetSize());
}

void Dialog::SetTitle(std::string title) {
  title_ = std::move(title);
  heading_->SetText(title_);
}

void Dialog::SetButtons(std::vector<std::shared_ptr<DialogButton>> buttons) {
  buttons_ = std::move(buttons);
  Build();
}

// Before the dialog is shown this only stores the size, which the first layout then uses.
void Dialog::Resize(Size size) {
  wanted_ = size;
  Refit();
}

void Dialog::Refit() {
  if (shown_) layer_->Resize(layer_->GetSize());
}

Rect Dialog::Box() const {
  if (!shown_) return {};
  const Point at = box_->Position();
  return {at.x, at.y, box_->GetSize().width, box_->GetSize().height};
}

// Callbacks are copied before they run, since one may replace or clear the member it was called
// from.
bool Dialog::TakeKey(const KeyEvent& e, const CanvasObject* focused) {
  if (on_key) {
    const auto run = on_key;
    if (run(e, focused)) return true;
  }
  // Shift is let through, but a chord such as Ctrl+Escape is left to others once on_key has
  // declined it.
  if (e.modifiers != ModNone && e.modifiers != ModShift) return false;
  if (e.name == KeyEscape) {
    if (on_escape) {
      const auto run = on_escape;
      run();
    } else if (!buttons_.empty()) {
      Hide();
    }
    // Escape counts as taken even when there is neither a callback nor a button, so it goes no
    // further.
    return true;
  }
  // With something focused, Return is declined here so that the focused object gets it; a focused
  // button then activates itself.
  if ((e.name == KeyReturn || e.name == KeyEnter) && focused == nullptr) {
    if (on_default) {
      const auto run = on_default;
      run();
    } else if (!buttons_.empty()) {
      // The copied pointer keeps the button alive if its action replaces the row.
      const auto last = buttons_.back();
      last->Activate();
    }
    return true;
  }
  return false;
}

void Dialog::Show() {
  if (shown_ || !window_) return;
  shown_ = true;
  // This closes an ownership loop from dialog to layer and back, which Hide must break. The dialog
  // has to be owned by a shared_ptr already, or shared_from_this throws.
  static_cast<DialogLayer&>(*layer_).keep = shared_from_this();
  Canvas& canvas = window_->GetCanvas();
  canvas.AddOverlay(layer_);
  if (!buttons_.empty()) canvas.Focus(buttons_.back());
}

void Dialog::Hide() {
  if (!shown_) return;
  // Cleared first, so a second Hide from within on_closed returns at once and on_closed may show
  // the dialog again.
  shown_ = false;
  window_->GetCanvas().RemoveOverlay(layer_);
  // Moved to a local so that the loop is broken yet the dialog lives until on_closed has returned,
  // even if this was the last owner.
  auto keep = std::move(static_cast<DialogLayer&>(*layer_).keep);
  if (on_closed) {
    const auto run = on_closed;
    run();
  }
}

std::shared_ptr<Dialog> NewCustomWithoutButtons(std::string title, Object content, std::shared_ptr<AppWindow> window) {
  return std::make_shared<Dialog>(std::move(title), std::move(content), std::move(window));
}

std::shared_ptr<Dialog> NewInformation(std::string title, std::string message, std::shared_ptr<AppWindow> window) {
  auto words = std::make_shared<Label>(std::move(message));
  words->SetWrapping(Wrapping::Word);
  auto d = std::make_shared<Dialog>(std::move(title), words, std::move(window));
  // A strong pointer in the button's action would make the dialog own itself through its button
  // and never be freed.
  const std::weak_ptr<Dialog> self = d;
  d->SetButtons({std::make_shared<DialogButton>(
      Localize("OK"),
      [self] {
        if (auto s = self.lock()) s->Hide();
      },
      true)});
  // Room for a sentence or two on a line.
  d->Resize({400, 0});
  return d;
}

std::shared_ptr<Dialog> NewError(const fault::Error& failure, std::shared_ptr<AppWindow> window) {
  return NewInformation(Localize("Error"), failure.Text(), std::move(window));
}

void ShowInformation(std::string title, std::string message, std::shared_ptr<AppWindow> window) {
  // The temporary pointer dies here and the shown layer keeps the dialog. With a null window Show
  // does nothing and the dialog is dropped at once.
  NewInformation(std::move(title), std::move(message), std::move(window))->Show();
}

void ShowError(const fault::Error& failure, std::shared_ptr<AppWindow> window) {
  NewError(failure, std::move(window))->Show();
}

}  // namespace vesk::toolkit
