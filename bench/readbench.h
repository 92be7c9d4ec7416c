// What the benches of reading a large file share: the process's peak memory,
// and the timing of one load of a file written for the bench.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace vesk::bench {

// The most memory the process has held so far, in KiB.
inline int64_t PeakKiB() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Times load(path) once an iteration, removes the file, and reports its
// bytes and the peak memory before the first load and after the last.
template <typename Load>
void TimeLoads(benchmark::State& state, const std::string& path, int64_t bytes, Load load) {
  const int64_t before = PeakKiB();
  for (auto _ : state) {
    auto got = load(path);
    if (!got) {
      state.SkipWithError(got.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MiB"] = static_cast<double>(bytes) / 1048576.0;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
  state.counters["peak_rss_before_MiB"] = static_cast<double>(before) / 1024.0;
}

}  // namespace vesk::bench
