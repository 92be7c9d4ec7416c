/*
 * Times the check behind the recipe screen, then its decoding, validation, preview and damage
 * planning separately. Largest builds the same text on every call with the same argument, so the
 * step figures and the narrow whole-check figure describe one recipe, while Example reads a recipe
 * from the examples folder. Check runs Usable first, outside the timing, and measures nothing if
 * the recipe has problems or is refused. The steps after decoding decode before their loops, so
 * their figures leave out reading the text. The catalogue is loaded once and shared by reference.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/validate/answerers.h"
#include "internal/gui/recipeview/checker.h"

// The recipe screen checks the editor's text after every edit: read once,
// checked, ten rows a table previewed and the damage planned. Measured on the
// largest example and on a recipe just under the 256 KiB a recipe may hold,
// whole and step by step.
namespace {

using namespace vesk;

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// A file that cannot be opened gives an empty string, not an error, so it is left to the caller to
// notice.
std::string Example(const std::string& name) {
  std::ifstream in(std::string(VESK_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Usable entities of every common field shape, each a thousand rows, some
// belonging to the one before, with damage in three layers. Wide: four
// entities of about a thousand fields each instead of 13 fields each.
std::string Largest(bool wide = false) {
  // The loop counts only the header and the entities against this limit; the 256 bytes held back
  // leave room for the 67-byte output and policy tail.
  constexpr size_t limit = recipeyaml::MaxSize - 256;
  static const char* const generators[] = {"first_name", "last_name", "city",  "region", "postal_code",
                                           "email",      "card",      "isbn",  "ean",    "iban",
                                           "uuid",       "birth_date", "gender"};
  std::string out = "version: \"0.1\"\nseed: bench\nlocale: en-US\nentities:\n";
  std::string entity;
  for (int e = 0;; ++e) {
    entity = "  entity_" + std::to_string(e) + ":\n";
    // Entities 1, 5, 9 and so on belong to 0, 4, 8, so a parent is always declared earlier and has
    // a count of its own. The child gets a range per parent in place of a count.
    if (e % 4 == 1) {
      entity += "    belongs_to:\n      entity_" + std::to_string(e - 1) + ": \"0-3\"\n";
    } else {
      entity += "    count: 1000\n";
    }
    entity += "    primary_key: id\n    fields:\n      id:\n        type: integer\n        unique: true\n";
    const int fields = wide ? 1000 : 13;
    for (int k = 0; k < fields; ++k) {
      // The generators repeat every 13 fields: field_13 is a first_name again, and in the wide
      // recipe field_999 takes index 11, birth_date.
      entity += "      field_" + std::to_string(k) + ":\n        generator: " + generators[k % 13] + "\n";
      if (k == 0) entity += "        required: true\n        max_length: 40\n";
      if (k == 2) entity += "        empty: 5%\n";
    }
    entity += "      plan:\n        values: [free, pro, team]\n";
    // Pairs a first_name with a gender. It needs field_12 to exist, so an entity cannot have fewer
    // than 13 generated fields.
    entity += "    consistency:\n      - field_0 matches: [field_12]\n";
    // Tested before appending, so an entity that does not fit is dropped whole and the text never
    // ends inside one.
    if (out.size() + entity.size() > limit) break;
    out += entity;
  }
  out += "output:\n  format: csv\npolicy:\n  layers: [L2, L3, L4]\n  rows: \"10%\"\n";
  return out;
}

const catalog::Catalog& Described() {
  // A function static, so the references handed out stay valid between benchmarks. A failed load
  // leaves an empty catalogue.
  static const catalog::Catalog described = [] {
    auto loaded = catalogyaml::Load();
    return loaded ? *loaded : catalog::Catalog{};
  }();
  return described;
}

// Runs one full check untimed and marks the benchmark skipped on failure; otherwise a recipe
// turned away early could pass for a fast one.
bool Usable(benchmark::State& state, const std::string& text) {
  Never never;
  const recipeview::Answer a = recipeview::Checker(Described())("bench", text, never);
  if (!a.Report.Usable()) {
    state.SkipWithError(("not usable: " + a.Report.Problems[0].Where + ": " + a.Report.Problems[0].What).c_str());
    return false;
  }
  if (a.Refused) {
    state.SkipWithError(("refused: " + a.Refused->Text()).c_str());
    return false;
  }
  return true;
}

void Check(benchmark::State& state, const std::string& text) {
  if (!Usable(state, text)) return;
  // Built outside the loop, so the figure covers calls to the checker but not making it.
  const recipeview::Check check = recipeview::Checker(Described());
  Never never;
  for (auto _ : state) {
    auto a = check("bench", text, never);
    benchmark::DoNotOptimize(a);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["doc_bytes"] = static_cast<double>(text.size());
}

void BM_CheckLargestExample(benchmark::State& state) { Check(state, Example("orders.yaml")); }
BENCHMARK(BM_CheckLargestExample)->Unit(benchmark::kMillisecond);

// An example whose policy orders damage: the check also asks whether the
// damage can order anything.
void BM_CheckDamagedExample(benchmark::State& state) { Check(state, Example("bad-check-digits.yaml")); }
BENCHMARK(BM_CheckDamagedExample)->Unit(benchmark::kMillisecond);

void BM_Check256KiB(benchmark::State& state) { Check(state, Largest()); }
BENCHMARK(BM_Check256KiB)->Unit(benchmark::kMillisecond);

void BM_Check256KiB_Wide(benchmark::State& state) { Check(state, Largest(true)); }
BENCHMARK(BM_Check256KiB_Wide)->Unit(benchmark::kMillisecond);

// The steps of one check of the 256 KiB recipe.
void BM_Check256KiB_Decode(benchmark::State& state) {
  const std::string text = Largest();
  for (auto _ : state) {
    auto d = recipeview::decodeRecipe(text);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_Check256KiB_Decode)->Unit(benchmark::kMillisecond);

void BM_Check256KiB_Validate(benchmark::State& state) {
  const std::string text = Largest();
  const validate::Decoded decoded = recipeview::decodeRecipe(text);
  for (auto _ : state) {
    // Both answerers are made anew in each iteration, so their construction is part of the figure.
    const validate::ValueGenerators generators(values::New("", ""));
    const validate::CoverageCatalog coverage(mutators::Coverage{Described()});
    // The decoder passed in returns a copy of the recipe decoded above, so validation is timed
    // with that copy but without parsing.
    auto r = validate::Run([&decoded](std::string_view) { return decoded; }, validate::Source{"bench", text},
                           &generators, &coverage);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Check256KiB_Validate)->Unit(benchmark::kMillisecond);

void BM_Check256KiB_Preview(benchmark::State& state) {
  const std::string text = Largest();
  const validate::Decoded decoded = recipeview::decodeRecipe(text);
  Never never;
  for (auto _ : state) {
    // A new source each time, so no iteration draws from one an earlier iteration has used.
    values::Source source = values::New(decoded.Recipe.Locale, decoded.Recipe.Seed);
    auto s = produce::Preview(decoded.Recipe, source, recipeview::PreviewRows, never);
    if (!s) {
      state.SkipWithError(s.error().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Check256KiB_Preview)->Unit(benchmark::kMillisecond);

void BM_Check256KiB_Plan(benchmark::State& state) {
  const validate::Decoded decoded = recipeview::decodeRecipe(Largest());
  for (auto _ : state) {
    auto p = damage::PlanOf(decoded.Recipe.Policy.Layers, Described());
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Check256KiB_Plan)->Unit(benchmark::kMicrosecond);

}  // namespace
