/*
 * Times the JSON writer and parser on the same thousand made-up rows. The writing cases stream row
 * objects into a sink that only counts bytes, once per style and layout. The parsing case first
 * writes all rows into one array in memory and then parses that text again in each iteration.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/adapter/json/reader.h"
#include "internal/adapter/json/writer.h"

namespace {

using vesk::json::Style;
using vesk::json::Writer;

// Member names in the order of the cells in Rows(); the two are paired by index, so a column added
// to one must be added to the other.
const std::vector<std::string>& Columns() {
  static const std::vector<std::string> c = {"id", "given_name", "surname", "street", "born", "note", "iban"};
  return c;
}

// Mixes plain text with text that is harder to write: every third row has angle brackets in its
// street, every tenth quotes and a tab in its note. Row 30 has both, row 31 neither.
std::vector<std::vector<std::string>> Rows() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back({std::to_string(100000 + i), "Zo\xc5\x9b" "ka", "Kowalska-Nowak",
                    i % 3 ? "ul. D\xc5\x82uga 12" : "ul. D\xc5\x82uga 12 <m. 4>", "2024-01-31",
                    i % 10 ? "plain note" : "a \"quoted\"\tnote", "PL61109010140000071219812874"});
  }
  return rows;
}

// One record object per row, in the dataset's layout of members.
void Write(benchmark::State& state, Style style, vesk::json::Layout layout) {
  const auto rows = Rows();
  size_t bytes = 0;
  Writer w([&](std::string_view b) -> vesk::fault::Status {
    bytes += b.size();
    benchmark::DoNotOptimize(b.data());
    return {};
  }, style, std::move(layout));
  // One iteration writes one row, starting over after the thousandth.
  size_t i = 0;
  for (auto _ : state) {
    const auto& row = rows[i++ % rows.size()];
    w.BeginObject();
    for (size_t c = 0; c < row.size(); ++c) {
      w.Key(Columns()[c]);
      w.String(row[c]);
    }
    w.EndObject();
  }
  (void)w.Flush();
  // Read after the flush, so that bytes the writer still held are counted too.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteDatasetRowsIndented(benchmark::State& state) { Write(state, Style::Dataset, {"  ", "  "}); }
void BM_WriteDocumentRowsCompact(benchmark::State& state) { Write(state, Style::Document, {}); }
BENCHMARK(BM_WriteDatasetRowsIndented);
BENCHMARK(BM_WriteDocumentRowsCompact);

void BM_ParseRows(benchmark::State& state) {
  // Given no sink, this writer keeps its text until Take hands it over.
  Writer w(Style::Document, {"", "  "});
  w.BeginArray();
  for (const auto& row : Rows()) {
    w.BeginObject();
    for (size_t c = 0; c < row.size(); ++c) {
      w.Key(Columns()[c]);
      w.String(row[c]);
    }
    w.EndObject();
  }
  w.EndArray();
  const std::string text = w.Take();
  for (auto _ : state) {
    auto doc = vesk::json::Parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // The 1000 is the row count of Rows() and must change with it.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParseRows);

}  // namespace
