// The example recipes carried inside the program, offered while the editor
// is empty, and the hints on what this build can generate.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/adapter/values/values.h"
#include "internal/fault/fault.h"
#include "internal/gui/recipeview/recipeview.h"

namespace vesk::recipeview {

// A read-only set of files with no folders.
struct FileSet {
  // The names at its root, in any order.
  std::function<fault::Result<std::vector<std::string>>()> List;
  std::function<fault::Result<std::string>(const std::string& name)> Read;
};

// The eight example recipes built into the program.
FileSet Recipes();

// The "*.yaml" files of the set in byte order of their names; files that
// cannot be read are left out, and a set that cannot be listed gives none.
std::vector<Example> examplesIn(const FileSet& files);
// The first paragraph of the recipe's leading comment, as one line.
std::string summaryOf(std::string_view recipe);

// "What this build can generate, 25 generators".
std::string generatorsTitle(const i18n::Catalogue& text, size_t generators);
// "identifier (US.aba)": the generator's field type and the scheme behind it.
std::string producedBy(const values::Source& source, std::string_view generator);

// The lines of the disclosure's body: one per generator, and those of the
// generators that cannot draw in a locale of the build.
struct Hints {
  std::vector<std::string> Made;
  std::vector<std::string> Refused;
};
Hints generatorHints(const i18n::Catalogue& text, const values::Source& source);

}  // namespace vesk::recipeview
