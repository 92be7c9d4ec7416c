/*
 * Looks up each generator's row in the registry, or each column's scheme in the source, and
 * gathers the capabilities found in a std::set, so a name supplied by several fields is returned
 * once.
 */
#include "internal/adapter/values/capabilities.h"

#include <set>

#include "internal/adapter/values/registry.h"

namespace vesk::values {

std::vector<capability::Name> capabilitiesOfGenerator(std::string_view name) {
  const generator* g = Row(name);
  if (!g) return {};
  // A scheme behind the row decides alone; the list is looked at only when there is none.
  if (g->behind) return g->behind->Capabilities();
  if (!g->list.empty()) return {capability::kCorpusNamesInternational};
  return {};
}

std::vector<capability::Name> CapabilitiesOf(const recipe::Recipe& rec, const Source&) {
  std::set<capability::Name> supplied;
  for (const auto& e : rec.Entities) {
    for (const auto& f : e.Fields) {
      for (auto& c : capabilitiesOfGenerator(f.Generator)) supplied.insert(std::move(c));
    }
  }
  return {supplied.begin(), supplied.end()};
}

std::vector<capability::Name> CapabilitiesOfView(const recipe::SchemaView& view, const Source& source) {
  std::set<capability::Name> supplied;
  for (const auto& entity : view.EntityNames()) {
    for (const auto& f : view.FieldsOf(entity)) {
      // A column without a scheme is passed over before the source is asked.
      if (f.Scheme.empty()) continue;
      if (auto scheme = source.ProviderNamed(f.Scheme)) {
        for (auto& c : scheme->Capabilities()) supplied.insert(std::move(c));
      }
    }
  }
  return {supplied.begin(), supplied.end()};
}

}  // namespace vesk::values
