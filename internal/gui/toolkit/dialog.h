// Dialogs over a window: a box with a title, content and a row of buttons,
// laid over the window's canvas as an overlay that keeps the pointer and the
// keyboard while it shows. Information and error dialogs close with "OK",
// Return or Escape.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/label.h"

namespace vesk::toolkit {

// A button of a dialog: a tap, Space, Return or KP_Enter runs its action.
class DialogButton : public DisableableWidget, public Focusable, public Tappable, public Hoverable {
 public:
  DialogButton(std::string label, std::function<void()> action, bool primary = false);
  const std::string& LabelText() const { return label_; }
  void SetLabel(std::string label);
  void Activate();

  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedRune(char32_t r) override;
  void TypedKey(const KeyEvent& e) override;
  void Tapped(const PointEvent&) override { Activate(); }
  void MouseIn(const MouseEvent&) override;
  void MouseMoved(const MouseEvent&) override {}
  void MouseOut() override;

  std::function<void()> action;
  bool primary;
  bool focused = false;
  bool hovered = false;

 private:
  std::string label_;
};

class Dialog : public std::enable_shared_from_this<Dialog> {
 public:
  Dialog(std::string title, Object content, std::shared_ptr<AppWindow> window);
  ~Dialog();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  const Object& Content() const { return content_; }
  void SetButtons(std::vector<std::shared_ptr<DialogButton>> buttons);
  const std::vector<std::shared_ptr<DialogButton>>& Buttons() const { return buttons_; }
  // The box's size; it never gets smaller than its least size, nor larger
  // than the window.
  void Resize(Size size);
  // Lays the box out again after its content changed.
  void Refit();
  // Where the box lies on the canvas while shown.
  Rect Box() const;

  // Shows the dialog over the window; the last button takes the keyboard.
  void Show();
  // Takes the dialog away; on_closed is told once for each showing.
  void Hide();
  bool Shown() const { return shown_; }
  std::function<void()> on_closed;

  // Keys over the whole dialog. on_key is offered each key first (true takes
  // it). Escape runs on_escape, or, in a dialog with buttons of its own and
  // no on_escape, closes it. Return while nothing in the dialog holds the
  // keyboard runs on_default, or the last button.
  std::function<bool(const KeyEvent&, const CanvasObject* focused)> on_key;
  std::function<void()> on_escape;
  std::function<void()> on_default;
  // What the dialog does with a key; false leaves it to the focused object.
  bool TakeKey(const KeyEvent& e, const CanvasObject* focused);

  const std::shared_ptr<AppWindow>& Window() const { return window_; }

 private:
  void Build();

  std::string title_;
  Object content_;
  std::shared_ptr<AppWindow> window_;
  std::vector<std::shared_ptr<DialogButton>> buttons_;
  Size wanted_;
  std::shared_ptr<Label> heading_;
  std::shared_ptr<Container> box_;
  Object layer_;
  bool shown_ = false;
};

// A dialog with a title and content and no buttons of its own: its content
// decides when it goes.
std::shared_ptr<Dialog> NewCustomWithoutButtons(std::string title, Object content, std::shared_ptr<AppWindow> window);
// A message under a title, with an "OK" button that closes it.
std::shared_ptr<Dialog> NewInformation(std::string title, std::string message, std::shared_ptr<AppWindow> window);
// A failure's text under the title "Error", with an "OK" button.
std::shared_ptr<Dialog> NewError(const fault::Error& failure, std::shared_ptr<AppWindow> window);
void ShowInformation(std::string title, std::string message, std::shared_ptr<AppWindow> window);
void ShowError(const fault::Error& failure, std::shared_ptr<AppWindow> window);

}  // namespace vesk::toolkit
