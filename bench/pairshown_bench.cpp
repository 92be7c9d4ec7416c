// The results screen's value pair of a value with a long run of combining
// marks out of canonical order and the same value decomposed, as the NFD
// mutator writes it: at 5,000, 10,000 and 20,000 marks.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/unicode/unicode.h"
#include "internal/gui/manifestview/pair.h"

namespace {

void BM_PairShownOfMarks(benchmark::State& state) {
  std::string before = "a";
  for (int64_t i = 0; i < state.range(0) / 2; ++i) before += "\xcc\x81\xcc\xa3";
  const std::string after = vesk::unicode::Normalize(vesk::unicode::Form::NFD, before);
  size_t shown = 0;
  for (auto _ : state) {
    auto pair = vesk::manifestview::pairShown(before, after);
    shown = pair.first.size() + pair.second.size();
    benchmark::DoNotOptimize(pair);
  }
  state.counters["shown_bytes"] = static_cast<double>(shown);
}
BENCHMARK(BM_PairShownOfMarks)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
