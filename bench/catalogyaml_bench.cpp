#include <benchmark/benchmark.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"

namespace {

// Every run, check and window assembly reads the embedded catalog afresh.
void BM_LoadEmbedded(benchmark::State& state) {
  for (auto _ : state) {
    auto c = vesk::catalogyaml::Load();
    if (!c) state.SkipWithError("the embedded catalog does not load");
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(vesk::catalogyaml::embedded.size()));
}
BENCHMARK(BM_LoadEmbedded);

}  // namespace
