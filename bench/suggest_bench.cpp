// Suggest runs on every keystroke in the recipe editor; these are its costs on
// a recipe as large as one may be, at the places that walk the most text.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/recipeyaml/suggest/suggest.h"
#include "internal/text/text.h"

namespace {

using vesk::recipeyaml::Suggest;
using vesk::recipeyaml::Vocabulary;

const Vocabulary known{{"city", "email", "first_name", "given_name", "iban", "pesel", "surname", "uuid"},
                       {"date", "decimal", "integer", "text"},
                       {"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"}};

// Many entities, each with fields, rules and a parent, filled up to `room`
// bytes, then tail. The caret goes where tail holds a "|".
struct Text {
  std::string text;
  size_t caret = 0;
  size_t entities = 0;
};

Text Recipe(std::string_view tail) {
  const size_t room = vesk::recipeyaml::MaxSize - tail.size();
  std::string out = "version: \"0.1\"\nseed: bench\nlocale: en-US\nentities:\n";
  Text t;
  for (int e = 0;; ++e) {
    std::string entity = "  entity_" + std::to_string(e) + ":\n    count: 1000\n    primary_key: [id]\n    fields:\n";
    entity += "      id: {type: integer, unique: true}\n";
    for (int k = 0; k < 8; ++k) {
      entity += "      field_" + std::to_string(e) + "_" + std::to_string(k) +
                ":\n        generator: first_name\n        max_length: 40\n";
    }
    entity += "    consistency:\n      - field_" + std::to_string(e) + "_1 matches: [field_" + std::to_string(e) +
              "_2]\n";
    if (e > 0) entity += "    belongs_to:\n      entity_" + std::to_string(e - 1) + ": {min: 1, max: 3}\n";
    if (out.size() + entity.size() > room) break;
    out += entity;
    ++t.entities;
  }
  const size_t at = tail.find('|');
  t.caret = vesk::text::CountRunes(out) + at;
  out += tail.substr(0, at);
  out += tail.substr(at + 1);
  t.text = std::move(out);
  return t;
}

void Run(benchmark::State& state, std::string_view tail) {
  const Text t = Recipe(tail);
  size_t offers = 0;
  for (auto _ : state) {
    auto s = Suggest(t.text, t.caret, known);
    offers = s.Offers.size();
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.text.size()));
  state.counters["doc_bytes"] = static_cast<double>(t.text.size());
  state.counters["entities"] = static_cast<double>(t.entities);
  state.counters["offers"] = static_cast<double>(offers);
}

// The keys of a field in the last entity: siblings walk the field's block.
void BM_SuggestFieldKey(benchmark::State& state) {
  Run(state, "  last:\n    fields:\n      f:\n        type: text\n        |\n");
}
BENCHMARK(BM_SuggestFieldKey)->Unit(benchmark::kMicrosecond);

// A top-level key at the end: every line of the text is a sibling candidate.
void BM_SuggestTopKey(benchmark::State& state) { Run(state, "o|\n"); }
BENCHMARK(BM_SuggestTopKey)->Unit(benchmark::kMicrosecond);

// Every field of every entity offered under exclude_fields.
void BM_SuggestExcludedFields(benchmark::State& state) { Run(state, "policy:\n  exclude_fields: [|]\n"); }
BENCHMARK(BM_SuggestExcludedFields)->Unit(benchmark::kMicrosecond);

// The parents of a new entity: every entity name less its own.
void BM_SuggestParent(benchmark::State& state) { Run(state, "  last:\n    belongs_to:\n      entity_1|\n"); }
BENCHMARK(BM_SuggestParent)->Unit(benchmark::kMicrosecond);

// The policy keys: deciding Then for exclude_fields looks for any field.
void BM_SuggestPolicyKey(benchmark::State& state) { Run(state, "policy:\n  |\n"); }
BENCHMARK(BM_SuggestPolicyKey)->Unit(benchmark::kMicrosecond);

}  // namespace
