// The window's check box: a box and its label, redrawn whole from a look on
// every refresh; a tap, a space, Return or KP_Enter toggles it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/gui/paint/check.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class Check : public toolkit::DisableableWidget,
              public toolkit::Focusable,
              public toolkit::Tappable,
              public toolkit::Hoverable,
              public toolkit::Mouseable {
 public:
  // Use NewCheck.
  Check(std::string label, std::function<void(bool)> changed);

  std::string Text;
  bool Checked = false;
  std::function<void(bool)> OnChanged;

  toolkit::Object OnScreen() { return shared_from_this(); }
  // Also while disabled: the screen sets it, and OnChanged is told.
  void SetChecked(bool on);
  paint::CheckLook Look() const;

  void Tapped(const toolkit::PointEvent& e) override;
  void MouseIn(const toolkit::MouseEvent& e) override;
  void MouseMoved(const toolkit::MouseEvent& e) override;
  void MouseOut() override;
  void MouseDown(const toolkit::MouseEvent& e) override;
  void MouseUp(const toolkit::MouseEvent& e) override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedRune(char32_t r) override;
  void TypedKey(const toolkit::KeyEvent& e) override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

 private:
  void Toggle();

  bool keyboard_is_here_ = false;
  bool pointer_is_here_ = false;
  bool pointer_is_down_ = false;
};

std::shared_ptr<Check> NewCheck(std::string label, std::function<void(bool)> changed);

}  // namespace vesk::parts
