// Pictures of the window for tests: a real window drawn through the GL
// painter on the display the environment gives (xvfb-run on Linux), read
// back, and compared with a reference picture a person has looked at. Only
// the toolkit is used, so the toolkit's own tests can shoot with it; the
// screen test kit opens the same window with the window's look.
//
//   auto shooter = picture::Shooter::Open({900, 520});
//   (*shooter)->Show(content);
//   auto shot = (*shooter)->Take(1);
//   EXPECT_EQ(picture::LikeReference(*shot, "testdata/sheet.png", "VESK_..._WRITE", "vesk-...-actual.png"), "");
//
// Used by test programs only. Only one Shooter may be open at a time.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/text.h"
#include "internal/gui/toolkit/theme.h"

namespace vesk::picture {

class Shooter {
 public:
  // Opens a window of that size showing nothing, with settings kept in a
  // temporary folder of its own; a null theme keeps the toolkit's own.
  // Fails without a display.
  static fault::Result<std::unique_ptr<Shooter>> Open(toolkit::Size size,
                                                      std::shared_ptr<const toolkit::Theme> theme = nullptr);
  virtual ~Shooter();
  Shooter(const Shooter&) = delete;
  Shooter& operator=(const Shooter&) = delete;

  toolkit::App& App() { return *app_; }
  std::shared_ptr<toolkit::GlfwWindow> Window() const { return window_; }
  toolkit::Canvas& Canvas();
  // The faces the window's text is drawn with.
  toolkit::TextEngine& Text();
  // The window's drawing scale; references are drawn at 1.
  float Scale() const;

  void Show(toolkit::Object content);
  void Resize(toolkit::Size size);
  // Runs what is queued for the drawing thread and the animations for some
  // frames, without reading.
  void Frames(int frames);
  // Frames, then draws once more and reads the frame.
  fault::Result<toolkit::Bitmap> Take(int frames = 3);
  // Frames until `ready` holds (a button's arrival over, say), then Take: a
  // timed state ends by the clock, which a busy machine's frames may trail
  // far behind. Fails when it still does not hold after `within`.
  fault::Result<toolkit::Bitmap> TakeWhen(const std::function<bool()>& ready,
                                          std::chrono::milliseconds within = std::chrono::minutes(3));

 protected:
  Shooter() = default;
  fault::Status open(toolkit::Size size, std::shared_ptr<const toolkit::Theme> theme);

 private:
  std::string home_;
  toolkit::GlfwDriver* driver_ = nullptr;
  std::unique_ptr<toolkit::App> app_;
  std::shared_ptr<toolkit::GlfwWindow> window_;
};

// Holds the machine-wide lock of that name while it lives. A test whose
// pictures show a fixed path in the temporary folder takes turns through it
// with the same test of another build running beside it on one machine,
// rather than both emptying and filling one folder. Nothing on Windows.
class TakeTurns {
 public:
  explicit TakeTurns(const std::string& name);
  ~TakeTurns();
  TakeTurns(const TakeTurns&) = delete;
  TakeTurns& operator=(const TakeTurns&) = delete;

 private:
  int fd_ = -1;
};

// A folder at that fixed path, for a test whose pictures show the path:
// the machine's turn at it (TakeTurns, after the folder's name) is held
// while this lives, and whatever an earlier run left there (a killed run's
// files, a folder made read-only) is gone before it is handed over.
// Removed again at the end.
class ShownFolder {
 public:
  explicit ShownFolder(const std::filesystem::path& at);
  ~ShownFolder();
  ShownFolder(const ShownFolder&) = delete;
  ShownFolder& operator=(const ShownFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Empty when the folder is new and empty; else what stood in the way.
  const std::string& Trouble() const { return trouble_; }

 private:
  TakeTurns turn_;
  std::filesystem::path path_;
  std::string trouble_;
};

// A new folder of this run's own under the temporary folder, named the stem
// and a random tail.
fault::Result<std::filesystem::path> OwnFolder(const std::string& stem);

// Puts the object on a container without layout at that place and size: a
// sheet sets out its states by hand.
void Place(const std::shared_ptr<toolkit::Container>& on, toolkit::Object o, toolkit::Rect at);

// A sheet's page, for a test's own helpers to build on.
struct Sheet {
  std::shared_ptr<toolkit::Container> on = toolkit::NewWithoutLayout({});
  void Place(toolkit::Object o, toolkit::Rect at) { picture::Place(on, std::move(o), at); }
};

// How far a channel may be off before the pixel counts as differing:
// renderers round an edge differently, a change in what is drawn moves far
// more than this.
inline constexpr int Tolerance = 24;

// Pictures of one width stacked top to bottom.
toolkit::Bitmap Stack(const std::vector<toolkit::Bitmap>& parts);
// Writes the picture as PNG.
fault::Status Save(const toolkit::Bitmap& picture, const std::string& path);
// Pixels with some channel off by more than the tolerance (pictures of one size).
long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance = Tolerance);
// How many pixels of a picture may differ from its reference: one in 20000.
long Allowed(const toolkit::Bitmap& picture);

// The reference of this build for a picture that shows a path or the
// temporary folder: "x.png" on Linux, "x-windows.png" beside it on Windows,
// where paths are shown with drive letters and "\\".
std::string OfThisSystem(const std::string& reference);

// Empty when the picture is like the reference (at most Allowed pixels
// Differing); else what differs, with this run's picture kept in the
// temporary folder under kept. First writes the picture where the
// environment variable write_variable names a file, to make or renew the
// reference.
std::string LikeReference(const toolkit::Bitmap& picture, const std::string& reference, const char* write_variable,
                          const std::string& kept);
// The same, writing the picture to write_to unless that is empty.
std::string LikeReferenceWriting(const toolkit::Bitmap& picture, const std::string& reference,
                                 const std::string& write_to, const std::string& kept);

}  // namespace vesk::picture
