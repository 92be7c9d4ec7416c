/*
 * Tests the mapping from child rows to parents, the absent flags of a record, the accepted output
 * words, and the counting wrapper around a sink. Ownership is checked against hand-written tables
 * and against a plain walk over 500 parents. For the wrapper, Script plays the inner sink, logging
 * calls and failing on request, while Tally and CountingHalt play the counters. The steps of a
 * counting test run in order and share one script and one counter, so each expected count depends
 * on the steps before it.
 */
#include "internal/domain/dataset/dataset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace vesk::dataset {
namespace {

struct ParentCase {
  int64_t row;
  int64_t parent;
};

// Uses EXPECT, so one wrong row does not hide the others; the row number is printed because the
// failure would otherwise point only at this shared line.
void ExpectParents(const Ownership& o, const std::vector<ParentCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(o.ParentOf(c.row), c.parent) << "row " << c.row;
}

TEST(Ownership, ParentOfSkipsParentsWithoutChildren) {
  const std::vector<int64_t> shares{2, 0, 3};
  const Ownership o = OwnershipOf(shares);
  EXPECT_EQ(o.Rows(), 5);
  ExpectParents(o, {{-1, NoParent}, {0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 2}, {5, NoParent}, {100, NoParent}});
}

// In 1, 0, 0, 0, 2, 0 the totals are 1, 1, 1, 1, 3, 3. Row 1 skips the four ones and lands on
// parent 4, and the childless last parent is not reached, as the first 3 stops the search.
TEST(Ownership, ParentOfAtEveryEdge) {
  struct Case {
    std::vector<int64_t> shares;
    int64_t rows;
    std::vector<ParentCase> parents;
  };
  const std::vector<Case> cases{
      {{}, 0, {{0, NoParent}, {-1, NoParent}}},
      {{0, 0, 0}, 0, {{0, NoParent}}},
      {{0, 0, 1}, 1, {{0, 2}, {1, NoParent}}},
      {{1, 1, 1}, 3, {{0, 0}, {1, 1}, {2, 2}, {3, NoParent}}},
      {{4}, 4, {{0, 0}, {3, 0}, {4, NoParent}}},
      {{1, 0, 0, 0, 2, 0}, 3, {{0, 0}, {1, 4}, {2, 4}, {3, NoParent}}},
      // A negative count owns nothing rather than pulling later parents back.
      {{2, -3, 1}, 3, {{0, 0}, {1, 0}, {2, 2}, {3, NoParent}}},
  };
  for (const auto& c : cases) {
    // Names the shares in failures reported from inside ExpectParents, which can't tell the cases
    // apart.
    SCOPED_TRACE(testing::PrintToString(c.shares));
    const Ownership o = OwnershipOf(c.shares);
    EXPECT_EQ(o.Rows(), c.rows);
    ExpectParents(o, c.parents);
  }
}

// The expected owners come from counting children one by one, without running totals, so a mistake
// in the search can't appear on both sides.
TEST(Ownership, ParentOfMatchesAWalkOverManyParents) {
  std::vector<int64_t> shares;
  std::vector<int64_t> owner;  // the parent of each child row, by walking
  for (int64_t p = 0; p < 500; ++p) {
    // The counts repeat as 0, 2, 4, 1, 3, so each run of five parents has 10 children and the 500
    // parents have 1000.
    const int64_t n = (p * 7) % 5;  // 0 to 4, zeros included
    shares.push_back(n);
    for (int64_t i = 0; i < n; ++i) owner.push_back(p);
  }
  const Ownership o = OwnershipOf(shares);
  // Checked first, so that a wrong total shows up once and not as a wrong parent at some later
  // row.
  ASSERT_EQ(o.Rows(), static_cast<int64_t>(owner.size()));
  for (size_t row = 0; row < owner.size(); ++row) ASSERT_EQ(o.ParentOf(static_cast<int64_t>(row)), owner[row]) << row;
}

// A cut at 3 falls inside the children of parent 2: row 2 keeps its parent and row 3 has none.
// Cuts of 10 and -1 are clamped to 5 and 0.
TEST(Ownership, Cut) {
  const std::vector<int64_t> shares{2, 0, 3};
  const Ownership whole = OwnershipOf(shares);
  struct Case {
    int64_t cut;
    int64_t rows;
    std::vector<ParentCase> parents;
  };
  const std::vector<Case> cases{
      {3, 3, {{0, 0}, {2, 2}, {3, NoParent}}},
      {10, 5, {{4, 2}, {5, NoParent}}},
      {5, 5, {{4, 2}}},
      {0, 0, {{0, NoParent}}},
      {-1, 0, {{0, NoParent}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    const Ownership o = whole.Cut(c.cut);
    EXPECT_EQ(o.Rows(), c.rows);
    ExpectParents(o, c.parents);
  }
  // A cut never widens: cutting the cut back up keeps the smaller cover.
  EXPECT_EQ(whole.Cut(2).Cut(4).Rows(), 2);
  // Cutting works on a copy, so the ownership it came from still covers its 5 rows.
  EXPECT_EQ(whole.Rows(), 5);
  EXPECT_EQ(whole.ParentOf(4), 2);
}

// A default ownership has no list of totals at all, and both ParentOf and Cut have to cope with
// that.
TEST(Ownership, EmptyOwnershipOwnsNothing) {
  const Ownership o;
  EXPECT_EQ(o.Rows(), 0);
  EXPECT_EQ(o.ParentOf(0), NoParent);
  EXPECT_EQ(o.Cut(3).Rows(), 0);
}

TEST(Record, AbsentAt) {
  const Record none{{"a", "b"}, {}, NoParent};
  // Three values but only two flags: column 2 exists and counts as present because no flag covers
  // it.
  const Record some{{"a", "", "c"}, {false, true}, 0};
  struct Case {
    const Record* record;
    int64_t column;
    bool absent;
  };
  const std::vector<Case> cases{
      {&none, -1, false}, {&none, 0, false}, {&none, 1, false}, {&none, 7, false},
      {&some, -1, false}, {&some, 0, false}, {&some, 1, true},  {&some, 2, false},
      {&some, 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.record->AbsentAt(c.column), c.absent) << c.column;
}

TEST(Vocabulary, FormsAndDialectsInOrder) {
  EXPECT_EQ(Forms(), (std::vector<std::string>{"csv", "json", "sql"}));
  EXPECT_EQ(Dialects(), (std::vector<std::string>{"postgresql", "mysql", "sqlserver", "sqlite"}));
}

// Only letter case is forgiven. Space around the name, a line break after it, or an underscore for
// the hyphen makes it unusable.
TEST(Vocabulary, UsableEncoding) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"", true},         {"utf-8", true},  {"UTF-8", true},  {"Utf8", true},      {"uTf8", true},
      {"latin1", false},  {"utf-16", false}, {"utf_8", false}, {" utf-8", false}, {"utf-8 ", false},
      {"UTF8\n", false},
  };
  for (const auto& [name, usable] : cases) EXPECT_EQ(UsableEncoding(name), usable) << name;
}

TEST(Vocabulary, UsableSeparator) {
  struct Case {
    std::string given;
    std::optional<char32_t> want;
  };
  const std::vector<Case> cases{
      {",", U','},
      {";", U';'},
      {"\t", U'\t'},
      {" ", U' '},
      {"|", U'|'},
      {"x", U'x'},
      {"ł", U'ł'},
      {"\xC2\xA7", U'\u00A7'},       // section sign
      {"\xF0\x9F\x98\x80", U'\U0001F600'},  // four bytes, one code point
      {"'", U'\''},
      {"", std::nullopt},
      {",,", std::nullopt},
      {";,", std::nullopt},
      {"ab", std::nullopt},
      {"\"", std::nullopt},
      {"\n", std::nullopt},
      {"\r", std::nullopt},
      {std::string(1, '\0'), std::nullopt},
      {"\xEF\xBF\xBD", std::nullopt},  // U+FFFD written out
      {"\xFF", std::nullopt},          // a lone invalid byte reads as U+FFFD
      {"\xC3", std::nullopt},          // a cut two-byte sequence
      {"\xC3\xA9\xC3\xA9", std::nullopt},
      {"\xFF\xFF", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UsableSeparator(c.given), c.want) << testing::PrintToString(c.given);
}

// A sink that records the calls it gets and fails where it is told to.
class Script final : public Sink {
 public:
  std::vector<std::string> calls;
  bool fail_begin = false, fail_end = false, fail_finish = false;
  std::vector<bool> fail_writes;  // per Write call, in order

  fault::Status Begin(const Table& t) override { return Call("begin " + t.Entity, fail_begin); }
  fault::Status End(const Table& t) override { return Call("end " + t.Entity, fail_end); }
  fault::Status Finish() override { return Call("finish", fail_finish); }
  fault::Status Write(const Record& r) override {
    // Calls beyond the end of the list succeed, so an empty list means that no write fails.
    const bool fail = writes_ < fail_writes.size() && fail_writes[writes_];
    // Advances on failing writes too, so an entry of fail_writes stands for a call and not for a
    // success.
    ++writes_;
    return Call("write " + (r.Values.empty() ? std::string() : r.Values[0]), fail);
  }

 private:
  fault::Status Call(std::string what, bool fail) {
    // Logged before the failure is decided, so a failed call still shows that it reached this
    // sink.
    calls.push_back(what);
    if (fail) return fault::Fail(fault::Plain(what + " failed"));
    return {};
  }
  size_t writes_ = 0;
};

class Tally final : public Counter {
 public:
  // Relaxed order is enough, since the number stands alone and no other data is published through
  // it.
  void Wrote() override { n.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> n{0};
};

// A stop control that does not count.
class Halt {
 public:
  // A virtual member makes the class polymorphic, and CountedBy can try its dynamic_cast only on
  // such a type.
  virtual ~Halt() = default;
  virtual bool Stopped() const { return false; }
};
// The two bases know nothing of each other, so getting from a Halt pointer to the Counter takes a
// cast at run time.
class CountingHalt final : public Halt, public Counter {
 public:
  void Wrote() override { ++n; }
  int n = 0;
};
// Neither a Counter nor polymorphic, so CountedBy drops both casting branches at compile time and
// returns the sink it was given.
struct PlainValue {
  int x = 0;
};

// Writes 0, 2 and 4 succeed and bring the count to 1, 2 and 3; writes 1 and 3 leave it alone.
// Begin, End and Finish are made to fail to show that the wrapper returns their errors.
TEST(Counted, CountsOnlySuccessfulWrites) {
  auto script = std::make_shared<Script>();
  script->fail_writes = {false, true, false, true, false};
  script->fail_begin = script->fail_end = script->fail_finish = true;
  Tally tally;
  std::shared_ptr<Sink> sink = CountedBy(std::shared_ptr<Sink>(script), &tally);
  ASSERT_NE(sink.get(), script.get());

  const Table t{"people", {"id"}, 5, "", {}};
  struct Step {
    std::string call;
    bool ok;
    int count_after;
  };
  const std::vector<Step> steps{
      {"begin", false, 0}, {"write", true, 1},  {"write", false, 1}, {"write", true, 2},
      {"write", false, 2}, {"write", true, 3},  {"end", false, 3},   {"finish", false, 3},
  };
  int row = 0;
  for (const auto& s : steps) {
    fault::Status got;
    if (s.call == "begin") got = sink->Begin(t);
    if (s.call == "end") got = sink->End(t);
    if (s.call == "finish") got = sink->Finish();
    // The row advances only on a write step, so the logged values run from 0 to 4 whatever other
    // steps stand between.
    if (s.call == "write") got = sink->Write(Record{{std::to_string(row++)}, {}, NoParent});
    EXPECT_EQ(got.has_value(), s.ok) << s.call;
    EXPECT_EQ(tally.n.load(), s.count_after) << s.call;
  }
  // Every call reached the wrapped sink unchanged, and its failure came back whole.
  EXPECT_EQ(script->calls, (std::vector<std::string>{"begin people", "write 0", "write 1", "write 2", "write 3",
                                                     "write 4", "end people", "finish"}));
  // The sixth write is past the five scripted results and therefore succeeds.
  EXPECT_EQ(sink->Write(Record{{"9"}, {}, 0}).has_value(), true);
  const fault::Status failed = sink->Finish();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "finish failed");
}

// Here the three calls succeed, so a count of 0 comes from the kind of call and not from a
// failure.
TEST(Counted, BeginEndFinishNeverCount) {
  auto script = std::make_shared<Script>();
  Tally tally;
  auto sink = CountedBy(std::shared_ptr<Sink>(script), &tally);
  const Table t{"t", {}, 0, "", {}};
  EXPECT_TRUE(sink->Begin(t));
  EXPECT_TRUE(sink->End(t));
  EXPECT_TRUE(sink->Finish());
  EXPECT_EQ(tally.n.load(), 0);
}

TEST(Counted, WrapsOnlyWatchersThatCount) {
  auto script = std::make_shared<Script>();
  const std::shared_ptr<Sink> base = script;

  Halt quiet;
  EXPECT_EQ(CountedBy(base, &quiet).get(), base.get());
  PlainValue plain;
  EXPECT_EQ(CountedBy(base, &plain).get(), base.get());
  EXPECT_EQ(CountedBy(base, static_cast<Counter*>(nullptr)).get(), base.get());

  // Known only as a Halt, the control is still found to count.
  CountingHalt counting;
  // Through this pointer the static type is Halt, which is no Counter, so the wrapper can only be
  // found necessary at run time.
  Halt* as_halt = &counting;
  auto sink = CountedBy(base, as_halt);
  ASSERT_NE(sink.get(), base.get());
  EXPECT_TRUE(sink->Write(Record{}));
  EXPECT_TRUE(sink->Write(Record{}));
  EXPECT_EQ(counting.n, 2);
}

}  // namespace
}  // namespace vesk::dataset
