// The face of a check box with its label (see control.h for the faces' rules).
#pragma once

#include <string>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

inline constexpr float CheckSquare = 18;  // the box is at least this square
inline constexpr float CheckMark = 12;    // the tick inside it

struct CheckLook {
  std::string Label{};
  bool Checked = false;
  bool Focused = false;
  bool Disabled = false;
  bool Hovered = false;
  bool Pressed = false;
  bool operator==(const CheckLook&) const = default;
};

toolkit::Object CheckFace(const CheckLook& look);
// The widest resting check face showing one of the labels, rounded up to a
// whole pixel; 0 for no labels.
float CheckWidth(const std::vector<std::string>& labels);

}  // namespace vesk::paint
