/*
 * Times whole reads of 1 and 16 MiB files through one descriptor. The temporary file is filled
 * before the timed loop and unlinked after it, and each pass rewinds the descriptor first, so a
 * read does not depend on where the last one left the offset.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "internal/adapter/boundedfile/boundedfile.h"

namespace {

// A manifest-sized file read whole under the manifest bound.
void BM_ReadRegular(benchmark::State& state) {
  char path[] = "/tmp/vesk-bench-XXXXXX";
  const int w = ::mkstemp(path);
  const std::string chunk(1 << 20, 'x');
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (::write(w, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) state.SkipWithError("write");
  }
  ::close(w);
  const int fd = ::open(path, O_RDONLY);
  for (auto _ : state) {
    ::lseek(fd, 0, SEEK_SET);
    // The bound is 48 MiB, three times the largest input here.
    auto got = vesk::boundedfile::Read(fd, 50331648);
    if (!got) state.SkipWithError("read");
    benchmark::DoNotOptimize(got);
  }
  ::close(fd);
  ::unlink(path);
  state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
}
BENCHMARK(BM_ReadRegular)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
