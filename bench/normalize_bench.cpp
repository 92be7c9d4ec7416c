// Normalising a base letter followed by a long run of combining marks out of
// canonical order (acute and dot below alternating), at three lengths: the
// cost a character stays flat. The plain name shows ordinary text.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/unicode/unicode.h"

namespace {

using vesk::unicode::Form;

std::string Marks(int64_t pairs) {
  std::string out = "a";
  for (int64_t i = 0; i < pairs; ++i) out += "\xcc\x81\xcc\xa3";
  return out;
}

void Normalized(benchmark::State& state, Form form, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(vesk::unicode::Normalize(form, text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_NFCOfMarks(benchmark::State& state) { Normalized(state, Form::NFC, Marks(state.range(0))); }
void BM_NFDOfMarks(benchmark::State& state) { Normalized(state, Form::NFD, Marks(state.range(0))); }
void BM_IsNFCOfMarks(benchmark::State& state) {
  const std::string text = Marks(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vesk::unicode::IsNormalized(Form::NFC, text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
void BM_NFDOfName(benchmark::State& state) {
  Normalized(state, Form::NFD, "Gra\xc5\xbcyna Brz\xc4\x99\x63zyszczykiewicz-\xc5\xbb\xc3\xb3\xc5\x82\x63");
}

// 20, 40 and 80 KB of marks.
BENCHMARK(BM_NFCOfMarks)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NFDOfMarks)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsNFCOfMarks)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NFDOfName);

}  // namespace
