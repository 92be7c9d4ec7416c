#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/app/generate/draw.h"
#include "internal/app/generate/plan.h"
#include "internal/app/generate/unique.h"

// A million rows of a ten-field table through the real value source into a
// sink that keeps nothing: rows per second, and the process's peak resident
// memory, which should stay flat apart from the unique values and key texts.
// Run each case on its own (--benchmark_filter) for a peak of its own: the
// figure is the process's high-water mark.
namespace {

using namespace vesk;
using namespace vesk::generate;

class NullSink final : public Writer {
 public:
  fault::Status Begin(const dataset::Table&) override { return {}; }
  fault::Status End(const dataset::Table&) override { return {}; }
  fault::Status Finish() override { return {}; }
  fault::Status Write(const dataset::Record& r) override {
    benchmark::DoNotOptimize(r.Values.data());
    ++written;
    return {};
  }
  int64_t written = 0;
};

class Never final : public Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

double maxRSSMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

recipe::Field typed(std::string name, std::string type, std::string low = "", std::string high = "") {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.MinValue = std::move(low);
  f.MaxValue = std::move(high);
  return f;
}

recipe::Field generated(std::string name, std::string generator) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = "string";
  f.Generator = std::move(generator);
  return f;
}

// Keyed: an integer primary key and a unique uuid column; plain: neither.
recipe::Recipe orders(int64_t rows, bool keyed) {
  recipe::Entity e;
  e.Name = "order";
  e.Count = rows;
  e.HasCount = true;
  e.Fields.push_back(typed("id", "integer", "1", "1000000000000"));
  e.Fields.push_back(typed("total", "decimal", "0.50", "9999.99"));
  recipe::Field status = typed("status", "string");
  status.Values = std::vector<std::string>{"new", "paid", "sent", "returned"};
  e.Fields.push_back(status);
  recipe::Field qty = typed("qty", "integer", "1", "9");
  qty.HasEmptyShare = true;
  qty.EmptyShare = 10;
  e.Fields.push_back(qty);
  recipe::Field ref = typed("ref", "uuid");
  ref.Unique = keyed;
  e.Fields.push_back(ref);
  e.Fields.push_back(generated("account", "iban"));
  e.Fields.push_back(generated("pesel", "pesel"));
  e.Fields.push_back(generated("ean", "ean"));
  e.Fields.push_back(generated("currency", "currency"));
  e.Fields.push_back(generated("card", "card"));
  if (keyed) e.PrimaryKey = {"id"};
  recipe::Recipe rec;
  rec.Seed = "bench";
  rec.Locale = "en-US";
  rec.Entities.push_back(std::move(e));
  return rec;
}

void BM_Run(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const bool keyed = state.range(1) != 0;
  const recipe::Recipe rec = orders(rows, keyed);
  const values::Source source = values::New(rec.Locale, rec.Seed);
  Never never;
  auto plan = Prepare(rec, source, never);
  if (!plan) {
    state.SkipWithError(plan.error().Text().c_str());
    return;
  }
  const double before = maxRSSMiB();
  for (auto _ : state) {
    NullSink sink;
    if (auto s = Run(*plan, rec, source, sink, never); !s) {
      state.SkipWithError(s.error().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(sink.written);
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["max_rss_MiB_before"] = before;
  state.counters["max_rss_MiB"] = maxRSSMiB();
}

BENCHMARK(BM_Run)
    ->ArgNames({"rows", "keyed"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Claims of a unique field in row order, as the writing thread makes them:
// integers of a million-value range, so the set fills to the row count and a
// claim fails about as often as it is full, each failure drawn again. The
// second argument puts a prefix before the number, past the texts a slot
// holds itself. Nanoseconds per claim, failures counted.
void BM_UniqueClaims(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const std::string prefix = state.range(1) != 0 ? "customer-" : "";
  std::vector<std::string> draws;
  std::mt19937_64 draw(11);
  for (int64_t i = 0; i < rows * 3; ++i) draws.push_back(prefix + std::to_string(draw() % 1'000'000));
  int64_t claims = 0;
  for (auto _ : state) {
    textSet set;
    size_t next = 0;
    for (int64_t r = 0; r < rows && next < draws.size(); ++r) {
      if (state.range(2) != 0 && next + 8 < draws.size()) set.prefetch(draws[next + 8]);
      while (next < draws.size() && !set.insert(draws[next++])) ++claims;
      ++claims;
    }
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(claims);
}
BENCHMARK(BM_UniqueClaims)->ArgNames({"rows", "long", "ahead"})->Args({600'000, 0, 0})->Args({600'000, 0, 1})->Args({600'000, 1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
