// The recipe screen's road into the engines: a check of the editor's text
// (read, checked, previewed and its damage planned) and a generation run.
// Both run on tasks off the drawing thread and touch nothing of the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "internal/app/generate/ports.h"
#include "internal/app/validate/validate.h"
#include "internal/damage/damage.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/fault/fault.h"
#include "internal/produce/preview.h"

namespace vesk::recipeview {

// Rows a table the preview draws.
inline constexpr int64_t PreviewRows = 10;

// What one check found. When Report holds a problem every other member is
// empty; Sample and Refused never both hold something; Damaged and Planned
// are set only beside a Sample.
struct Answer {
  validate::Report Report;
  produce::Sample Sample;
  // Why a recipe without problems could not be previewed, the stale halt's
  // stop included.
  std::optional<fault::Error> Refused;
  bool Damaged = false;
  damage::Planned Planned;
};

// name: how the report names the recipe; recipe: the editor's text as bytes;
// stale: reports a stop once a newer check has replaced this one.
using Check = std::function<Answer(std::string_view name, std::string_view recipe, generate::Halt& stale)>;

// A Check over the catalog, which it keeps and only reads, so checks may run
// on several tasks at once.
Check Checker(catalog::Catalog described);

// The recipe read, its generator settings settled against "en-US" whatever
// the recipe's own locale.
validate::Decoded decodeRecipe(std::string_view data);

}  // namespace vesk::recipeview
