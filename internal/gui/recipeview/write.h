// The generation run the recipe screen starts.
#pragma once

#include <functional>
#include <string_view>

#include "internal/app/generate/ports.h"
#include "internal/fault/fault.h"
#include "internal/produce/produce.h"

namespace vesk::recipeview {

// Writes the recipe's dataset as settings say. A non-empty Into replaces the
// recipe's output folder and is recorded as the "output.dir" override in the
// run note; an empty one writes where the recipe says. Every failure of
// planning or writing comes back unchanged, a stop among them, and leaves no
// output file behind. A stop that also counts records is told of each one.
using Write = std::function<fault::Result<produce::Written>(std::string_view recipe, produce::Settings settings,
                                                            generate::Halt& stop)>;

// A Write; it holds no state.
Write Writer();

}  // namespace vesk::recipeview
