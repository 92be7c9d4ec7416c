// The recipe screen draws its card anew whenever a check answers, which is
// after every pause in typing: the verdict, the files, two preview tables of
// 10 rows and 8 columns each with their widths measured, laid out in the
// window. It must stay well inside a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"

namespace {

using namespace vesk;

recipeview::Answer cleanAnswer() {
  recipeview::Answer a;
  a.Report.Entities = 2;
  a.Report.Fields = 16;
  for (const char* entity : {"customer", "order"}) {
    produce::Table t;
    t.Entity = entity;
    for (int c = 0; c < 8; ++c) t.Columns.push_back("column_" + std::to_string(c));
    for (int r = 0; r < 10; ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < 8; ++c) row.push_back("value " + std::to_string(r * 8 + c));
      t.Rows.push_back(row);
    }
    t.Total = 500;
    a.Sample.Tables.push_back(t);
    a.Sample.Files.push_back({std::string(entity) + ".csv", ""});
  }
  a.Sample.Total = 1000;
  return a;
}

void BM_CardDrawnOnAnAnswer(benchmark::State& state) {
  auto h = screentest::Headless({1280, 900});
  if (!h) {
    state.SkipWithError("no headless window");
    return;
  }
  const i18n::Catalogue text = *i18n::English();
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {});
  const recipeview::Answer answer = cleanAnswer();
  recipeview::Check check = [&answer](std::string_view, std::string_view, generate::Halt&) { return answer; };
  auto view = recipeview::View::New(text, check, recipeview::Writer(), work.Work(), folders, nullptr, {});
  screentest::Show(*h, view->Content());
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    view->Recheck(odd ? "a" : "b");
    work.RunAll();
  }
}
BENCHMARK(BM_CardDrawnOnAnAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
