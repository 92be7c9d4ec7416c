#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace {

// A recipe just under the 256 KiB a recipe may hold: entities with fields of
// every common shape (plain, quoted, flow lists, block lists).
std::string Recipe() {
  constexpr size_t kLimit = vesk::recipeyaml::MaxSize;
  std::string out = "version: \"0.1\"\nseed: bench\nlocale: en-US\nentities:\n";
  std::string entity;
  for (int e = 0;; ++e) {
    entity = "  entity_" + std::to_string(e) + ":\n    count: 1000\n    primary_key: [id]\n    fields:\n";
    for (int k = 0; k < 12; ++k) {
      const std::string name = "field_" + std::to_string(k);
      entity += "      " + name + ":\n        type: text\n        generator: first_name\n        max_length: 40\n";
      if (k % 3 == 0) entity += "        values: [\"alpha\", 'beta', gamma]\n";
      if (k % 4 == 0) entity += "        empty: 5%\n        unique: true\n";
    }
    entity += "    consistency:\n      - field_1 matches: [field_2, field_3]\n";
    if (out.size() + entity.size() > kLimit) break;
    out += entity;
  }
  return out;
}

void BM_DecodeRecipe(benchmark::State& state) {
  const std::string text = Recipe();
  for (auto _ : state) {
    auto r = vesk::recipeyaml::Decode(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["doc_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeRecipe)->Unit(benchmark::kMillisecond);

// The deepest body the size allows: "? " opens a mapping per two bytes.
void BM_DecodeDeepestNesting(benchmark::State& state) {
  std::string text;
  while (text.size() < vesk::recipeyaml::MaxSize - 8) text += "? ";
  text += "x\n";
  for (auto _ : state) {
    auto r = vesk::recipeyaml::Decode(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeDeepestNesting)->Unit(benchmark::kMillisecond);

}  // namespace
