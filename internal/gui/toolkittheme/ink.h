// A token's colour and an embedded icon as the toolkit draws them. An icon is
// rewritten to a tint and a stroke for its size and named after all three, so
// the toolkit's cache of drawn images, which is keyed by resource name, never
// mixes two tints or two sizes of one icon and draws a repeated one only once.
#pragma once

#include <string_view>

#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/svg.h"

namespace vesk::toolkittheme {

// A token's colour as the toolkit draws it (theme::Ink, alpha 255).
toolkit::Color Ink(std::string_view token);

// The stroke width that makes an icon's line look about equally heavy at
// every size: 33.6 / size held between 1.6 and 2.6; 2.6 for a size of 0 or less.
float StrokeFor(float size);

// The icon redrawn in the token's colour with the stroke for the size, named
// "<icon>-<rrggbb>-<size rounded>.svg" (chevron-down-acb4bd-15.svg). Keeps
// nothing. A name that is not embedded stops the program (a build defect).
toolkit::SvgResource IconResource(std::string_view name, std::string_view token, float size);

}  // namespace vesk::toolkittheme
