// The test sheet: every kind of thing the painter draws, all six faces and the
// icons at three sizes, on the window's dark ground.
#pragma once

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/painter.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::toolkit::testing {

inline constexpr int kSheetWidth = 720;
inline constexpr int kSheetHeight = 500;

fault::Status DrawSheet(Painter& painter, TextEngine& text);

}  // namespace vesk::toolkit::testing
