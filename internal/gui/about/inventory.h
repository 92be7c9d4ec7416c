// The three inventory lists of the About screen (reference data, fonts and
// icons, components), their counts and the widths of their columns.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/license/license.h"

namespace vesk::about {

// One row of a list.
struct entry {
  std::string name;
  std::string version;
  std::string license;
  std::string checked;  // the day the licence was read
  std::string lists;    // the list names of a reference-data row; may be empty
  std::string address;  // may be empty
  // The three trailing cells: version, licence, checked.
  std::array<std::string, 3> cells() const { return {version, license, checked}; }
  bool operator==(const entry&) const = default;
};

// A list ready to draw: the name column's head, the three trailing heads,
// the sentence shown in place of an empty list, and the rows.
struct list {
  std::string name;
  std::array<std::string, 3> heads;
  std::string empty;
  std::vector<entry> entries;
};

// Separates the names of a group's lists and the two parts of the data count.
inline constexpr std::string_view Dot = "  \u00b7  ";

// Per component, in the report's order; its source is not shown.
std::vector<entry> componentList(const license::Report& report);
// Per asset, in the report's order, its source as the address.
std::vector<entry> embeddedList(const license::Report& report);
// Per group of one project and version, in first-seen order, naming its lists.
std::vector<entry> dataList(const license::Report& report);

// "10 lists  ·  2 sources"; empty without reference data.
std::string dataCount(const i18n::Catalogue& text, const license::Report& report);
// "3 assets", "11 modules"; empty when there are none.
std::string embeddedCount(const i18n::Catalogue& text, const license::Report& report);
std::string componentCount(const i18n::Catalogue& text, const license::Report& report);

// The width of a text in a type rung ("type.label" for heads, "type.body"
// for cells).
using Measure = std::function<float(std::string_view words, std::string_view rung)>;
// Each trailing column as wide as the widest of its head and its cells.
std::array<float, 3> columnWidths(const list& l, const Measure& measure);

// The width the licence column takes in a line of that width, the cells
// `gap` apart and the name kept at least `name_floor` wide: its measured width
// when there is room for it, else what is left, but never less than `least`
// (its widest word, below which it cannot wrap).
float licenseWidth(float line, float name_floor, const std::array<float, 3>& widths, float least, float gap);

}  // namespace vesk::about
