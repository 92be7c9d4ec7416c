#include "internal/gui/screentest/shot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkit/window.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::screentest {

namespace fs = std::filesystem;

fault::Result<std::unique_ptr<Shooter>> Shooter::Open(toolkit::Size size) {
  std::unique_ptr<Shooter> s(new Shooter());
  // The window keeps its size and the picker its folder: not in the person's home.
  s->home_ = (fs::temp_directory_path() / ("vesk-screen-shot-" + std::to_string(::getpid()))).string();
  fs::remove_all(s->home_);
  fs::create_directories(s->home_);
  ::setenv("XDG_CONFIG_HOME", (fs::path(s->home_) / ".config").c_str(), 1);
  auto driver = toolkit::GlfwDriver::Create();
  if (!driver) return fault::Fail(driver.error());
  s->driver_ = driver->get();
  s->app_ = std::make_unique<toolkit::App>("dev.halvex.vesk", std::move(*driver));
  s->app_->SetTheme(toolkittheme::NewVisual());
  auto w = s->app_->NewWindow("vesk screen");
  if (!w) return fault::Fail(w.error());
  s->window_ = std::static_pointer_cast<toolkit::GlfwWindow>(*w);
  s->window_->Resize(size);
  s->window_->Show();
  return s;
}

Shooter::~Shooter() {
  if (window_) window_->Close();
  window_.reset();
  app_.reset();
  toolkit::Shutdown();
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

std::shared_ptr<toolkit::AppWindow> Shooter::Window() const { return window_; }

float Shooter::Scale() const { return window_->GetCanvas().Scale(); }

void Shooter::Show(toolkit::Object content) { window_->SetContent(std::move(content)); }

fault::Result<toolkit::Bitmap> Shooter::Take(int frames) {
  for (int i = 0; i < frames; ++i) driver_->Frame();
  if (auto drawn = window_->Draw(); !drawn) return fault::Fail(drawn.error());
  return window_->GetPainter()->ReadFrame();
}

fault::Status Save(const toolkit::Bitmap& picture, const std::string& path) { return toolkit::WritePng(path, picture); }

long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance) {
  long n = 0;
  for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    if (worst > tolerance) ++n;
  }
  return n;
}

std::string LikeReference(const toolkit::Bitmap& picture, const std::string& reference, const char* write_variable,
                          const std::string& kept) {
  if (const char* out = std::getenv(write_variable)) {
    if (auto saved = Save(picture, out); !saved) return "cannot write " + std::string(out) + ": " + saved.error().Text();
  }
  auto ref = toolkit::ReadPng(reference);
  if (!ref) return ref.error().Text();
  const auto path = (fs::temp_directory_path() / kept).string();
  if (ref->width != picture.width || ref->height != picture.height) {
    (void)Save(picture, path);
    return "the picture is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           ", the reference " + std::to_string(ref->width) + "x" + std::to_string(ref->height) +
           "; this run's picture is in " + path;
  }
  const long differ = Differing(picture, *ref, 24);
  const long allowed = static_cast<long>(picture.width) * picture.height / 20000;
  if (differ <= allowed) return "";
  (void)Save(picture, path);
  return std::to_string(differ) + " pixels differ (at most " + std::to_string(allowed) +
         " may); this run's picture is in " + path;
}

}  // namespace vesk::screentest
