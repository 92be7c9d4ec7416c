// The built window program on a real X server (the tests run under
// xvfb-run), driven as a person would: keys and text through xdotool, taps
// at points of the window, and its frames read back to see what it shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cmd/vesk-gui/process_test.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/png.h"

namespace vesk::guitest {

// In window_close.cpp, apart from the tests: Xlib's macros clash with GoogleTest's names.
bool AskToClose(const std::string& id);
bool Capture(const std::string& id, int& width, int& height, std::vector<unsigned char>& rgba);
// The least size the window told the window system; false when it told none.
bool LeastOf(const std::string& id, int& width, int& height);
// Whether the window is mapped and can be seen.
bool Viewable(const std::string& id);
// In clipboard_read.cpp: what the owner of the X CLIPBOARD hands over as
// UTF-8 text; none when no one owns it or it does not answer in time.
std::optional<std::string> ReadClipboard(std::chrono::milliseconds within);

// How long a wait on the window may last: a busy machine may run the program
// many times slower than an idle one, and a wait that runs out fails the test.
inline constexpr std::chrono::minutes kPatience{3};

// A command's standard output, its last line ends trimmed.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Quoted for the shell, so any text reaches xdotool as it is.
inline std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file's bytes, as they are.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The id of the program's visible window once it shows; empty when none
// came. xdotool's search gives up at once when a window it looks at goes
// away meanwhile (as wine's passing windows do), so it is asked again.
inline std::string AwaitWindow(std::chrono::milliseconds within = kPatience) {
  const auto end = std::chrono::steady_clock::now() + within;
  std::string id;
  do {
    id = Shell("timeout 60 xdotool search --sync --onlyvisible --name '^Brinmoor$' 2>/dev/null | head -1");
  } while (id.empty() && std::chrono::steady_clock::now() < end);
  return id;
}

struct Geometry {
  std::string position, size;
};

inline Geometry GeometryOf(const std::string& id) {
  const std::string g = Shell("xdotool getwindowgeometry " + id);
  std::smatch m;
  Geometry out;
  if (std::regex_search(g, m, std::regex("Position: (\\d+,\\d+)"))) out.position = m[1];
  if (std::regex_search(g, m, std::regex("Geometry: (\\d+x\\d+)"))) out.size = m[1];
  return out;
}

inline bool Is(const toolkit::Bitmap& shot, int x, int y, toolkit::Color c) {
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return false;
  const auto* p = shot.At(x, y);
  return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

// Pixels of that colour inside the rectangle.
inline long CountOf(const toolkit::Bitmap& shot, toolkit::Color c, int x0 = 0, int y0 = 0, int x1 = 1 << 20,
                    int y1 = 1 << 20) {
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(0, x0); x < std::min(x1, shot.width); ++x) n += Is(shot, x, y, c) ? 1 : 0;
  }
  return n;
}

// The running program and its one window.
class Driven {
 public:
  // Starts the program with its settings in home and waits for its window.
  // The session bus is left out, so choosing files goes through the
  // window's own dialogs, where a path can be typed; under wine the system's
  // file dialog answers instead.
  static std::unique_ptr<Driven> Start(const std::filesystem::path& home, std::vector<std::string> extra = {}) {
    return Launch(home, {}, std::move(extra));
  }

  // The same with arguments, and under wine the program file of the choice
  // of the test (a copy beside other files).
  static std::unique_ptr<Driven> Launch(const std::filesystem::path& home, const std::vector<std::string>& args,
                                        std::vector<std::string> extra = {}, const std::string& exe = "") {
    auto d = std::unique_ptr<Driven>(new Driven);
    d->started_ = StartProgram(home, args, std::move(extra), exe);
    d->id_ = AwaitWindow();
    if (d->id_.empty()) return nullptr;
    Shell("xdotool windowfocus --sync " + d->id_);
    // Until it draws, a window is one colour (a slow renderer takes a while).
    toolkit::Bitmap shot;
    d->Until(
        [](const toolkit::Bitmap& s) {
          for (size_t i = 4; i + 2 < s.pixels.size(); i += 4) {
            if (s.pixels[i] != s.pixels[0] || s.pixels[i + 1] != s.pixels[1] || s.pixels[i + 2] != s.pixels[2]) {
              return true;
            }
          }
          return false;
        },
        shot, kPatience);
    // The first frames are drawn while the window reaches its size.
    d->Settled();
    return d;
  }

