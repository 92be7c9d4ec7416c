/*
 * Times the international code schemes in two ways: making values and judging them. Generation is
 * a template over the concrete scheme type, while validation goes through the Provider interface
 * and first fills a pool of values with the scheme's own Generate. Both use the same seed text and
 * column coordinate, so the pool holds the values of the first 1024 rows.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"

namespace {

using vesk::provider::Request;

// One value a row, each at its own coordinate, as a generation run asks.
template <class Scheme>
void BM_Generate(benchmark::State& state, const Scheme& scheme) {
  Request r{vesk::seed::Source("benchmark seed"), vesk::seed::Coordinate{"customers", 0, "code", "value"}, {}};
  size_t bytes = 0;
  for (auto _ : state) {
    auto v = scheme.Generate(r);
    // The result is dereferenced without a test, so a scheme used here must give a value for every
    // row.
    bytes += v->size();
    benchmark::DoNotOptimize(v);
    ++r.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

const vesk::intl::IBAN kIBAN;
const vesk::intl::BIC kBIC("PL");
const vesk::intl::Card kCard;
const vesk::intl::EAN kEAN;
const vesk::intl::IMEI kIMEI;
const vesk::intl::ISBN kISBN;
const vesk::intl::VIN kVIN;
const vesk::intl::UUID kUUID;

BENCHMARK_CAPTURE(BM_Generate, iban, kIBAN);
BENCHMARK_CAPTURE(BM_Generate, bic, kBIC);
BENCHMARK_CAPTURE(BM_Generate, card, kCard);
BENCHMARK_CAPTURE(BM_Generate, ean, kEAN);
BENCHMARK_CAPTURE(BM_Generate, imei, kIMEI);
BENCHMARK_CAPTURE(BM_Generate, isbn, kISBN);
BENCHMARK_CAPTURE(BM_Generate, vin, kVIN);
BENCHMARK_CAPTURE(BM_Generate, uuid, kUUID);

// Judging a column of values, as the damage engine and the inference do.
void BM_Validate(benchmark::State& state, const vesk::provider::Provider& scheme) {
  // Made before the timed loop, so only Validate is measured.
  std::vector<std::string> values;
  for (int64_t row = 0; row < 1024; ++row) {
    const Request r{vesk::seed::Source("benchmark seed"), vesk::seed::Coordinate{"customers", row, "code", "value"},
                    {}};
    values.push_back(*scheme.Generate(r));
  }
  size_t i = 0;
  for (auto _ : state) {
    // Goes round the pool: iteration 1023 takes the last value and 1024 the first again.
    benchmark::DoNotOptimize(scheme.Validate(values[i++ % values.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Validate, iban, kIBAN);
BENCHMARK_CAPTURE(BM_Validate, card, kCard);
BENCHMARK_CAPTURE(BM_Validate, isbn, kISBN);
BENCHMARK_CAPTURE(BM_Validate, vin, kVIN);
BENCHMARK_CAPTURE(BM_Validate, uuid, kUUID);

}  // namespace
