/*
 * Drives the damaging writer and the fan-out over several sinks from outside, and checks the
 * records, defects and counts that come out. A Stack holds one run: mutators are registered first,
 * Make then builds selector, engine and writer, and the test calls Begin and Write, in one case
 * End and Finish too. The doubles at both ends keep what reaches them. An entry id with no
 * registered mutator gives an order that cannot be carried out.
 */
#include "internal/adapter/corrupted/corrupted.h"

#include <gtest/gtest.h>

#include "internal/app/corrupt/testing.h"

namespace vesk::corrupted {
namespace {

using corrupt::testing::CatalogOf;
using corrupt::testing::Entry;
using corrupt::testing::Field;
using corrupt::testing::Registry;
using corrupt::testing::View;

// The writer at the end of the stack: keeps what it is given.
struct Kept final : generate::Writer {
  std::vector<dataset::Record> records;
  int begun = 0, ended = 0, finished = 0;
  fault::Status Begin(const dataset::Table&) override {
    ++begun;
    return {};
  }
  fault::Status End(const dataset::Table&) override {
    ++ended;
    return {};
  }
  fault::Status Finish() override {
    ++finished;
    return {};
  }
  fault::Status Write(const dataset::Record& r) override {
    records.push_back(r);
    return {};
  }
};

struct Defects final : Entries {
  std::vector<manifest::Defect> got;
  // Compared with the number of earlier calls, so 0 fails the first Add and 1 the second; -1 never
  // matches, since calls starts at 0 and grows.
  int failAt = -1;  // the call of Add that fails
  int calls = 0;
  fault::Status Add(const manifest::Defect& d) override {
    // The failing call is counted too, but its defect is not kept.
    if (calls++ == failAt) return fault::Fail(fault::New(fault::Kind::IO, "manifest: disk full"));
    got.push_back(d);
    return {};
  }
};

recipe::Policy PolicyOf(std::vector<std::string> layers, std::string rows, std::string perRow = "") {
  recipe::Policy p;
  p.Layers = std::move(layers);
  p.Rows = std::move(rows);
  p.PerRow = std::move(perRow);
  return p;
}

dataset::Table TableOf(std::string entity, std::vector<std::string> columns, int64_t rows) {
  return {std::move(entity), std::move(columns), rows, "", {}};
}

// One run's stack: the damaging writer over a keeping writer.
struct Stack {
  // These parts are shared with the writer, so a test can read them, or set failAt, after Make has
  // run.
  std::shared_ptr<Registry> mutators = std::make_shared<Registry>();
  std::shared_ptr<Kept> next = std::make_shared<Kept>();
  std::shared_ptr<Defects> sink = std::make_shared<Defects>();
  std::shared_ptr<corrupt::Selector> selector;
  std::shared_ptr<Writer> writer;

