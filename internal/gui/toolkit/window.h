// A window with an OpenGL 2.1 context, on GLFW. Every call belongs on the
// process's main thread, which is the drawing thread, except PostWakeUp.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"

struct GLFWwindow;

namespace vesk::toolkit {

struct WindowOptions {
  std::string title;
  Size size{800, 600};  // of the content, in screen units
  bool resizable = true;
};

// The primary monitor as the window library gives it, in pixels of the
// desktop: the monitor's current video mode and position, and its work area
// (the monitor less task bars and docks).
struct Display {
  int monitor_width = 0;
  int monitor_height = 0;
  int monitor_x = 0;
  int monitor_y = 0;
  int work_width = 0;
  int work_height = 0;
  int work_x = 0;
  int work_y = 0;
};

class Window {
 public:
  // Opens the window hidden, with its context current on this thread.
  static fault::Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Show();
  void Hide();
  bool Visible() const;

  void SetTitle(const std::string& title);
  // The window's icon as pictures of several sizes; the desktop takes the one
  // that suits it best. Empty clears it.
  void SetIcon(const std::vector<Bitmap>& pictures);
  void SetSize(Size size);
  // The least size the window may take, rounded up to whole units: told to
  // the desktop as the window's size limit, and the window grown to it when
  // it is smaller. Nothing happens while the whole size stays the same.
  void SetLeastSize(Size least);
  // The size a resize to the given whole size ends at: never below the least.
  std::pair<int, int> Held(int width, int height) const;
  Size GetSize() const;  // content, screen units
  void SetPosition(int x, int y);
  // The content's size in device pixels.
  int PixelWidth() const;
  int PixelHeight() const;
  // Device pixels per screen unit along x (1 on a plain desktop).
  float ContentScale() const;

  bool CloseAsked() const;
  void SetCloseAsked(bool asked);

  void MakeCurrent();
  void SwapBuffers();

  GLFWwindow* handle() const { return window_; }

 private:
  explicit Window(GLFWwindow* w) : window_(w) {}
  GLFWwindow* window_;
  int least_width_ = 0, least_height_ = 0;
};

// Sleeps until there is input for some window or PostWakeUp is called, then
// handles what has arrived.
void WaitEvents();
// The same, waking at the latest after the given seconds.
void WaitEvents(double seconds);
// Handles what has arrived without sleeping.
void PollEvents();
// Wakes WaitEvents; may be called from any thread.
void PostWakeUp();

// The primary monitor, or nothing when there is none or it has no video mode.
std::optional<Display> PrimaryScreen();

// Ends the window library once every window is gone.
void Shutdown();

}  // namespace vesk::toolkit
