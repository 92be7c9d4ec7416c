// Values of quick leave through gathered writes; this is their cost per value.
#include <benchmark/benchmark.h>

#include "internal/cli/channels.h"

namespace {

// Keeps only totals, so the number of gathered writes can be compared with the number of values.
class Discard final : public vesk::cli::Writer {
 public:
  vesk::fault::Status Write(std::string_view bytes) override {
    written += bytes.size();
    ++writes;
    return {};
  }
  size_t written = 0;
  size_t writes = 0;
};

void BM_EmitBatched(benchmark::State& state) {
  const std::string value(static_cast<size_t>(state.range(0)), '7');
  Discard sink;
  vesk::cli::streams s;
  s.data = &sink;
  for (auto _ : state) s.emitBatched(value);
  // Values may still wait in the batch when the loop ends; flushing before the totals are read
  // lets them count too.
  s.flushBatch();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(sink.written));
  state.counters["writes"] = static_cast<double>(sink.writes);
}
BENCHMARK(BM_EmitBatched)->Arg(11)->Arg(40);

}  // namespace
