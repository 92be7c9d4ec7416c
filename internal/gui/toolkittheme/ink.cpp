/*
 * Looks a token's colour up in the theme and hands it, with a stroke worked out from the size, to
 * the toolkit's icon tinting.
 */
#include "internal/gui/toolkittheme/ink.h"

#include <algorithm>

#include "internal/gui/assets/assets.h"
#include "internal/gui/theme/theme.h"

namespace vesk::toolkittheme {

toolkit::Color Ink(std::string_view token) {
  const theme::RGBA c = theme::Ink(token);
  return {c.R, c.G, c.B, c.A};
}

float StrokeFor(float size) {
  if (size <= 0) return 2.6f;
  // Size 15 gives 2.24; from 21 up it stays at 1.6.
  return std::clamp(33.6f / size, 1.6f, 2.6f);
}

toolkit::SvgResource IconResource(std::string_view name, std::string_view token, float size) {
  return toolkit::TintedIcon(name, assets::MustIcon(name), Ink(token), StrokeFor(size), size);
}

}  // namespace vesk::toolkittheme
