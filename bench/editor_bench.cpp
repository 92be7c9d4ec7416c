// The recipe editor on a recipe as large as one may be (262,144 bytes): a
// typed key up to the next drawn frame (the entry, the gutter and the
// suggestions following the typing), and the one completion call each key
// costs, with the caret near the start, in the middle and at the end.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/recipeyaml/suggest/suggest.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/toolkittheme.h"
#include "internal/text/text.h"

namespace {

using vesk::recipeyaml::Vocabulary;

const Vocabulary known{{"aba", "bic", "birth_date", "card", "city", "email", "first_name", "iban", "last_name",
                        "pesel", "ssn", "uuid"},
                       {"integer", "decimal", "uuid"},
                       {"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"}};

struct Doc {
  std::string text;
  size_t caret = 0;  // in characters, on an indented empty line among a field's keys
};

// Entities with fields up to exactly the size bound, with an empty line of
// field keys (8 spaces) after the field nearest `where` (0 start, 1 end).
Doc Recipe(double where) {
  const std::string blank = "        \n";
  std::string out = "version: \"0.1\"\nseed: bench\nlocale: en-US\nentities:\n";
  for (int e = 0;; ++e) {
    std::string entity = "  entity_" + std::to_string(e) + ":\n    count: 1000\n    primary_key: [id]\n    fields:\n";
    entity += "      id: {type: integer, unique: true}\n";
    for (int k = 0; k < 8; ++k) {
      entity += "      field_" + std::to_string(e) + "_" + std::to_string(k) +
                ":\n        generator: first_name\n        max_length: 40\n";
    }
    if (out.size() + entity.size() + blank.size() > vesk::recipeyaml::MaxSize) break;
    out += entity;
  }
  const std::string key = "        max_length: 40\n";
  size_t at = out.find(key, static_cast<size_t>(where * static_cast<double>(out.size())));
  if (at == std::string::npos) at = out.rfind(key);
  at += key.size();
  out.insert(at, blank);
  out.resize(vesk::recipeyaml::MaxSize, '\n');
  Doc d;
  d.caret = vesk::text::CountRunes(std::string_view(out).substr(0, at)) + 8;
  d.text = std::move(out);
  return d;
}

vesk::parts::Completion Complete(const std::string& text, size_t caret) {
  const auto s = vesk::recipeyaml::Suggest(text, caret, known);
  vesk::parts::Completion c{static_cast<long>(s.From), static_cast<long>(s.To), {}};
  for (const auto& o : s.Offers) c.Offers.push_back({{o.Word, o.Key, "", ""}, o.Write, o.Then});
  return c;
}

// One key typed and one key taken back, each followed by a frame.
void TypedKeyToFrame(benchmark::State& state, bool completion) {
  const Doc doc = Recipe(static_cast<double>(state.range(0)) / 2);
  auto made = vesk::toolkit::NewHeadless("dev.halvex.vesk.bench", {1000, 800});
  if (!made) {
    state.SkipWithError("no headless application");
    return;
  }
  auto h = std::move(*made);
  h.app->SetTheme(vesk::toolkittheme::NewVisual());
  auto editor = vesk::parts::NewEditor([](const std::string&) {});
  if (completion) editor->Suggest(Complete);
  h.window->SetContent(editor->Framed());
  editor->SetText(doc.text);
  auto& canvas = h.window->GetCanvas();
  canvas.Focus(editor);
  editor->SetCaretOffset(doc.caret);
  vesk::toolkit::RecordingSurface surface;
  size_t offers = 0;
  for (auto _ : state) {
    canvas.TypeRune(U'm');
    offers += editor->Suggested().size();
    surface.ops.clear();
    (void)h.window->Draw(surface);
    canvas.KeyPress("BackSpace", vesk::toolkit::ModNone);
    surface.ops.clear();
    (void)h.window->Draw(surface);
  }
  if (editor->Text() != doc.text) state.SkipWithError("the text did not come back");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
  state.counters["offers_after_m"] = static_cast<double>(offers) / static_cast<double>(state.iterations());
  state.counters["drawn_ops"] = static_cast<double>(surface.ops.size());
  h.window->SetContent(nullptr);
}

void BM_EditorKeyToFrame(benchmark::State& state) { TypedKeyToFrame(state, true); }
BENCHMARK(BM_EditorKeyToFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_EditorKeyToFrameWithoutCompletion(benchmark::State& state) { TypedKeyToFrame(state, false); }
BENCHMARK(BM_EditorKeyToFrameWithoutCompletion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The completion call one key costs, at the same places.
void BM_EditorSuggestAtCaret(benchmark::State& state) {
  const Doc doc = Recipe(static_cast<double>(state.range(0)) / 2);
  size_t offers = 0;
  for (auto _ : state) {
    auto c = Complete(doc.text, doc.caret);
    offers = c.Offers.size();
    benchmark::DoNotOptimize(c);
  }
  state.counters["offers"] = static_cast<double>(offers);
}
BENCHMARK(BM_EditorSuggestAtCaret)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
