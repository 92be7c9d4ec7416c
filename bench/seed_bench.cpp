#include <benchmark/benchmark.h>

#include "internal/domain/seed/seed.h"

namespace {

using vesk::seed::Coordinate;
using vesk::seed::CoordinateRef;
using vesk::seed::Source;

void BM_IntN(benchmark::State& state) {
  const Source src("benchmark seed");
  int64_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.IntN(CoordinateRef("customers", row++, "surname", "value"), 1000));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntN);

void BM_ShareTakes(benchmark::State& state) {
  const Source src("benchmark seed");
  const auto share = src.MakeShare(Coordinate{"customers", 0, "email", "empty"}, 30);
  int64_t row = 0;
  for (auto _ : state) benchmark::DoNotOptimize(share.Takes(row++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShareTakes);

}  // namespace
