#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"

// Every allocation of the program is counted, so each benchmark can say how
// many a value costs (the value's own text included when it is longer than
// the string's inner buffer).
namespace {
std::atomic<int64_t> allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler pairs a new expression with free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using vesk::generate::Request;

const vesk::values::Source kSource = vesk::values::New("en-US", "benchmark seed");
const vesk::values::Source kPolish = vesk::values::New("pl-PL", "benchmark seed");

// Values, bytes and heap allocations per value of a run that began with
// `before` allocations counted.
void counted(benchmark::State& state, size_t bytes, int64_t before) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["allocs/value"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

// One value a row, each at its own coordinate, as a generation run asks.
void Run(benchmark::State& state, Request req, const vesk::values::Source& src = kSource) {
  // The first value fills the caches of lists; count from the second.
  if (auto first = src.Produce(req); !first) {
    state.SkipWithError(first.error().Text().c_str());
    return;
  }
  size_t bytes = 0;
  const int64_t before = allocations.load();
  for (auto _ : state) {
    auto v = src.Produce(req);
    if (!v) {
      state.SkipWithError(v.error().Text().c_str());
      return;
    }
    bytes += v->size();
    benchmark::DoNotOptimize(v);
    ++req.At.Row;
  }
  counted(state, bytes, before);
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
BENCHMARK_CAPTURE(BM_Generator, first_name, "first_name");
BENCHMARK_CAPTURE(BM_Generator, last_name, "last_name");
BENCHMARK_CAPTURE(BM_Generator, gender, "gender");
BENCHMARK_CAPTURE(BM_Generator, birth_date, "birth_date");
BENCHMARK_CAPTURE(BM_Generator, city, "city");
BENCHMARK_CAPTURE(BM_Generator, region, "region");
BENCHMARK_CAPTURE(BM_Generator, email, "email");
BENCHMARK_CAPTURE(BM_Generator, password, "password");
BENCHMARK_CAPTURE(BM_Generator, sku, "sku");

Request Agreeing(std::string generator, std::map<std::string, std::string> agreed) {
  Request r = Ask(std::move(generator));
  r.Agrees = vesk::provider::NewAgreement(std::move(agreed));
  return r;
}

// Names by the row's gender; the Polish surnames come from the derived lists.
void BM_FirstNameOfAFemaleRow(benchmark::State& state) { Run(state, Agreeing("first_name", {{"gender", "female"}})); }
BENCHMARK(BM_FirstNameOfAFemaleRow);

void BM_PolishSurname(benchmark::State& state, const char* gender) {
  Run(state, Agreeing("last_name", {{"gender", gender}}), kPolish);
}
BENCHMARK_CAPTURE(BM_PolishSurname, male, "male");
BENCHMARK_CAPTURE(BM_PolishSurname, female, "kobieta");
BENCHMARK_CAPTURE(BM_PolishSurname, unknown, "");

// A region of the row's city, its own fitted list kept by the cache.
void BM_RegionOfACity(benchmark::State& state) {
  Request r = Agreeing("region", {{"city", "Springfield"}});
  r.MaxLength = 2;
  r.HasMaxLength = true;
  Run(state, r);
}
BENCHMARK(BM_RegionOfACity);

// An address from the row's own names, with letters to make plain, cut to a limit.
void BM_EmailOfAgreedNames(benchmark::State& state) {
  Request r = Agreeing("email", {{"given_name", "Łucja"}, {"surname", "Wiśniewska-Żółkiewska"}});
  r.MaxLength = 20;
  r.HasMaxLength = true;
  Run(state, r, kPolish);
}
BENCHMARK(BM_EmailOfAgreedNames);

void BM_FirstNameWithinLimit(benchmark::State& state) {
  Request r = Ask("first_name");
  r.MaxLength = 6;
  r.HasMaxLength = true;
  Run(state, r);
}
BENCHMARK(BM_FirstNameWithinLimit);

void BM_SkuPattern(benchmark::State& state) {
  Request r = Ask("sku");
  r.Settings = {{"pattern", "**-\?\?\?\?-##########"}};
  Run(state, r);
}
BENCHMARK(BM_SkuPattern);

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

// One value a row through the field settled for the whole table, written
// over the same text, as a generation run asks: the columns of a ten-column
// Polish table. Agreed values alternate from row to row as a row's partners
// would.
void RunSettled(benchmark::State& state, Request req, std::vector<vesk::provider::Agreement> agreed) {
  auto settled = kPolish.Settle(req);
  std::string out;
  if (!agreed.empty()) req.Agrees = agreed[0];
  if (auto first = settled->ProduceInto(req, out); !first) {
    state.SkipWithError(first.error().Text().c_str());
    return;
  }
  size_t bytes = 0;
  const int64_t before = allocations.load();
  for (auto _ : state) {
    if (!agreed.empty()) req.Agrees = agreed[static_cast<size_t>(req.At.Row) % agreed.size()];
    if (auto s = settled->ProduceInto(req, out); !s) {
      state.SkipWithError(s.error().Text().c_str());
      return;
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out);
    ++req.At.Row;
  }
  counted(state, bytes, before);
}

std::vector<vesk::provider::Agreement> Genders() {
  return {vesk::provider::NewAgreement({{"gender", "kobieta"}}),
          vesk::provider::NewAgreement({{"gender", "mężczyzna"}})};
}

std::vector<vesk::provider::Agreement> Names() {
  return {vesk::provider::NewAgreement({{"given_name", "Łucja"}, {"surname", "Wiśniewska"}}),
          vesk::provider::NewAgreement({{"given_name", "Jan"}, {"surname", "Kowalski"}})};
}

void BM_Settled(benchmark::State& state, const char* generator, const char* type) {
  const std::string g = generator;
  std::vector<vesk::provider::Agreement> agreed;
  if (g == "first_name" || g == "last_name") agreed = Genders();
  if (g == "email") agreed = Names();
  RunSettled(state, Ask(generator, type), std::move(agreed));
}
BENCHMARK_CAPTURE(BM_Settled, integer, "", "integer");
BENCHMARK_CAPTURE(BM_Settled, first_name, "first_name", "");
BENCHMARK_CAPTURE(BM_Settled, last_name, "last_name", "");
BENCHMARK_CAPTURE(BM_Settled, gender, "gender", "");
BENCHMARK_CAPTURE(BM_Settled, birth_date, "birth_date", "");
BENCHMARK_CAPTURE(BM_Settled, email, "email", "");
BENCHMARK_CAPTURE(BM_Settled, city, "city", "");
BENCHMARK_CAPTURE(BM_Settled, iban, "iban", "");
BENCHMARK_CAPTURE(BM_Settled, decimal, "", "decimal");
BENCHMARK_CAPTURE(BM_Settled, uuid, "", "uuid");

}  // namespace
