// Reading a CSV file handed in: the survey and the second pass over a large
// file (about 200 MB, made once in a temporary folder), and a file of 16384
// columns through the survey, the second pass and the column inference. Peak
// resident memory (getrusage) is reported beside each.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "internal/adapter/infer/infer.h"
#include "internal/adapter/sourcecsv/sourcecsv.h"
#include "internal/adapter/values/values.h"

namespace {

namespace fs = std::filesystem;
using vesk::sourcecsv::Open;

// Returns a default status at every poll, so nothing asks a survey or an inference to stop early
// and the whole work is timed.
class Never final : public vesk::corrupt::Halt {
 public:
  vesk::fault::Status Stopped() override { return {}; }
};

// An eleven-digit number with a PESEL check digit for a date in 1950 to 1999.
std::string Pesel(int64_t i) {
  // Ten digits come from snprintf, then the check digit and the terminator fill the last two
  // places. Days stay within 1 to 28, so the date exists in every month, and years 50 to 99 need
  // no century offset in the month.
  char d[12];
  std::snprintf(d, sizeof d, "%02d%02d%02d%04d", static_cast<int>(50 + i % 50), static_cast<int>(1 + i % 12),
                static_cast<int>(1 + i % 28), static_cast<int>((i * 7919) % 10000));
  static const int w[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int k = 0; k < 10; ++k) sum += (d[k] - '0') * w[k];
  // The outer remainder turns a 10 into 0. For i = 0 the digits 5001010000 give the sum 17 and the
  // check digit 3; for i = 1 the digits 5102027919 give 190, so 10 - 0 becomes 0 and the number is
  // 51020279190.
  d[10] = static_cast<char>('0' + (10 - sum % 10) % 10);
  d[11] = '\0';
  return d;
}

std::string DateOf(int64_t i) {
  char d[11];
  // Uses the same year, month and day terms as Pesel, so both agree for one i: i = 1 gives
  // 1951-02-02 beside a number starting 510202.
  std::snprintf(d, sizeof d, "19%02d-%02d-%02d", static_cast<int>(50 + i % 50), static_cast<int>(1 + i % 12),
                static_cast<int>(1 + i % 28));
  return d;
}

// The files, made on first use and removed when the program ends.
class Files {
 public:
  static Files& Get() {
    // Built at the first call and destroyed at normal program exit, which is when the folder and
    // both files go.
    static Files f;
    return f;
  }
  ~Files() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir_, ec);
  }
  const std::string& Large() {
    // An empty path means the file is not made yet, so a run filtered to the wide benchmarks never
    // writes the 200 MB file. The returned reference stays valid as long as the singleton does.
    if (large_.empty()) large_ = MakeLarge();
    return large_;
  }
  const std::string& Wide() {
    if (wide_.empty()) wide_ = MakeWide();
    return wide_;
  }
  int64_t Size(const std::string& path) { return static_cast<int64_t>(fs::file_size(path)); }

 private:
  Files() {
    char pattern[] = "/tmp/vesk-sourcecsv-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }

  std::string MakeLarge() {
    const std::string path = dir_ + "/large.csv";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("id,given_name,surname,pesel,born,city,note,amount\n", out);
    std::string row;
    constexpr int64_t target = 200LL * 1000 * 1000;
    int64_t written = 0;
    // The size is tested before each row and leaves out the header, so the file ends with a whole
    // record and passes the target by less than one row.
    for (int64_t i = 1; written < target; ++i) {
      // Every third row has a quoted city with a comma inside and every tenth a note with doubled
      // quotes, so the reader meets both forms of quoting; row 30 has both at once.
      row = std::to_string(i) + ",Zofia,Kowalska-Nowak," + Pesel(i) + "," + DateOf(i) +
            (i % 3 ? ",Warszawa," : ",\"Nowy Targ, rynek\",") + (i % 10 ? "plain note" : "\"a \"\"quoted\"\" note\"") +
            "," + std::to_string(i % 100000) + ".25\n";
      std::fwrite(row.data(), 1, row.size(), out);
      written += static_cast<int64_t>(row.size());
    }
    std::fclose(out);
    return path;
  }

  // 16384 columns in a repeating set of four kinds, 200 records.
  std::string MakeWide() {
    const std::string path = dir_ + "/wide.csv";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    constexpr size_t columns = vesk::sourcecsv::MaxColumns;
    std::string line;
    for (size_t c = 0; c < columns; ++c) line += (c ? ",c" : "c") + std::to_string(c);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    for (int64_t r = 0; r < 200; ++r) {
      line.clear();
      for (size_t c = 0; c < columns; ++c) {
        if (c) line += ',';
        // The four neighbouring columns of a group share one i, so the number, the letter and the
        // date in them describe the same person. Record 2, column 9 gives 2 * 31 + 9 / 4 = 64, and
        // columns 8 to 11 all use it.
        const int64_t i = r * 31 + static_cast<int64_t>(c / 4);
        switch (c % 4) {
          case 0: line += Pesel(i); break;
          // The tenth digit of a PESEL carries the sex, odd for male: 51020279190 has 9 there and
          // yields M.
          case 1: line += (std::stoi(Pesel(i).substr(9, 1)) % 2) ? "M" : "K"; break;
          case 2: line += DateOf(i); break;
          default: line += "v" + std::to_string(i % 977); break;
        }
      }
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return path;
  }

  std::string dir_;
  std::string large_;
  std::string wide_;
};

void PeakMemory(benchmark::State& state) {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in KiB. It is a high-water mark of the whole process, so a benchmark run
  // after a hungrier one reports at least that one's peak; filter to a single benchmark to compare
  // figures.
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

int64_t ReadAll(vesk::sourcecsv::File& f) {
  vesk::dataset::Record r;
  int64_t n = 0;
  for (;;) {
    // An error and a false result both end the loop, so the count is of the records read up to
    // that point. One Record is reused for all of them.
    auto got = f.Next(r);
    if (!got || !*got) break;
    benchmark::DoNotOptimize(r.Values.data());
    ++n;
  }
  return n;
}

void BM_SurveyLarge(benchmark::State& state) {
  const std::string& path = Files::Get().Large();
  Never halt;
  for (auto _ : state) {
    auto f = Open(path, ',', halt);
    if (!f) state.SkipWithError(f.error().Text().c_str());
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(state.iterations() * Files::Get().Size(path));
  PeakMemory(state);
}
BENCHMARK(BM_SurveyLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SecondPassLarge(benchmark::State& state) {
  const std::string& path = Files::Get().Large();
  Never halt;
  // Opening stays outside the timed loop, so the survey's cost is not counted in the second pass.
  auto f = Open(path, ',', halt);
  if (!f) {
    state.SkipWithError(f.error().Text().c_str());
    return;
  }
  int64_t records = 0;
  for (auto _ : state) records = ReadAll(*f);
  state.SetBytesProcessed(state.iterations() * Files::Get().Size(path));
  state.counters["records"] = static_cast<double>(records);
  PeakMemory(state);
}
BENCHMARK(BM_SecondPassLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WideBothPasses(benchmark::State& state) {
  const std::string& path = Files::Get().Wide();
  Never halt;
  for (auto _ : state) {
    auto f = Open(path, ',', halt);
    if (!f) {
      state.SkipWithError(f.error().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(ReadAll(*f));
  }
  state.SetBytesProcessed(state.iterations() * Files::Get().Size(path));
  PeakMemory(state);
}
BENCHMARK(BM_WideBothPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideInference(benchmark::State& state) {
  const std::string& path = Files::Get().Wide();
  Never halt;
  auto f = Open(path, ',', halt);
  if (!f) {
    state.SkipWithError(f.error().Text().c_str());
    return;
  }
  // The value source and its schemes are prepared once, leaving only the inference in the timed
  // loop.
  const auto source = vesk::values::New("pl-PL", "bench");
  const auto schemes = source.Schemes();
  size_t relations = 0;
  for (auto _ : state) {
    // Works from the table and samples held by the opened file; this benchmark never calls Next.
    auto schema = vesk::infer::From(f->Table(), f->Samples(), schemes, halt);
    if (!schema) {
      state.SkipWithError(schema.error().Text().c_str());
      return;
    }
    relations = schema->Relations().size();
  }
  state.counters["relations"] = static_cast<double>(relations);
  PeakMemory(state);
}
BENCHMARK(BM_WideInference)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
