// A button draws itself again on every change of its state (a confirming one
// measures both labels each time), and a bounded field tells a paste from
// typing on every keystroke: both must stay far below a frame.
#include <benchmark/benchmark.h>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace {

using namespace vesk;

toolkit::Headless& App() {
  static toolkit::Headless h = [] {
    auto made = toolkit::NewHeadless("dev.halvex.vesk.bench", {800, 600});
    made->app->SetTheme(toolkittheme::NewVisual());
    return std::move(*made);
  }();
  return h;
}

void BM_ConfirmingButtonRefresh(benchmark::State& state) {
  App();
  auto b = parts::NewButton("Copy", nullptr);
  b->Icon = "copy";
  b->Confirmed = "Copied";
  b->Resize({120, 34});
  bool in = false;
  for (auto _ : state) {
    in = !in;
    if (in) {
      b->MouseIn({});
    } else {
      b->MouseOut();
    }
  }
}
BENCHMARK(BM_ConfirmingButtonRefresh);

// One keystroke at the end of a 128-character seed, and a paste in its middle.
void BM_PastedKeystroke(benchmark::State& state) {
  const std::string held(127, '7');
  const std::string typed = held + "8";
  for (auto _ : state) benchmark::DoNotOptimize(parts::pasted(held, typed, 128, parts::Digits));
}
BENCHMARK(BM_PastedKeystroke);

void BM_PastedPaste(benchmark::State& state) {
  const std::string held(100, '7');
  const std::string typed = held.substr(0, 50) + "  1234567890  " + held.substr(50);
  for (auto _ : state) benchmark::DoNotOptimize(parts::pasted(held, typed, 128, parts::Digits));
}
BENCHMARK(BM_PastedPaste);

}  // namespace
