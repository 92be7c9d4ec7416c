// What the selector and the engine both ask of a column before damage lands
// on it. Internal to the module.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "internal/domain/capability/capability.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::corrupt {

// The field-level capabilities among required that the column does not
// bring, sorted; empty when the column can carry the damage.
std::vector<capability::Name> columnCannot(std::span<const capability::Name> required, const recipe::FieldInfo& field);

// "", "a", "a and b", "a, b and c".
std::string inWords(std::span<const std::string> words);

}  // namespace vesk::corrupt
