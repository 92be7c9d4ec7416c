/*
 * Times how fast the Polish and US identifier schemes make values. One function drives them all
 * through the Provider interface, and each registered case passes it a scheme and the agreement
 * its request carries. The schemes are constants shared by the cases, so what changes from one
 * iteration to the next is the request's row.
 */
#include <benchmark/benchmark.h>

#include "internal/adapter/provider/pl/idcard.h"
#include "internal/adapter/provider/pl/nip.h"
#include "internal/adapter/provider/pl/pesel.h"
#include "internal/adapter/provider/pl/regon.h"
#include "internal/adapter/provider/us/routing.h"
#include "internal/adapter/provider/us/ssn.h"

namespace {

using vesk::provider::Provider;
using vesk::provider::Request;

// One value per iteration at successive rows, as a table's column is filled.
void BM_Generate(benchmark::State& state, const Provider* scheme, vesk::provider::Agreement agrees) {
  // Built once outside the loop, so hashing or copying its parts is not timed with the values.
  Request req{vesk::seed::Source("benchmark seed"), vesk::seed::Coordinate{"people", 0, "id", "value"},
              std::move(agrees)};
  for (auto _ : state) {
    auto v = scheme->Generate(req);
    benchmark::DoNotOptimize(v);
    ++req.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
}

const vesk::provider::Agreement kNone;
const vesk::pl::PESEL kPESEL;
const vesk::pl::NIP kNIP;
const vesk::pl::REGON kREGON;
const vesk::pl::IDCard kIDCard;
const vesk::us::SSN kSSN;
const vesk::us::ABA kABA;

BENCHMARK_CAPTURE(BM_Generate, pesel_drawn, &kPESEL, kNone);
// The same scheme as above, with birth date and gender already settled by the agreement.
BENCHMARK_CAPTURE(BM_Generate, pesel_agreed, &kPESEL,
                  vesk::provider::NewAgreement({{"birth_date", "1984-07-12"}, {"gender", "kobieta"}}));
BENCHMARK_CAPTURE(BM_Generate, nip, &kNIP, kNone);
BENCHMARK_CAPTURE(BM_Generate, regon, &kREGON, kNone);
BENCHMARK_CAPTURE(BM_Generate, id_card, &kIDCard, kNone);
BENCHMARK_CAPTURE(BM_Generate, ssn, &kSSN, kNone);
BENCHMARK_CAPTURE(BM_Generate, aba, &kABA, kNone);

}  // namespace
