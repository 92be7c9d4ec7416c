/*
 * Wraps GLFW for the toolkit: starts the library on first need, opens windows with an OpenGL
 * context and passes sizes, icons, events and screen data to and fro. Window::Open and
 * PrimaryScreen both go through Init, which runs the real start only once until Shutdown. GLFW
 * reports failures through a callback, so the callback stores the reason and the failing call
 * collects it for its own error. Sizes arrive as floats and leave as whole units of at least 1.
 */
#include "internal/gui/toolkit/window.h"

#include "internal/gui/toolkit/app.h"  // before GLFW: it brings the GL loader's declarations

#include <GLFW/glfw3.h>

#if !defined(_WIN32)
#include "internal/gui/toolkit/x11_errors.h"
#endif

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vesk::toolkit {
namespace {

// Guards last_error, as GLFW calls the error callback on the thread where the error occurred.
std::mutex error_mu;
std::string last_error;

void KeepError(int code, const char* description) {
  // Said on the toolkit's log as well, where the start-up collects its causes.
  LogFailure("the window system failed (GLFW error " + std::to_string(code) + ")",
             description ? description : "unknown failure");
  std::lock_guard lock(error_mu);
  last_error = (description ? std::string(description) : "unknown failure") + " (GLFW error " +
               std::to_string(code) + ")";
}

// Empties the store as it reads it, so that an old reason is not attached to a later failure. When
// several errors came in since the last call, only the newest is returned.
std::string TakeError() {
  std::lock_guard lock(error_mu);
  std::string e = last_error.empty() ? "no reason given" : last_error;
  last_error.clear();
  return e;
}

bool initialised = false;

fault::Status Init() {
  if (initialised) return {};
  // GLFW allows this before glfwInit, and it has to come first for a failing start to leave its
  // reason for TakeError. After a failure initialised stays false, so the next call tries again.
  glfwSetErrorCallback(KeepError);
  if (glfwInit() != GLFW_TRUE) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "the window system cannot start: " + TakeError()));
  }
#if !defined(_WIN32)
  OutliveGoneClipboardReaders();
#endif
  initialised = true;
  return {};
}

}  // namespace

fault::Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
  if (auto ok = Init(); !ok) return fault::Fail(ok.error());
  // GLFW keeps hints from one window to the next; the reset makes each window depend only on the
  // hints set below.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  // GLFW refuses a width or height of 0, so a size such as 0.4, which rounds to 0, becomes 1.
  const int w = std::max(1, static_cast<int>(std::lround(options.size.width)));
  const int h = std::max(1, static_cast<int>(std::lround(options.size.height)));
  GLFWwindow* win = glfwCreateWindow(w, h, options.title.c_str(), nullptr, nullptr);
  if (win == nullptr) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "the window cannot open: " + TakeError()));
  }
  glfwMakeContextCurrent(win);
  // Acts on the current context, so it must follow the line above. With 0, swapping buffers does
  // not wait for the screen's refresh.
  glfwSwapInterval(0);
  // The constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<Window>(new Window(win));
}

Window::~Window() { glfwDestroyWindow(window_); }

void Window::Show() { glfwShowWindow(window_); }
void Window::Hide() { glfwHideWindow(window_); }
bool Window::Visible() const { return glfwGetWindowAttrib(window_, GLFW_VISIBLE) == GLFW_TRUE; }
void Window::SetTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

