// Measuring runs on every refresh of every control face, so it has to stay cheap.
#include <benchmark/benchmark.h>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/text.h"

namespace {

using vesk::toolkit::TextEngine;

struct Fixture {
  std::unique_ptr<TextEngine> engine = *TextEngine::Create();
  const vesk::toolkit::Face* face =
      *engine->Load({"IBMPlexSans-Regular.ttf", *vesk::assets::Font("IBMPlexSans-Regular.ttf")});
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

const std::string kLabel = "Generate the dataset into the output folder (Żółć)";

void BM_Measure(benchmark::State& state) {
  auto& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.engine->Measure(kLabel, *f.face, 13));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLabel.size()));
}
BENCHMARK(BM_Measure);

void BM_Layout(benchmark::State& state) {
  auto& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.engine->Layout(kLabel, *f.face, 13));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLabel.size()));
}
BENCHMARK(BM_Layout);

}  // namespace
