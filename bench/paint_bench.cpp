// Faces are built on every change of a control's state and cut texts on every
// refresh of a chooser or panel: both must stay far below a frame.
#include <benchmark/benchmark.h>

#include "internal/gui/paint/control.h"
#include "internal/gui/paint/option.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace {

using namespace vesk;

// The headless app is made on the first call and shared by the later ones, so a benchmark calls
// this before its loop to keep the setup out of the time.
toolkit::Headless& App() {
  static toolkit::Headless h = [] {
    auto made = toolkit::NewHeadless("dev.halvex.vesk.bench", {800, 600});
    // The theme is set before any face is built or text measured.
    made->app->SetTheme(toolkittheme::NewVisual());
    return std::move(*made);
  }();
  return h;
}

void BM_ButtonFace(benchmark::State& state) {
  App();
  const paint::ButtonLook look{.Label = "Generate", .Icon = "play", .Filled = true, .Hovered = true};
  for (auto _ : state) {
    auto face = paint::ButtonFace(look);
    // Sizing is part of the timed work, so the layout of the face counts as well as its making.
    face->Resize({160, 34});
    benchmark::DoNotOptimize(face);
  }
}
BENCHMARK(BM_ButtonFace);

void BM_OptionFace(benchmark::State& state) {
  App();
  const paint::OptionLook look{.Name = "postal_code", .Detail = "A postal code of the country", .Note = "PL",
                               .NameWidth = 90, .Chosen = true};
  for (auto _ : state) {
    auto face = paint::OptionFace(look);
    face->Resize({420, 40});
    benchmark::DoNotOptimize(face);
  }
}
BENCHMARK(BM_OptionFace);

void BM_CutToWidth(benchmark::State& state) {
  App();
  // These 104 characters would fit a width of 240 only at about 2.3 a character, so the text has
  // to be cut.
  const std::string words =
      "International Bank Account Number of a Polish bank, grouped in fours: PL61 1090 1014 0000 0712 1981 2874";
  for (auto _ : state) benchmark::DoNotOptimize(paint::CutToWidth(words, "type.body", 240));
}
BENCHMARK(BM_CutToWidth);

}  // namespace
