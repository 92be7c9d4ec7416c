#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/values/values.h"

namespace {

using vesk::generate::Request;

const vesk::values::Source kSource = vesk::values::New("en-US", "benchmark seed");

// One value a row, each at its own coordinate, as a generation run asks.
void Run(benchmark::State& state, Request req) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto v = kSource.Produce(req);
    if (!v) {
      state.SkipWithError(v.error().Text().c_str());
      return;
    }
    bytes += v->size();
    benchmark::DoNotOptimize(v);
    ++req.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

Request Ask(std::string generator, std::string type = {}) {
  Request r;
  r.Generator = std::move(generator);
  r.Type = std::move(type);
  r.At = vesk::seed::Coordinate{"customers", 0, "code", "value"};
  r.Unit = "characters";
  return r;
}

void BM_Generator(benchmark::State& state, const char* name) { Run(state, Ask(name)); }

BENCHMARK_CAPTURE(BM_Generator, pesel, "pesel");
BENCHMARK_CAPTURE(BM_Generator, nip, "nip");
BENCHMARK_CAPTURE(BM_Generator, regon, "regon");
BENCHMARK_CAPTURE(BM_Generator, pl_id_card, "pl_id_card");
BENCHMARK_CAPTURE(BM_Generator, ssn, "ssn");
BENCHMARK_CAPTURE(BM_Generator, aba, "aba");
BENCHMARK_CAPTURE(BM_Generator, postal_code, "postal_code");
BENCHMARK_CAPTURE(BM_Generator, iban, "iban");
BENCHMARK_CAPTURE(BM_Generator, bic, "bic");
BENCHMARK_CAPTURE(BM_Generator, vin, "vin");
BENCHMARK_CAPTURE(BM_Generator, ean, "ean");
BENCHMARK_CAPTURE(BM_Generator, imei, "imei");
BENCHMARK_CAPTURE(BM_Generator, isbn, "isbn");
BENCHMARK_CAPTURE(BM_Generator, card, "card");
BENCHMARK_CAPTURE(BM_Generator, uuid, "uuid");
BENCHMARK_CAPTURE(BM_Generator, currency, "currency");

// A list fitted to a limit: one cache look-up under the lock, then the draw.
void BM_CardWithinLimit(benchmark::State& state) {
  Request r = Ask("card");
  r.MaxLength = 15;
  r.HasMaxLength = true;
  Run(state, r);
}
BENCHMARK(BM_CardWithinLimit);

void BM_Typed(benchmark::State& state, const char* type) { Run(state, Ask("", type)); }
BENCHMARK_CAPTURE(BM_Typed, integer, "integer");
BENCHMARK_CAPTURE(BM_Typed, decimal, "decimal");
BENCHMARK_CAPTURE(BM_Typed, uuid, "uuid");

void BM_BoundedDecimal(benchmark::State& state) {
  Request r = Ask("", "decimal");
  r.MinValue = "-1000.5";
  r.MaxValue = "99999.99";
  Run(state, r);
}
BENCHMARK(BM_BoundedDecimal);

void BM_ListedValues(benchmark::State& state) {
  Request r = Ask("");
  r.Values = {"new", "active", "suspended", "closed"};
  Run(state, r);
}
BENCHMARK(BM_ListedValues);

}  // namespace
