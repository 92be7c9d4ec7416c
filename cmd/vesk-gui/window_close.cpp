// Apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vesk::guitest {

// What a window manager sends when the person closes the window.
bool AskToClose(const std::string& id) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(id);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

}  // namespace vesk::guitest

namespace vesk::guitest {

// The window's content as RGBA rows; false when it cannot be read.
bool Capture(const std::string& id, int& width, int& height, std::vector<unsigned char>& rgba);

namespace {
// Xlib's own handler ends the process; a window that changes size between
// reading its size and its pixels only fails this one capture.
int captureFailed = 0;
int noteFailure(Display*, XErrorEvent*) {
  captureFailed = 1;
  return 0;
}
}  // namespace

bool Capture(const std::string& id, int& width, int& height, std::vector<unsigned char>& rgba) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const Window w = std::stoul(id);
  XWindowAttributes a;
  captureFailed = 0;
  auto* before = XSetErrorHandler(noteFailure);
  bool ok = XGetWindowAttributes(d, w, &a) != 0;
  // Only the part on the screen can be read: a window grown past the
  // screen's edge is cut there.
  int x = 0, y = 0;
  Window child = 0;
  if (ok && XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child) != 0) {
    a.width = std::min(a.width, WidthOfScreen(a.screen) - std::max(0, x));
    a.height = std::min(a.height, HeightOfScreen(a.screen) - std::max(0, y));
    ok = a.width > 0 && a.height > 0;
  }
  XImage* img = ok ? XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap) : nullptr;
  XSync(d, False);
  XSetErrorHandler(before);
  if (captureFailed != 0 && img != nullptr) {
    XDestroyImage(img);
    img = nullptr;
  }
  if (img != nullptr) {
    width = a.width;
    height = a.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        unsigned char* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        out[0] = (p >> 16) & 0xFF;
        out[1] = (p >> 8) & 0xFF;
        out[2] = p & 0xFF;
        out[3] = 0xFF;
      }
    }
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return img != nullptr;
}

}  // namespace vesk::guitest

namespace vesk::guitest {

// The least size the window told the window system (WM_NORMAL_HINTS).
bool LeastOf(const std::string& id, int& width, int& height);

bool LeastOf(const std::string& id, int& width, int& height) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XSizeHints hints{};
  long supplied = 0;
  const bool ok = XGetWMNormalHints(d, std::stoul(id), &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0;
  if (ok) {
    width = hints.min_width;
    height = hints.min_height;
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace vesk::guitest

namespace vesk::guitest {

// Whether the window is mapped and can be seen; false once it is gone.
bool Viewable(const std::string& id);

namespace {
int ignoreFailure(Display*, XErrorEvent*) { return 0; }
}  // namespace

bool Viewable(const std::string& id) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  auto* before = XSetErrorHandler(ignoreFailure);
  XWindowAttributes a{};
  const bool ok = XGetWindowAttributes(d, std::stoul(id), &a) != 0 && a.map_state == IsViewable;
  XSync(d, False);
  XSetErrorHandler(before);
  XCloseDisplay(d);
  return ok;
}

}  // namespace vesk::guitest
