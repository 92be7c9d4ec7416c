// Apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
// Xlib's own handler ends the program; a window partly off the screen, or
// gone, answers the read with an error the caller sees as no frame.
int Ignored(Display*, XErrorEvent*) { return 0; }
}  // namespace

bool Capture(const std::string& id, int& width, int& height, std::vector<unsigned char>& rgba) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XSetErrorHandler(Ignored);
  const Window w = std::stoul(id);
  XWindowAttributes a;
  bool ok = XGetWindowAttributes(d, w, &a) != 0;
  XImage* img = ok ? XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap) : nullptr;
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