  // The program started with its settings in home: the Linux build, or
  // vesk-gui.exe under wine, whose settings live in the prefix's %APPDATA%
  // and are cleared when a test starts from a fresh home.
  static Started StartProgram(const std::filesystem::path& home, const std::vector<std::string>& args,
                              std::vector<std::string> extra = {}, const std::string& exe = "") {
    if (!UnderWine()) {
      extra.push_back("HOME=" + home.string());
      extra.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
      extra.push_back("ASAN_OPTIONS=detect_leaks=0");
      return vesk::guitest::Start(VESK_GUI_BINARY, args, Environment({"DBUS_SESSION_BUS_ADDRESS"}, extra));
    }
    if (const auto marker = home / ".vesk-settings-cleared"; !std::filesystem::exists(marker)) {
      std::error_code ec;
      std::filesystem::remove_all(SettingsOf(home), ec);
      std::ofstream{marker};
    }
    std::vector<std::string> all{exe.empty() ? FromEnvironment("VESK_GUI_UNDER_TEST") : exe};
    all.insert(all.end(), args.begin(), args.end());
    const Started watch = StartWatch(all.front());
    Started s = vesk::guitest::Start(kWine, all, Wine::Session().Env(extra));
    s.watch = watch.pid;
    s.watchOut = watch.out;
    return s;
  }

  // Where the window started from home keeps its settings.
  static std::filesystem::path SettingsOf(const std::filesystem::path& home) {
    return (UnderWine() ? Wine::Session().AppData() : home / "config") / "dev.halvex.vesk";
  }

  // A path as the program under test reaches it.
  static std::string PathOf(const std::filesystem::path& p) {
    return UnderWine() ? Wine::Session().WindowsPath(p) : p.string();
  }

  ~Driven() {
    if (started_.pid > 0 && !ended_ && !fate_) {
      ::kill(started_.pid, SIGKILL);
      Finish(started_, std::chrono::seconds(10));
    }
  }

  const std::string& Id() const { return id_; }
  pid_t Pid() const { return started_.pid; }

  // Keys as xdotool names them ("Tab", "ctrl+s", "Return"), one after another.
  void Key(const std::string& keys) { Shell("xdotool key --clearmodifiers --delay 40 " + keys); }
  // The same key again and again.
  void Press(const std::string& key, int times) {
    for (int i = 0; i < times; ++i) Key(key);
  }
  // Under wine a character outside the keyboard's map is typed through a
  // key xdotool maps for it, which wine must have read before the key comes.
  void Type(const std::string& text) {
    const bool beyond = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    const char* delay = !UnderWine() ? "15" : beyond ? "120" : "30";
    Shell(std::string("xdotool type --clearmodifiers --delay ") + delay + " -- " + Quoted(text));
  }
  // The text typed into the field that holds the keyboard in place of what
  // it held, then read back through the clipboard (selected whole and
  // copied): on a busy machine typed keys may be lost or doubled, so it is
  // typed again until the field holds exactly the text. Gives what the field
  // held last, the text itself once it took.
  std::string Enter(const std::string& text, std::chrono::milliseconds within = kPatience) {
    return EnterWith("ctrl+a", text, within);
  }

  // What the field that holds the keyboard holds: selected with the keys,
  // copied, and read once the clipboard changed (or, when it held that
  // already, after a while). Empty when nothing answered. Each read waits
  // minutes for the window's answer: a reader that leaves first makes the
  // window answer to a window that is gone, which Xlib takes as a fatal
  // error in the window's program.
  std::string Held(const std::string& select = "ctrl+a") {
    using namespace std::chrono_literals;
    const std::string before = ReadClipboard(kPatience).value_or("");
    Key(select + " ctrl+c");
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string now = before;
    while (now == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
      now = ReadClipboard(kPatience).value_or(before);
    }
    return now;
  }

  // A tap with the first button at a point of the window.
  void Tap(int x, int y) {
    Shell("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) +
          " sleep 0.05 click 1");
  }
  // The window times a double click by when it handles each click (the
  // window library gives no time of the event), so a frame drawn between the
  // two on a busy machine parts them: the four button events go out in one
  // burst, with none of xdotool's pauses within a click, and reach the
  // window together.
  void DoubleTap(int x, int y) {
    Shell("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) +
          " sleep 0.05 mousedown 1 mouseup 1 mousedown 1 mouseup 1");
  }

  // The pointer moved, the first button pressed and let go at points of
  // the window, for drags.
  void MoveTo(int x, int y) {
    Shell("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.05");
  }
  void PressAt(int x, int y) {
    MoveTo(x, y);
    Shell("xdotool mousedown 1 sleep 0.05");
  }
  void Release(int x, int y) {
    MoveTo(x, y);
    Shell("xdotool mouseup 1 sleep 0.05");
  }

