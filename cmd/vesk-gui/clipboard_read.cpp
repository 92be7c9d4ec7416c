// Apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <string>

namespace vesk::guitest {

// What the owner of the X CLIPBOARD hands over as UTF-8 text; none when no
// one owns it, the owner refuses, or it does not answer in time.
std::optional<std::string> ReadClipboard(std::chrono::milliseconds within);

std::optional<std::string> ReadClipboard(std::chrono::milliseconds within) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::nullopt;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom into = XInternAtom(d, "VESK_TEST_CLIPBOARD", False);
  XConvertSelection(d, clipboard, utf8, into, w, CurrentTime);
  XFlush(d);

  std::optional<std::string> got;
  bool answered = false;
  const auto end = std::chrono::steady_clock::now() + within;
  while (!answered) {
    while (!answered && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != SelectionNotify || e.xselection.selection != clipboard) continue;
      answered = true;
      if (e.xselection.property == None) break;
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, w, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count, &after,
                             &data) == Success &&
          type == utf8 && format == 8) {
        got = std::string(reinterpret_cast<const char*>(data), count);
      }
      if (data != nullptr) XFree(data);
    }
    if (answered) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return got;
}

}  // namespace vesk::guitest

namespace vesk::guitest {

// Asks the owner of the X CLIPBOARD for its text on behalf of a window that
// is already gone, as a reader that closed before the answer leaves it, and
// runs `meanwhile` once it is sent; false when no one owns the clipboard or
// the request cannot be sent.
bool AskClipboardForAGoneWindow(const std::function<void()>& meanwhile);

bool AskClipboardForAGoneWindow(const std::function<void()>& meanwhile) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(d, clipboard);
  const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, gone);
  XSync(d, False);
  bool sent = false;
  if (owner != None) {
    XEvent e{};
    e.xselectionrequest.type = SelectionRequest;
    e.xselectionrequest.owner = owner;
    e.xselectionrequest.requestor = gone;
    e.xselectionrequest.selection = clipboard;
    e.xselectionrequest.target = XInternAtom(d, "UTF8_STRING", False);
    e.xselectionrequest.property = XInternAtom(d, "VESK_TEST_CLIPBOARD", False);
    e.xselectionrequest.time = CurrentTime;
    sent = XSendEvent(d, owner, False, NoEventMask, &e) != 0;
    XSync(d, False);
  }
  // The gone window's id stays taken while this connection lives; closed at
  // once, the next reader's window could get it and the answer find one.
  if (sent) meanwhile();
  XCloseDisplay(d);
  return sent;
}

}  // namespace vesk::guitest
