// The validate command: every problem of one recipe at once, what could not
// be checked, and for a recipe without problems what a run of it would write.
// It writes nothing to disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/app/validate/validate.h"
#include "internal/cli/commands.h"
#include "internal/cli/generate.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::cli {

// The engine's outlook on a recipe. At most one of wrong and cannot is set,
// and then nothing else is.
struct whatARunWouldDo {
  int64_t tables = 0;
  int64_t rows = 0;
  std::vector<generate::Note> notes;
  std::vector<generate::Implied> implied;
  std::optional<fault::Error> wrong;   // CONFIG: the recipe is at fault
  std::optional<fault::Error> cannot;  // any other kind: a run would not be carried out
};

int validateWith(streams& s, parsed<noFlags>& p);
int validateRecipeAt(streams& s, const std::string& path, const crossCutting& flags);
// The reader's result with the generator settings settled.
validate::Decoded decodeRecipe(std::string_view bytes);
whatARunWouldDo askThePlan(const recipe::Recipe& rec);
// A CONFIG failure of planning becomes one more problem of the report.
std::pair<whatARunWouldDo, fault::Status> alsoAskTheEngine(validate::Report& report, const recipe::Recipe& rec,
                                                           const std::string& path);
void writeReport(streams& s, const validate::Report& report, const whatARunWouldDo& outlook);
void writeJSONReport(streams& s, const validate::Report& report, const whatARunWouldDo& outlook);
// "1 entity and 7 fields."
std::string understood(int64_t entities, int64_t fields);

}  // namespace vesk::cli
