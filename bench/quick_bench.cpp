#include <benchmark/benchmark.h>

#include <string>

#include "internal/quick/quick.h"

namespace {

// One Run of a thousand values; the figure is values per second, the value
// source and its list cache made afresh by each Run as a front end's call does.
void RunOf(benchmark::State& state, const char* generator, const char* locale) {
  vesk::quick::Request req;
  req.Generator = generator;
  req.Locale = locale;
  req.Seed = "benchmark seed";
  req.Count = state.range(0);
  for (auto _ : state) {
    auto values = vesk::quick::Run(req);
    if (!values) {
      state.SkipWithError(values.error().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * req.Count);
}

BENCHMARK_CAPTURE(RunOf, first_name, "first_name", "en-US")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, last_name_pl, "last_name", "pl-PL")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, email_pl, "email", "pl-PL")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, pesel, "pesel", "pl-PL")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, iban, "iban", "en-US")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, uuid, "uuid", "en-US")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, password, "password", "en-US")->Arg(1000);
BENCHMARK_CAPTURE(RunOf, sku, "sku", "en-US")->Arg(1000);
// The most the window shows at once.
BENCHMARK_CAPTURE(RunOf, uuid_most_shown, "uuid", "en-US")->Arg(vesk::quick::MostShownAtOnce);

}  // namespace
