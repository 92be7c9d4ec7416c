/*
 * Opens a real window on a settings folder of its own, draws content in it, reads frames back as
 * bitmaps and compares them with reference pictures. A Shooter is opened first, then given content
 * and a size, and a picture is taken after some frames or once a condition holds. The picture goes
 * to the comparison, which gives an empty text when it is close enough and otherwise says what is
 * wrong and where this run's picture was put. Opening changes the environment of the whole
 * process, and does so before the driver and application are made. A lock between processes lets
 * runs that use the same fixed folder take turns.
 */
#include "internal/gui/picture/picture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkit/window.h"

namespace vesk::picture {

namespace fs = std::filesystem;

namespace {

// The window keeps its size and the picker its folder in the configuration
// folder: for a test, one of its own rather than the person's.
void KeepSettingsIn(const fs::path& folder) {
#ifdef _WIN32
  _wputenv_s(L"APPDATA", folder.wstring().c_str());
#else
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
}

}  // namespace

fault::Result<fs::path> OwnFolder(const std::string& stem) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[16];
    // Eight hex digits and the end mark take 9 of the 16 bytes; a draw of 42 gives the tail
    // "0000002a".
    std::snprintf(tail, sizeof tail, "%08x", static_cast<unsigned>(rd()));
    const fs::path p = fs::temp_directory_path() / (stem + tail);
    std::error_code failed;
    // A folder that exists already gives false without an error. It belongs to someone else, so
    // another tail is tried, up to 100 times.
    if (fs::create_directories(p, failed)) return p;
  }
  return fault::Fail(fault::New(fault::Kind::IO, "no folder of its own could be made under " +
                                                     fs::temp_directory_path().string()));
}

fault::Result<std::unique_ptr<Shooter>> Shooter::Open(toolkit::Size size,
                                                      std::shared_ptr<const toolkit::Theme> theme) {
  std::unique_ptr<Shooter> s(new Shooter());
  // When opening fails halfway, the Shooter is destroyed on return and its destructor clears up
  // what had been made.
  if (auto opened = s->open(size, std::move(theme)); !opened) return fault::Fail(opened.error());
  return s;
}

fault::Status Shooter::open(toolkit::Size size, std::shared_ptr<const toolkit::Theme> theme) {
  auto home = OwnFolder("vesk-picture-");
  if (!home) return fault::Fail(home.error());
  // Noted at once, so the folder is removed even if a later step fails.
  home_ = home->string();
  KeepSettingsIn(*home / ".config");
  auto driver = toolkit::GlfwDriver::Create();
  if (!driver) return fault::Fail(driver.error());
  // A plain pointer is kept because the next line gives the driver to the application. It is good
  // only while app_ lives.
  driver_ = driver->get();
  app_ = std::make_unique<toolkit::App>("dev.halvex.vesk", std::move(*driver));
  if (theme) app_->SetTheme(std::move(theme));
  auto w = app_->NewWindow("vesk picture");
  if (!w) return fault::Fail(w.error());
  // The cast is unchecked and relies on the application running on the GLFW driver made above.
  window_ = std::static_pointer_cast<toolkit::GlfwWindow>(*w);
  window_->Resize(size);
  window_->Show();
  return {};
}

Shooter::~Shooter() {
  // There is no window if opening failed early. Otherwise the content goes first, then the window,
  // then the application with its driver, and the toolkit is shut down last.
  if (window_) {
    window_->SetContent(nullptr);
    window_->Close();
  }
  window_.reset();
  app_.reset();
  toolkit::Shutdown();
  if (!home_.empty()) {
    // A folder that cannot be removed is left behind, since a destructor must not throw.
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }
}

toolkit::Canvas& Shooter::Canvas() { return window_->GetCanvas(); }

toolkit::TextEngine& Shooter::Text() { return driver_->Text(); }

float Shooter::Scale() const { return window_->GetCanvas().Scale(); }

void Shooter::Show(toolkit::Object content) { window_->SetContent(std::move(content)); }

void Shooter::Resize(toolkit::Size size) { window_->Resize(size); }

void Shooter::Frames(int frames) {
  for (int i = 0; i < frames; ++i) driver_->Frame();
}

fault::Result<toolkit::Bitmap> Shooter::Take(int frames) {
  Frames(frames);
  // The earlier frames let the content settle; this draw comes right before the reading, so the
  // bitmap shows the present state.
  if (auto drawn = window_->Draw(); !drawn) return fault::Fail(drawn.error());
  return window_->GetPainter()->ReadFrame();
}

