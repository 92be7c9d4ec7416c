/*
 * Times writing and reading comma-separated rows held in memory. The write cases pass one row at a
 * time to a writer whose output is only counted, one case for each quoting mode. The read case
 * first writes the same 1000 rows into one string, then parses that string from its start on each
 * pass. Rows are built before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/adapter/csv/csv.h"

namespace {

using vesk::csv::Quoting;
using vesk::csv::Writer;

// Rows like a generated customers table: numbers, names, an address with a
// comma now and then, and a note that needs quoting in one row of ten.
std::vector<std::vector<std::string>> Rows() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back({std::to_string(100000 + i), "Zo\xc5\x9b" "ka", "Kowalska-Nowak",
                    i % 3 ? "ul. Długa 12" : "ul. Długa 12, m. 4", "2024-01-31",
                    i % 10 ? "plain note" : "a \"quoted\" note", "PL61109010140000071219812874"});
  }
  return rows;
}

void Write(benchmark::State& state, Quoting quoting) {
  const auto rows = Rows();
  size_t bytes = 0;
  Writer w([&](std::string_view b) -> vesk::fault::Status {
    bytes += b.size();
    benchmark::DoNotOptimize(b.data());
    return {};
  }, ',', quoting);
  // Runs on past the table and wraps by the modulo, so the write with index 1000 takes row 0
  // again.
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.Write(rows[i++ % rows.size()]));
  }
  (void)w.Flush();
  // Read after the flush, so that output the writer still held is counted as well.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteDatasetRows(benchmark::State& state) { Write(state, Quoting::Dataset); }
void BM_WriteCommonRows(benchmark::State& state) { Write(state, Quoting::Common); }
BENCHMARK(BM_WriteDatasetRows);
BENCHMARK(BM_WriteCommonRows);

void BM_ReadRows(benchmark::State& state) {
  std::string text;
  {
    Writer w([&](std::string_view b) -> vesk::fault::Status {
      text += b;
      return {};
    }, ',', Quoting::Dataset);
    for (const auto& r : Rows()) (void)w.Write(r);
    (void)w.Flush();
  }
  std::vector<std::string> fields;
  for (auto _ : state) {
    size_t at = 0;
    // Hands out at most one buffer from the current position; at the end of the text n is 0, which
    // tells the reader that the input is over.
    vesk::csv::Reader r([&](std::span<char> buf) -> vesk::fault::Result<size_t> {
      const size_t n = std::min(buf.size(), text.size() - at);
      text.copy(buf.data(), n, at);
      at += n;
      return n;
    });
    while (*r.Read(fields)) benchmark::DoNotOptimize(fields.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadRows);

}  // namespace
