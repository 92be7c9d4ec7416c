/*
 * Turns the recipe reader's suggestions at the caret into the editor's completion offers, each
 * with a short description. View::suggestAt passes the screen's catalogue and vocabulary to
 * suggest, which asks the reader and has describe find the text for each offer. describe answers
 * for layers and per_row from the damageparts tables and leaves the rest to describedBy, which
 * builds a catalogue key from the offer.
 */
#include "internal/gui/recipeview/vocabulary.h"

#include <array>
#include <string_view>

#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/values/values.h"
#include "internal/gui/damageparts/damageparts.h"
#include "internal/gui/recipeview/recipeview.h"

namespace vesk::recipeview {

namespace {
// The keys whose values have words of their own in the catalogue.
constexpr std::array<std::string_view, 5> valuesSaid{"type", "counted_in", "format", "dialect", "consistency"};

// The first entry with the word wins. None is returned for an unknown word, so that the caller can
// show the word itself.
std::optional<std::string> keyOf(std::span<const damageparts::Named> table, std::string_view word) {
  for (const auto& n : table) {
    if (n.Word == word) return std::string(n.Key);
  }
  return std::nullopt;
}
}  // namespace

recipeyaml::Vocabulary buildVocabulary() {
  // Only names and types are asked of this source; no values are made with it.
  const auto source = values::New("en-US", "");
  recipeyaml::Vocabulary v;
  v.Generators = source.Names();
  v.Types = source.FilledTypes();
  return v;
}

std::vector<std::string> layersOf(const catalog::Catalog& described) {
  return mutators::Coverage{described}.Layers();
}

std::optional<std::string> describedBy(const recipeyaml::Offer& offer) {
  using K = recipeyaml::OfferKind;
  if (offer.Kind == K::OfferName) return std::nullopt;
  // The key is built without looking whether the catalogue has it.
  if (offer.Kind == K::OfferKey) return "recipe.key." + offer.Word;
  if (offer.Key == "version") return std::string("recipe.value.version");
  if (offer.Key == "generator") return "kind." + offer.Word;
  if (offer.Key == "locale") {
    // What follows the first dash names the country: "pl-PL" gives "country.PL", while "xx", with
    // no dash, gives "country.".
    const auto dash = offer.Word.find('-');
    return "country." + (dash == std::string::npos ? std::string() : offer.Word.substr(dash + 1));
  }
  // For example, "type" with "decimal" gives "recipe.value.type.decimal". A key outside the list,
  // such as "unique", falls through to no description.
  for (auto said : valuesSaid) {
    if (offer.Key == said) return "recipe.value." + offer.Key + "." + offer.Word;
  }
  return std::nullopt;
}

std::string describe(const i18n::Catalogue& text, const recipeyaml::Offer& offer) {
  // A layer missing from the table is shown by its own word, so its offer is not left blank.
  if (offer.Kind == recipeyaml::OfferKind::OfferValue && offer.Key == "layers") {
    const auto key = keyOf(damageparts::nameOfLayer(), offer.Word);
    return key ? text.T(*key) : offer.Word;
  }
  if (offer.Kind == recipeyaml::OfferKind::OfferValue && offer.Key == "per_row") {
    const auto key = keyOf(damageparts::nameOfPerRow(), offer.Word);
    return key ? text.T(*key) : offer.Word;
  }
  const auto key = describedBy(offer);
  return key ? text.T(*key) : std::string();
}

parts::Completion suggest(const i18n::Catalogue& text, const recipeyaml::Vocabulary& known, const std::string& recipe,
                          size_t caret) {
  const auto s = recipeyaml::Suggest(recipe, caret, known);
  parts::Completion c;
  c.From = static_cast<long>(s.From);
  c.To = static_cast<long>(s.To);
  c.Offers.reserve(s.Offers.size());
  for (const auto& o : s.Offers) {
    parts::Offer offer;
    offer.choice.Value = o.Word;
    offer.choice.Detail = describe(text, o);
    offer.Writes = o.Write;
    offer.More = o.Then;
    c.Offers.push_back(std::move(offer));
  }
  return c;
}

parts::Completion View::suggestAt(const std::string& text, size_t caret) const {
  return suggest(text_, vocabulary_, text, caret);
}

}  // namespace vesk::recipeview