  // Returns void because ASSERT_TRUE may only stand in such a function; if it fails, selector and
  // writer stay null.
  void Make(std::vector<catalog::Entry> entries, recipe::Policy policy, std::shared_ptr<const View> view) {
    const auto described = CatalogOf(std::move(entries));
    // Selector and engine draw from one seed text; CountsMatchTheForecast has to use the same, or
    // its forecast would be for another run.
    const seed::Source source("writer");
    auto s = corrupt::NewSelector(policy, described, view, source);
    ASSERT_TRUE(s.has_value()) << s.error().Text();
    selector = std::make_shared<corrupt::Selector>(std::move(*s));
    writer = New(next, corrupt::New(described, mutators, nullptr, {}, source), selector, sink, view);
  }
};

std::shared_ptr<const View> People() {
  return std::make_shared<View>(View({{"people", {Field("name", "string"), Field("city", "string")}}}));
}

dataset::Record R(std::vector<std::string> values, std::vector<bool> absent = {}) {
  return {std::move(values), std::move(absent), dataset::NoParent};
}

// At 0% no order falls on a record. The second one has an empty cell marked absent: if the mark
// got lost, the text alone would not show it, so Absent is compared as well.
TEST(Writer, RecordsWithoutOrdersPassUnchanged) {
  Stack s;
  s.mutators->Add("L2.x.a", corrupt::testing::Append("!"));
  s.Make({Entry("L2.x.a", {"string"})}, PolicyOf({"L2"}, "0%"), People());
  const auto table = TableOf("people", {"name", "city"}, 3);
  ASSERT_TRUE(s.writer->Begin(table));
  const std::vector<dataset::Record> in = {R({"Ann", "Oslo"}), R({"Bo", ""}, {false, true}), R({"Cy", "Rome"})};
  for (const auto& r : in) ASSERT_TRUE(s.writer->Write(r));
  ASSERT_TRUE(s.writer->End(table));
  ASSERT_TRUE(s.writer->Finish());
  ASSERT_EQ(s.next->records.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(s.next->records[i].Values, in[i].Values);
    EXPECT_EQ(s.next->records[i].Absent, in[i].Absent);
  }
  EXPECT_EQ(s.next->begun + s.next->ended + s.next->finished, 3);
  EXPECT_EQ(s.writer->Requested(), 0);
  EXPECT_TRUE(s.sink->got.empty());
}

// Damage is chained within a record: the second order starts from the first one's result. Which
// entry comes first is left to the selector, so the cell may go from "" to "1" to "12" or from ""
// to "2" to "21"; the test therefore checks the links and the length 2, not a fixed text.
TEST(Writer, OrdersOnOneColumnSeeEachOther) {
  Stack s;
  s.mutators->Add("L2.x.a", corrupt::testing::Append("1"));
  s.mutators->Add("L2.x.b", corrupt::testing::Append("2"));
  const auto view = std::make_shared<View>(View({{"people", {Field("name", "string")}}}));
  s.Make({Entry("L2.x.a", {"string"}), Entry("L2.x.b", {"string"})}, PolicyOf({"L2"}, "100%", "any"), view);
  const auto table = TableOf("people", {"name"}, 1);
  ASSERT_TRUE(s.writer->Begin(table));
  // An absent cell holds the empty text; damage written there clears the mark.
  ASSERT_TRUE(s.writer->Write(R({""}, {true})));
  ASSERT_EQ(s.sink->got.size(), 2u);
  const auto& first = s.sink->got[0];
  const auto& second = s.sink->got[1];
  EXPECT_EQ(first.ValueBefore, "");
  EXPECT_EQ(second.ValueBefore, first.ValueAfter);
  ASSERT_EQ(s.next->records.size(), 1u);
  EXPECT_EQ(s.next->records[0].Values[0], second.ValueAfter);
  EXPECT_EQ(s.next->records[0].Values[0].size(), 2u);
  EXPECT_FALSE(s.next->records[0].AbsentAt(0));
  // Orders are counted singly, but the row they share counts once.
  EXPECT_EQ(s.writer->Requested(), 2);
  EXPECT_EQ(s.writer->Applied(), 2);
  EXPECT_EQ(s.writer->RowsMutated(), 1);
}

// Of the four entries only L2.x.d has a mutator, and that one declines, so no order can succeed.
// The one record gets three orders: either u1, u2 and u3, giving 3 unimplemented, or the declining
// entry with two of them, giving 1 and 2.
TEST(Writer, RefusalsAreCountedByKind) {
  Stack s;
  s.mutators->Add("L2.x.d", [](const mutator::Target&) { return mutator::Skipped("no"); });
  std::vector<catalog::Entry> entries = {Entry("L2.x.d", {"string"})};
  for (const char* n : {"u1", "u2", "u3"}) entries.push_back(Entry(std::string("L2.x.") + n, {"string"}));
  s.Make(entries, PolicyOf({"L2"}, "100%", "any"), People());
  const auto table = TableOf("people", {"name", "city"}, 4);
  ASSERT_TRUE(s.writer->Begin(table));
  // Three orders a row over a walk of four: the two rows meet every entry,
  // the declining one once or twice.
  ASSERT_TRUE(s.writer->Write(R({"Ann", "Oslo"})));
  EXPECT_EQ(s.writer->Requested(), 3);
  EXPECT_EQ(s.writer->Applied(), 0);
  EXPECT_EQ(s.writer->RowsMutated(), 0);
  int declined = 0;
  // Each comparison adds 0 or 1; the sink thus tells which of the two outcomes the draw gave.
  for (const auto& d : s.sink->got) declined += d.FailureKind == manifest::kDeclinedByMutator;
  const std::vector<std::string> want =
      declined == 0 ? std::vector<std::string>{"  3 because this build has no implementation of them yet"}
                    : std::vector<std::string>{"  1 because the values in those rows did not suit them",
                                               "  2 because this build has no implementation of them yet"};
  EXPECT_EQ(s.writer->ByKind(), want);
  EXPECT_EQ(s.next->records.at(0).Values, (std::vector<std::string>{"Ann", "Oslo"}));
}

// One order a row, four rows, four entries: the expected 1 and 3 rest on the declining entry being
// met exactly once, on whatever row.
TEST(Writer, ByKindOrderAndWords) {
  Stack s;
  s.mutators->Add("L2.x.d", [](const mutator::Target&) { return mutator::Skipped("no"); });
  std::vector<catalog::Entry> entries = {Entry("L2.x.d", {"string"})};
  for (const char* n : {"u1", "u2", "u3"}) entries.push_back(Entry(std::string("L2.x.") + n, {"string"}));
  s.Make(entries, PolicyOf({"L2"}, "100%"), People());
  const auto table = TableOf("people", {"name", "city"}, 4);
  ASSERT_TRUE(s.writer->Begin(table));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.writer->Write(R({"Ann", "Oslo"})));
  EXPECT_EQ(s.writer->ByKind(), (std::vector<std::string>{"  1 because the values in those rows did not suit them",
                                                          "  3 because this build has no implementation of them yet"}));
}

// A defect has to reach the sink before its record goes on, so a failing sink keeps the record
// from the next writer. L2.x.b has no mutator, yet its order gives a defect too; that makes two
// calls of Add for the first record, whichever entry comes first.
TEST(Writer, FailingSinkLeavesTheRecordUnwritten) {
  Stack s;
  s.mutators->Add("L2.x.a", corrupt::testing::Append("!"));
  s.Make({Entry("L2.x.a", {"string"}), Entry("L2.x.b", {"string"})}, PolicyOf({"L2"}, "100%", "any"), People());
  s.sink->failAt = 1;  // the second defect of the first record
  const auto table = TableOf("people", {"name", "city"}, 2);
  ASSERT_TRUE(s.writer->Begin(table));
  const auto got = s.writer->Write(R({"Ann", "Oslo"}));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Text(), "manifest: disk full");
  EXPECT_TRUE(s.next->records.empty());
  EXPECT_EQ(s.writer->Requested(), 1);  // the order before the failing one
  // The row does not count as mutated, whatever the order before the failure did, as the record
  // was not passed on.
  EXPECT_EQ(s.writer->RowsMutated(), 0);

