// The rows, headings and ground of a floating choice panel, and cutting text
// to a width (see control.h for the faces' rules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

inline constexpr float OptionHeight = 40;  // a row's least height unless compact
inline constexpr float OptionMark = 15;    // the width kept for the chosen mark

// One row of a choice panel. NameWidth: the width kept for the name column so
// that details line up. Chosen: the value already chosen. Current: the row the
// keyboard is on. Compact rows have no least height.
struct OptionLook {
  std::string Name{};
  std::string Detail{};
  std::string Note{};
  float NameWidth = 0;
  bool Chosen = false;
  bool Current = false;
  bool Hovered = false;
  bool Compact = false;
  bool operator==(const OptionLook&) const = default;
};

toolkit::Object OptionFace(const OptionLook& look);
// The least width of OptionFace of the look, not rounded.
float OptionWidth(const OptionLook& look);
// The widest name as an option row draws it, not rounded; 0 for no names.
float OptionNameWidth(const std::vector<std::string>& names);
// The heading of a group of options: its caption, padded "group" above.
toolkit::Object OptionHeading(std::string_view words);
// From a row's leading edge to its name: the "related" step.
float OptionInset();
// The words when they fit the width at the rung's size ("type.body" for an
// unknown rung); else the longest prefix of whole characters followed by "…"
// that fits, the ellipsis counted in the width; else empty.
std::string CutToWidth(std::string_view words, std::string_view rung, float width);
// The ground of a floating panel: "bg.surface" edged "line.quiet", corners of
// 10, over a black shadow at alpha 156 (blur 26, spread 2, 10 down).
toolkit::Object PanelGround();

}  // namespace vesk::paint
