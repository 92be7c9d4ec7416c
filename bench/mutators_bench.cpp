#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/mutators/position.h"

namespace {

// The middle of a value is sought once per insertion damage, for every cell
// that damage falls on.
void BM_MiddleOf(benchmark::State& state) {
  const std::string value = state.range(0) == 0 ? "Katarzyna Wiśniewska-Żółkiewska" : "jan.kowalski.1984@example.com";
  for (auto _ : state) benchmark::DoNotOptimize(vesk::mutators::middleOf(value));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_MiddleOf)->Arg(0)->Arg(1);

void BM_Lookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vesk::mutators::Lookup("UNI.zero_width.space"));
}
BENCHMARK(BM_Lookup);

}  // namespace
