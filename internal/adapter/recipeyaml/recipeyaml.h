// Recipe text to a Recipe with every problem found in it, the notes on what
// only the value generators can settle, and the line of each key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/recipe/recipe.h"

namespace vesk::recipeyaml {

// The most bytes a recipe may have once its UTF-8 byte order mark is dropped.
inline constexpr size_t MaxSize = 262144;
// The deepest nesting read: brackets, flow tokens, and dashes along one line.
inline constexpr int MaxNestingDepth = 64;

// Place (key path) to the 1-based line of its key, or of a list entry's
// first token. A place met more than once has no entry.
using Lines = std::map<std::string, int64_t, std::less<>>;

struct Result {
  // After an early stop: the empty recipe with seed "0" and locale "en-US".
  recipe::Recipe Recipe;
  std::vector<recipe::Problem> Problems;     // sorted by place, then text
  std::vector<recipe::Unchecked> Unchecked;  // sorted the same way; also in Recipe
  // Empty when the text was refused before parsing.
  recipeyaml::Lines Lines;
};

// Reads one recipe. Never fails: every fault of the text is a problem, and
// the same bytes always give the same Result.
Result Decode(std::string_view data);

// The refusal for size or encoding (after one leading UTF-8 byte order mark
// is dropped) that stops a recipe before it is parsed, if any.
std::optional<recipe::Problem> Unreadable(std::string_view data);

}  // namespace vesk::recipeyaml
