/*
 * Checks the vocabulary against the build's real generators and embedded catalog, and the
 * descriptions against the real English catalogue. Offers made by hand go straight to describedBy
 * and describe, while the last test sends whole recipe texts through suggest and compares the
 * result with the reader's own answer. The expected texts are written out, so a change of
 * generators, layers or English wording has to be made here too.
 */
#include "internal/gui/recipeview/vocabulary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"

namespace vesk::recipeview {
namespace {

using recipeyaml::Offer;
using recipeyaml::OfferKind;
using ::testing::ElementsAre;

// A key offer has no key it belongs to, so that field stays empty; what it writes is longer than
// its word, "seed" giving "seed: ".
Offer key(std::string word) { return {word, word + ": ", OfferKind::OfferKey, "", false}; }
// A value offer carries the key it is a value of, which is what the description is chosen by.
Offer value(std::string of, std::string word) { return {word, word, OfferKind::OfferValue, std::move(of), false}; }
// A name comes from the recipe itself, such as a field or an entity, and so gets no description
// under any key.
Offer name(std::string of, std::string word) { return {word, word, OfferKind::OfferName, std::move(of), false}; }

// ElementsAre compares order as well as content, so a new generator must be put at its sorted
// place in this list.
TEST(Vocabulary, HoldsEveryGeneratorSortedTheFilledTypesAndNoLayers) {
  const auto v = buildVocabulary();
  EXPECT_THAT(v.Generators,
              ElementsAre("aba", "bic", "birth_date", "card", "city", "currency", "ean", "email", "first_name",
                          "gender", "iban", "imei", "isbn", "last_name", "nip", "password", "pesel", "pl_id_card",
                          "postal_code", "region", "regon", "sku", "ssn", "uuid", "vin"));
  EXPECT_THAT(v.Types, ElementsAre("integer", "decimal", "uuid"));
  EXPECT_TRUE(v.Layers.empty());
  // The layers come from the catalog and not from buildVocabulary, so they are asked for
  // separately.
  auto embedded = catalogyaml::Load();
  ASSERT_TRUE(embedded) << embedded.error().Text();
  EXPECT_THAT(layersOf(*embedded), ElementsAre("L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"));
}

TEST(Vocabulary, DescribesEachOffer) {
  const i18n::Catalogue text = *i18n::English();
  // The offer, the catalogue key expected from describedBy, and the text expected from describe.
  struct Case {
    Offer offer;
    std::optional<std::string> key;
    std::string said;
  };
  // Some rows hold the edges: a key the catalogue lacks is said as the key itself, a locale
  // without a dash gives "country.", and the layer SEC, absent from the table, is said as its own
  // word.
  const std::vector<Case> cases = {
      {key("seed"), "recipe.key.seed", "Makes every run give the same rows"},
      {key("delimiter"), "recipe.key.delimiter", "For csv, the character between values"},
      {key("no_such_key"), "recipe.key.no_such_key", "recipe.key.no_such_key"},
      {value("version", "0.1"), "recipe.value.version", "The version this program reads"},
      {value("generator", "ssn"), "kind.ssn", "Social Security number"},
      {value("generator", "pl_id_card"), "kind.pl_id_card", "Identity card number"},
      {value("locale", "pl-PL"), "country.PL", "Poland"},
      {value("locale", "en-US"), "country.US", "United States"},
      {value("locale", "xx"), "country.", "country."},
      {value("type", "decimal"), "recipe.value.type.decimal", "A number with two decimal places, 0.00 to 999.99"},
      {value("counted_in", "graphemes"), "recipe.value.counted_in.graphemes", "What a reader sees as one symbol"},
      {value("format", "sql"), "recipe.value.format.sql",
       "An INSERT statement for each row, for the database under dialect"},
      {value("dialect", "sqlite"), "recipe.value.dialect.sqlite", "SQLite"},
      {value("consistency", "derived_from"), "recipe.value.consistency.derived_from",
       "Is built from the fields named after it"},
      {value("layers", "L3"), std::nullopt, "Value meaning"},
      {value("layers", "UNI"), std::nullopt, "Unicode characters"},
      {value("layers", "SEC"), std::nullopt, "SEC"},
      {value("per_row", "exactly_one"), std::nullopt, "Exactly one"},
      {value("per_row", "any"), std::nullopt, "Any number"},
      {value("unique", "true"), std::nullopt, ""},
      {value("required", "false"), std::nullopt, ""},
      {name("primary_key", "customer_id"), std::nullopt, ""},
      {name("exclude_fields", "pesel"), std::nullopt, ""},
      {name("belongs_to", "customer"), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since the expectations below are the same lines for each.
    SCOPED_TRACE(c.offer.Key + " " + c.offer.Word);
    // describe answers for these two keys from the damageparts tables before it would reach
    // describedBy, so only their text is compared.
    if (c.offer.Key != "layers" && c.offer.Key != "per_row") EXPECT_EQ(describedBy(c.offer), c.key);
    EXPECT_EQ(describe(text, c.offer), c.said);
  }
}

// Joins each offer's word and description into one string, so that order, words and descriptions
// are checked in a single match.
std::vector<std::string> values(const parts::Completion& c) {
  std::vector<std::string> out;
  for (const auto& o : c.Offers) out.push_back(o.choice.Value + " | " + o.choice.Detail);
  return out;
}

TEST(Vocabulary, TheEditorsOffersComeInTheReadersOrderWithTheirDescriptions) {
  const i18n::Catalogue text = *i18n::English();
  auto known = buildVocabulary();
  const std::string recipe = "entities:\n  person:\n    fields:\n      id:\n        generator: ss";
  // The same question put to the reader directly gives the range and the written text that suggest
  // must hand on.
  const auto asked = recipeyaml::Suggest(recipe, recipe.size(), known);
  const auto c = suggest(text, known, recipe, recipe.size());
  EXPECT_EQ(c.From, static_cast<long>(asked.From));
  EXPECT_EQ(c.To, static_cast<long>(asked.To));
  ASSERT_EQ(c.Offers.size(), asked.Offers.size());
  // "ss" begins "ssn" and stands inside "password". Sorted by letter, password would come first,
  // so this also shows that suggest keeps the reader's order.
  EXPECT_THAT(values(c), ElementsAre("ssn | Social Security number", "password | Password in plain text"));
  EXPECT_EQ(c.Offers[0].Writes, asked.Offers[0].Write);
  // suggest fills in only the value and its detail; the note and the group stay empty.
  EXPECT_TRUE(c.Offers[0].choice.Note.empty());
  EXPECT_TRUE(c.Offers[0].choice.Group.empty());

  // Layers are offered only once the catalog's are known.
  const std::string policy = "policy:\n  layers: [";
  EXPECT_TRUE(suggest(text, known, policy, policy.size()).Offers.empty());
  // The text and the caret stay the same; only the known layers change, so the offers that appear
  // come from them.
  known.Layers = {"L2", "L3"};
  EXPECT_THAT(values(suggest(text, known, policy, policy.size())),
              ElementsAre("L2 | Field format", "L3 | Value meaning"));
}

}  // namespace
}  // namespace vesk::recipeview
