/*
 * Keeps a check box's value and its pointer and keyboard flags, and refreshes after a change so
 * the face is drawn from Look(). Input goes through Toggle(), which stops on a disabled box, and
 * then SetChecked(). A screen may call SetChecked() directly and so pass by that check.
 */
#include "internal/gui/parts/check.h"

#include "internal/gui/parts/faced.h"

namespace vesk::parts {

Check::Check(std::string label, std::function<void(bool)> changed)
    : Text(std::move(label)), OnChanged(std::move(changed)) {}

std::shared_ptr<Check> NewCheck(std::string label, std::function<void(bool)> changed) {
  return std::make_shared<Check>(std::move(label), std::move(changed));
}

// Filled by position: the five flags are all bools, so a swapped order would still compile.
paint::CheckLook Check::Look() const {
  return {Text, Checked, keyboard_is_here_, Disabled(), pointer_is_here_, pointer_is_down_};
}

std::unique_ptr<toolkit::WidgetRenderer> Check::CreateRenderer() {
  return std::make_unique<FacedRenderer>([this] { return paint::CheckFace(Look()); });
}

// An unchanged value tells nobody, which also ends a callback that sets the same value again.
// Checked is set before the callback, so it reads the new state.
void Check::SetChecked(bool on) {
  if (on == Checked) return;
  Checked = on;
  Refresh();
  if (OnChanged) {
    // A copy, so the callback may replace OnChanged while it runs.
    const auto run = OnChanged;
    run(on);
  }
}

void Check::Toggle() {
  if (Disabled()) return;
  SetChecked(!Checked);
}

void Check::Tapped(const toolkit::PointEvent&) { Toggle(); }

void Check::MouseIn(const toolkit::MouseEvent&) {
  pointer_is_here_ = true;
  Refresh();
}

void Check::MouseMoved(const toolkit::MouseEvent&) {}

void Check::MouseOut() {
  pointer_is_here_ = false;
  pointer_is_down_ = false;
  Refresh();
}

void Check::MouseDown(const toolkit::MouseEvent&) {
  pointer_is_down_ = true;
  Refresh();
}

void Check::MouseUp(const toolkit::MouseEvent&) {
  pointer_is_down_ = false;
  Refresh();
}

void Check::FocusGained() {
  keyboard_is_here_ = true;
  Refresh();
}

void Check::FocusLost() {
  keyboard_is_here_ = false;
  Refresh();
}

void Check::TypedRune(char32_t r) {
  if (r == U' ') Toggle();
}

void Check::TypedKey(const toolkit::KeyEvent& e) {
  if (e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) Toggle();
}

}  // namespace vesk::parts
