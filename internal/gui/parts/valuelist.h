// The list of drawn values: a long list of numbered rows, each a TapRow that
// shows its value in the monospace face, every other row on the control
// ground, and a hint at its right. The quick-values screen shows its values
// in one; the catalogue shows one with sample values. Drawing thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "internal/gui/parts/rows.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// Where a row's view ends at its right: how far the view's edge lies past
// the row's right end (less than 0 while the row runs on past the view), and
// the list's padding between a row at rest and that edge.
struct RowEdge {
  float beyond = 0;
  float gutter = 0;
};

// The face of the row at `at`: its number padded to `digits`, the value, and
// the hint at the right; the hover ground while hovered. The hint stands at
// the view's right edge, however far the row runs on past it.
toolkit::Object RowFace(std::size_t at, int digits, const std::string& value, bool hovered, const std::string& hint,
                        RowEdge edge = {});
// An empty value list whose rows are TapRows.
std::shared_ptr<ScrolledRows> NewValueList();
// The digits of the number of values, the width of a row's number.
int DigitsOf(std::size_t count);
// The row's number (at + 1) padded at the left with spaces to digits characters.
std::string RowNumber(std::size_t at, int digits);

}  // namespace vesk::parts
