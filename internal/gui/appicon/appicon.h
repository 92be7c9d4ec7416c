// The application's icon: a wooden spoon heaped with red lentils, drawn as one
// SVG document on a 256 by 256 view box and carried in the program.
#pragma once

#include <array>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/svg.h"

namespace vesk::appicon {

// The pixel sizes the window's icon is drawn at; the desktop picks one.
inline constexpr std::array<int, 4> Sizes{16, 32, 48, 256};

// The drawing as the toolkit's resource "lentils.svg".
toolkit::SvgResource Resource();

// The drawing at each of Sizes, in that order.
fault::Result<std::vector<toolkit::Bitmap>> Pictures();

// Hands the drawing to the application and sets the pictures as the window's icon.
fault::Status SetOn(toolkit::App& app, toolkit::AppWindow& window);

}  // namespace vesk::appicon
