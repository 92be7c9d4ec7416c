// Runs the built window program as a process with an environment of the
// test's choosing, its output collected.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vesk::guitest {

struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

// This process's environment less the named variables, plus the extra ones.
inline std::vector<std::string> Environment(const std::vector<std::string>& without,
                                            const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool drop = false;
    for (const auto& name : without) drop = drop || entry.rfind(name + "=", 0) == 0;
    for (const auto& x : extra) drop = drop || entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
    if (!drop) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

struct Started {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  // Under wine, the watcher of the program's exit code (vesk_exit_watch.exe);
  // -1 without one.
  pid_t watch = -1;
  int watchOut = -1;
};

// The program started with those arguments and that environment, its streams
// as the actions set them; -1 when it could not be started.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const posix_spawn_file_actions_t& fa) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

inline Started Start(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  Started s;
  s.pid = Spawn(program, args, env, fa);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  ::close(err[1]);
  s.out = out[0];
  s.err = err[0];
  return s;
}

// Collects both outputs until the program ends; kills it after the timeout.
// What the program started and left running (wine's services and desktop)
// may hold the pipes open after it ends, so its end, not the pipes' closing,
// ends the collecting. An end by a signal, or by the timeout, is told at the
// end of the error output, which the tests print: a code of -1 alone does
// not say whether the program crashed or was killed for taking too long.
inline Ran Finish(const Started& s, std::chrono::seconds timeout = std::chrono::minutes(3)) {
  Ran r;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{s.out, POLLIN, 0}, {s.err, POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  char buf[4096];
  int status = 0;
  bool ended = false, killed = false;
  const auto drain = [&](int wait) {
    if (::poll(fds, 2, wait) <= 0) return false;
    bool read = false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
        read = true;
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    return read;
  };
  while (!ended) {
    if (fds[0].fd < 0 && fds[1].fd < 0) {
      while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      killed = true;
      ::kill(s.pid, SIGKILL);
      while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended = true;
      break;
    }
    drain(100);
    ended = ::waitpid(s.pid, &status, WNOHANG) == s.pid;
  }
  // What it wrote just before its end.
  while (drain(0)) {
  }
  for (auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (s.watch > 0) {
    // Ends once the program has; what it printed is read here.
    Ran watched = Finish({s.watch, s.watchOut, -1}, std::chrono::seconds(60));
    const auto at = watched.out.find("ended ");
    if (!killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && at != std::string::npos &&
        watched.out.compare(at, 13, "ended unknown") != 0) {
      const int code = std::atoi(watched.out.c_str() + at + 6);
      r.err += "\n[wine's server killed wine64 after the program had ended with " + std::to_string(code) +
               ": a busy machine kept the process from leaving at once]";
      r.code = code;
      return r;
    }
  }
  if (killed) {
    r.err += "\n[still running after " + std::to_string(timeout.count()) + " s: killed]";
  } else if (WIFSIGNALED(status)) {
    r.err += "\n[ended by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")]";
  }
  return r;
}

inline Ran RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return Finish(Start(program, args, env));
}


// Runs the program to its end with every standard stream on /dev/null: what
// wine starts to serve it (its server, services, the desktop) outlives it.
inline int Quietly(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", O_RDWR, 0);
  const pid_t pid = Spawn(program, args, env, fa);
  posix_spawn_file_actions_destroy(&fa);
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- The Windows build under wine ----
// scripts/windows-test points these tests at the Windows programs:
// VESK_GUI_UNDER_TEST names vesk-gui.exe, VESK_CONSOLE_UNDER_TEST vesk.exe,
// and VESK_WINE_TEMPLATE a prefix made once, which each test program copies.
inline std::string FromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}
inline bool UnderWine() { return !FromEnvironment("VESK_GUI_UNDER_TEST").empty(); }

inline constexpr const char* kWine = "/usr/lib/wine/wine64";
inline constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

// One prefix and one server for this test program, on its own X server:
// wine keeps the size of the first display its server met, so every screen
// size gets a server of its own. A small window manager stands beside it,
// as windows resized from outside reach wine only through one.
class Wine {
 public:
  static Wine& Session() {
    static Wine wine;
    return wine;
  }

  const std::filesystem::path& Prefix() const { return prefix_; }

  // The environment of a program under wine; extra entries win, and a
  // WINEDLLOVERRIDES among them adds to the quiet defaults.
  std::vector<std::string> Env(std::vector<std::string> extra = {}) const {
    std::string overrides = "mscoree,mshtml=;winemenubuilder.exe=d";
    for (auto it = extra.begin(); it != extra.end();) {
      if (it->rfind("WINEDLLOVERRIDES=", 0) == 0) {
        overrides += ";" + it->substr(17);
        it = extra.erase(it);
      } else {
        ++it;
      }
    }
    extra.push_back("WINEPREFIX=" + prefix_.string());
    extra.push_back("WINEDEBUG=-all");
    extra.push_back("WINEDLLOVERRIDES=" + overrides);
    return Environment({"GALLIUM_DRIVER", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}, extra);
  }

