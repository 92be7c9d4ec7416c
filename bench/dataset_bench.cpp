/*
 * Times two steps that are taken once per record: finding the parent of a row, with rows asked for
 * in ascending order, and writing a record through the counting wrapper around a sink that does
 * nothing. The ownership, the sink and the record are set up before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "internal/domain/dataset/dataset.h"

namespace {

using namespace vesk::dataset;

// The writers ask the parent of every child row.
void BM_ParentOf(benchmark::State& state) {
  std::vector<int64_t> shares(static_cast<size_t>(state.range(0)));
  // Parents own 0, 1, 2, 3, 4 rows in turn, two on average: 1000 parents share 2000 rows, and
  // every fifth has none.
  for (size_t i = 0; i < shares.size(); ++i) shares[i] = static_cast<int64_t>(i % 5);
  const Ownership o = OwnershipOf(shares);
  int64_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.ParentOf(row));
    if (++row == o.Rows()) row = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParentOf)->Arg(1000)->Arg(1000000);

class Null final : public Sink {
 public:
  vesk::fault::Status Begin(const Table&) override { return {}; }
  vesk::fault::Status End(const Table&) override { return {}; }
  vesk::fault::Status Finish() override { return {}; }
  vesk::fault::Status Write(const Record&) override { return {}; }
};
class Tally final : public Counter {
 public:
  void Wrote() override { benchmark::DoNotOptimize(++n); }
  long n = 0;
};

// The cost the counting wrapper adds to each record.
void BM_CountedWrite(benchmark::State& state) {
  // Declared before the sink, which is given its address, so the tally outlives it.
  Tally tally;
  auto sink = CountedBy(std::shared_ptr<Sink>(std::make_shared<Null>()), &tally);
  const Record r{{"1", "Ada", "Lovelace"}, {}, NoParent};
  for (auto _ : state) benchmark::DoNotOptimize(sink->Write(r));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountedWrite);

}  // namespace
