#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/adapter/responsejson/reader.h"

namespace {

// Writes a response with as many rows as fit under the read bound: most rows
// accepted with an empty list of warnings, every fifth refused with a code
// and a message, every tenth saying what it stores.
std::string WriteResponse(int64_t& rows, int64_t& bytes) {
  char path[] = "/tmp/vesk-responseread-XXXXXX";
  const int fd = ::mkstemp(path);
  ::close(fd);
  std::FILE* f = std::fopen(path, "wb");
  const std::string head = "{\"spec_version\": \"0.2\", \"rows\": [";
  std::fwrite(head.data(), 1, head.size(), f);
  int64_t written = static_cast<int64_t>(head.size());
  const int64_t room = vesk::responsejson::MaxSize - 1024;
  std::string line;
  int64_t n = 0;
  for (;; ++n) {
    line = n == 0 ? "\n" : ",\n";
    line += "{\"entity\": \"customers\", \"row\": " + std::to_string(n + 1);
    if (n % 5 == 4) {
      line += ", \"verdict\": \"rejected\", \"code\": \"ERR_CHECKSUM\", \"message\": \"the check digit does not match\"}";
    } else if (n % 10 == 1) {
      line += ", \"verdict\": \"accepted\", \"stored\": {\"pesel\": \"44051401358\"}, \"warnings\": []}";
    } else {
      line += ", \"verdict\": \"accepted\", \"warnings\": []}";
    }
    if (written + static_cast<int64_t>(line.size()) > room) break;
    std::fwrite(line.data(), 1, line.size(), f);
    written += static_cast<int64_t>(line.size());
  }
  const std::string tail = "]}\n";
  std::fwrite(tail.data(), 1, tail.size(), f);
  written += static_cast<int64_t>(tail.size());
  std::fclose(f);
  rows = n;
  bytes = written;
  return path;
}

int64_t PeakKiB() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_LoadResponse48MiB(benchmark::State& state) {
  int64_t rows = 0, bytes = 0;
  const std::string path = WriteResponse(rows, bytes);
  const int64_t before = PeakKiB();
  for (auto _ : state) {
    auto r = vesk::responsejson::Load(path);
    if (!r) {
      state.SkipWithError(r.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["row_bytes"] = static_cast<double>(sizeof(vesk::response::Row));
  state.counters["file_MiB"] = static_cast<double>(bytes) / 1048576.0;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
  state.counters["peak_rss_before_MiB"] = static_cast<double>(before) / 1024.0;
}
BENCHMARK(BM_LoadResponse48MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
