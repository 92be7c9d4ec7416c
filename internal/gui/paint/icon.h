// Icons in any token colour and at any size, as resources the toolkit's
// theme also draws its own two icons with, and as images.
#pragma once

#include <memory>
#include <string_view>

#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkittheme/ink.h"

namespace vesk::paint {

using toolkittheme::IconResource;
using toolkittheme::Ink;
using toolkittheme::StrokeFor;

// An image of IconResource(name, token, size), scaled to fit and keeping its
// proportions, at least size by size.
std::shared_ptr<toolkit::Image> Icon(std::string_view name, std::string_view token, float size);

}  // namespace vesk::paint
