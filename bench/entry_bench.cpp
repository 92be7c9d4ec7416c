// A recipe may be as long as 262144 bytes; typing into it must not lay the
// whole text out again for every key.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/headless.h"

namespace {

using namespace vesk::toolkit;

constexpr std::size_t kRecipeBytes = 262144;

Headless& App() {
  static Headless h = *NewHeadless("dev.halvex.vesk", {800, 600});
  return h;
}

// Recipe-like lines, wrapped here and there at the view's width.
std::string RecipeText() {
  const std::string lines[] = {
      "entities:\n", "  - name: customers\n", "    rows: 1000\n", "    fields:\n",
      "      - name: surname\n", "        generator: surname  # a comment long enough to wrap once or twice here\n",
      "      - name: city\n", "        generator: city\n",
  };
  std::string out;
  for (std::size_t i = 0; out.size() < kRecipeBytes; ++i) out += lines[i % std::size(lines)];
  out.resize(kRecipeBytes);
  return out;
}

// Words of one line that wraps into some thousands of rows.
std::string OneLongLine() {
  std::string out;
  while (out.size() < kRecipeBytes) out += "zażółć gęślą ";
  out.resize(kRecipeBytes);
  return out;
}

std::shared_ptr<Entry> Editor(const std::string& text) {
  App();
  auto e = std::make_shared<Entry>(true);
  e->SetTextStyle({false, false, true, false});
  e->SetWrapping(Wrapping::Word);
  e->Resize({600, 400});
  e->SetText(text);
  return e;
}

void TypeAt(benchmark::State& state, const std::string& text, bool at_end) {
  auto e = Editor(text);
  const std::size_t place = at_end ? static_cast<std::size_t>(-1) : e->RowStart(e->RowCount() / 2);
  e->SetCaretOffset(place);
  for (auto _ : state) {
    e->TypedRune('x');
    benchmark::DoNotOptimize(e->CaretRow());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rows"] = e->RowCount();
}

void BM_TypeAtEnd(benchmark::State& state) { TypeAt(state, RecipeText(), true); }
BENCHMARK(BM_TypeAtEnd);

void BM_TypeInTheMiddle(benchmark::State& state) { TypeAt(state, RecipeText(), false); }
BENCHMARK(BM_TypeInTheMiddle);

void BM_TypeAtEndOfOneLongLine(benchmark::State& state) { TypeAt(state, OneLongLine(), true); }
BENCHMARK(BM_TypeAtEndOfOneLongLine);

void BM_ReturnAtEnd(benchmark::State& state) {
  auto e = Editor(RecipeText());
  e->SetCaretOffset(static_cast<std::size_t>(-1));
  for (auto _ : state) e->TypedKey({"Return", ModNone});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReturnAtEnd);

// What every key would cost if the whole text were laid out again.
void BM_LayOutWholeText(benchmark::State& state) {
  auto e = Editor("");
  const std::string text = RecipeText();
  for (auto _ : state) {
    e->SetText(text);
    benchmark::DoNotOptimize(e->RowCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LayOutWholeText);

}  // namespace
