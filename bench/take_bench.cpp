// Damaging a CSV file of about 100 MB handed in: the survey and inference of
// Open, and whole runs of Corrupt into a copy with its manifest on the real
// disk, at the default share of rows and at every row. The file is made once
// in a temporary folder and removed at exit.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/take/take.h"

namespace {

using namespace vesk;
namespace fs = std::filesystem;

constexpr int64_t kTargetBytes = 100LL * 1000 * 1000;

// Its default status never asks for a stop, so Open and Corrupt run to their end.
struct Never final : corrupt::Halt {
  fault::Status Stopped() override { return {}; }
};

int64_t PeakRSSBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // ru_maxrss is in KiB on Linux. The peak never falls during the process, so later benchmarks
  // also show what earlier ones reached.
  return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

// Writes the month as given, without the offset a PESEL uses for other centuries, so the year has
// to lie in 1900 to 1999. Pesel(1950, 1, 1, 0) sums to 17 and gives 50010100003.
std::string Pesel(int year, int month, int day, int serial) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%04d", year % 100, month, day, serial % 10000);
  static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += (digits[i] - '0') * weights[i];
  return std::string(digits, 10) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The people file together with its folder, row count and size. The constructor writes everything,
// and the destructor removes the folder with the output of the runs, which lies inside it.
struct Source {
  fs::path dir;
  std::string path;
  int64_t rows = 0;
  int64_t bytes = 0;

  Source() {
    // mkdtemp writes the chosen name over the X characters, so the template has to be a modifiable
    // string.
    std::string tmpl = (fs::temp_directory_path() / "vesk-take-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    path = (dir / "people.csv").string();
    static const char* first[] = {"Anna", "Piotr", "Maria", "Jan", "Zofia", "Tomasz", "Ewa", "Marek"};
    static const char* last[] = {"Nowak", "Kowalski", "Wiśniewska", "Wójcik", "Kamińska", "Lewandowski"};
    static const char* cities[] = {"Kraków", "Gdańsk", "Łódź", "Poznań", "Lublin", "Wrocław", "Szczecin"};
    // A local stream, closed when the constructor returns, so the file is complete before File()
    // hands out the source.
    std::ofstream out(path, std::ios::binary);
    std::string line = "id,pesel,first_name,last_name,email,city,amount\n";
    out << line;
    bytes = static_cast<int64_t>(line.size());
    while (bytes < kTargetBytes) {
      const int i = static_cast<int>(rows);
      // Every column follows from i, so the file has the same content on each run. Row 0 begins
      // 1,50010100003,Anna,Nowak and ends in the amount 0.10; the fraction runs from 10 to 99 and
      // so has two digits throughout.
      line = std::to_string(i + 1) + "," + Pesel(1950 + i % 50, 1 + i % 12, 1 + i % 28, i) + "," + first[i % 8] +
             "," + last[i % 6] + ",user" + std::to_string(i) + "@example.com," + cities[i % 7] + "," +
             std::to_string(i % 9973) + "." + std::to_string(10 + i % 90) + "\n";
      out << line;
      bytes += static_cast<int64_t>(line.size());
      ++rows;
    }
  }
  ~Source() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Source& File() {
  // Written at the first call and shared by all benchmarks here; they call File() before their
  // timed loops, so making it is not measured.
  static const Source s;
  return s;
}

take::Settings SettingsFor(const Source& s, const char* rows) {
  take::Settings t = take::Defaults();
  t.Out = (s.dir / "out").string();
  t.Layers = {"L3", "UNI"};
  t.Rows = rows;
  t.Seed = "bench";
  // Every iteration and both shares of rows write to the same out folder, so a run has to be
  // allowed to replace the one before.
  t.Overwrite = true;
  t.Manifest = "csv";
  return t;
}

void Figures(benchmark::State& state, const Source& s) {
  state.SetItemsProcessed(state.iterations() * s.rows);
  state.SetBytesProcessed(state.iterations() * s.bytes);
  // kIsRate divides by the elapsed time, so the counter is given the total over all iterations and
  // not the rows of one file.
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(s.rows) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(s.bytes) / 1e6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_RSS_MiB"] = static_cast<double>(PeakRSSBytes()) / (1024.0 * 1024.0);
  state.counters["rows"] = static_cast<double>(s.rows);
}

// The survey (first reading) and the column inference.
void BM_Open(benchmark::State& state) {
  const Source& s = File();
  const auto settings = SettingsFor(s, "5%");
  Never never;
  for (auto _ : state) {
    auto opened = take::Open(s.path, settings, never);
    if (!opened) {
      state.SkipWithError(opened.error().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(opened->Table().Rows);
  }
  Figures(state, s);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The second reading, damage, the copy, the manifest and its CSV export,
// committed; the argument is the share of rows in percent.
void BM_Corrupt(benchmark::State& state) {
  const Source& s = File();
  const std::string rows = std::to_string(state.range(0)) + "%";
  const auto settings = SettingsFor(s, rows.c_str());
  const auto described = catalogyaml::Load();
  Never never;
  // The source is opened once, outside the timed loop, and each iteration damages it from the same
  // opened object, so the survey and inference are left out of these figures.
  auto opened = take::Open(s.path, settings, never);
  if (!described || !opened) {
    state.SkipWithError("cannot open the source");
    return;
  }
  int64_t applied = 0;
  int64_t manifestBytes = 0;
  for (auto _ : state) {
    auto done = opened->Corrupt(settings, *described, never, std::chrono::system_clock::now());
    if (!done) {
      state.SkipWithError(done.error().Text().c_str());
      return;
    }
    applied = done->Counts.Applied;
    // Read after a successful run, with the last iteration's size reported. file_size throws here
    // if the manifest is not at that path.
    manifestBytes = static_cast<int64_t>(fs::file_size(s.dir / "out" / "expectation-manifest.json"));
  }
  Figures(state, s);
  state.counters["applied"] = static_cast<double>(applied);
  state.counters["manifest_MB"] = static_cast<double>(manifestBytes) / 1e6;
}
// Real time is used because the CPU time of the main thread would leave out waiting for the disk.
BENCHMARK(BM_Corrupt)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
