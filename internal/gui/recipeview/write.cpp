#include "internal/gui/recipeview/write.h"

#include <chrono>
#include <utility>

#include "internal/adapter/values/values.h"
#include "internal/gui/recipeview/checker.h"

namespace vesk::recipeview {

namespace {
// Where a recipe that names no folder is written, as on the console.
constexpr std::string_view hereFolder = ".";
}  // namespace

Write Writer() {
  return [](std::string_view recipe, produce::Settings settings, generate::Halt& stop) -> fault::Result<produce::Written> {
    // The screen writes only a text whose last check found no problem, so
    // the problems are not looked at again.
    recipe::Recipe rec = decodeRecipe(recipe).Recipe;
    if (!settings.Into.empty()) {
      settings.Overrides.push_back(produce::MoveDir(rec, settings.Into));
    } else {
      settings.Into = rec.Output.Dir.empty() ? std::string(hereFolder) : rec.Output.Dir;
    }
    const values::Source source = values::New(rec.Locale, rec.Seed);
    auto prepared = produce::Prepare(rec, source, stop);
    if (!prepared) return fault::Fail(std::move(prepared.error()));
    return prepared->Write(settings, stop, std::chrono::system_clock::now());
  };
}

}  // namespace vesk::recipeview
