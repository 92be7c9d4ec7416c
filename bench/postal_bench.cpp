/*
 * Times the postal list from a cold start down to single queries. The order matters: benchmarks
 * run as registered, and the first one needs a process in which the later ones have not yet loaded
 * anything. After it the stages are timed apart, parsing alone and then parsing with the building
 * of a register, followed by queries on a Postal made before the loop.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>

#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/adapter/provider/corpus/files.h"
#include "internal/adapter/provider/us/postal.h"

namespace {

using namespace vesk;

// In KiB on Linux. The mark does not fall when memory is freed, so a difference of two readings
// shows growth past the earlier peak and not the memory in use.
long MaxRSSKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// What the programs pay once while they start: the postal list loaded and
// parsed, the entries split and every index built. Runs first and once, in a
// process where nothing is cached yet.
void BM_FirstStartPostal(benchmark::State& state) {
  const long before = MaxRSSKiB();
  for (auto _ : state) benchmark::DoNotOptimize(us::StartPostal());
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(MaxRSSKiB() - before);
}
BENCHMARK(BM_FirstStartPostal)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string_view PostalFile() { return *corpus::files::Read("en-US/postal-places.txt"); }

// The same steps again, repeated.
void BM_CorpusParsePostal(benchmark::State& state) {
  const auto content = PostalFile();
  for (auto _ : state) benchmark::DoNotOptimize(corpus::parse(content));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_CorpusParsePostal)->Unit(benchmark::kMicrosecond);

void BM_CorpusLoadCached(benchmark::State& state) {
  // The first load is made outside the loop, so the timed calls find the list already loaded.
  corpus::Load("en-US", "last-names");
  for (auto _ : state) benchmark::DoNotOptimize(corpus::Load("en-US", "last-names"));
}
BENCHMARK(BM_CorpusLoadCached);

void BM_PostalRegisterBuild(benchmark::State& state) {
  const auto content = PostalFile();
  for (auto _ : state) {
    const auto lines = corpus::parse(content);
    auto entries = us::postalEntriesOf(corpus::Listing{lines, true});
    // The entries are moved into the register, so the build is not charged for a second copy of
    // them.
    auto reg = std::make_unique<us::PostalRegister>(std::move(*entries));
    benchmark::DoNotOptimize(reg->postalCodesByRegion.size());
    // The programs never free the register, so its teardown is not timed.
    state.PauseTiming();
    // Freed by hand inside the pause; left to the end of the body, the register would be torn down
    // with the clock running.
    reg.reset();
    state.ResumeTiming();
  }
  // The registers built above are gone by now, so the number of entries comes from the program's
  // shared one.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * us::Register().postalRegistry.size()));
}
BENCHMARK(BM_PostalRegisterBuild)->Unit(benchmark::kMillisecond);

void BM_PostalGenerate(benchmark::State& state) {
  const us::Postal postal;
  // The city and region are agreed beforehand, so the timed call is for a code that has a place to
  // match.
  const provider::Request base{seed::Source("bench"), seed::Coordinate{"people", 0, "zip", "value"},
                               provider::NewAgreement({{"city", "Springfield"}, {"region", "IL"}})};
  provider::Request req = base;
  for (auto _ : state) {
    // Moves to a new row before the call, so the first code is for row 1 and no coordinate is
    // asked twice in a run.
    ++req.At.Row;
    benchmark::DoNotOptimize(postal.Generate(req));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostalGenerate);

void BM_PostalPlaceFor(benchmark::State& state) {
  const us::Postal postal;
  for (auto _ : state) benchmark::DoNotOptimize(postal.PlaceFor("62704"));
}
BENCHMARK(BM_PostalPlaceFor);

void BM_PostalWithDifferentPlace(benchmark::State& state) {
  const us::Postal postal;
  for (auto _ : state) benchmark::DoNotOptimize(postal.WithDifferentPlace("10001"));
}
BENCHMARK(BM_PostalWithDifferentPlace);

}  // namespace
