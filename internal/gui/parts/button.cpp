/*
 * Turns pointer, keyboard and timer events into flags and short timed states, and refreshes so the
 * renderer builds a new face from Look(). Taps, spaces and Return meet in Activate(), which
 * refuses while the button is disabled or arriving. The timed states sit in shared State structs
 * that animation ticks hold weakly, so a tick that outlives its control finds nothing and returns.
 * Handover carries the keyboard between buttons that replace each other: Begin records whether it
 * moved the focus, and End gives it back only then.
 */
#include "internal/gui/parts/button.h"

#include <algorithm>

#include "internal/gui/parts/faced.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/canvas.h"

namespace vesk::parts {

struct Confirmation::State {
  bool on = false;
  // Tells the two zeros of an out-and-back run apart: ticks of 0, 0.5, 1, 0.5, 0 set this at the
  // 1, so the first 0 is passed over and only the last one turns the confirmation off.
  bool reached = false;
  std::shared_ptr<toolkit::Animation> settle;
};

Confirmation::Confirmation() : state_(std::make_shared<State>()) {}

bool Confirmation::On() const { return state_->on; }

void Confirmation::Start(std::function<void()> redraw) {
  state_->on = true;
  redraw();
  if (state_->settle) state_->settle->Stop();
  state_->reached = false;
  // The tick holds the state weakly: the control may go while it runs.
  std::weak_ptr<State> weak = state_;
  auto settle = std::make_shared<toolkit::Animation>(theme::ConfirmationLeg, [weak, redraw](float f) {
    auto s = weak.lock();
    if (!s) return;
    if (f == 1.0f) s->reached = true;
    if (s->reached && f == 0.0f && s->on) {
      s->on = false;
      redraw();
    }
  });
  settle->curve = toolkit::AnimationLinear;
  settle->auto_reverse = true;
  state_->settle = settle;
  settle->Start();
}

void Confirmation::End(const std::function<void()>& redraw) {
  if (state_->settle) {
    state_->settle->Stop();
    state_->settle.reset();
  }
  if (state_->on) {
    state_->on = false;
    redraw();
  }
}

struct Arrival::State {
  bool on = false;
  std::shared_ptr<toolkit::Animation> wait;
};

Arrival::Arrival() : state_(std::make_shared<State>()) {}

bool Arrival::On() const { return state_->on; }

void Arrival::Start(std::function<void()> redraw) {
  if (state_->wait) state_->wait->Stop();
  state_->on = true;
  redraw();
  std::weak_ptr<State> weak = state_;
  // Built without a tick because the tick needs a weak pointer to its own animation; a strong one
  // would be a cycle that keeps it alive.
  auto wait = std::make_shared<toolkit::Animation>(theme::SwapPause, nullptr);
  std::weak_ptr<toolkit::Animation> self = wait;
  wait->tick = [weak, self, redraw](float f) {
    auto s = weak.lock();
    if (!s || f != 1.0f) return;
    // A later arrival owns the state now.
    if (s->wait != self.lock() || !s->on) return;
    s->on = false;
    redraw();
  };
  wait->curve = toolkit::AnimationLinear;
  // Stored before Start, since the tick acts only when it finds itself here.
  state_->wait = wait;
  wait->Start();
}

Button::Button(std::string label, std::function<void()> tapped) : Text(std::move(label)), OnTapped(std::move(tapped)) {}

std::shared_ptr<Button> NewButton(std::string label, std::function<void()> tapped) {
  return std::make_shared<Button>(std::move(label), std::move(tapped));
}

std::shared_ptr<Button> NewPrimaryButton(std::string label, std::function<void()> tapped) {
  auto b = NewButton(std::move(label), std::move(tapped));
  b->Filled = true;
  return b;
}

// Holds the button weakly: the callback is kept in an animation that the button's own state owns,
// so a strong pointer would close a cycle and the button would not be freed.
std::function<void()> Button::Redraw() {
  std::weak_ptr<toolkit::CanvasObject> weak = weak_from_this();
  return [weak] {
    if (auto b = weak.lock()) b->Refresh();
  };
}

paint::ButtonLook Button::Look() const {
  paint::ButtonLook look{.Label = Text,
                         .Icon = Icon,
                         .Filled = Filled,
                         .Width = 0,
                         .Leading = Leading,
                         .Plain = Plain,
                         .Current = Current,
                         .Focused = keyboard_is_here_,
                         .Disabled = Disabled() || arrival_.On(),
                         .Hovered = pointer_is_here_,
                         .Pressed = pointer_is_down_};
  if (!Confirmed.empty()) {
    // One width whether or not it confirms.
    auto second = look;
    second.Label = Confirmed;
    second.Icon = "check";
    // Both faces are measured before Width is set. If the resting face needs 80 and the confirming
    // one 170, both looks carry 170, so the change of label does not change the width.
    look.Width = std::max(paint::ButtonFace(look)->MinSize().width, paint::ButtonFace(second)->MinSize().width);
    if (confirm_.On()) {
      look.Label = second.Label;
      look.Icon = second.Icon;
    }
  }
  return look;
}

std::unique_ptr<toolkit::WidgetRenderer> Button::CreateRenderer() {
  return std::make_unique<FacedRenderer>([this] { return paint::ButtonFace(Look()); });
}

void Button::SetText(std::string label) {
  Text = std::move(label);
  Refresh();
}

void Button::ShowIcon(std::string name) {
  Icon = std::move(name);
  Refresh();
}

void Button::Confirm() {
  if (Confirmed.empty()) return;
  confirm_.Start(Redraw());
}

void Button::Settle() { confirm_.End(Redraw()); }

void Button::Arrive() { arrival_.Start(Redraw()); }

void Button::Activate() {
  if (Disabled() || arrival_.On()) return;
  if (OnTapped) {
    const auto run = OnTapped;  // the action may replace itself
    run();
  }
}

void Button::Tapped(const toolkit::PointEvent&) { Activate(); }

void Button::MouseIn(const toolkit::MouseEvent&) {
  pointer_is_here_ = true;
  Refresh();
}

void Button::MouseMoved(const toolkit::MouseEvent&) {}

void Button::MouseOut() {
  pointer_is_here_ = false;
  pointer_is_down_ = false;
  Refresh();
}

void Button::MouseDown(const toolkit::MouseEvent&) {
  pointer_is_down_ = true;
  Refresh();
}

void Button::MouseUp(const toolkit::MouseEvent&) {
  pointer_is_down_ = false;
  Refresh();
}

void Button::FocusGained() {
  keyboard_is_here_ = true;
  Refresh();
}

void Button::FocusLost() {
  keyboard_is_here_ = false;
  Refresh();
}

void Button::TypedRune(char32_t r) {
  if (r == U' ') Activate();
}

// A space is handled in TypedRune only, as it may arrive both as key and as character and would
// activate twice. Escape bypasses Activate(), so it works on a disabled or arriving button too.
void Button::TypedKey(const toolkit::KeyEvent& e) {
  if (e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) {
    Activate();
  } else if (e.name == toolkit::KeyEscape && OnEscape) {
    const auto run = OnEscape;
    run();
  }
}

namespace {

toolkit::Canvas* CanvasOf(const Anchor& anchor) {
  auto* app = toolkit::CurrentApp();
  if (app == nullptr || !anchor) return nullptr;
  return app->GetDriver().CanvasForObject(*anchor);
}

// `o` must not be null. A disabled control counts as departed even when it is not in `gone`.
bool Departed(const toolkit::Object& o, const std::vector<toolkit::Object>& gone) {
  return std::find(gone.begin(), gone.end(), o) != gone.end() || toolkit::IsDisabled(*o);
}

// The toolkit may refuse the button (hidden, not in the top layer): the
// anchor takes the keyboard then.
void PlaceFocus(toolkit::Canvas& canvas, const std::shared_ptr<Button>& arrived, const Anchor& anchor) {
  toolkit::Object button = arrived;
  canvas.Focus(button);
  // A refusal is seen by reading the focus back. The anchor is not null here, as CanvasOf gives no
  // canvas without one.
  if (canvas.Focused() != button) canvas.Focus(anchor);
}

}  // namespace

void Handover::Begin(const std::shared_ptr<Button>& arrived, const std::vector<toolkit::Object>& gone) {
  arrived->Arrive();
  had_ = false;
  auto* canvas = CanvasOf(Anchor);
  if (canvas == nullptr) return;
  if (auto now = canvas->Focused(); now && Departed(now, gone)) {
    PlaceFocus(*canvas, arrived, Anchor);
    had_ = true;
  }
}

void Handover::End(const std::shared_ptr<Button>& arrived, const std::vector<toolkit::Object>& gone) {
  arrived->Arrive();
  if (!had_) return;
  had_ = false;
  auto* canvas = CanvasOf(Anchor);
  if (canvas == nullptr) return;
  // No focus at all also counts here, unlike in Begin: the keyboard that Begin moved has since
  // been dropped. Focus on a live control elsewhere is left alone.
  if (auto now = canvas->Focused(); !now || Departed(now, gone)) PlaceFocus(*canvas, arrived, Anchor);
}

}  // namespace vesk::parts
