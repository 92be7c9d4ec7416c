#include "internal/gui/toolkit/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vesk::toolkit {
namespace {

XErrorHandler before = nullptr;

// The clipboard's answer is a property written on the reader's window and
// an event sent to it; both fail once that window is gone.
int passGoneReaders(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow && (e->request_code == X_ChangeProperty || e->request_code == X_SendEvent)) {
    return 0;
  }
  return before != nullptr ? before(display, e) : 0;
}

}  // namespace

void OutliveGoneClipboardReaders() {
  // GLFW sets a handler of its own only around single calls, and puts back
  // the one it found, so this one stays.
  XErrorHandler was = XSetErrorHandler(passGoneReaders);
  if (was != passGoneReaders) before = was;
}

}  // namespace vesk::toolkit
