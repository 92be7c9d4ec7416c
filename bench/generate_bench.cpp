#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/draw.h"
#include "internal/produce/produce.h"

// A whole run of a ten-column pl-PL table (integer, first name, last name,
// gender, birth date, e-mail, city, IBAN, decimal, UUID) into a CSV file in
// a temporary folder, on 1, 4, 8 and all the processors the process may use,
// and into one JSON file, JSON per table and PostgreSQL on one and all:
// the run takes its thread count from the affinity mask, so each case narrows
// the mask first. Rows per second and the process's peak resident memory.
namespace {

using namespace vesk;

constexpr std::string_view kRecipe = R"(version: "0.1"
seed: speed
locale: pl-PL
name: pl10
entities:
  person:
    count: 1000
    fields:
      id:
        type: integer
      first_name:
        generator: first_name
      last_name:
        generator: last_name
      gender:
        generator: gender
      birth_date:
        generator: birth_date
      email:
        generator: email
      city:
        generator: city
      iban:
        generator: iban
      balance:
        type: decimal
      ref:
        type: uuid
output:
  format: csv
)";

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The first n processors of the mask the process started with.
bool narrowTo(int n, const cpu_set_t& all) {
  cpu_set_t set;
  CPU_ZERO(&set);
  int taken = 0;
  for (int c = 0; c < CPU_SETSIZE && taken < n; ++c) {
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &set);
      ++taken;
    }
  }
  return taken == n && sched_setaffinity(0, sizeof set, &set) == 0;
}

// The output forms the table may take; the case's third argument picks one.
constexpr std::string_view kForms[][3] = {
    {"csv", "", ""}, {"json", "", ""}, {"json", "per entity", ""}, {"sql", "", "postgresql"}};

// Runs the recipe on the first `cores` processors (0: all of them) once per
// iteration, with the rows/s, threads and peak memory counters.
void runOn(benchmark::State& state, const recipe::Recipe& rec, int64_t cores) {
  static cpu_set_t all = [] {
    cpu_set_t s;
    CPU_ZERO(&s);
    sched_getaffinity(0, sizeof s, &s);
    return s;
  }();
  if (!narrowTo(cores == 0 ? CPU_COUNT(&all) : static_cast<int>(cores), all)) {
    state.SkipWithError("this machine has fewer processors");
    return;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "vesk-generate-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const values::Source source = values::New(rec.Locale, rec.Seed);
  Never never;
  int64_t rows = 0;
  for (auto _ : state) {
    auto ready = produce::Prepare(rec, source, never);
    if (!ready) {
      state.SkipWithError(ready.error().Text().c_str());
      break;
    }
    for (const auto& t : ready->Plan().Entities) rows += t.Rows;
    auto written = ready->Write(produce::Settings{dir, true, "", {}}, never, std::chrono::system_clock::now());
    if (!written) {
      state.SkipWithError(written.error().Text().c_str());
      break;
    }
  }
  state.counters["threads"] = generate::Cores();
  std::filesystem::remove_all(dir);
  sched_setaffinity(0, sizeof all, &all);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peakMiB();
}

void BM_TenColumnsPL(benchmark::State& state) {
  recipeyaml::Result read = recipeyaml::Decode(kRecipe);
  if (!read.Problems.empty() || read.Recipe.Entities.empty()) {
    state.SkipWithError("the recipe did not read");
    return;
  }
  read.Recipe.Entities[0].Count = state.range(0);
  const auto& form = kForms[state.range(2)];
  read.Recipe.Output.Format = std::string(form[0]);
  read.Recipe.Output.FilePerEntity = !form[1].empty();
  read.Recipe.Output.FilePerEntityGiven = !form[1].empty();
  read.Recipe.Output.Dialect = std::string(form[2]);
  state.SetLabel(std::string(form[0]) + (form[1].empty() ? "" : " per entity"));
  runOn(state, read.Recipe, state.range(1));
}
BENCHMARK(BM_TenColumnsPL)
    ->ArgNames({"rows", "cores", "form"})
    ->Args({1'000'000, 1, 0})
    ->Args({1'000'000, 4, 0})
    ->Args({1'000'000, 8, 0})
    ->Args({1'000'000, 0, 0})
    ->Args({1'000'000, 0, 2})
    ->Args({1'000'000, 1, 3})
    ->Args({1'000'000, 0, 3})
    // One JSON file; the peak is the process's, so a form that held its
    // rows would show here and in every case after it.
    ->Args({1'000'000, 1, 1})
    ->Args({1'000'000, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A shop in three related tables (the orders example, en-US): 100,000
// customers, their orders and the orders' lines, about 975,000 rows, each
// child carrying its parent's key and every table a unique key, as CSV on
// one and on all processors. A parent's rows go out from the writing thread
// as they are kept for its children; a child's are made on the workers.
constexpr std::string_view kShop = R"(version: "0.1"
seed: orders
locale: en-US
name: orders
entities:
  customer:
    count: 100000
    primary_key: customer_id
    fields:
      customer_id: {type: integer, unique: true}
      first_name: {generator: first_name, required: true, max_length: 40}
      last_name: {generator: last_name, required: true, max_length: 40}
      gender: {generator: gender}
      plan: {values: [free, pro, team]}
      city: {generator: city}
      state: {generator: region}
      zip: {generator: postal_code}
    consistency:
      - first_name matches: [gender]
  order:
    belongs_to: {customer: "0-5"}
    primary_key: order_id
    fields:
      order_id: {type: integer, unique: true}
      status: {values: [new, paid, shipped, cancelled]}
      total: {type: decimal}
      card: {generator: card}
      coupon: {values: [WELCOME10, SPRING15, FREESHIP], empty: "70%"}
  order_line:
    belongs_to: {order: "1-4"}
    primary_key: line_id
    fields:
      line_id: {type: integer, unique: true}
      isbn: {generator: isbn}
      quantity: {values: ["1", "2", "3", "4", "5"]}
      price: {type: decimal}
output:
  format: csv
)";

void BM_ShopUS(benchmark::State& state) {
  recipeyaml::Result read = recipeyaml::Decode(kShop);
  if (!read.Problems.empty()) {
    state.SkipWithError("the recipe did not read");
    return;
  }
  runOn(state, read.Recipe, state.range(0));
}
BENCHMARK(BM_ShopUS)->ArgName("cores")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