void Window::SetIcon(const std::vector<Bitmap>& pictures) {
  // The window system takes straight (not premultiplied) RGBA.
  std::vector<std::vector<unsigned char>> straight;
  std::vector<GLFWimage> images;
  // images holds pointers into the pixel vectors in straight, so these must stay alive and
  // unresized until glfwSetWindowIcon has returned; GLFW copies the pixels during the call.
  straight.reserve(pictures.size());
  for (const auto& b : pictures) {
    auto& px = straight.emplace_back(b.pixels);
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const unsigned a = px[i + 3];
      // Alpha 0 would divide by zero, and at 255 both forms are the same.
      if (a == 0 || a == 255) continue;
      // Divides by alpha, with a / 2 added to round to nearest: a channel of 64 at alpha 128 gives
      // (16320 + 64) / 128 = 128. The limit of 255 catches a channel greater than its alpha.
      for (int c = 0; c < 3; ++c) px[i + c] = static_cast<unsigned char>(std::min(255u, (px[i + c] * 255u + a / 2) / a));
    }
    images.push_back({b.width, b.height, px.data()});
  }
  glfwSetWindowIcon(window_, static_cast<int>(images.size()), images.empty() ? nullptr : images.data());
}

void Window::SetSize(Size size) {
  glfwSetWindowSize(window_, std::max(1, static_cast<int>(std::lround(size.width))),
                    std::max(1, static_cast<int>(std::lround(size.height))));
}

// Rounds up where SetSize rounds to nearest, since a least width of 100.2 cut to 100 would be too
// small for the content. The new values are stored before Held is called, which reads them.
void Window::SetLeastSize(Size least) {
  const int w = std::max(1, static_cast<int>(std::ceil(least.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(least.height)));
  if (w == least_width_ && h == least_height_) return;
  least_width_ = w;
  least_height_ = h;
  glfwSetWindowSizeLimits(window_, w, h, GLFW_DONT_CARE, GLFW_DONT_CARE);
  int now_w = 0, now_h = 0;
  glfwGetWindowSize(window_, &now_w, &now_h);
  // Each side is raised by itself: a window of 300 by 200 with a least size of 400 by 150 becomes
  // 400 by 200.
  const auto [held_w, held_h] = Held(now_w, now_h);
  if (held_w != now_w || held_h != now_h) glfwSetWindowSize(window_, held_w, held_h);
}

std::pair<int, int> Window::Held(int width, int height) const {
  return {std::max(width, least_width_), std::max(height, least_height_)};
}

Size Window::GetSize() const {
  int w = 0, h = 0;
  glfwGetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::SetPosition(int x, int y) { glfwSetWindowPos(window_, x, y); }

int Window::PixelWidth() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  return w;
}

int Window::PixelHeight() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  return h;
}

float Window::ContentScale() const {
  float x = 1, y = 1;
  glfwGetWindowContentScale(window_, &x, &y);
  return x > 0 ? x : 1;
}

bool Window::CloseAsked() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }
void Window::SetCloseAsked(bool asked) { glfwSetWindowShouldClose(window_, asked ? GLFW_TRUE : GLFW_FALSE); }
void Window::MakeCurrent() { glfwMakeContextCurrent(window_); }
void Window::SwapBuffers() { glfwSwapBuffers(window_); }

void WaitEvents() { glfwWaitEvents(); }
void WaitEvents(double seconds) { glfwWaitEventsTimeout(seconds); }
void PollEvents() { glfwPollEvents(); }
void PostWakeUp() { glfwPostEmptyEvent(); }

// Starts the library if need be, so it can be asked before the first window opens. A failed start
// gives nothing, just like a missing monitor.
std::optional<Display> PrimaryScreen() {
  if (!Init()) return std::nullopt;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return std::nullopt;
  const GLFWvidmode* mode = glfwGetVideoMode(monitor);
  if (mode == nullptr) return std::nullopt;
  Display d;
  d.monitor_width = mode->width;
  d.monitor_height = mode->height;
  glfwGetMonitorPos(monitor, &d.monitor_x, &d.monitor_y);
  glfwGetMonitorWorkarea(monitor, &d.work_x, &d.work_y, &d.work_width, &d.work_height);
  return d;
}

void Shutdown() {
  if (!initialised) return;
  glfwTerminate();
  // Lets a later Open or PrimaryScreen start the library again.
  initialised = false;
}

}  // namespace vesk::toolkit