fault::Result<toolkit::Bitmap> Shooter::TakeWhen(const std::function<bool()>& ready, std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  Frames(1);
  // One frame is drawn before the first question and the time is looked at only after a no, so
  // even a limit of zero succeeds if that frame was enough.
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) {
      return fault::Fail(fault::New(fault::Kind::Runtime, "the window never reached the state to picture: it drew frames for minutes"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Frames(1);
  }
  return Take();
}

#ifdef _WIN32
TakeTurns::TakeTurns(const std::string&) {}
TakeTurns::~TakeTurns() = default;
#else
TakeTurns::TakeTurns(const std::string& name) {
  const auto path = fs::temp_directory_path() / (name + ".lock");
  // With O_CLOEXEC a program started meanwhile does not inherit the descriptor, which would keep
  // the lock after it is closed here.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Another account's lock file, made under its umask, can still be locked
  // through a descriptor that only reads.
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  // The call waits until the lock is free. A signal can break the wait off, and then it starts
  // again; another error ends it.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}
TakeTurns::~TakeTurns() {
  // Closing releases the lock. The file stays, because removing it could leave two processes
  // holding locks on different files of one name.
  if (fd_ >= 0) ::close(fd_);
}
#endif

// The turn is named after the folder's last element. As a member it is given back after the
// destructor's body, so the folder is removed while the turn is still held.
ShownFolder::ShownFolder(const fs::path& at) : turn_(at.filename().string()), path_(at) {
  std::error_code failed;
  // A folder left read-only keeps its entries from being removed: each
  // folder gets its owner's rights back first. Links are not followed.
  if (fs::is_directory(fs::symlink_status(path_, failed))) {
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, failed);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
      // The iterator stands on a folder before it goes into it, so the rights are back in time for
      // the next step to open it.
      if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, failed);
      if (failed) failed.clear();
    }
  }
  // Trouble with the rights does not count; whether the removal worked is what decides.
  failed.clear();
  fs::remove_all(path_, failed);
  if (failed) {
    trouble_ = "what an earlier run left in " + path_.string() + " could not be removed: " + failed.message();
    return;
  }
  if (!fs::create_directory(path_, failed) || failed) {
    trouble_ = "the folder " + path_.string() + " could not be made afresh" +
               (failed ? ": " + failed.message() : ": something made it again at once");
  }
}

ShownFolder::~ShownFolder() {
  std::error_code failed;
  // With trouble noted the folder was not made here, so it is left as it is.
  if (trouble_.empty()) fs::remove_all(path_, failed);
}

void Place(const std::shared_ptr<toolkit::Container>& on, toolkit::Object o, toolkit::Rect at) {
  on->Add(o);
  o->Move({at.x, at.y});
  o->Resize({at.width, at.height});
}

// Rows are simply appended, so the parts must share one width: 100x20 and 100x30 give 100x50. No
// parts give an empty bitmap.
toolkit::Bitmap Stack(const std::vector<toolkit::Bitmap>& parts) {
  toolkit::Bitmap out{parts.empty() ? 0 : parts.front().width, 0, {}};
  for (const auto& p : parts) {
    out.height += p.height;
    out.pixels.insert(out.pixels.end(), p.pixels.begin(), p.pixels.end());
  }
  return out;
}

fault::Status Save(const toolkit::Bitmap& picture, const std::string& path) { return toolkit::WritePng(path, picture); }

long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance) {
  long n = 0;
  for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    int worst = 0;
    // A pixel is judged by its worst channel and counted once: differences of 3, 0, 9 and 0 count
    // at a tolerance of 8 but not at 9.
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    if (worst > tolerance) ++n;
  }
  return n;
}

// One pixel in 20000 may differ, rounded down: 900x700 allows 31, and a picture of fewer than
// 20000 pixels allows none.
long Allowed(const toolkit::Bitmap& picture) { return static_cast<long>(picture.width) * picture.height / 20000; }

std::string OfThisSystem(const std::string& reference) {
#ifdef _WIN32
  const std::string png = ".png";
  // "a/window.png" becomes "a/window-windows.png"; a name without that ending is left as it is.
  if (reference.ends_with(png)) return reference.substr(0, reference.size() - png.size()) + "-windows" + png;
#endif
  return reference;
}

std::string LikeReference(const toolkit::Bitmap& picture, const std::string& reference, const char* write_variable,
                          const std::string& kept) {
  // No variable name and a variable that is not set both end as an empty path, which writes
  // nothing.
  const char* out = write_variable ? std::getenv(write_variable) : nullptr;
  return LikeReferenceWriting(picture, reference, out ? out : "", kept);
}

std::string LikeReferenceWriting(const toolkit::Bitmap& picture, const std::string& reference,
                                 const std::string& write_to, const std::string& kept) {
  // Writing the picture out does not replace the comparison, which still follows.
  if (!write_to.empty()) {
    if (auto saved = Save(picture, write_to); !saved) return "cannot write " + write_to + ": " + saved.error().Text();
  }
  auto ref = toolkit::ReadPng(reference);
  if (!ref) return ref.error().Text();
  const auto path = (fs::temp_directory_path() / kept).string();
  // Sizes are compared first because the pixel count stops at the shorter bitmap and would miss
  // the rest.
  if (ref->width != picture.width || ref->height != picture.height) {
    (void)Save(picture, path);
    return "the picture is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           ", the reference " + std::to_string(ref->width) + "x" + std::to_string(ref->height) +
           "; this run's picture is in " + path;
  }
  const long differ = Differing(picture, *ref);
  const long allowed = Allowed(picture);
  std::cout << reference << ": " << differ << " pixels differ from the reference; " << allowed << " may\n";
  if (differ <= allowed) return "";
  (void)Save(picture, path);
  return std::to_string(differ) + " pixels differ (at most " + std::to_string(allowed) +
         " may); this run's picture is in " + path;
}

}  // namespace vesk::picture