  // The path as a Windows program reaches it (winepath -w).
  std::string WindowsPath(const std::filesystem::path& p) {
    const auto known = windows_.find(p.string());
    if (known != windows_.end()) return known->second;
    Ran r = RunProgram(kWine, {"winepath", "-w", p.string()}, Env());
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
    windows_[p.string()] = r.out;
    return r.out;
  }

  // %APPDATA% of the prefix, where the window keeps its settings.
  std::filesystem::path AppData() {
    if (appData_.empty()) {
      Ran r = RunProgram(kWine, {"winepath", "-u", "C:\\users\\" + user_ + "\\AppData\\Roaming"}, Env());
      while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
      appData_ = r.out;
    }
    return appData_;
  }

  ~Wine() {
    if (prefix_.empty()) return;
    Quietly(kWineServer, {"-k"}, Env());
    if (manager_ > 0) {
      ::kill(manager_, SIGTERM);
      ::waitpid(manager_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(prefix_, ec);
  }

 private:
  Wine() {
    char made[] = "/tmp/vesk-gui-wine.XXXXXX";
    if (::mkdtemp(made) == nullptr) return;
    prefix_ = made;
    const std::string from = FromEnvironment("VESK_WINE_TEMPLATE");
    if (!from.empty()) {
      // Linked, not copied: wine replaces what it changes.
      std::filesystem::remove(prefix_);
      Quietly("/bin/cp", {"-al", from, prefix_.string()}, Environment({}));
    } else {
      Quietly(kWine, {"wineboot", "--init"}, Env());
    }
    user_ = FromEnvironment("USER").empty() ? "root" : FromEnvironment("USER");
    for (const auto& e : std::filesystem::directory_iterator(prefix_ / "drive_c" / "users")) {
      const std::string name = e.path().filename().string();
      if (name != "Public") user_ = name;
    }
    // One server until the end, its services started away from any pipe.
    Quietly(kWineServer, {"-p"}, Env());
    Quietly(kWine, {"cmd", "/c", "exit"}, Env());
    StartManager();
  }

  // openbox without decorations or margins: the window's X geometry is its
  // content, as without a manager.
  void StartManager() {
    const auto rc = prefix_ / "openbox-rc.xml";
    {
      std::FILE* f = std::fopen(rc.c_str(), "w");
      if (f == nullptr) return;
      std::fputs(
          "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
          "<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n"
          "<placement><policy>Smart</policy></placement>\n"
          "<margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>\n"
          "<desktops><number>1</number></desktops>\n"
          "<theme><keepBorder>no</keepBorder></theme>\n"
          "<applications><application class=\"*\"><decor>no</decor></application></applications>\n"
          "</openbox_config>\n",
          f);
      std::fclose(f);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", O_RDWR, 0);
    std::string program = "/usr/bin/openbox", flag = "--config-file", file = rc.string(), sm = "--sm-disable";
    char* argv[] = {program.data(), flag.data(), file.data(), sm.data(), nullptr};
    const auto env = Environment({});
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&manager_, program.c_str(), &fa, nullptr, argv, envp.data()) != 0) manager_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // Ready once it has taken the screen, which a busy machine may put off
    // for minutes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < end) {
      if (Quietly("/bin/sh", {"-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"}, env) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::filesystem::path prefix_, appData_;
  std::string user_;
  std::map<std::string, std::string> windows_;
  pid_t manager_ = -1;
};

// The watcher of the exit code of the next process of that program file
// (VESK_EXIT_WATCH names vesk_exit_watch.exe), once it knows the processes
// running already; none without one, or when it never says so.
inline Started StartWatch(const std::string& program) {
  const std::string watch = FromEnvironment("VESK_EXIT_WATCH");
  if (watch.empty()) return {};
  Started w = Start(kWine, {watch, std::filesystem::path(program).filename().string()}, Wine::Session().Env());
  if (w.pid < 0) return {};
  ::close(w.err);
  w.err = -1;
  std::string said;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  pollfd fd{w.out, POLLIN, 0};
  while (said.find("watching") == std::string::npos && std::chrono::steady_clock::now() < end) {
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(w.out, buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  if (said.find("watching") == std::string::npos) {
    ::kill(w.pid, SIGKILL);
    Finish(w, std::chrono::seconds(10));
    return {};
  }
  return w;
}

#ifdef VESK_BINARY
// The console under test: the Linux build, and vesk.exe under wine beside it
// when the tests are pointed at the Windows build; each gets paths in its
// own form.
struct Console {
  std::string name;
  bool wine = false;

  std::string Path(const std::filesystem::path& p) const { return wine ? Wine::Session().WindowsPath(p) : p.string(); }

  Ran Run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) const {
    if (!wine) {
      std::vector<std::string> env = extra;
      env.push_back("ASAN_OPTIONS=detect_leaks=0");
      return RunProgram(VESK_BINARY, args, Environment({}, env));
    }
    std::vector<std::string> all{FromEnvironment("VESK_CONSOLE_UNDER_TEST")};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(kWine, all, Wine::Session().Env(extra));
  }
};

inline std::vector<Console> Consoles() {
  std::vector<Console> all{{"vesk", false}};
  if (UnderWine() && !FromEnvironment("VESK_CONSOLE_UNDER_TEST").empty()) all.push_back({"vesk.exe", true});
  return all;
}
#endif

}  // namespace vesk::guitest
