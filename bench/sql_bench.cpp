// INSERT writing throughput of the SQL writer: many rows of a six-column
// table, a few values needing escapes, into a file that discards its bytes.
#include <benchmark/benchmark.h>

#include "internal/adapter/format/sql_writer.h"

namespace {

using namespace vesk;

// Hands out writers that throw their bytes away and only add up the lengths, so the disk has no
// part in the figures. Each File points at the counter of the Discard that made it, which must
// therefore outlive its writers.
struct Discard final : format::Files {
  struct File final : format::WriteCloser {
    int64_t* bytes;
    fault::Result<size_t> Write(std::string_view b) override {
      *bytes += static_cast<int64_t>(b.size());
      // Reports the full length as written, so the SQL writer never sees a short write.
      return b.size();
    }
    fault::Status Close() override { return {}; }
  };
  int64_t bytes = 0;
  fault::Result<std::shared_ptr<format::WriteCloser>> Create(std::string_view) override {
    auto f = std::make_shared<File>();
    f->bytes = &bytes;
    return std::shared_ptr<format::WriteCloser>(f);
  }
};

void BM_SqlInsert(benchmark::State& state) {
  // The argument picks the dialect, 0 to 3; the range at the registration has to match these
  // branches, since a larger number also falls to sqlite.
  const std::string dialectName = state.range(0) == 0   ? "postgresql"
                                  : state.range(0) == 1 ? "mysql"
                                  : state.range(0) == 2 ? "sqlserver"
                                                        : "sqlite";
  recipe::Recipe rec;
  rec.Output.Format = "sql";
  rec.Output.Dialect = dialectName;
  recipe::Entity e;
  e.Name = "customer";
  for (const char* name : {"id", "given", "surname", "email", "note", "joined"}) {
    recipe::Field f;
    f.Name = name;
    f.Type = "string";
    e.Fields.push_back(f);
  }
  rec.Entities = {e};
  dataset::Table table;
  table.Entity = e.Name;
  table.Columns = e.FieldNames();
  // One row in eight carries a quote, one in sixteen a line feed.
  std::vector<dataset::Record> rows(64);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Of the 64 rows, 8 carry a quote and 4 a line feed; row 0 carries both.
    rows[i].Values = {std::to_string(100000 + i), "Katarzyna", i % 8 == 0 ? "O'Brien" : "Kowalska",
                      "k.kowalska" + std::to_string(i) + "@example.com",
                      i % 16 == 0 ? "first line\nsecond line" : "a short remark", "2021-06-15"};
  }
  int64_t written = 0, bytes = 0;
  for (auto _ : state) {
    // A new counter and a new writer for each iteration, so every one starts its output from the
    // beginning and its byte count from zero.
    Discard files;
    auto w = format::NewSQL(files, rec, nullptr);
    (void)(*w)->Begin(table);
    // Repeats the same 64 prepared records 1000 times, 64,000 rows an iteration, so building
    // records is not timed. The ids therefore repeat in the output.
    for (int rep = 0; rep < 1000; ++rep) {
      for (const auto& r : rows) (void)(*w)->Write(r);
    }
    (void)(*w)->End(table);
    (void)(*w)->Finish();
    written += 1000 * static_cast<int64_t>(rows.size());
    // Added after End and Finish, so whatever the writer puts out in those calls is counted too.
    bytes += files.bytes;
  }
  state.SetItemsProcessed(written);
  state.SetBytesProcessed(bytes);
  state.SetLabel(dialectName);
}
BENCHMARK(BM_SqlInsert)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
