// Settling a decoded recipe's generator settings with the value generators,
// the step between decoding and using a recipe.
#pragma once

#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace vesk::cli {

// The reading after the generators were asked about the settings written
// under fields, against a value source for "en-US" with an empty seed.
recipeyaml::Result settle(recipeyaml::Result read);

}  // namespace vesk::cli
