// Stops the built program with a signal while corrupt writes the damaged
// copy: the run must end with 130 or 143 and leave the output folder as it
// was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Some file of the run has bytes in it: the records are being written.
bool writing(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    if (e.path().filename() != "keep.txt" && e.is_regular_file(ec) && e.file_size(ec) > 0) return true;
  }
  return false;
}

// A file whose damage at 100% takes far longer than the test waits.
void writeLongSource(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "id,word\n";
  for (int i = 0; i < 1000000; ++i) out << i << ",word" << i % 97 << "\n";
}

struct Stopped {
  bool exited = false;
  int code = -1;
  std::string out;
  std::string err;
};

Stopped stopDuringWrite(int signal) {
  Stopped result;
  char pattern[] = "/tmp/vesk-corrupt-signal-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  const fs::path out = dir / "out";
  fs::create_directory(out);
  std::ofstream(out / "keep.txt") << "already here\n";
  const fs::path source = dir / "long.csv";
  writeLongSource(source);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const std::string outArg = out.string(), sourceArg = source.string();
    const char* argv[] = {VESK_BINARY, "corrupt", "--layers", "L2,L3", "--rows", "100%", "--out",
                          outArg.c_str(), sourceArg.c_str(), nullptr};
    ::execv(VESK_BINARY, const_cast<char* const*>(argv));
    ::_exit(127);
  }

  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!writing(out) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(writing(out)) << "the run never started writing";
  ::kill(pid, signal);

  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (done != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the run did not stop";
  }
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  result.out = readAll(dir / "stdout");
  result.err = readAll(dir / "stderr");
  EXPECT_EQ(entries(out), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(readAll(out / "keep.txt"), "already here\n");
  fs::remove_all(dir);
  return result;
}

TEST(CorruptSignal, StopsTheDamageAndLeavesNothingBehind) {
  struct Case {
    int signal;
    int code;
    std::string errEnd;
  };
  const Case cases[] = {
      {SIGINT, 130,
       "error: stopped before the dataset was complete. No output file was left behind and the temporary files this "
       "run made are gone\n"
       "       try: nothing was left behind, so the same command can simply be run again\n"},
      {SIGTERM, 143,
       "error: stopped by the system before the dataset was complete. No output file was left behind and the "
       "temporary files this run made are gone\n"
       "       try: nothing was left behind, so the same command can simply be run again\n"},
  };
  for (const auto& c : cases) {
    const Stopped r = stopDuringWrite(c.signal);
    EXPECT_TRUE(r.exited) << "signal " << c.signal;
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with(c.errEnd)) << r.err;
    // The account of the file came first; the stop is the only error.
    EXPECT_TRUE(r.err.starts_with("long: 1000000 rows, 2 columns, ")) << r.err;
    EXPECT_EQ(r.err.find("error: "), r.err.size() - c.errEnd.size());
  }
}

}  // namespace
