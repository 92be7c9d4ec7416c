// The policy section: what to damage when the recipe runs. Layer names are
// judged by the recipe check and rows by the damage run, not here.
#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {

void readPolicy(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  const auto pairs = mapping(r, place, value);
  if (!pairs) return;
  recipe::Policy& policy = into.Policy;
  bool layersRead = false;
  for (const yaml::Pair& pair : *pairs) {
    const auto k = key(r, place, pair.key);
    if (!k) continue;
    const std::string where = placeOf(place, *k);
    if (*k == "rows") {
      if (auto t = text(r, where, pair.value)) policy.Rows = std::move(*t);
    } else if (*k == "layers") {
      policy.Layers = listOrOne(r, where, pair.value);
      layersRead = !policy.Layers.empty();
    } else if (*k == "per_row") {
      policy.PerRow = oneOf(r, where, pair.value, perRowChoices);
    } else if (*k == "exclude_fields") {
      policy.ExcludeFields = listOrOne(r, where, pair.value);
    } else if (*k == "only_when") {
      if (auto t = text(r, where, pair.value)) {
        policy.OnlyWhen = std::move(*t);
        // Damaging every row in place of the rows a condition picks would do
        // more than the recipe asks.
        if (!text::TrimSpace(policy.OnlyWhen).empty())
          r.report(where,
                   "this build does not evaluate conditions yet, so it cannot damage only the rows that meet one, and "
                   "damaging every row instead would do more than the recipe asks",
                   "", "remove only_when, and leave columns alone with exclude_fields");
      }
    } else {
      r.report(where, "the policy section has no such key", joined(policyKeys), "remove the line or check the spelling");
    }
  }
  if (!layersRead)
    r.report(placeOf(place, "layers"), "the policy names no layers, so it orders no damage",
             "one or more of L0, L1, L2, L3, L4, L5, SEC, UNI, REV",
             "name the lines of defence to attack, or remove the policy section");
}

}  // namespace vesk::recipeyaml
