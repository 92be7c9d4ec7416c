/*
 * Runs the loop over a scripted source, writer and halt, and checks which writer calls were made,
 * how often the halt was polled and which kind of failure came back. The writer logs its calls as
 * text, so one list comparison covers both the order and the point where the loop gave up.
 */
#include "internal/app/corrupt/loop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::corrupt {
namespace {

struct Records final : Source {
  std::vector<dataset::Record> rows;
  size_t next = 0;
  int failAt = -1;  // the call of Next that fails; -1 for none

  fault::Result<bool> Next(dataset::Record& into) override {
    // next counts the rows handed out, so failAt 1 lets one row through and fails the second call.
    // Testing this before the end lets a failure also fall on the call that would report the end.
    if (static_cast<int>(next) == failAt) return fault::Fail(fault::New(fault::Kind::IO, "the file changed"));
    if (next == rows.size()) return false;
    into = rows[next++];
    return true;
  }
  dataset::Table Table() const override { return {"t", {"a"}, static_cast<int64_t>(rows.size()), "", {}}; }
};

struct Journal final : Writer {
  std::vector<std::string> calls;
  std::string failOn;

  fault::Status Did(std::string what) {
    // Logged before the failure is decided, so the failing call is the last entry in the list. An
    // empty failOn matches nothing, as no logged text is empty.
    calls.push_back(what);
    if (what == failOn) return fault::Fail(fault::New(fault::Kind::IO, "disk full"));
    return {};
  }
  fault::Status Begin(const dataset::Table& t) override { return Did("begin " + t.Entity); }
  fault::Status End(const dataset::Table& t) override { return Did("end " + t.Entity); }
  fault::Status Finish() override { return Did("finish"); }
  fault::Status Write(const dataset::Record& r) override { return Did("write " + r.Values.at(0)); }
};

struct Countdown final : Halt {
  int left;  // polls that pass before the stop
  int asked = 0;
  explicit Countdown(int l) : left(l) {}
  fault::Status Stopped() override {
    ++asked;
    // With left at 1 the first poll passes and the second stops; with 0 the first one stops.
    if (left-- > 0) return {};
    return fault::Fail(fault::New(fault::Kind::Interrupted, "stopped before the dataset was complete"));
  }
};

dataset::Record R(std::string v) { return {{std::move(v)}, {}, dataset::NoParent}; }

TEST(Run, DrivesEveryRecordUnderTheHalt) {
  struct Case {
    std::string what;
    std::vector<dataset::Record> rows;
    int haltAfter;
    int sourceFailsAt;
    std::string writerFailsOn;
    std::vector<std::string> calls;
    fault::Kind kind;  // Unknown: success
    int asked;
  };
  // A full run polls once more than there are records, because the read that finds the end is
  // polled too: two records give 3. A failing Begin gives 0.
  const Case cases[] = {
      {"no records", {}, 99, -1, "", {"begin t", "end t", "finish"}, fault::Kind::Unknown, 1},
      {"two records", {R("x"), R("y")}, 99, -1, "", {"begin t", "write x", "write y", "end t", "finish"},
       fault::Kind::Unknown, 3},
      {"stopped before the first", {R("x")}, 0, -1, "", {"begin t"}, fault::Kind::Interrupted, 1},
      {"stopped before the end is seen", {R("x")}, 1, -1, "", {"begin t", "write x"}, fault::Kind::Interrupted, 2},
      {"the source fails", {R("x"), R("y")}, 99, 1, "", {"begin t", "write x"}, fault::Kind::IO, 2},
      {"begin fails", {R("x")}, 99, -1, "begin t", {"begin t"}, fault::Kind::IO, 0},
      {"a write fails", {R("x"), R("y")}, 99, -1, "write x", {"begin t", "write x"}, fault::Kind::IO, 1},
      {"end fails", {R("x")}, 99, -1, "end t", {"begin t", "write x", "end t"}, fault::Kind::IO, 2},
      {"finish fails", {}, 99, -1, "finish", {"begin t", "end t", "finish"}, fault::Kind::IO, 1},
  };
  for (const Case& c : cases) {
    Records from;
    from.rows = c.rows;
    from.failAt = c.sourceFailsAt;
    Journal to;
    to.failOn = c.writerFailsOn;
    Countdown stop(c.haltAfter);
    const auto got = corrupt::Run(from, to, stop);
    EXPECT_EQ(to.calls, c.calls) << c.what;
    EXPECT_EQ(stop.asked, c.asked) << c.what;
    if (c.kind == fault::Kind::Unknown) {
      EXPECT_TRUE(got.has_value()) << c.what;
    } else {
      // An assertion rather than an expectation, since the next line may read the error only when
      // there is one.
      ASSERT_FALSE(got.has_value()) << c.what;
      EXPECT_EQ(got.error().kind(), c.kind) << c.what;
    }
  }
}

}  // namespace
}  // namespace vesk::corrupt
