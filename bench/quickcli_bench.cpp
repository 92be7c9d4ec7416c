// Values of quick through the whole command: flags, check, production and
// the gathered writes to a standard output that takes everything.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/cli/cli.h"

namespace {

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

long peakKilobytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Command(benchmark::State& state, const char* generator, const char* locale) {
  const int64_t count = state.range(0);
  auto out = std::make_shared<Discard>();
  vesk::cli::Environment env;
  env.Args = {"quick", generator, "--locale", locale, "--seed", "benchmark seed", "--count", std::to_string(count)};
  env.Stdout = out;
  env.Stderr = std::make_shared<Discard>();
  const long before = peakKilobytes();
  for (auto _ : state) {
    if (const int code = vesk::cli::Run(env); code != 0) {
      state.SkipWithError("quick did not succeed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(static_cast<int64_t>(out->written));
  state.counters["bytes_per_write"] = static_cast<double>(out->written) / static_cast<double>(out->writes);
  // Peak memory grows with the list caches, never with the count.
  state.counters["peak_growth_kB"] = static_cast<double>(peakKilobytes() - before);
}

BENCHMARK_CAPTURE(Command, pesel, "pesel", "pl-PL")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, iban, "iban", "en-US")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, uuid, "uuid", "en-US")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, email_pl, "email", "pl-PL")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, first_name, "first_name", "en-US")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, sku, "sku", "en-US")->Arg(100000)->Unit(benchmark::kMillisecond);
// Ten times the count: the same rate and no more memory.
BENCHMARK_CAPTURE(Command, pesel_million, "pesel", "pl-PL")->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
