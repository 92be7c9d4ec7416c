/*
 * Flattens a licence report into the rows, count lines and column widths the About screen draws.
 * Each list function turns one part of the report into entries of plain strings; columnWidths then
 * finds the widest text per column, and licenseWidth narrows the licence column where a line is
 * too short. Nothing is kept between calls, and text is measured only through the function passed
 * in.
 */
#include "internal/gui/about/inventory.h"

#include <algorithm>

namespace vesk::about {

std::vector<entry> componentList(const license::Report& report) {
  std::vector<entry> out;
  out.reserve(report.Components.size());
  // Fields go in by position, so a swapped pair of strings would still compile: name, version,
  // licence, checked, lists, address.
  for (const auto& c : report.Components) out.push_back({c.Module, c.Version, c.License, c.Checked, "", ""});
  return out;
}

std::vector<entry> embeddedList(const license::Report& report) {
  std::vector<entry> out;
  out.reserve(report.Embedded.size());
  for (const auto& a : report.Embedded) out.push_back({a.Asset, a.Version, a.License, a.Checked, "", a.Source});
  return out;
}

std::vector<entry> dataList(const license::Report& report) {
  std::vector<entry> out;
  for (const auto& g : license::BySource(report.Data)) {
    std::string names;
    for (const auto& n : g.Lists) {
      if (!names.empty()) names += Dot;
      names += n;
    }
    out.push_back({g.Project, g.Version, g.License, g.Checked, std::move(names), g.Source});
  }
  return out;
}

std::string dataCount(const i18n::Catalogue& text, const license::Report& report) {
  if (report.Data.empty()) return "";
  const auto groups = license::BySource(report.Data).size();
  return text.Counted(static_cast<int64_t>(report.Data.size()), "about.count.list", "about.count.lists") +
         std::string(Dot) + text.Counted(static_cast<int64_t>(groups), "about.count.source", "about.count.sources");
}

std::string embeddedCount(const i18n::Catalogue& text, const license::Report& report) {
  if (report.Embedded.empty()) return "";
  return text.Counted(static_cast<int64_t>(report.Embedded.size()), "about.count.asset", "about.count.assets");
}

std::string componentCount(const i18n::Catalogue& text, const license::Report& report) {
  if (report.Components.empty()) return "";
  return text.Counted(static_cast<int64_t>(report.Components.size()), "about.count.module", "about.count.modules");
}

std::array<float, 3> columnWidths(const list& l, const Measure& measure) {
  std::array<float, 3> widths{};
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = measure(l.heads[i], "type.label");
  for (const auto& e : l.entries) {
    const auto cells = e.cells();
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], measure(cells[i], "type.body"));
  }
  return widths;
}

float licenseWidth(float line, float name_floor, const std::array<float, 3>& widths, float least, float gap) {
  // Three gaps part four columns. With widths 60, 180 and 80, a name of 200 and gaps of 16, a line
  // of 600 leaves 212 and the licence takes its 180; a line of 500 leaves 112, which it takes; a
  // line of 400 leaves 12, so a least of 70 wins.
  const float left = line - name_floor - widths[0] - widths[2] - 3 * gap;
  return std::max(least, std::min(widths[1], left));
}

}  // namespace vesk::about
