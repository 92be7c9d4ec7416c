// The application and its services: the drawing thread's queue, windows,
// animations, text measuring, the theme and its listeners, preferences, the
// storage folder, the clipboard and the browser. A driver supplies the
// platform side: GLFW with a real window, or the headless driver for tests.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/animation.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/gui/toolkit/theme.h"

namespace vesk::toolkit {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string Content() const = 0;
  virtual void SetContent(const std::string& text) = 0;
};

// A window of the application as its callers see it.
class AppWindow {
 public:
  virtual ~AppWindow() = default;
  virtual Canvas& GetCanvas() = 0;
  void SetContent(Object content) { GetCanvas().SetContent(std::move(content)); }
  virtual void SetTitle(const std::string& title) = 0;
  // The window's icon at several sizes (the desktop picks one); a window
  // system without icons ignores it.
  virtual void SetIcon(const std::vector<Bitmap>& pictures) { (void)pictures; }
  // The content's size in toolkit units.
  virtual void Resize(Size size) = 0;
  // The least size the person may give the window: one figure set by its
  // owner, never followed from what the content shows, so a long name or a
  // wide table never widens the window. None (0 by 0) until it is set.
  virtual void SetLeastSize(Size least) { least_ = least; }
  Size LeastSize() const { return least_; }
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Closes the window without asking the intercept.
  virtual void Close() = 0;
  virtual bool Closed() const = 0;
  // Called instead of closing when the person asks the window to close; none
  // lets it close.
  void SetCloseIntercept(std::function<void()> intercept) { intercept_ = std::move(intercept); }
  // Called after the window has closed.
  void SetOnClosed(std::function<void()> closed) { on_closed_ = std::move(closed); }
  // Files dropped on the window, as "file://" addresses.
  void SetOnDropped(std::function<void(Point, const std::vector<std::string>&)> dropped) {
    on_dropped_ = std::move(dropped);
  }

 protected:
  // The person asked to close: the intercept, or a close.
  void CloseAsked();
  void Dropped(Point at, const std::vector<std::string>& uris) {
    if (on_dropped_) on_dropped_(at, uris);
  }
  void NotifyClosed() {
    if (on_closed_) on_closed_();
  }

 private:
  std::function<void()> intercept_;
  std::function<void()> on_closed_;
  Size least_;
  std::function<void(Point, const std::vector<std::string>&)> on_dropped_;
};

// "file:///tmp/a%20b.csv" for "/tmp/a b.csv". The path is UTF-8 text, never
// a filesystem::path, whose narrow form is the ANSI code page on Windows.
std::string FileURI(std::string_view path);

// Float and text values by key, kept in one file written whole on every
// change (a temporary file beside it, then renamed over it).
class Preferences {
 public:
  // Reads the file when it is there; a missing file is an empty store.
  static fault::Result<std::unique_ptr<Preferences>> Open(std::filesystem::path file);

  float Float(const std::string& key, float fallback = 0) const;
  std::string String(const std::string& key, const std::string& fallback = "") const;
  fault::Status SetFloat(const std::string& key, float value);
  fault::Status SetString(const std::string& key, const std::string& value);
  fault::Status Remove(const std::string& key);
  const std::filesystem::path& File() const { return file_; }

 private:
  struct Value {
    bool is_float = false;
    float number = 0;
    std::string text;
  };
  explicit Preferences(std::filesystem::path file) : file_(std::move(file)) {}
  fault::Status Save() const;

  std::filesystem::path file_;
  mutable std::mutex mu_;
  std::map<std::string, Value> values_;
};

// The user's configuration folder: XDG_CONFIG_HOME, else ~/.config; on
// Windows %APPDATA%.
fault::Result<std::filesystem::path> ConfigFolder();

// The platform side of an application.
class Driver {
 public:
  explicit Driver(std::unique_ptr<TimeSource> time);
  virtual ~Driver();

  // Queues the function to run on the drawing thread and wakes the loop;
  // may be called from any thread.
  void RunOnMain(std::function<void()> fn);
  // Runs what has been queued; on the drawing thread only.
  void RunQueued();
  bool OnDrawingThread() const { return std::this_thread::get_id() == drawing_thread_; }