  // Here the very first defect fails, so no order is counted at all.
  Stack first;
  first.mutators->Add("L2.x.a", corrupt::testing::Append("!"));
  first.Make({Entry("L2.x.a", {"string"})}, PolicyOf({"L2"}, "100%"), People());
  first.sink->failAt = 0;
  ASSERT_TRUE(first.writer->Begin(table));
  EXPECT_FALSE(first.writer->Write(R({"Ann", "Oslo"})).has_value());
  EXPECT_EQ(first.writer->Requested(), 0);
  EXPECT_EQ(first.writer->Applied(), 0);
  EXPECT_TRUE(first.writer->ByKind().empty());
}

// The first Add reaches both sinks. The second is call number 1 of a, which fails, so Tee returns
// that error as it is and does not go on to b.
TEST(Tee, StopsAtTheFirstFailure) {
  auto a = std::make_shared<Defects>(), b = std::make_shared<Defects>();
  Tee both({a, b});
  manifest::Defect d;
  d.ID = "t-1-L2.x.a";
  ASSERT_TRUE(both.Add(d));
  a->failAt = 1;
  const auto got = both.Add(d);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Text(), "manifest: disk full");
  EXPECT_EQ(a->got.size(), 1u);
  EXPECT_EQ(b->got.size(), 1u);  // the second sink never saw the failed defect
  EXPECT_EQ(b->calls, 1);
}

