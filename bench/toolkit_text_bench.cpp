// Measuring runs on every refresh of every control face, so it has to stay cheap.
// The list benchmarks hold 100,000 values, Latin only or of mixed scripts
// (CJK, Hangul, modifier letters, emoji, Arabic, Devanagari, an unassigned
// code point): measuring every value, as a column sizing itself does, and a
// frame of the rows a 1024x700 window shows at a place that moves through the
// list, laid out and drawn through the painter (needs a display: run under
// xvfb-run -a). Characters the embedded faces lack come from the system's faces.
// The shaping benchmark lays out one line of 10,000 characters of Hebrew,
// Arabic, Latin digits and emoji sequences: in visual order, shaped, each
// cluster from its face; a year in it changes every time, so each is a new line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/painter.h"
#include "internal/gui/toolkit/text.h"
#include "internal/gui/toolkit/window.h"
#if __has_include("internal/gui/toolkit/fallback.h")
#include "internal/gui/toolkit/fallback.h"
#define VESK_BENCH_FALLBACKS 1
#endif

namespace {

using vesk::toolkit::TextEngine;

struct Fixture {
  Fixture() {
#ifdef VESK_BENCH_FALLBACKS
    engine->SetFallbacks(vesk::toolkit::SystemFallbacks());
#endif
  }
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

constexpr int kValues = 100000;

// 100,000 values made of pieces, each value different.
std::vector<std::string> List(bool mixed) {
  static const char* const latin[] = {"Anna Kowalska", "Zażółć gęślą jaźń", "Robert O'Neil", "Ωμέγα Δέλτα",
                                      "Юлия Смирнова", "Jean-Luc Picard", "Maria José", "Łukasz Żak"};
  static const char* const other[] = {"佐藤 太郎",      "李明 王芳",       "김민준 이서연",   "ꟳᴵᴱᴸᴰᴼᴺ",
                                      "😀 🎉 👍",        "مرحبا بالعالم", "नमस्ते दुनिया",   "a\U000E0080b",
                                      "Ünïcødé ☃ ✓", "山田 花子 😀"};
  std::vector<std::string> out;
  out.reserve(kValues);
  for (int i = 0; i < kValues; ++i) {
    std::string v = latin[i % 8];
    if (mixed && i % 3 != 0) v = other[i % 10];
    out.push_back(v + " " + std::to_string(i));
  }
  return out;
}

void BM_MeasureList(benchmark::State& state) {
  auto& f = Shared();
  const auto values = List(state.range(0) != 0);
  for (auto _ : state) {
    float widest = 0;
    for (const auto& v : values) widest = std::max(widest, f.engine->Measure(v, *f.face, 13).width);
    benchmark::DoNotOptimize(widest);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetLabel(state.range(0) ? "mixed" : "latin");
}
BENCHMARK(BM_MeasureList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string MixedLine() {
  static const char* const pieces[] = {"\u05e9\u05dc\u05d5\u05dd ", "\u0645\u062d\u0645\u062f \u0639\u0644\u064a ", "2026 ",
                                       "\U0001F1F5\U0001F1F1 ", "\u05d7\u05d3\u05e8 12 ",
                                       "\U0001F468\u200D\U0001F469\u200D\U0001F467 ", "\u0645\u0631\u062d\u0628\u0627 3.14 "};
  std::string out;
  std::size_t cps = 0;
  for (std::size_t i = 0; cps < 10'000; ++i) {
    const std::string piece = pieces[i % 7];
    out += piece;
    cps += vesk::toolkit::ClusterEnds(piece).size();
  }
  return out;
}

void BM_ShapeMixedLine(benchmark::State& state) {
  auto& f = Shared();
  std::string line = MixedLine();
  const std::size_t year = line.find("2026");
  static int n = 0;  // on from the last repetition, whose lines are kept
  for (auto _ : state) {
    // A year no line shaped lately had.
    const int y = n++ % 10000;
    for (int k = 0; k < 4; ++k) line[year + 3 - k] = static_cast<char>('0' + (k == 0 ? y : k == 1 ? y / 10 : k == 2 ? y / 100 : y / 1000) % 10);
    benchmark::DoNotOptimize(f.engine->Measure(line, *f.face, 13));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ShapeMixedLine)->Unit(benchmark::kMillisecond);

// The same line drawn again: its shape is kept.
void BM_ShapeMixedLineAgain(benchmark::State& state) {
  auto& f = Shared();
  const std::string line = MixedLine();
  for (auto _ : state) benchmark::DoNotOptimize(f.engine->Drawn(line, *f.face, 13));
}
BENCHMARK(BM_ShapeMixedLineAgain)->Unit(benchmark::kMicrosecond);

// The same with a fresh engine each time: the system's faces looked up and
// opened on the way (the first time a window meets those scripts).
void BM_MeasureListCold(benchmark::State& state) {
  const auto values = List(state.range(0) != 0);
  for (auto _ : state) {
    Fixture fresh;
    float widest = 0;
    for (const auto& v : values) widest = std::max(widest, fresh.engine->Measure(v, *fresh.face, 13).width);
    benchmark::DoNotOptimize(widest);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetLabel(state.range(0) ? "mixed" : "latin");
}
BENCHMARK(BM_MeasureListCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Screen {
  std::unique_ptr<vesk::toolkit::Window> window;
  std::unique_ptr<vesk::toolkit::Painter> painter;
};

Screen* OpenScreen() {
  static Screen* screen = [] {
    auto* s = new Screen;
    auto w = vesk::toolkit::Window::Open({"bench", {1024, 700}, false});
    if (!w) return s;
    s->window = std::move(*w);
    auto p = vesk::toolkit::Painter::Create(*Shared().engine);
    if (p) s->painter = std::move(*p);
    return s;
  }();
  return screen->painter ? screen : nullptr;
}

void BM_ListFrame(benchmark::State& state) {
  auto& f = Shared();
  Screen* screen = OpenScreen();
  if (screen == nullptr) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  const auto values = List(state.range(0) != 0);
  const float row = f.engine->Metrics(*f.face, 13).line_height + 8;
  const int shown = static_cast<int>(700 / row) + 1;
  vesk::toolkit::Painter& p = *screen->painter;
  int top = 0;
  for (auto _ : state) {
    p.Begin(1024, 700, 1, {20, 22, 26, 255});
    for (int k = 0; k < shown; ++k) {
      const std::string& v = values[static_cast<size_t>((top + k) % kValues)];
      const float width = f.engine->Measure(v, *f.face, 13).width;
      benchmark::DoNotOptimize(f.engine->Layout(v, *f.face, 13));
      auto drawn = p.DrawText({12, k * row + 4}, v, *f.face, 13, {235, 239, 244, 255});
      if (!drawn) state.SkipWithError(drawn.error().Text().c_str());
      p.DrawText({std::min(600.f, 24 + width), k * row + 4}, std::to_string(top + k), *f.face, 13,
                 {172, 180, 189, 255});
    }
    p.End();
    // A page and a bit on: new values every frame, all of the list in time.
    top += shown + 7;
  }
  state.SetLabel(state.range(0) ? "mixed" : "latin");
}
BENCHMARK(BM_ListFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