  virtual fault::Result<std::shared_ptr<AppWindow>> NewWindow(const std::string& title) = 0;
  // Runs the loop until every window has closed.
  virtual void Run() = 0;
  virtual Clipboard& GetClipboard() = 0;
  virtual TextEngine& Text() = 0;

  // The window whose canvas holds the object, or none.
  Canvas* CanvasForObject(const CanvasObject& o) const;
  Animator& Animations() { return animator_; }
  const TimeSource& Time() const { return *time_; }

 protected:
  virtual void WakeUp() {}
  std::vector<std::weak_ptr<AppWindow>> windows_;

 private:
  std::unique_ptr<TimeSource> time_;
  Animator animator_;
  std::thread::id drawing_thread_;
  std::mutex queue_mu_;
  std::vector<std::function<void()>> queue_;
};

class App {
 public:
  // Makes the application the running one (there is one at a time).
  App(std::string identifier, std::unique_ptr<Driver> driver);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const std::string& Identifier() const { return identifier_; }
  Driver& GetDriver() { return *driver_; }

  void SetIcon(SvgResource icon) { icon_ = std::move(icon); }
  const SvgResource& Icon() const { return icon_; }

  // Setting the theme tells every listener and redraws the windows.
  void SetTheme(std::shared_ptr<const Theme> theme);
  const Theme& GetTheme() const { return *theme_; }
  Variant ThemeVariant() const { return Variant::Dark; }
  void AddSettingsListener(std::function<void()> changed);

  // The folder under the configuration folder named after the identifier.
  fault::Result<std::filesystem::path> StorageRoot() const;
  // The store in StorageRoot()/preferences, opened on first use.
  fault::Result<Preferences*> GetPreferences();

  Clipboard& GetClipboard() { return driver_->GetClipboard(); }
  // Shows an http, https or mailto address in the system's browser.
  fault::Status OpenURL(const std::string& address) const;

  fault::Result<std::shared_ptr<AppWindow>> NewWindow(const std::string& title) { return driver_->NewWindow(title); }
  void Run() { driver_->Run(); }

 private:
  std::string identifier_;
  std::unique_ptr<Driver> driver_;
  SvgResource icon_;
  std::shared_ptr<const Theme> theme_;
  std::vector<std::function<void()>> listeners_;
  std::unique_ptr<Preferences> preferences_;
};

// The running application, or none.
App* CurrentApp();
// The running application's theme, else the default theme.
const Theme& CurrentTheme();
// Queues a function on the running application's drawing thread; false
// without one.
bool RunOnMain(std::function<void()> fn);

// Refresh asks for a frame; the loop takes the request when it draws.
void RequestRedraw();
bool TakeRedraw();

// Measures a line of text as the running application draws it (the theme's
// font for the style); nothing without an application.
Size MeasureText(std::string_view text, float size, TextStyle style);
// The text's clusters and where each is drawn, measured so.
LineClusters MeasureClusters(std::string_view text, float size, TextStyle style = {});

// Where a program's address may lead: http, https and mailto, and nothing
// that could be read as an option or carry control characters.
fault::Status CheckWebAddress(std::string_view address);
// Starts the program with the address as its one argument, without a shell,
// and waits for its exit; a code other than 0 is a failure.
#ifdef _WIN32
// Opens the address through the shell (ShellExecuteW).
fault::Status OpenWithShell(const std::string& address);
#else
fault::Status OpenWithProgram(const std::string& program, const std::string& address);
#endif

// The toolkit's log: one call per line. The default writes to standard error.
// Window-system failures are written as a line of what failed and a line
// "  Cause: " and the system's words.
using LogSink = std::function<void(std::string_view line)>;
LogSink SetLogSink(LogSink sink);  // gives the one it replaces
void LogLine(std::string_view line);
void LogFailure(std::string_view what, std::string_view cause);

// The toolkit's own words in other languages: a JSON object of word to text
// registered per locale ("pl-PL", "pl").
fault::Status AddTranslationsForLocale(const std::string& locale, std::string_view json);
// The desktop's locale from LC_ALL, LC_MESSAGES or LANG ("pl_PL.UTF-8" gives
// "pl-PL"); "en" when none says.
std::string SystemLocale();
// The word in the desktop's language: the locale's text, else its
// language's, else the word itself.
std::string Localize(const std::string& word);
std::string LocalizeFor(const std::string& locale, const std::string& word);

}  // namespace vesk::toolkit
