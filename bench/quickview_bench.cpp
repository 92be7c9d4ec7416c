// The quick-values screen drawing the most values it shows at once, 100,000, of
// the slowest generator: the time from the request to the list holding them,
// and the longest gap between two frames of the drawing thread meanwhile (the
// values are drawn off it). The slowest generator is the one whose 10,000
// values take longest to draw; its name is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/background/background.h"
#include "internal/gui/quickview/view.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/headless.h"

namespace {

using namespace vesk;
using Clock = std::chrono::steady_clock;

struct Slowest {
  std::string generator;
  std::string locale;
};

// The generator with the slowest 10,000 values in either locale.
const Slowest& SlowestGenerator() {
  static const Slowest slowest = [] {
    Slowest s;
    double worst = -1;
    for (const auto& locale : quick::Locales()) {
      for (const auto& g : quick::Generators(locale)) {
        quick::Request r{g, locale, "bench", {}, 10000, {}};
        if (quick::Check(r).Refused()) continue;
        const auto t0 = Clock::now();
        auto v = quick::Run(r);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        if (v && took > worst) {
          worst = took;
          s = {g, locale};
        }
      }
    }
    std::fprintf(stderr, "slowest generator: %s in %s (%.1f ms for 10,000)\n", s.generator.c_str(), s.locale.c_str(),
                 worst * 1000);
    return s;
  }();
  return slowest;
}

// The screen on a headless window with the background read of the window:
// each frame runs what was handed back, ticks the animations and paints.
struct OnScreen {
  toolkit::Headless h;
  std::shared_ptr<quickview::View> view;

  OnScreen() {
    auto made = screentest::Headless({1240, 760});
    if (!made) std::abort();
    h = std::move(*made);
    auto* driver = h.driver;
    background::Read read = [driver](background::Reading r, background::Crashed c) {
      background::readInBackground(std::move(r), std::move(c),
                                   [driver](background::Action a) { driver->RunOnMain(std::move(a)); });
    };
    view = quickview::New(*i18n::English(), nullptr, read);
    screentest::Show(h, view->Content());
    Until([&] { return !view->model->Drawing(); });
  }
  ~OnScreen() {
    h.window->SetContent(nullptr);
    view.reset();
  }
  void Frame() {
    h.driver->Step();
    toolkit::RecordingSurface surface;
    (void)h.window->Draw(surface);
  }
  // Frames until done; the longest gap between two frame starts, in ms.
  double Until(const std::function<bool()>& done) {
    double longest = 0;
    auto last = Clock::now();
    while (!done()) {
      Frame();
      const auto now = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    Frame();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    return longest;
  }
};

// From the request to the list holding every value, frames running meanwhile.
void ScreenDrawsTheMostShown(benchmark::State& state) {
  const Slowest& slowest = SlowestGenerator();
  OnScreen s;
  s.view->locales->SetSelected(slowest.locale);
  s.view->howMany->SetText(std::to_string(quickview::mostShown));
  s.view->chooser->SetSelected(slowest.generator);
  s.Until([&] { return !s.view->model->Drawing(); });
  double gap = 0;
  for (auto _ : state) {
    s.view->again->OnTapped();  // a fresh seed: new values every time
    gap = std::max(gap, s.Until([&] { return !s.view->model->Drawing(); }));
  }
  if (s.view->list->Count() != quickview::mostShown) state.SkipWithError("the list does not hold every value");
  state.counters["longest_frame_gap_ms"] = gap;
  state.SetItemsProcessed(state.iterations() * quickview::mostShown);
  state.SetLabel(slowest.generator + " " + slowest.locale);
}
BENCHMARK(ScreenDrawsTheMostShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the drawing thread would be held for if the values were drawn on it.
void DrawnOnTheCallersThread(benchmark::State& state) {
  const Slowest& slowest = SlowestGenerator();
  quick::Request r{slowest.generator, slowest.locale, "bench", {}, quickview::mostShown, {}};
  for (auto _ : state) {
    auto v = quick::Run(r);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * quickview::mostShown);
  state.SetLabel(slowest.generator + " " + slowest.locale);
}
BENCHMARK(DrawnOnTheCallersThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
