// A whole damage run over a million rows with the embedded catalog and this
// build's Unicode mutators: selector, engine, damaging writer, the manifest
// encoded line by line and a Markdown export. The file set's disk drops the
// bytes and counts them, so the figure is the run's and not the disk's.
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/damage/damage.h"

namespace {

using namespace vesk;
namespace fs = std::filesystem;

// Files are made for real; what is written to them is only counted.
struct Counting final : store::Disk {
  // CreateNew overwrites the entry when a descriptor number comes back, so later writes count for
  // the new path while the old path keeps its total in bytes.
  std::map<int, std::string> open;        // descriptor -> path; descriptors are reused
  std::map<std::string, int64_t> bytes;  // by path
  std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode) override {
    auto fd = store::Disk::CreateNew(path, mode);
    if (fd) open[*fd] = path;
    return fd;
  }
  // Reports success without touching the descriptor, so the real file stays empty and its size on
  // disk says nothing about the run.
  std::error_code Write(int fd, std::string_view b) override {
    bytes[open[fd]] += static_cast<int64_t>(b.size());
    return {};
  }
  // The bytes of the file whose temporary path holds name.
  int64_t Of(std::string_view name) const {
    // Adds up every path whose file name contains the given text, because a temporary name may
    // have more around it; no match gives 0. The extension has to be part of the text to tell the
    // manifest from its export.
    int64_t n = 0;
    for (const auto& [path, b] : bytes)
      if (fs::path(path).filename().string().find(name) != std::string::npos) n += b;
    return n;
  }
};

struct Nowhere final : generate::Writer {
  fault::Status Begin(const dataset::Table&) override { return {}; }
  fault::Status End(const dataset::Table&) override { return {}; }
  fault::Status Finish() override { return {}; }
  fault::Status Write(const dataset::Record& r) override {
    benchmark::DoNotOptimize(r.Values.data());
    return {};
  }
};

// Answers null for every name, so a run here has no scheme provider to work with.
struct NoSchemes final : damage::Providers {
  std::shared_ptr<const provider::Provider> ProviderNamed(std::string_view) const override { return nullptr; }
};

struct View final : recipe::SchemaView {
  std::vector<recipe::FieldInfo> fields;
  std::vector<std::string> EntityNames() const override { return {"people"}; }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view) const override { return fields; }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view) const override { return {}; }
};

// Linux gives ru_maxrss in kilobytes, hence the factor 1024. It is the high-water mark of the
// whole process and never falls, so a later case also shows the peak of an earlier one.
int64_t PeakRSSBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

// A run of 1,000,000 rows at the share of rows given in percent.
void BM_DamageRun(benchmark::State& state) {
  constexpr int64_t kRows = 1'000'000;
  // Loaded once, outside the timed loop; each pass gets a copy through the ask.
  const auto described = catalogyaml::Load();
  if (!described) {
    state.SkipWithError(described.error().Text().c_str());
    return;
  }
  auto view = std::make_shared<View>();
  for (const char* name : {"name", "city", "note"}) {
    recipe::FieldInfo f;
    f.Name = name;
    f.Type = "string";
    view->fields.push_back(f);
  }
  dataset::Table table;
  table.Entity = "people";
  table.Columns = {"name", "city", "note"};
  table.Rows = kRows;

  int64_t manifestBytes = 0, exportBytes = 0, requested = 0;
  for (auto _ : state) {
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // buffer; the result is then copied into dir.
    std::string tmpl = (fs::temp_directory_path() / "vesk-damagerun-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    // Declared before the set that works through it, and the set before the run that is given its
    // address, so they are destroyed in the opposite order.
    Counting disk;
    store::Set set = store::New(dir, false, disk);

    damage::Ask ask;
    ask.Files = &set;
    ask.Next = std::make_shared<Nowhere>();
    ask.Described = *described;
    ask.Schema = view;
    ask.Policy.Layers = {"UNI"};
    ask.Policy.Rows = std::to_string(state.range(0)) + "%";
    ask.Seed = "bench";
    ask.Schemes = std::make_shared<NoSchemes>();
    ask.Form = "markdown";
    ask.WidestRows = kRows;
    auto run = damage::Start(ask);
    if (!run) {
      state.SkipWithError(run.error().Text().c_str());
      break;
    }
    auto w = run->Writer();
    (void)w->Begin(table);
    dataset::Record r;
    for (int64_t i = 0; i < kRows; ++i) {
      // The row number makes each name different, and the letters outside ASCII give the Unicode
      // mutators text of more than one byte per character.
      r.Values = {"Zoë Ąna " + std::to_string(i), "Łódź", "a note"};
      // The break leaves only the row loop; the calls that end the table and the run still follow.
      if (auto s = w->Write(r); !s) {
        state.SkipWithError(s.error().Text().c_str());
        break;
      }
    }
    (void)w->End(table);
    (void)w->Finish();
    // Filled in after the writer has finished, because RowsMutated is known only once all rows
    // have passed through it.
    manifest::Run env;
    env.GeneratedAt = "2025-03-01T10:00:00Z";
    env.Seed = "bench";
    env.Locale = "en-US";
    env.CatalogVersion = "0.1";
    env.RowsTotal = kRows;
    env.RowsMutated = run->RowsMutated();
    env.Entities = {{"people", kRows}};
    if (auto s = run->Finish(env); !s) state.SkipWithError(s.error().Text().c_str());
    requested = run->Counts().Requested;
    // The sizes are taken after run->Finish, so that output written while finishing is included,
    // and copied to outer variables because disk lives for one pass only.
    manifestBytes = disk.Of("expectation-manifest.json");
    exportBytes = disk.Of("expectation-manifest.md");
    set.Discard();
    fs::remove_all(dir);
  }
  // kIsRate divides the total of rows by the measured time; the counters below are plain values
  // from the last pass.
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
  state.counters["defects"] = static_cast<double>(requested);
  state.counters["manifest_MB"] = static_cast<double>(manifestBytes) / 1048576.0;
  state.counters["export_MB"] = static_cast<double>(exportBytes) / 1048576.0;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRSSBytes()) / 1048576.0;
}
// One pass for each share, 5% and 100%, so the counters describe exactly the run that was timed.
BENCHMARK(BM_DamageRun)->Arg(5)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
