// The window's button: its own pointer and keyboard state, redrawn whole from
// a look on every refresh. Two short timed states belong to it: the
// confirmation, which shows a second label for a moment after an action
// worked, and the arrival, during which a button that has just taken another
// one's place ignores activation. Everything here runs on the drawing thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/paint/control.h"
#include "internal/gui/toolkit/animation.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// A passing confirmation: on for one leg of theme::ConfirmationLeg out and
// one back (1.5 s in all), then off. `redraw` is told when it turns on and
// when it turns off, never in between. A control that owns one may be
// destroyed while it runs.
class Confirmation {
 public:
  Confirmation();
  // Starts from the beginning, also while one runs.
  void Start(std::function<void()> redraw);
  // Ends a running one at once; redraws only when it was on.
  void End(const std::function<void()>& redraw);
  bool On() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The second after a button took another one's place (theme::SwapPause).
class Arrival {
 public:
  Arrival();
  void Start(std::function<void()> redraw);
  bool On() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class Button : public toolkit::DisableableWidget,
               public toolkit::Focusable,
               public toolkit::Tappable,
               public toolkit::Hoverable,
               public toolkit::Mouseable {
 public:
  // Use NewButton or NewPrimaryButton.
  Button(std::string label, std::function<void()> tapped);

  std::string Text;
  std::function<void()> OnTapped;
  std::string Icon;      // drawn before the label; empty for none
  bool Leading = false;  // icon and label at the left
  bool Plain = false;    // no edge at rest
  bool Current = false;  // the current-place tints (with Plain)
  bool Filled = false;   // the primary action's fill
  std::string Confirmed; // the label while confirming; empty: never confirms
  std::function<void()> OnEscape;  // Escape while the button holds the keyboard

  toolkit::Object OnScreen() { return shared_from_this(); }
  void SetText(std::string label);
  void ShowIcon(std::string name);

  void Confirm();
  void Settle();
  bool Confirming() const { return confirm_.On(); }
  void Arrive();
  bool Arriving() const { return arrival_.On(); }

  // The look the button draws now (Width included).
  paint::ButtonLook Look() const;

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
  void Activate();
  std::function<void()> Redraw();

  Confirmation confirm_;
  Arrival arrival_;
  bool keyboard_is_here_ = false;
  bool pointer_is_here_ = false;
  bool pointer_is_down_ = false;
};

std::shared_ptr<Button> NewButton(std::string label, std::function<void()> tapped);
std::shared_ptr<Button> NewPrimaryButton(std::string label, std::function<void()> tapped);

// What a hand-over falls back to: any focusable canvas object (the screens
// use a button).
using Anchor = toolkit::Object;

// Moves the keyboard to the button that takes the place of others when a run
// starts, and back when it ends, but only when the start took it away.
class Handover {
 public:
  parts::Anchor Anchor;

  // A run starts: `arrived` took the place of the `gone` controls.
  void Begin(const std::shared_ptr<Button>& arrived, const std::vector<toolkit::Object>& gone);
  // The run ended: `arrived` is back in place of `gone`.
  void End(const std::shared_ptr<Button>& arrived, const std::vector<toolkit::Object>& gone);

 private:
  bool had_ = false;
};

}  // namespace vesk::parts
