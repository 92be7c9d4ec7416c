#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/produce/produce.h"

// A whole run of the people-us example at 100,000 rows into a CSV file in a
// temporary folder: planning, drawing, writing, the run note and the commit.
// Rows and bytes per second, and the process's peak resident memory, which
// should stay flat apart from the unique social security numbers.
namespace {

using namespace vesk;

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

recipe::Recipe peopleUS(int64_t rows) {
  std::ifstream in(std::string(VESK_EXAMPLES_DIR) + "/people-us.yaml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  recipeyaml::Result read = recipeyaml::Decode(text.str());
  if (!read.Problems.empty() || read.Recipe.Entities.empty()) return {};
  read.Recipe.Entities[0].Count = rows;
  return read.Recipe;
}

void BM_WholeRunPeopleUS(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const recipe::Recipe rec = peopleUS(rows);
  if (rec.Entities.empty()) {
    state.SkipWithError("people-us.yaml did not read");
    return;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "vesk-produce-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const values::Source source = values::New(rec.Locale, rec.Seed);
  Never never;
  int64_t bytes = 0;
  for (auto _ : state) {
    auto ready = produce::Prepare(rec, source, never);
    if (!ready) {
      state.SkipWithError(ready.error().Text().c_str());
      break;
    }
    auto written = ready->Write(produce::Settings{dir, true, "", {}}, never, std::chrono::system_clock::now());
    if (!written) {
      state.SkipWithError(written.error().Text().c_str());
      break;
    }
    bytes = 0;
    for (const auto& name : written->Files) bytes += static_cast<int64_t>(std::filesystem::file_size(dir + "/" + name));
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_WholeRunPeopleUS)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
