// Runs the built program through a long write and stops it with a signal:
// the run must end with 130 or 143 and leave the output folder as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "process_test_util.h"

namespace {

namespace fs = std::filesystem;
using vesk::proctest::readAll;
using vesk::proctest::Scratch;
using vesk::proctest::Stopped;

// Long enough that no machine finishes it before the signal arrives.
constexpr std::string_view kLong = R"(version: "0.1"
seed: long
entities:
  row:
    count: 100000000
    fields:
      word:
        values: [alpha, beta, gamma]
      n:
        type: integer
output:
  format: csv
)";

Stopped stopDuringWrite(int signal) {
  const Scratch scratch("vesk-signal");
  const fs::path& dir = scratch.path();
  const fs::path out = dir / "out";
  fs::create_directory(out);
  std::ofstream(out / "keep.txt") << "already here\n";
  std::ofstream(dir / "long.yaml") << kLong;

  const Stopped result = vesk::proctest::stopOnceWriting(
      {"generate", "--out", out.string(), (dir / "long.yaml").string()}, dir, out, signal);
  EXPECT_EQ(vesk::proctest::entries(out), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(readAll(out / "keep.txt"), "already here\n");
  return result;
}

TEST(Signal, StopsTheWriteAndLeavesNothingBehind) {
  struct Case {
    int signal;
    int code;
    std::string err;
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
    // Windows has no termination signal to send from outside; closing the
    // console is its form, which wine cannot deliver.
    if (vesk::proctest::underWine() && c.signal == SIGTERM) continue;
    const Stopped r = stopDuringWrite(c.signal);
    EXPECT_TRUE(r.exited) << "signal " << c.signal << (r.signalled ? ": killed by the signal" : "");
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// A write past the file size limit ends the run with its own failure, not by
// the signal the system sends for it, and leaves the folder as it was.
TEST(Signal, TheFileSizeLimitIsToldAndNothingIsLeft) {
  if (vesk::proctest::underWine()) GTEST_SKIP() << "Windows has no file size limit of a process";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Scratch scratch("vesk-fsize");
  const fs::path& dir = scratch.path();
  const fs::path out = dir / "out";
  std::ofstream(dir / "long.yaml") << kLong;
  {
    std::ofstream source(dir / "long.csv", std::ios::binary);
    source << "id,word\n";
    for (int i = 0; i < 200000; ++i) source << i << ",word" << i % 97 << "\n";
  }
  const Case cases[] = {
      {"generate", {"generate", "--out", out.string(), (dir / "long.yaml").string()}},
      {"corrupt", {"corrupt", "--layers", "L2,L3", "--rows", "100%", "--out", out.string(), (dir / "long.csv").string()}},
  };
  for (const auto& c : cases) {
    fs::create_directories(out);
    std::ofstream(out / "keep.txt") << "already here\n";
    std::vector<char*> argv = vesk::proctest::argvFor(c.args);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int o = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      // As `ulimit -f` sets it, with the signal's default action, which ends
      // a program that does not see to it.
      const struct rlimit limit {256 * 1024, 256 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, SIG_DFL);
      ::execv(vesk::proctest::binary(), argv.data());
      ::_exit(127);
    }
    const int status = vesk::proctest::waitStatus(pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": killed by " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 6) << c.what;
    const std::string err = readAll(dir / "stderr");
    // The first file to reach the limit; the damage streams its copy and its
    // manifest side by side.
    EXPECT_NE(err.find("error: cannot write " + out.string() + "/"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find(", because the file reached the largest size this program may write\n"
                       "       try: raise the limit on the size of files, or choose another folder\n"),
              std::string::npos)
        << c.what << ": " << err;
    EXPECT_EQ(vesk::proctest::entries(out), std::set<std::string>{"keep.txt"}) << c.what;
    fs::remove_all(out);
  }
}

}  // namespace
