// The fonts and icons the window carries, given out by name. The files are
// part of the program, so a missing name is a defect of the build or a misspelt
// name in the caller; the failure says which.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::assets {

// The bytes of "fonts/" + name, such as "IBMPlexSans-Regular.ttf".
// Missing: "embedded font %q is missing: %v".
fault::Result<std::span<const std::uint8_t>> Font(std::string_view name);

// The SVG text of "icons/" + name + ".svg", such as "chevron-down".
// Missing: "embedded icon %q is missing: %v".
fault::Result<std::string_view> Icon(std::string_view name);

// The same for a caller that cannot go on without the file: a missing one is
// a defect of the build, so the program stops with "internal defect: " and
// the failure above on standard error.
std::span<const std::uint8_t> MustFont(std::string_view name);
std::string_view MustIcon(std::string_view name);

// Every embedded name, in a fixed order.
std::vector<std::string_view> FontNames();
std::vector<std::string_view> IconNames();

}  // namespace vesk::assets
