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

// A row of sixteen draws at the coordinates of the row before, the way a
// table draws: foreseen, the row's digests are made four at a time. With
// a coin, every other row makes a seventeenth draw, as an e-mail address
// with a number does.
void BM_RowOfDraws(benchmark::State& state) {
  const bool foreseen = state.range(0) != 0;
  const bool coin = state.range(1) != 0;
  const Source src("benchmark seed");
  constexpr std::string_view kPurposes[] = {"value:number", "value",         "value:given",  "value:surname",
                                            "value:year",   "value:month",   "value:day",    "value:shape",
                                            "value:numbered", "value:number#2", "value:domain", "value:city",
                                            "value:bank",   "value:account", "value:fraction", "value:uuid"};
  int64_t row = 0;
  for (auto _ : state) {
    if (foreseen) vesk::seed::Foresee(row);
    for (std::string_view p : kPurposes) benchmark::DoNotOptimize(src.IntN(CoordinateRef("person", row, "field", p), 1000));
    if (coin && row % 2 == 1) benchmark::DoNotOptimize(src.IntN(CoordinateRef("person", row, "email", "value:number"), 100));
    ++row;
  }
  state.SetItemsProcessed(state.iterations() * (coin ? 33 : 32) / 2);
}
BENCHMARK(BM_RowOfDraws)->ArgNames({"foreseen", "coin"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

void BM_ShareTakes(benchmark::State& state) {
  const Source src("benchmark seed");
  const auto share = src.MakeShare(Coordinate{"customers", 0, "email", "empty"}, 30);
  int64_t row = 0;
  for (auto _ : state) benchmark::DoNotOptimize(share.Takes(row++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShareTakes);

}  // namespace
