// Scrolling a long list by a page is one frame's work: laying out the rows in
// view and binding the ones that came into it. It must stay well below a
// millisecond and must not grow with the number of rows.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/gui/paint/option.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/parts/rows.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace {

using namespace vesk;

toolkit::Headless& App() {
  static toolkit::Headless h = [] {
    auto made = toolkit::NewHeadless("dev.halvex.vesk.bench", {800, 600});
    made->app->SetTheme(toolkittheme::NewVisual());
    return std::move(*made);
  }();
  return h;
}

// The view down by a page, back to the top from the end.
template <class Area>
void Page(Area& area, float page) {
  const float was = area.Offset().y;
  area.ScrollToOffset({0, was + page});
  if (area.Offset().y == was) area.ScrollToOffset({0, 0});
}

// A list of value rows as the quick-values screen shows them: each bind
// rebinds a tap row, which draws an option face anew.
void BM_ScrolledRowsPage(benchmark::State& state) {
  App();
  const int count = static_cast<int>(state.range(0));
  auto list = parts::NewScrolledRows(paint::CardGround(), "tight", [] { return parts::NewTapRow(nullptr, nullptr); });
  App().window->SetContent(toolkit::NewWithoutLayout({list}));
  list->Resize({600, 500});
  int binds = 0;
  list->Hold(count, 560, [&binds](const toolkit::Object& row, int i) {
    ++binds;
    const std::string value = "PL61 1090 1014 0000 0712 1981 " + std::to_string(i);
    std::static_pointer_cast<parts::TapRow>(row)->Rebind(
        [value](bool hovered) {
          return paint::OptionFace({.Name = value, .NameWidth = 260, .Hovered = hovered});
        },
        nullptr);
  });
  binds = 0;
  for (auto _ : state) Page(*list, 500 - 32);
  state.counters["binds/page"] = benchmark::Counter(binds, benchmark::Counter::kAvgIterations);
  state.counters["rows built"] = static_cast<double>(list->Built().size());
}
BENCHMARK(BM_ScrolledRowsPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_KeyTablePage(benchmark::State& state) {
  App();
  const int count = static_cast<int>(state.range(0));
  int fills = 0;
  auto table = parts::NewKeyTable([count] { return std::pair{count, 4}; }, [] { return paint::TableCell(); },
                                  [&fills](toolkit::TableCellID id, const toolkit::Object& cell) {
                                    ++fills;
                                    paint::SetTableCell(cell, "row " + std::to_string(id.row) + " col " +
                                                                  std::to_string(id.col));
                                  },
                                  nullptr);
  table->Widths({200, 184, 216, 148}, 0);
  App().window->SetContent(toolkit::NewWithoutLayout({table}));
  table->Resize({900, 500});
  auto& area = *table->ScrollArea();
  const float page = area.GetSize().height - 32;
  fills = 0;
  for (auto _ : state) Page(area, page);
  state.counters["cells filled/page"] = benchmark::Counter(fills, benchmark::Counter::kAvgIterations);
  state.counters["cells made"] = static_cast<double>(table->CellsMade());
}
BENCHMARK(BM_KeyTablePage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
