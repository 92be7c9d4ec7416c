// Runs the built program through a long write and stops it with a signal:
// the run must end with 130 or 143 and leave the output folder as it was.
#include <gtest/gtest.h>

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

}  // namespace