  // The window resized from outside, as a window manager would, and its
  // frame once it has been drawn at that size: the geometry alone says
  // nothing of what a slow program has drawn, so the part both sizes share
  // must show something other than the frame before (the new layout), and
  // then stay still. False, with the last frame and what stood in the way in
  // shot and seen, when that never came.
  bool ResizeTo(int width, int height, toolkit::Bitmap& shot, std::string& seen,
                std::chrono::milliseconds within = kPatience) {
    const toolkit::Bitmap before = Settled();
    const std::string want = std::to_string(width) + "x" + std::to_string(height);
    Shell("xdotool windowsize " + id_ + " " + std::to_string(width) + " " + std::to_string(height));
    const auto end = std::chrono::steady_clock::now() + within;
    std::string size = GeometryOf(id_).size;
    while (size != want && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      size = GeometryOf(id_).size;
    }
    if (size != want) {
      shot = Shot();
      seen = "the window stayed " + size + ", not " + want;
      return false;
    }
    const auto redrawn = [&](const toolkit::Bitmap& s) {
      return s.width == width && s.height == height && PixelsApartWithin(s, before) > 0;
    };
    if (!Until(redrawn, shot, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::max(end - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{})))) {
      seen = "the window is " + want + " but its frame is " + std::to_string(shot.width) + "x" +
             std::to_string(shot.height) + " and the part both sizes share still shows the frame before";
      return false;
    }
    shot = Settled();
    return true;
  }

  toolkit::Bitmap Shot() const {
    toolkit::Bitmap b;
    if (!Capture(id_, b.width, b.height, b.pixels)) b = {};
    return b;
  }

  // The frame once two in a row are the same (the animations are over).
  toolkit::Bitmap Settled(std::chrono::milliseconds within = std::chrono::seconds(20)) const {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + within;
    toolkit::Bitmap last = Shot();
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(120ms);
      toolkit::Bitmap now = Shot();
      if (now.width == last.width && now.height == last.height && now.pixels == last.pixels) return now;
      last = std::move(now);
    }
    return last;
  }

  // Waits until what the window shows passes the check; the last frame read
  // is in shot either way.
  bool Until(const std::function<bool(const toolkit::Bitmap&)>& shows, toolkit::Bitmap& shot,
             std::chrono::milliseconds within = kPatience) const {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
      shot = Shot();
      if (shot.width > 0 && shows(shot)) return true;
      // A window that cannot be read may be one whose program has gone:
      // nothing more will come, and the wait says how it ended.
      if (shot.width == 0 && !ended_ && !Running()) {
        ADD_FAILURE() << Fate();
        return false;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(50ms);
    }
  }

  // How the program ended when no test asked it to: its exit code and error
  // output (collected once); empty while it runs or after End.
  std::string Fate() const {
    if (ended_ || (!fate_ && Running())) return "";
    if (!fate_) fate_ = Finish(started_, std::chrono::seconds(10));
    return "the program ended unasked, with code " + std::to_string(fate_->code) + "; its error output: " +
           (fate_->err.empty() ? "(none)" : fate_->err);
  }

  // Writes the frame as name.png into the folder VESK_GUI_SHOTS names, so the
  // kept pictures beside the tests can be made again; nothing without it.
  static void Keep(const toolkit::Bitmap& shot, const std::string& name) {
    const char* into = std::getenv("VESK_GUI_SHOTS");
    if (into == nullptr || *into == '\0') return;
    std::filesystem::create_directories(into);
    ASSERT_TRUE(toolkit::WritePng((std::filesystem::path(into) / (name + ".png")).string(), shot));
  }

  // Asks the window to close as a window manager would.
  bool AskToClose() const { return vesk::guitest::AskToClose(id_); }

  // A termination from outside: SIGTERM on Linux; a Windows program gets
  // no signal, so under wine the window is asked to close.
  bool Terminate() const { return UnderWine() ? AskToClose() : ::kill(started_.pid, SIGTERM) == 0; }

  // ---- Choosing a file ----
  // The file dialog that the last action opened: the window's own, drawn in
  // the window (it changes much of the frame from before), or under wine
  // the system's, a window of its own; its picture once it is still.
  toolkit::Bitmap AwaitDialog(const toolkit::Bitmap& before, std::chrono::milliseconds within = kPatience) {
    toolkit::Bitmap shot;
    if (!UnderWine()) {
      EXPECT_TRUE(Until([&](const toolkit::Bitmap& s) { return PixelsApart(s, before) > 20000; }, shot, within))
          << "no file dialog";
      return Settled();
    }
    dialog_ = SystemDialog(within);
    if (dialog_.empty()) {
      std::string seen;
      for (const auto& [id, name] : NamedInView()) seen += (seen.empty() ? "" : ", ") + id + " \"" + name + "\"";
      ADD_FAILURE() << "no file dialog; the windows in view with a name: " << (seen.empty() ? "none" : seen)
                    << "; this window is " << id_ << (Running() ? "" : ", its program has ended");
      return Shot();
    }
    return DialogSettled();
  }

  // The path typed into the dialog that is open, and Return. The window's
  // own dialog has the keyboard in its path field; the system's dialog gets
  // the keyboard first, its name field cleared, the path in Windows form,
  // and it must go.
  void AnswerDialog(const std::filesystem::path& file) {
    if (!UnderWine()) {
      EXPECT_EQ(Enter(file.string()), file.string()) << "the dialog's path field never held the path";
      Key("Return");
      return;
    }
    if (dialog_.empty()) dialog_ = SystemDialog(kPatience);
    ASSERT_FALSE(dialog_.empty()) << "no file dialog";
    Shell("xdotool windowfocus --sync " + dialog_);
    EXPECT_EQ(EnterWith("End shift+Home", PathOf(file), kPatience), PathOf(file))
        << "the dialog's name field never held the path";
    Key("Return");
    const auto end = std::chrono::steady_clock::now() + kPatience;
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() < end) {
      gone = !Viewable(dialog_);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the file dialog stayed";
    dialog_.clear();
    Shell("xdotool windowfocus --sync " + id_);
  }

  // The picture of the system dialog once two in a row are the same.
  toolkit::Bitmap DialogSettled() const {
    toolkit::Bitmap last, now;
    Capture(dialog_, last.width, last.height, last.pixels);
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      now = {};
      Capture(dialog_, now.width, now.height, now.pixels);
      if (now.width > 0 && now.width == last.width && now.height == last.height && now.pixels == last.pixels) break;
      last = now;
    }
    return now;
  }
  const std::string& Dialog() const { return dialog_; }

  // The first visible window with a name other than this window.
  std::string SystemDialog(std::chrono::milliseconds within) const {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& [id, name] : NamedInView()) {
        if (id != id_) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  // The visible windows with a name, as id and name. xdotool's search gives
  // up at once when a window it reads goes away meanwhile, as wine's passing
  // windows do while a dialog opens; the next look finds them.
  static std::vector<std::pair<std::string, std::string>> NamedInView() {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream ids(Shell("xdotool search --onlyvisible --name . 2>/dev/null"));
    for (std::string id; std::getline(ids, id);) {
      if (std::string name = Shell("xdotool getwindowname " + id + " 2>/dev/null"); !name.empty()) {
        out.emplace_back(id, std::move(name));
      }
    }
    return out;
  }

  // Pixels that differ between two frames of one size.
  static long PixelsApart(const toolkit::Bitmap& a, const toolkit::Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return 1L << 30;
    long n = 0;
    for (size_t i = 0; i + 2 < a.pixels.size(); i += 4) {
      n += a.pixels[i] == b.pixels[i] && a.pixels[i + 1] == b.pixels[i + 1] && a.pixels[i + 2] == b.pixels[i + 2] ? 0 : 1;
    }
    return n;
  }

  // Pixels that differ in the part two frames share, from the top left.
  static long PixelsApartWithin(const toolkit::Bitmap& a, const toolkit::Bitmap& b) {
    long n = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y) {
      for (int x = 0; x < std::min(a.width, b.width); ++x) {
        const auto* p = a.At(x, y);
        const auto* q = b.At(x, y);
        n += p[0] == q[0] && p[1] == q[1] && p[2] == q[2] ? 0 : 1;
      }
    }
    return n;
  }

  // Whether the program is still running.
  bool Running() const {
    if (ended_) return false;
    // Read, not reaped: End still collects the exit code.
    std::ifstream stat("/proc/" + std::to_string(started_.pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
  }

  // Waits for the program's end: its exit code and output.
  Ran End(std::chrono::seconds within = kPatience) {
    ended_ = true;
    return fate_ ? *fate_ : Finish(started_, within);
  }

 private:
  Driven() = default;

  std::string EnterWith(const std::string& select, const std::string& text, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    std::string held;
    do {
      Key(select);
      Type(text);
      held = Held(select);
    } while (held != text && std::chrono::steady_clock::now() < end);
    return held;
  }

  Started started_;
  std::string id_, dialog_;
  bool ended_ = false;
  mutable std::optional<Ran> fate_;
};

// The program's end once it was asked to close: code 0, or the code with
// what it said (and how it was ended, when by a signal).
inline void ExpectCleanEnd(Driven& w, std::chrono::seconds within = kPatience) {
  const Ran r = w.End(within);
  EXPECT_EQ(r.code, 0) << r.err;
}

// A test over one window of the program, with its settings and files in a
// temporary folder of its own; after each test the window is closed as a
// person would (it must end with 0) and the folder is removed.
// The sidebar's Recipe row, in the window at its opening size.
inline constexpr int kRecipeRowY = 197;

// Takes the window from its first screen to the recipe screen by the
// keyboard, the sidebar's third row, until that row stands marked in the
// colour of the current screen; false when it never did.
inline bool ToTheRecipeScreen(Driven& d, toolkit::Color current) {
  d.Press("Tab", 3);
  d.Key("space");
  toolkit::Bitmap shot;
  return d.Until([current](const toolkit::Bitmap& s) { return Is(s, 1, kRecipeRowY, current); }, shot);
}

class OneWindow : public ::testing::Test {
 protected:
  explicit OneWindow(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override {
    // A failure with the window gone says how its program ended.
    if (HasFailure() && window_) {
      if (const std::string fate = window_->Fate(); !fate.empty()) ADD_FAILURE() << fate;
    }
    if (window_ && window_->Running()) {
      window_->AskToClose();
      const Ran r = window_->End();
      EXPECT_EQ(r.code, 0) << r.err;
    }
    window_.reset();
    std::filesystem::remove_all(home_);
  }

  std::string name_;
  std::filesystem::path home_;
  std::unique_ptr<Driven> window_;
};

// A text as a JSON string holds it, without the quotes.
inline std::string JsonText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// What the window wrote, with the paths it names (in a run note, a
// manifest's source) in the form the console names them: the same path is
// "Z:\\tmp\\..." from a Windows program and "/tmp/..." from the Linux one.
inline std::string AsTheConsoleNames(std::string bytes, const Console& c,
                                     const std::vector<std::filesystem::path>& paths) {
  const auto replace = [&](const std::string& from, const std::string& to) {
    if (from == to) return;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
      bytes.replace(at, from.size(), to);
    }
  };
  // Escaped in JSON first, then as it stands in other texts.
  for (const auto& p : paths) replace(JsonText(Driven::PathOf(p)), JsonText(c.Path(p)));
  for (const auto& p : paths) replace(Driven::PathOf(p), c.Path(p));
  return bytes;
}

// --- take screen (e2etake) ---

// The processor time the process has used so far, in clock ticks.
inline long TicksOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Whether the process's main thread waits to run or runs: on a busy
// machine a program with work to do may get no processor for a while.
inline bool Runnable(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'R';
}

// The window's frame once its process has been idle for a while: a busy
// window draws nothing new, so two equal frames alone do not show it is done.
inline toolkit::Bitmap Idle(const Driven& w, std::chrono::milliseconds within = kPatience) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + within;
  long last = TicksOf(w.Pid());
  int quiet = 0;
  while (quiet < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(150ms);
    const long now = TicksOf(w.Pid());
    quiet = now - last <= 1 && !Runnable(w.Pid()) ? quiet + 1 : 0;
    last = now;
  }
  return w.Settled();
}

// ---- Waiting for what was sent (quick values and About) ----

// What send does, once the window shows its effect: a frame other than the
// settled one before, then the program idle. A busy window may keep showing
// the old frame for a while, so a settled frame alone does not say the input
// was handled.
inline toolkit::Bitmap Shown(Driven& w, const std::function<void()>& send, const std::string& what,
                             std::chrono::milliseconds within) {
  const toolkit::Bitmap before = w.Settled();
  send();
  toolkit::Bitmap shot;
  EXPECT_TRUE(w.Until([&](const toolkit::Bitmap& now) { return now.pixels != before.pixels; }, shot, within))
      << "the window showed nothing of " << what;
  return Idle(w);
}

// The keys (as Key names them), once shown.
inline toolkit::Bitmap KeyShown(Driven& w, const std::string& keys,
                                std::chrono::milliseconds within = kPatience) {
  return Shown(w, [&] { w.Key(keys); }, keys, within);
}

// The typed text, once shown.
inline toolkit::Bitmap TypeShown(Driven& w, const std::string& text,
                                 std::chrono::milliseconds within = kPatience) {
  return Shown(w, [&] { w.Type(text); }, text, within);
}

}  // namespace vesk::guitest
