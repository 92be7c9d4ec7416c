// A screen drawn in the real window: the toolkit's GLFW driver with the
// window's look, on the X server that xvfb-run starts for the test, read back
// as a picture. Each screen's test draws its main states, saves them beside
// its tests (testdata/*.png, after a person has looked at them) and compares
// later runs with them:
//
//   auto shooter = screentest::Shooter::Open({1200, 760});
//   (*shooter)->Show(view.Content());
//   auto picture = (*shooter)->Take();
//   std::string off = screentest::LikeReference(*picture, "testdata/opening.png",
//                                               "VESK_QUICK_SHOT_WRITE", "vesk-quick-actual.png");
//
// LikeReference writes this run's picture where the named environment
// variable points (to make or renew the reference) and allows for the edges
// renderers round differently. Only one Shooter may be open at a time.
#pragma once

#include <memory>
#include <string>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {
class App;
class AppWindow;
class GlfwDriver;
class GlfwWindow;
}  // namespace vesk::toolkit

namespace vesk::screentest {

class Shooter {
 public:
  // Opens a window of that size showing nothing, with settings kept in a
  // temporary folder of its own. Fails without a display.
  static fault::Result<std::unique_ptr<Shooter>> Open(toolkit::Size size);
  ~Shooter();
  Shooter(const Shooter&) = delete;
  Shooter& operator=(const Shooter&) = delete;

  toolkit::App& App() { return *app_; }
  std::shared_ptr<toolkit::AppWindow> Window() const;
  // The window's drawing scale; references are drawn at 1.
  float Scale() const;

  void Show(toolkit::Object content);
  // Runs what is queued for the drawing thread and the animations for some
  // frames, then draws once more and reads the frame.
  fault::Result<toolkit::Bitmap> Take(int frames = 3);

 private:
  Shooter() = default;
  std::string home_;
  toolkit::GlfwDriver* driver_ = nullptr;
  std::unique_ptr<toolkit::App> app_;
  std::shared_ptr<toolkit::GlfwWindow> window_;
};

// Writes the picture as PNG.
fault::Status Save(const toolkit::Bitmap& picture, const std::string& path);
// Pixels with some channel off by more than the tolerance (pictures of one size).
long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance);
// Empty when the picture is like the reference (at most one pixel in 20000
// off by more than 24 in a channel); else what differs, with this run's
// picture kept in the temporary folder under kept. Writes the picture where
// the environment variable write_variable names a file.
std::string LikeReference(const toolkit::Bitmap& picture, const std::string& reference,
                          const char* write_variable, const std::string& kept);

}  // namespace vesk::screentest
