/*
 * Holds the application's core services: the queue that brings work to the drawing thread, the
 * current application, theme changes, redraw requests, text measuring and the paths to its
 * settings. The App constructor makes itself current, and the free functions reach the driver and
 * theme through that pointer, with a fallback when there is none. Redraw requests are a single
 * flag that the loop takes and clears.
 */
#include "internal/gui/toolkit/app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vesk::toolkit {
namespace {

App* running = nullptr;
std::atomic<bool> redraw{true};

}  // namespace

void AppWindow::CloseAsked() {
  if (intercept_) {
    // Runs a copy, because the intercept may replace itself through SetCloseIntercept while it
    // runs.
    const auto run = intercept_;
    run();
    return;
  }
  Close();
}

// The thread that builds the driver counts as the drawing thread from then on. The animator keeps
// a reference to the time source, so time_ has to be declared before animator_.
Driver::Driver(std::unique_ptr<TimeSource> time)
    : time_(std::move(time)), animator_(*time_), drawing_thread_(std::this_thread::get_id()) {}

Driver::~Driver() = default;

void Driver::RunOnMain(std::function<void()> fn) {
  std::lock_guard lock(queue_mu_);
  queue_.push_back(std::move(fn));
  // Woken under the lock, so that the loop cannot take the function, run it
  // and end (the driver perhaps with it) while this thread is still waking it.
  WakeUp();
}

// Takes the whole queue in one swap and runs it without the lock, so a queued function may itself
// call RunOnMain. The loop goes round again until the queue is empty, so such late work runs
// within the same call.
void Driver::RunQueued() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(queue_mu_);
      batch.swap(queue_);
    }
    if (batch.empty()) return;
    for (auto& fn : batch) fn();
  }
}

Canvas* Driver::CanvasForObject(const CanvasObject& o) const {
  // Windows are held weakly, so those already gone or closed are passed over.
  for (const auto& w : windows_) {
    if (auto win = w.lock(); win && !win->Closed() && win->GetCanvas().Holds(o)) return &win->GetCanvas();
  }
  return nullptr;
}

App::App(std::string identifier, std::unique_ptr<Driver> driver)
    : identifier_(std::move(identifier)), driver_(std::move(driver)), theme_(DefaultTheme()) {
  running = this;
}

App::~App() {
  // If a newer application has taken over, the older one must not clear its pointer.
  if (running == this) running = nullptr;
}

void App::SetTheme(std::shared_ptr<const Theme> theme) {
  theme_ = theme ? std::move(theme) : DefaultTheme();
  // A copy, since a listener may add another one; the added one first hears the next change.
  const auto listeners = listeners_;
  for (const auto& l : listeners) l();
  RequestRedraw();
}

void App::AddSettingsListener(std::function<void()> changed) { listeners_.push_back(std::move(changed)); }

fault::Result<std::filesystem::path> App::StorageRoot() const {
  auto base = ConfigFolder();
  if (!base) return fault::Fail(base.error());
  return *base / identifier_;
}

fault::Result<Preferences*> App::GetPreferences() {
  // Only a successful open is kept, so after a failure the next call tries again. The application
  // owns the store and the caller only borrows the pointer.
  if (!preferences_) {
    auto root = StorageRoot();
    if (!root) return fault::Fail(root.error());
    auto p = Preferences::Open(*root / "preferences");
    if (!p) return fault::Fail(p.error());
    preferences_ = std::move(*p);
  }
  return preferences_.get();
}

#ifdef _WIN32
fault::Status App::OpenURL(const std::string& address) const { return OpenWithShell(address); }
#else
fault::Status App::OpenURL(const std::string& address) const { return OpenWithProgram("xdg-open", address); }
#endif

App* CurrentApp() { return running; }

const Theme& CurrentTheme() {
  if (running) return running->GetTheme();
  return *DefaultTheme();
}

bool RunOnMain(std::function<void()> fn) {
  if (!running) return false;
  running->GetDriver().RunOnMain(std::move(fn));
  return true;
}

void RequestRedraw() { redraw.store(true, std::memory_order_relaxed); }
// Reads and clears in one step, so a request made between the two cannot be lost. Several requests
// before a frame count as one.
bool TakeRedraw() { return redraw.exchange(false, std::memory_order_relaxed); }

namespace {

// The running application's engine and its face for the style; none without
// one.
std::pair<TextEngine*, const Face*> EngineFor(TextStyle style) {
  // No application and a font that fails to load both give a pair of nulls, so the callers test
  // only the engine.
  if (!running) return {};
  TextEngine& engine = running->GetDriver().Text();
  auto face = engine.Load(running->GetTheme().Font(style));
  if (!face) return {};
  return {&engine, *face};
}

}  // namespace

Size MeasureText(std::string_view text, float size, TextStyle style) {
  const auto [engine, face] = EngineFor(style);
  return engine ? engine->Measure(text, *face, size) : Size{};
}

LineClusters MeasureClusters(std::string_view text, float size, TextStyle style) {
  const auto [engine, face] = EngineFor(style);
  return engine ? engine->Clusters(text, *face, size) : LineClusters{};
}

fault::Result<std::filesystem::path> ConfigFolder() {
#ifdef _WIN32
  if (const wchar_t* a = _wgetenv(L"APPDATA"); a && *a) return std::filesystem::path(a);
  return fault::Fail(fault::New(fault::Kind::Config, "the configuration folder is not known: APPDATA is not set"));
#endif
  // A relative path is ignored and the next choice tried, as the XDG rules ask.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::filesystem::path(x);
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config";
  return fault::Fail(fault::New(fault::Kind::Config,
                                "the configuration folder is not known: neither XDG_CONFIG_HOME nor HOME is set"));
}

std::string FileURI(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
#ifdef _WIN32
  // "C:\a\b" is "file:///C:/a/b": the drive after the empty host, its colon
  // kept, the backslashes as the address's slashes.
  std::string forward;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  if (drive) {
    out += '/';
    out += path.substr(0, 2);
    path.remove_prefix(2);
  }
  forward.reserve(path.size());
  for (const char c : path) forward += c == '\\' ? '/' : c;
  // From here path views forward, which therefore has to outlive the loop below.
  path = forward;
#endif
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // Each byte is escaped by itself, high half first: a space, 0x20, becomes "%20", and a
      // two-byte UTF-8 letter becomes two escapes. The unsigned loop variable keeps the index
      // within 0 to 15.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace vesk::toolkit
