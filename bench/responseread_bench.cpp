/*
 * Times vesk::responsejson::Load on a generated JSON response that comes close to the reader's
 * size bound. WriteResponse fills a temporary file and reports its path, row count and byte count;
 * the benchmark then hands the path and bytes to TimeLoads with a lambda that calls Load. The file
 * is written and closed before TimeLoads starts, so generating it costs no measured time.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/readbench.h"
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
  // Holds 1024 bytes back from the bound so that the closing bracket and brace, written after the
  // loop, still fit.
  const int64_t room = vesk::responsejson::MaxSize - 1024;
  std::string line;
  int64_t n = 0;
  for (;; ++n) {
    line = n == 0 ? "\n" : ",\n";
    line += "{\"entity\": \"customers\", \"row\": " + std::to_string(n + 1);
    // n starts at 0 and the row number at 1, so n = 4 makes row 5 the first refused one and n = 1
    // makes row 2 the first with a stored value. The two tests never both hold.
    if (n % 5 == 4) {
      line += ", \"verdict\": \"rejected\", \"code\": \"ERR_CHECKSUM\", \"message\": \"the check digit does not match\"}";
    } else if (n % 10 == 1) {
      line += ", \"verdict\": \"accepted\", \"stored\": {\"pesel\": \"44051401358\"}, \"warnings\": []}";
    } else {
      line += ", \"verdict\": \"accepted\", \"warnings\": []}";
    }
    // The line that would pass the limit is dropped whole, so n equals the rows written, and with
    // separators leading each line no comma is left dangling.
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

void BM_LoadResponse48MiB(benchmark::State& state) {
  int64_t rows = 0, bytes = 0;
  const std::string path = WriteResponse(rows, bytes);
  vesk::bench::TimeLoads(state, path, bytes, [](const std::string& p) { return vesk::responsejson::Load(p); });
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["row_bytes"] = static_cast<double>(sizeof(vesk::response::Row));
}
BENCHMARK(BM_LoadResponse48MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
