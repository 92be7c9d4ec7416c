#include "internal/gui/recipeview/checker.h"

#include <memory>
#include <string>
#include <utility>

#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/schema.h"
#include "internal/adapter/values/values.h"
#include "internal/app/validate/answerers.h"
#include "internal/app/validate/readby.h"
#include "internal/damage/damage.h"

namespace vesk::recipeview {

validate::Decoded decodeRecipe(std::string_view data) {
  const values::Source settings = values::New("en-US", "");
  return validate::ReadBy(recipeyaml::Decode(data), settings);
}

Check Checker(catalog::Catalog described) {
  auto kept = std::make_shared<const catalog::Catalog>(std::move(described));
  return [kept](std::string_view name, std::string_view recipe, generate::Halt& stale) {
    Answer answer;
    const validate::Decoded decoded = decodeRecipe(recipe);
    const validate::ValueGenerators generators(values::New("", ""));
    const validate::CoverageCatalog coverage(mutators::Coverage{*kept});
    // The checker is handed the reading already in hand, so the text is
    // parsed once. Its failure only counts the problems the report lists.
    auto checked = validate::Run([&decoded](std::string_view) { return decoded; },
                                 validate::Source{std::string(name), std::string(recipe)}, &generators, &coverage);
    answer.Report = std::move(checked.first);
    if (!answer.Report.Usable()) return answer;

    // The reader has put "en-US" and "0" where the recipe names no locale or
    // seed, so the preview draws the first rows of a full run exactly.
    const recipe::Recipe& rec = decoded.Recipe;
    values::Source source = values::New(rec.Locale, rec.Seed);
    auto sample = produce::Preview(rec, source, PreviewRows, stale);
    if (!sample) {
      answer.Refused = std::move(sample.error());
      return answer;
    }
    // A share of rows the damage cannot read, or a policy that leaves it
    // nothing to damage, fails a run before its first row: the check refuses
    // it, as the console's validate does.
    if (rec.Policy.Asks()) {
      auto schema = std::make_shared<values::Schema>(values::SchemaOf(rec, source));
      if (auto orderable = damage::Orderable(rec.Policy, *kept, std::move(schema), rec.Seed); !orderable) {
        answer.Refused = std::move(orderable.error());
        return answer;
      }
    }
    answer.Sample = std::move(*sample);
    if (rec.Policy.Asks()) {
      answer.Damaged = true;
      answer.Planned = damage::PlanOf(rec.Policy.Layers, *kept);
    }
    return answer;
  };
}

}  // namespace vesk::recipeview
