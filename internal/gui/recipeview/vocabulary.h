// The words the recipe editor's completion offers beyond what the recipe
// reader knows by itself (generators, filled types, damage layers), and the
// short description shown beside each offer.
#pragma once

#include <optional>
#include <string>

#include "internal/adapter/i18n/i18n.h"
#include "internal/adapter/recipeyaml/suggest/suggest.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/gui/parts/editor.h"

namespace vesk::recipeview {

// Every generator of the build, sorted, and its filled types; no layers yet.
recipeyaml::Vocabulary buildVocabulary();
// The layers of the catalog, once each, sorted.
std::vector<std::string> layersOf(const catalog::Catalog& described);

// The catalogue key that describes an offer, or none.
std::optional<std::string> describedBy(const recipeyaml::Offer& offer);
// The description shown beside an offer; empty for none.
std::string describe(const i18n::Catalogue& text, const recipeyaml::Offer& offer);
// The editor's offers at the caret, in the reader's order, each described.
parts::Completion suggest(const i18n::Catalogue& text, const recipeyaml::Vocabulary& known, const std::string& recipe,
                          size_t caret);

}  // namespace vesk::recipeview
