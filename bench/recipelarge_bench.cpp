// The recipe screen with the largest recipe it takes: 256 KiB that checks
// clean, 928 entities, each previewed as a table. Every frame must stay well
// inside 16 ms: a still frame and one that moves a hover, a typed key up to
// its frame, and a check's answer applied on the drawing thread. And the
// frames of a million-row run's progress.
#include <benchmark/benchmark.h>

#include <optional>

#include <string>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/headless.h"

namespace {

using namespace vesk;

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// The entity of the example of people in the United States, six of its
// fields written in flow style, repeated under new names until the recipe
// holds 928 of them, just under the reader's limit.
std::string Large() {
  const std::string body =
      "    count: 12\n    primary_key: ssn\n    fields:\n"
      "      first_name: {generator: first_name}\n      last_name: {generator: last_name}\n"
      "      gender: {generator: gender}\n      ssn: {generator: ssn, unique: true}\n"
      "      city: {generator: city}\n      state: {generator: region}\n";
  std::string out = "version: \"0.1\"\nseed: people-us\nlocale: en-US\nentities:\n";
  for (int e = 0; e < 928; ++e) out += "  person_" + std::to_string(e) + ":\n" + body;
  out += "output:\n  format: csv\n";
  return out;
}

const catalog::Catalog& Described() {
  static const catalog::Catalog described = [] {
    auto loaded = catalogyaml::Load();
    return loaded ? *loaded : catalog::Catalog{};
  }();
  return described;
}

// The screen in a 1024x700 window, showing the answer of the large recipe.
struct Screen {
  std::optional<toolkit::Headless> h;
  i18n::Catalogue text = *i18n::English();
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  std::shared_ptr<outward::Folders> folders;
  recipeview::Answer answer, other;
  std::string recipe;
  std::shared_ptr<recipeview::View> view;

  bool Open(benchmark::State& state, std::string source = Large(), int64_t entities = 928) {
    auto made = screentest::Headless({1024, 700});
    if (!made) {
      state.SkipWithError("no headless window");
      return false;
    }
    h = std::move(*made);
    recipe = std::move(source);
    Never never;
    answer = recipeview::Checker(Described())("bench", recipe, never);
    if (!answer.Report.Usable() || answer.Refused || answer.Report.Entities != entities ||
        recipe.size() > recipeyaml::MaxSize) {
      state.SkipWithError("the recipe does not check clean");
      return false;
    }
    auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
    folders = std::make_shared<outward::Folders>(
        outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {}));
    // The other answer differs in every table: each would write one row more.
    other = answer;
    for (auto& t : other.Sample.Tables) ++t.Total;
    const recipeview::Answer *a = &answer, *b = &other;
    const std::string* same = &recipe;
    recipeview::Check check = [a, b, same](std::string_view, std::string_view text, generate::Halt&) {
      return text.size() <= same->size() + 1 ? *a : *b;
    };
    view = recipeview::View::New(text, check, recipeview::Writer(), work.Work(), *folders, nullptr, {});
    screentest::Show(*h, view->Content());
    view->Editor().SetText(recipe);
    work.RunAll();
    Frame();
    state.counters["recipe_bytes"] = static_cast<double>(recipe.size());
    return true;
  }
  toolkit::Canvas& Canvas() { return h->window->GetCanvas(); }
  void Frame() {
    toolkit::RecordingSurface s;
    (void)h->window->Draw(s);
    benchmark::DoNotOptimize(s.ops.size());
  }
};

void BM_LargeRecipe_StillFrame(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  for (auto _ : state) s.Frame();
}
BENCHMARK(BM_LargeRecipe_StillFrame)->Unit(benchmark::kMillisecond);

// The pointer moves between two preview cells of the card, then the frame.
void BM_LargeRecipe_HoverFrame(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  const auto card = s.Canvas().AbsolutePositionOf(*s.view->CardScroll());
  const toolkit::Point a{card->x + 120, card->y + 300}, b{card->x + 120, card->y + 340};
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    s.Canvas().PointerMove(odd ? a : b);
    s.Frame();
  }
}
BENCHMARK(BM_LargeRecipe_HoverFrame)->Unit(benchmark::kMillisecond);

// A wheel notch over the card, down or back up, and its frame: the card of
// 928 tables moves and stops where a line begins.
void BM_LargeRecipe_CardWheelFrame(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  const auto card = s.Canvas().AbsolutePositionOf(*s.view->CardScroll());
  const toolkit::Point at{card->x + 40, card->y + 40};
  s.Canvas().Wheel(at, 0, -40);
  s.Frame();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    s.Canvas().Wheel(at, 0, odd ? -1.f : 1.f);
    s.Frame();
  }
}
BENCHMARK(BM_LargeRecipe_CardWheelFrame)->Unit(benchmark::kMillisecond);

// A key typed at the end of the recipe, and its frame; the check it asks for
// waits for the background.
void BM_LargeRecipe_TypedKeyToFrame(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  s.view->Editor().Focus();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    if (odd) {
      s.Canvas().TypeRune(' ');
    } else {
      s.Canvas().KeyPress(std::string(toolkit::KeyBackspace), toolkit::ModNone, false);
    }
    s.Frame();
  }
}
BENCHMARK(BM_LargeRecipe_TypedKeyToFrame)->Unit(benchmark::kMillisecond);

// A check's answer handed to the drawing thread: applied, laid out, drawn.
void BM_LargeRecipe_AnswerApplied(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  bool odd = false;
  for (auto _ : state) {
    state.PauseTiming();
    odd = !odd;
    s.view->Recheck(s.recipe + (odd ? " " : ""));
    s.work.Finish();
    state.ResumeTiming();
    s.work.Deliver();
    s.Frame();
  }
}
BENCHMARK(BM_LargeRecipe_AnswerApplied)->Unit(benchmark::kMillisecond);

// The same with answers that differ in every table, as when another recipe
// of that size is opened: nothing can be kept.
void BM_LargeRecipe_NewAnswerApplied(benchmark::State& state) {
  Screen s;
  if (!s.Open(state)) return;
  bool odd = false;
  for (auto _ : state) {
    state.PauseTiming();
    odd = !odd;
    s.view->Recheck(s.recipe + (odd ? "  " : ""));
    s.work.Finish();
    state.ResumeTiming();
    s.work.Deliver();
    s.Frame();
  }
}
BENCHMARK(BM_LargeRecipe_NewAnswerApplied)->Unit(benchmark::kMillisecond);

// A run of a million rows under way: the records-written line refreshed, as
// every 250 ms in the window, and the frame.
void BM_MillionRowRun_ProgressFrame(benchmark::State& state) {
  Screen s;
  const std::string million =
      "version: \"0.1\"\nseed: s\nentities:\n  person:\n    count: 1000000\n    fields:\n"
      "      first_name: {generator: first_name}\n      city: {generator: city}\n"
      "output:\n  format: csv\n";
  if (!s.Open(state, million, 1)) return;
  s.view->Out()->SetText("/nowhere/at/all");
  s.view->Start();
  if (s.view->stage() != recipeview::stageRunning) {
    state.SkipWithError("the run did not start");
    return;
  }
  for (auto _ : state) {
    s.work.Tick();
    s.Frame();
  }
  s.view->Stop();
}
BENCHMARK(BM_MillionRowRun_ProgressFrame)->Unit(benchmark::kMillisecond);

}  // namespace
