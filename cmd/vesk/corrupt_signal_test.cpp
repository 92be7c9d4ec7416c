// Stops the built program with a signal while corrupt writes the damaged
// copy: the run must end with 130 or 143 and leave the output folder as it
// was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "process_test_util.h"

namespace {

namespace fs = std::filesystem;
using vesk::proctest::readAll;
using vesk::proctest::Scratch;
using vesk::proctest::Stopped;

// A file whose damage at 100% takes far longer than the test waits.
void writeLongSource(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "id,word\n";
  for (int i = 0; i < 1000000; ++i) out << i << ",word" << i % 97 << "\n";
}

Stopped stopDuringWrite(int signal) {
  const Scratch scratch("vesk-corrupt-signal");
  const fs::path& dir = scratch.path();
  const fs::path out = dir / "out";
  fs::create_directory(out);
  std::ofstream(out / "keep.txt") << "already here\n";
  const fs::path source = dir / "long.csv";
  writeLongSource(source);

  const Stopped result = vesk::proctest::stopOnceWriting(
      {"corrupt", "--layers", "L2,L3", "--rows", "100%", "--out", out.string(), source.string()}, dir, out, signal);
  EXPECT_EQ(vesk::proctest::entries(out), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(readAll(out / "keep.txt"), "already here\n");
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
    // Windows has no termination signal to send from outside; closing the
    // console is its form, which wine cannot deliver.
    if (vesk::proctest::underWine() && c.signal == SIGTERM) continue;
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
