// SVG images drawn to bitmaps, through nanosvg.
#pragma once

#include <string>
#include <string_view>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"

namespace vesk::toolkit {

// An image given by name and content, such as an icon in one tint at one
// size. The toolkit keeps drawn images by name, so two different contents
// must never share a name.
struct SvgResource {
  std::string name;
  std::string content;
};

// An icon's document redrawn in one colour and one stroke width: each
// "currentColor" becomes the colour and each stroke width of 2 the given
// one. Named "<name>-<rrggbb>-<size rounded>.svg", so the drawn images kept by
// name never mix two tints or two sizes of one icon.
SvgResource TintedIcon(std::string_view name, std::string_view svg, Color ink, float stroke, float size);

// Draws the document scaled to fit width by height pixels, keeping its
// proportions, centred, on a transparent ground.
fault::Result<Bitmap> RasterizeSvg(std::string_view name, std::string_view svg, int width, int height);

}  // namespace vesk::toolkit
