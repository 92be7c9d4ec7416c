// The recipe screen's completion runs on the drawing thread on every refresh
// of the editor's list: the reader's scan and one catalogue lookup per offer.
// Measured at the two places that offer the most: a new top-level key and a
// field's generator.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/recipeview/vocabulary.h"

namespace {

void complete(benchmark::State& state, const std::string& text) {
  const vesk::i18n::Catalogue words = *vesk::i18n::English();
  auto known = vesk::recipeview::buildVocabulary();
  known.Layers = {"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"};
  size_t offers = 0;
  for (auto _ : state) {
    auto c = vesk::recipeview::suggest(words, known, text, text.size());
    offers = c.Offers.size();
    benchmark::DoNotOptimize(c);
  }
  state.counters["offers"] = static_cast<double>(offers);
}

void BM_CompleteTopLevelKey(benchmark::State& state) { complete(state, "version: \"0.1\"\nseed: a\n"); }
void BM_CompleteGenerator(benchmark::State& state) {
  complete(state, "version: \"0.1\"\nentities:\n  person:\n    fields:\n      id:\n        generator: ");
}

BENCHMARK(BM_CompleteTopLevelKey);
BENCHMARK(BM_CompleteGenerator);

}  // namespace
