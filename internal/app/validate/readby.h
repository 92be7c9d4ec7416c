// Settling the generator settings of a recipe with the value generators:
// the step right after reading a recipe, before it is checked or run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"

namespace vesk::validate {

// The reading asks the value generators through values::Settings.
using Settings = values::Settings;

// A new reading with the same recipe and lines: a taken setting loses its
// note and is checked, a refused value becoming a problem at the setting's
// place; a setting not taken keeps its note with a reason naming what the
// generator takes. Runs over every field kept, problems or not; the reading
// given is left as it was.
// Taken by value: a caller done with its reading moves it in rather than copying.
recipeyaml::Result ReadBy(recipeyaml::Result read, const Settings& settings);

// The reason of a setting the generator does not take, given the names it does.
std::string notTaken(std::string_view generator, const std::vector<std::string>& taken);

}  // namespace vesk::validate