// The view names a field the table does not write: no change is promised for
// a cell that is not there, and the counts say so.
TEST(Writer, FieldOutsideTheTableIsNotApplied) {
  Stack s;
  auto m = s.mutators->Add("L2.x.a", corrupt::testing::Append("!"));
  const auto view = std::make_shared<View>(View({{"people", {Field("nickname", "string")}}}));
  s.Make({Entry("L2.x.a", {"string"})}, PolicyOf({"L2"}, "100%"), view);
  const auto table = TableOf("people", {"name"}, 1);
  ASSERT_TRUE(s.writer->Begin(table));
  ASSERT_TRUE(s.writer->Write(R({"Ann"})));
  // The order is still reported, as a defect with Applied false.
  ASSERT_EQ(s.sink->got.size(), 1u);
  EXPECT_FALSE(s.sink->got[0].Applied);
  EXPECT_EQ(m->calls, 0);
  EXPECT_EQ(s.writer->Applied(), 0);
  EXPECT_EQ(s.writer->RowsMutated(), 0);
  EXPECT_EQ(s.next->records.at(0).Values, std::vector<std::string>{"Ann"});
  EXPECT_EQ(s.writer->ByKind(),
            std::vector<std::string>{"  1 because the dataset has no column of the kind they apply to"});
}

// A run over one table orders exactly what the forecast says.
TEST(Writer, CountsMatchTheForecast) {
  struct Case {
    std::vector<std::string> layers;
    std::string rows, perRow;
    int64_t tableRows;
  };
  // The cases vary the layers and their order, the share of rows and the table's size, down to a
  // single row; 33% of 301 rows is 99.33, no whole number.
  const Case cases[] = {
      {{"L2", "L5"}, "", "any", 600}, {{"L5"}, "100%", "any", 1}, {{"L2"}, "33%", "", 301}, {{"L5", "L2"}, "60%", "any", 2}};
  for (const Case& c : cases) {
    Stack s;
    s.mutators->Add("L2.x.a", corrupt::testing::Append("!"));
    const std::vector<catalog::Entry> entries = {Entry("L2.x.a", {"string"}), Entry("L2.x.b", {"string"}),
                                                 Entry("L5.x.c", {"string"})};
    const auto policy = PolicyOf(c.layers, c.rows, c.perRow);
    s.Make(entries, policy, People());
    // The forecast needs no view and no records; policy, entries and seed must equal what Make was
    // given.
    const auto want = corrupt::Expect(policy, CatalogOf(entries), seed::Source("writer"), "people", c.tableRows);
    ASSERT_TRUE(want.has_value());
    const auto table = TableOf("people", {"name", "city"}, c.tableRows);
    ASSERT_TRUE(s.writer->Begin(table));
    for (int64_t r = 0; r < c.tableRows; ++r) ASSERT_TRUE(s.writer->Write(R({"Ann", "Oslo"})));
    // Refused orders are in both counts: L2.x.b and L5.x.c have no mutator here.
    EXPECT_EQ(s.writer->Requested(), want->Defects) << c.rows << " " << c.tableRows;
    EXPECT_EQ(s.selector->Unpartnered(), want->Unpartnered) << c.rows << " " << c.tableRows;
    EXPECT_EQ(static_cast<int64_t>(s.sink->got.size()), want->Defects);
  }
}

}  // namespace
}  // namespace vesk::corrupted
