// The system facilities the window's start-up calls on: speaking through the
// parent's console, the message box, the wheel setting and the dark title
// bar. Windows has each; elsewhere standard error is always heard, no box is
// shown, a notch scrolls 3 lines and the title bar is left as it is.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/gui/toolkit/app.h"

namespace vesk::guientry {

struct Console {
  std::function<void()> release;  // puts the streams back; may be empty
  bool heard = true;              // somebody can read standard error
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Console speakThroughParentConsole() = 0;
  // A box with the message, when the desktop can be seen; returns when it
  // was closed.
  virtual void showInDialog(const std::string& title, const std::string& message) = 0;
  // Lines per wheel notch, asked each time; -1 scrolls a whole view.
  virtual int wheelLines() = 0;
  // Keeps the window's title bar dark, now and after every settings change.
  virtual void keepTitleBarDark(toolkit::App& app, toolkit::AppWindow& window) = 0;
};

class OtherSystems : public Desktop {
 public:
  Console speakThroughParentConsole() override { return {}; }
  void showInDialog(const std::string&, const std::string&) override {}
  int wheelLines() override { return 3; }
  void keepTitleBarDark(toolkit::App&, toolkit::AppWindow&) override {}
};

// The facilities of the system the program runs on.
std::unique_ptr<Desktop> thisDesktop();
#ifdef _WIN32
// Whether the process's window station is shown to a person (not a service's).
bool visibleDesktop();
#endif

}  // namespace vesk::guientry
