#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/yaml/yaml.h"

namespace {

// A recipe-like text just under the 256 KiB a recipe may hold: entities with
// fields of every common shape (plain, quoted, flow lists, block lists).
std::string Recipe() {
  constexpr size_t kLimit = 262144;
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

void BM_ParseRecipe(benchmark::State& state) {
  const std::string text = Recipe();
  for (auto _ : state) {
    auto f = vesk::yaml::Parse(text);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["doc_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseRecipe)->Unit(benchmark::kMillisecond);

void BM_DeepestFlow(benchmark::State& state) {
  const std::string text = Recipe();
  for (auto _ : state) benchmark::DoNotOptimize(vesk::yaml::DeepestFlow(text, 64));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DeepestFlow)->Unit(benchmark::kMillisecond);

// Parse, then type every scalar and look for repeated keys: what a reader
// does before reading any key.
void BM_ParseResolveRepeated(benchmark::State& state) {
  const std::string text = Recipe();
  for (auto _ : state) {
    auto f = vesk::yaml::Parse(text);
    size_t typed = 0;
    for (const auto& n : f->nodes) typed += vesk::yaml::Resolve(n).has_value();
    benchmark::DoNotOptimize(typed);
    benchmark::DoNotOptimize(vesk::yaml::RepeatedKey(*f));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseResolveRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
