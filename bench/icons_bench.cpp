// Every icon is drawn once per tint and size the first time a face shows it,
// so a screen's first frame pays for each of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/svg.h"

namespace {

std::vector<std::string> Tinted() {
  std::vector<std::string> out;
  for (auto name : vesk::assets::IconNames()) {
    std::string svg(vesk::assets::MustIcon(name));
    for (size_t at; (at = svg.find("currentColor")) != std::string::npos;) svg.replace(at, 12, "#72abff");
    out.push_back(std::move(svg));
  }
  return out;
}

// One pass over every icon at the given size; the figure is per icon.
void BM_DrawIcons(benchmark::State& state) {
  static const auto icons = Tinted();
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const auto& svg : icons) benchmark::DoNotOptimize(vesk::toolkit::RasterizeSvg("icon", svg, size, size));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * icons.size()));
}
BENCHMARK(BM_DrawIcons)->Arg(15)->Arg(20)->Arg(32)->Arg(64);

}  // namespace
