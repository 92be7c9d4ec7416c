// Helpers shared by the tests that run the built program as a real process:
// starting it, draining its output, waiting with a deadline, temporary
// folders and reading folders back.
#ifndef VESK_CMD_VESK_PROCESS_TEST_UTIL_H_
#define VESK_CMD_VESK_PROCESS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk::proctest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- processes

struct Ran {
  int code = -1;
  bool signalled = false;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// The program under test: the one VESK_UNDER_TEST names when it is set (such
// as the Windows build through a launcher), else the one built beside the
// tests.
inline const char* binary() {
  static const char* const chosen = [] {
    const char* given = std::getenv("VESK_UNDER_TEST");
    return given != nullptr && given[0] != '\0' ? given : VESK_BINARY;
  }();
  return chosen;
}

// Whether the program under test is the Windows build run under wine.
inline bool underWine() {
  const char* given = std::getenv("VESK_UNDER_WINE");
  return given != nullptr && given[0] == '1';
}

// The argument vector for executing the program with `args`; the strings
// must outlive it.
inline std::vector<char*> argvFor(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Both pipes at once, so that a long output cannot fill one pipe while the
// other is waited on. `outFd` may be -1. Returns false when the deadline
// passed before both pipes were closed; without one it waits for ever.
inline bool drainBoth(int outFd, std::string& out, int errFd, std::string& err,
                      std::optional<Clock::time_point> deadline = std::nullopt) {
  using namespace std::chrono_literals;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  int open = (outFd >= 0 ? 1 : 0) + 1;
  if (outFd < 0) fds[0].fd = -1;
  char buf[4096];
  while (open > 0) {
    int wait = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left <= 0ms) return false;
      wait = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// Waits for the child to end, through interruptions, and gives its status.
inline int waitStatus(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

inline void recordExit(int status, Ran& r) {
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.signalled = WIFSIGNALED(status);
}

// Polls `done` every 20 ms until it holds or the deadline passes.
template <typename Pred>
void waitUntil(Pred done, Clock::time_point deadline) {
  using namespace std::chrono_literals;
  while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
}

// Waits for the child until the deadline; past it the child is killed and
// false is returned.
inline bool waitOrKill(pid_t pid, Clock::time_point deadline, int& status) {
  using namespace std::chrono_literals;
  status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (done == pid) return true;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

// Starts the program with its standard output and error in the files
// `dir`/stdout and `dir`/stderr, with default handling of SIGINT and SIGTERM,
// as from a shell, even when the test runner ignores them: a program that
// failed to catch them then dies by them.
inline pid_t startWithOutputFiles(const std::vector<std::string>& args, const fs::path& dir) {
  const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
  std::vector<char*> argv = argvFor(args);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ::execv(binary(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// ---------------------------------------------------------------- files

// A fresh folder under /tmp, removed with everything in it at the end.
class Scratch {
 public:
  explicit Scratch(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The names of the entries of a folder.
inline std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Some regular file of the folder other than `except` has bytes in it.
inline bool writing(const fs::path& dir, const fs::path& except) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    if (e.path().filename() != except && e.is_regular_file(ec) && e.file_size(ec) > 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------- stopping

struct Stopped {
  bool exited = false;
  int code = -1;
  bool signalled = false;
  std::string out;
  std::string err;
};

// Starts the program in the scratch folder `dir`, waits until a file other
// than keep.txt in `out` has bytes, sends `signal` and waits for the run to
// end, all within 60 s.
inline Stopped stopOnceWriting(const std::vector<std::string>& args, const fs::path& dir, const fs::path& out,
                               int signal) {
  using namespace std::chrono_literals;
  Stopped result;
  const pid_t pid = startWithOutputFiles(args, dir);

  const auto deadline = Clock::now() + 60s;
  waitUntil([&] { return writing(out, "keep.txt"); }, deadline);
  EXPECT_TRUE(writing(out, "keep.txt")) << "the run never started writing";
  ::kill(pid, signal);

  int status = 0;
  if (!waitOrKill(pid, deadline, status)) ADD_FAILURE() << "the run did not stop";
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  result.signalled = WIFSIGNALED(status);
  result.out = readAll(dir / "stdout");
  result.err = readAll(dir / "stderr");
  return result;
}

}  // namespace vesk::proctest

#endif  // VESK_CMD_VESK_PROCESS_TEST_UTIL_H_
