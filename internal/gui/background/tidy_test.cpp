#include "internal/gui/background/tidy.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::background {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMiB = 1024 * 1024;
const TidyTime began{};  // the fake clock's start

// The steps at each 5-second reading from `began` on, as "70:frame" for the
// reading 70 seconds after it; growth gives the total at each second.
std::vector<std::string> Steps(const std::function<uint64_t(int64_t)>& total, int64_t until) {
  std::vector<std::string> said;
  tidy t = newTidy(total(0), began);
  for (int64_t s = 5; s <= until; s += 5) {
    const step st = t.look(total(s), began + std::chrono::seconds(s));
    if (st == stepFrame) said.push_back(std::to_string(s) + ":frame");
    if (st == stepRelease) said.push_back(std::to_string(s) + ":release");
    EXPECT_LE(t.quiet.size(), 16u) << "at " << s;
  }
  return said;
}

TEST(Tidy, Steps) {
  struct Row {
    std::string name;
    std::function<uint64_t(int64_t)> total;  // the allocation total at a second
    std::vector<std::string> steps;
  };
  const std::vector<Row> rows = {
      {"left alone from the start: frame at 70 s, release at 85 s, then nothing",
       [](int64_t) { return 50 * kMiB; },
       {"70:frame", "85:release"}},
      {"steady use of 2 MiB in every 70 seconds never draws a frame",
       [](int64_t s) { return s * (2 * kMiB / 60); },
       {}},
      {"a little use is no use",
       [](int64_t s) { return s * (kMiB / 100); },
       {"70:frame", "85:release"}},
      {"after the release, 70 quiet seconds alone do nothing; 2 MiB then 70 quiet seconds do",
       [](int64_t s) { return s >= 300 ? 3 * kMiB : uint64_t{0}; },
       {"70:frame", "85:release", "370:frame", "385:release"}},
      {"use before the first frame puts it off until 70 seconds after the use",
       [](int64_t s) { return s >= 40 ? 2 * kMiB : uint64_t{0}; },
       {"110:frame", "125:release"}},
      {"use during the settling is not counted against the frame",
       [](int64_t s) { return s >= 75 ? 10 * kMiB : uint64_t{0}; },
       {"70:frame", "85:release"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Steps(row.total, 1000), row.steps);
  }
}

TEST(Tidy, TheReleaseWaitsAtLeastTwelveSecondsAfterTheFrame) {
  tidy t = newTidy(0, began);
  EXPECT_EQ(t.look(0, began + 70s), stepFrame);
  EXPECT_EQ(t.look(0, began + 81s), stepNothing);
  EXPECT_EQ(t.look(0, began + 82s), stepRelease);
  EXPECT_FALSE(t.used);
  EXPECT_EQ(t.look(0, began + 83s), stepNothing);  // settling: a fresh start
  ASSERT_EQ(t.quiet.size(), 1u);
  EXPECT_EQ(t.quiet[0].at, began + 83s);
}

// Ticks the test hands over one by one, as the fake clock moves.
class FakeTicks {
 public:
  std::optional<TidyTime> Next() {
    std::unique_lock lock(mu_);
    ++asks_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return stopped_ || !ticks_.empty(); });
    if (ticks_.empty()) return std::nullopt;
    const TidyTime t = ticks_.front();
    ticks_.pop_front();
    return t;
  }
  void Tick(TidyTime at) {
    std::lock_guard lock(mu_);
    ticks_.push_back(at);
    ++handed_;
    cv_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    cv_.notify_all();
  }
  // Waits until the tidying has dealt with every tick handed over and asks
  // for the next.
  void Drain() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return asks_ > handed_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<TidyTime> ticks_;
  bool stopped_ = false;
  int asks_ = 0;
  int handed_ = 0;
};

struct Calls {
  std::mutex mu;
  std::vector<std::string> log;
  void Note(std::string s) {
    std::lock_guard lock(mu);
    log.push_back(std::move(s));
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mu);
    return log;
  }
};

TEST(Tidy, RunsOnItsOwnThreadOnTheFakeClockUntilStopped) {
  FakeTicks ticks;
  Calls calls;
  std::atomic<int> stop_looking{0};
  std::atomic<int> at{0};  // seconds on the fake clock
  Action stop = tidyWhenLeftAlone(
      [] { return uint64_t{0}; }, began, [&] { return ticks.Next(); },
      [&] {
        ++stop_looking;
        ticks.Stop();
      },
      [&] { calls.Note("frame at " + std::to_string(at.load())); },
      [&] { calls.Note("release at " + std::to_string(at.load())); });
  for (int s = 5; s <= 100; s += 5) {
    at = s;
    ticks.Tick(began + std::chrono::seconds(s));
    ticks.Drain();
  }
  stop();  // waits for the tidying's thread to end
  EXPECT_EQ(calls.Log(), (std::vector<std::string>{"frame at 70", "release at 85"}));
  stop();
  EXPECT_EQ(stop_looking.load(), 1);
}

TEST(Tidy, ACrashEndsTheTidyingSilently) {
  FakeTicks ticks;
  std::atomic<int> reads{0};
  Action stop = tidyWhenLeftAlone(
      [&]() -> uint64_t {
        if (++reads == 2) throw std::runtime_error("no reading");
        return 0;
      },
      began, [&] { return ticks.Next(); }, [&] { ticks.Stop(); }, [] { FAIL() << "no frame after a crash"; },
      [] { FAIL() << "no release after a crash"; });
  for (int s = 5; s <= 100; s += 5) ticks.Tick(began + std::chrono::seconds(s));
  while (reads.load() < 2) std::this_thread::sleep_for(1ms);
  stop();
  EXPECT_EQ(reads.load(), 2);
}

// The program's own allocation functions (linked into this test) count what
// they hand out into a total that never falls.
TEST(Tidy, TheAllocationTotalGrowsWithEveryAllocationAndNeverFalls) {
  const uint64_t before = allocatedSoFar();
  for (int i = 0; i < 8; ++i) {
    auto block = std::make_unique<char[]>(kMiB);
    block[0] = 1;
  }
  const uint64_t after = allocatedSoFar();
  EXPECT_GE(after - before, 8 * kMiB - 64 * 1024);  // a thread adds in pieces of 64 KiB
  EXPECT_GE(allocatedSoFar(), after);  // freeing takes nothing off
}

// Over-aligned blocks come from the system's aligned allocator and must go
// back to it (on Windows free() of such a block breaks the heap); they
// count like any other, and the heap gives its free memory back afterwards.
TEST(Tidy, AlignedBlocksAreCountedGivenBackAndTheHeapTidied) {
  struct alignas(256) Wide {
    char bytes[4096];
  };
  const uint64_t before = allocatedSoFar();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<Wide>> blocks;
    for (int i = 0; i < 256; ++i) {
      blocks.push_back(std::make_unique<Wide>());
      ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks.back().get()) % 256, 0u);
      blocks.back()->bytes[4095] = 1;
    }
    auto many = std::unique_ptr<Wide[]>(new Wide[64]);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(many.get()) % 256, 0u);
    blocks.clear();
    many.reset();
    releaseFreeMemory();
  }
  EXPECT_GE(allocatedSoFar() - before, 3 * (256 + 64) * sizeof(Wide) - 64 * 1024);
  auto after = std::make_unique<char[]>(kMiB);
  after[kMiB - 1] = 1;
}

}  // namespace
}  // namespace vesk::background
