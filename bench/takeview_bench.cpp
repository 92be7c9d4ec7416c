// The take screen reading a large CSV file (200 MB unless VESK_TAKE_BENCH_MB
// says otherwise): the time from the choice to the file being open, and the
// longest gap between two frames of the drawing thread meanwhile (the file
// is read off it, so the window keeps drawing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/background/background.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/takeview/view.h"
#include "internal/gui/toolkit/headless.h"

namespace {

using namespace vesk;
using Clock = std::chrono::steady_clock;

// A people file of about that many megabytes, written once.
const std::string& BigFile() {
  // The initializer runs once, at the first call, and its local stream closes on return, so the
  // file is complete before the path is given out.
  static const std::string path = [] {
    long mb = 200;
    // atol yields 0 for text that is no number, and the lower limit raises that to 1 MB.
    if (const char* e = std::getenv("VESK_TAKE_BENCH_MB")) mb = std::max(1L, std::atol(e));
    // The size is part of the name, so runs with different sizes use different files.
    auto p = (std::filesystem::temp_directory_path() / ("vesk-take-bench-" + std::to_string(mb) + ".csv")).string();
    std::ofstream out(p, std::ios::binary);
    out << "id,first_name,city,amount,note\n";
    static const char* names[] = {"Anna", "Piotr", "Maria", "Jan", "Zofia", "Tomasz", "Ewa", "Marek"};
    static const char* cities[] = {"Krakow", "Gdansk", "Lodz", "Poznan", "Lublin"};
    const long want = mb * 1000 * 1000;
    long written = 0;
    for (long i = 1; written < want; ++i) {
      std::string line = std::to_string(i) + "," + names[i % 8] + "," + cities[i % 5] + "," + std::to_string(i * 37 % 10007) +
                         ",a note that makes the record longer\n";
      out << line;
      written += static_cast<long>(line.size());
    }
    return p;
  }();
  return path;
}

// A take view shown in a headless window, with the frame loop driven by hand from the benchmark's
// own thread.
struct OnScreen {
  toolkit::Headless h;
  std::shared_ptr<takeview::View> view;

  OnScreen() {
    auto made = screentest::Headless({1240, 760});
    if (!made) std::abort();
    h = std::move(*made);
    // Taken after the move into h, so the pointer belongs to the driver this object keeps. The
    // callbacks below hold it raw, so h must outlive any reading still under way.
    auto* driver = h.driver;
    background::Work work;
    // The reading goes to the background, and the actions it sends back pass through RunOnMain,
    // which keeps changes to the view on the drawing thread.
    work.Read = [driver](background::Reading r, background::Crashed c) {
      background::readInBackground(std::move(r), std::move(c),
                                   [driver](background::Action a) { driver->RunOnMain(std::move(a)); });
    };
    auto loaded = catalogyaml::Load();
    if (!loaded) std::abort();
    view = takeview::New(*i18n::English(), nullptr, std::make_shared<const catalog::Catalog>(std::move(*loaded)), work);
    screentest::Show(h, view->Content());
  }
  ~OnScreen() {
    // The window lets go of the content first, then the view is dropped while the window and
    // driver still exist.
    h.window->SetContent(nullptr);
    view.reset();
  }
  // One turn of the driver, then a full draw into a surface that is thrown away, so drawing costs
  // count but no display is needed.
  void Frame() {
    h.driver->Step();
    toolkit::RecordingSurface surface;
    (void)h.window->Draw(surface);
  }
  // Frames until done; the longest gap between two frame starts, in ms.
  double Until(const std::function<bool()>& done) {
    // Each gap spans a whole frame, measured from one clock reading to the next: frames of 4, 19
    // and 6 ms give 19.
    double longest = 0;
    auto last = Clock::now();
    while (!done()) {
      Frame();
      const auto now = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    // One more frame after done turns true, so the first drawing of the finished state is counted
    // in the longest gap as well.
    Frame();
    return std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
  }
};

void ScreenReadsALargeFile(benchmark::State& state) {
  const std::string& path = BigFile();
  OnScreen s;
  double gap = 0;
  for (auto _ : state) {
    s.view->Open(path);
    // Frames keep running until the model says the reading is over, so the iteration's time covers
    // the choice, the reading and the last frame. The gap kept is the worst of all iterations.
    gap = std::max(gap, s.Until([&] { return !s.view->model->ReadingNow(); }));
  }
  // ReadingNow turning false does not by itself mean success, so the outcome is checked
  // separately, on the state the last iteration left.
  if (!s.view->model->Opened()) state.SkipWithError("the file was not opened");
  state.counters["longest_frame_gap_ms"] = gap;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
// Real time counts here, since the reading happens on another thread whose CPU time is not in the
// main thread's.
BENCHMARK(ScreenReadsALargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// Written out in place of the library's own main so that the big file can be removed once the
// benchmarks are done; the error_code form keeps a failed removal from throwing.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove(BigFile(), ec);
  return 0;
}
