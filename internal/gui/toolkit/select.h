// The select: one value chosen among options, shown in a face with the
// chosen value or a placeholder; a tap, Space, Up, Down or Return opens a
// menu of the options, and Left and Right step through them, wrapping round.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

class Select : public DisableableWidget,
               public Focusable,
               public Tappable,
               public Hoverable,
               public Mouseable {
 public:
  // Nothing chosen; the placeholder is the toolkit's word "(Select one)".
  Select(std::vector<std::string> options, std::function<void(const std::string&)> changed);

  // Empty while nothing is chosen.
  const std::string& Selected() const { return selected_; }
  // -1 while nothing among the options is chosen.
  int SelectedIndex() const;
  // A value among the options becomes the chosen one and the change action
  // is told it, also when it was chosen already; any other value changes
  // nothing.
  void SetSelected(const std::string& value);
  void SetSelectedIndex(int index);

  const std::vector<std::string>& Options() const { return options_; }
  // The chosen value is left as it is.
  void SetOptions(std::vector<std::string> options);

  const std::string& PlaceHolder() const { return placeholder_; }
  void SetPlaceHolder(std::string words);

  std::function<void(const std::string&)> on_changed;

  // The menu of options over the window, beneath the select.
  void ShowPopUp();
  bool PopUpOpen() const { return !menu_.expired(); }

  // Toolkit hooks; a control that draws its own face may set the flags.
  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedRune(char32_t r) override;
  void TypedKey(const KeyEvent& e) override;
  void Tapped(const PointEvent& e) override;
  void MouseIn(const MouseEvent& e) override;
  void MouseMoved(const MouseEvent&) override {}
  void MouseOut() override;
  void MouseDown(const MouseEvent& e) override;
  void MouseUp(const MouseEvent& e) override;

  bool focused = false;
  bool hovered = false;
  bool pressed = false;

 private:
  std::vector<std::string> options_;
  std::string selected_;
  std::string placeholder_;
  std::weak_ptr<CanvasObject> menu_;
};

}  // namespace vesk::toolkit
