/*
 * Runs Suggest on small recipes and checks the words offered, their order, the text each would
 * write and the range it would replace. Most texts carry a "|" that Caret turns into a caret
 * position, and At passes the result on with a fixed vocabulary. Shop and ShopThen build larger
 * recipes from one shared text, so that cases differ in a single line or in what follows the end.
 * Further tests cover an empty vocabulary, letter case, invalid bytes, carriage returns and carets
 * outside a line's text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/adapter/recipeyaml/suggest/caret_test.h"
#include "internal/adapter/recipeyaml/suggest/suggest.h"

namespace vesk::recipeyaml {
namespace {

using enum OfferKind;
using Words = std::vector<std::string>;

// The lists are the generators, the types and the layers, in that order. Expected words below
// follow the order given here, so reordering a list changes the results.
const Vocabulary known{{"city", "email", "given_name", "surname"}, {"decimal", "integer", "text"}, {"L0", "L1", "L3"}};

// The first "|" in the text is taken as the caret, so a recipe given here needs one and cannot use
// the character for anything before it.
Suggestion At(std::string_view marked, const Vocabulary& vocabulary = known) {
  const withCaret c = Caret(marked);
  return Suggest(c.text, c.caret, vocabulary);
}

Words WordsOf(const Suggestion& s) {
  Words out;
  for (const Offer& o : s.Offers) out.push_back(o.Word);
  return out;
}

// The field id stands in all three entities, so a list of all field names must drop repeats. One
// id is a flow mapping and the others are bare keys, and all must be read as fields. The caret
// line sits under belongs_to of order, the middle entity, so walks that run past an entity's end
// would show up as foreign names.
const char* const shop =
    "version: \"0.1\"\n"
    "entities:\n"
    "  customer:\n"
    "    fields:\n"
    "      id: {type: integer}\n"
    "      email:\n"
    "        generator: email\n"
    "  order:\n"
    "    fields:\n"
    "      id:\n"
    "      customer_id:\n"
    "      total:\n"
    "    belongs_to:\n"
    "      |\n"
    "  item:\n"
    "    fields:\n"
    "      id:\n"
    "      sku:\n";

// The shop recipe with the caret line (the fourteenth) written as given.
std::string Shop(std::string_view caretLine) {
  // The given line brings its own indentation, which decides where it belongs: at six spaces it is
  // an entry of belongs_to, at four a new key of order. It may hold several lines. An empty one
  // leaves a blank line, which the walks over the recipe skip.
  std::string text = shop;
  const std::string placeholder = "      |\n";
  text.replace(text.find(placeholder), placeholder.size(), std::string(caretLine) + "\n");
  return text;
}

// The shop recipe with more written at its end.
std::string ShopThen(std::string_view more) { return Shop("") + std::string(more); }

// version and locale are the two keys here whose values have offers, hence Then. entities, output
// and policy open blocks and so end in a bare colon. Nothing is typed, so the range is empty.
TEST(Offers, TheTopOfAnEmptyText) {
  const Suggestion s = At("|");
  const std::vector<Offer> want = {
      {"version", "version: ", OfferKey, "", true}, {"seed", "seed: ", OfferKey, "", false},
      {"locale", "locale: ", OfferKey, "", true},   {"name", "name: ", OfferKey, "", false},
      {"tag", "tag: ", OfferKey, "", false},        {"entities", "entities:", OfferKey, "", false},
      {"output", "output:", OfferKey, "", false},   {"policy", "policy:", OfferKey, "", false},
  };
  EXPECT_EQ(s.Offers, want);
  EXPECT_EQ(s.From, 0u);
  EXPECT_EQ(s.To, 0u);
}

// Order matters in each row, as the lists are compared whole. In the row with `[email, |sku,
// total]` the caret touches sku, so sku is the entry being replaced and stays on offer, while
// email and total are taken.
TEST(Offers, WhichWordsAndInWhatOrder) {
  struct Case {
    const char* name;
    // A string rather than a literal, since some rows are built by Shop and ShopThen.
    std::string text;
    Words words;
  } cases[] = {
      {"starting before containing", "e|", {"entities", "version", "seed", "locale", "name"}},
      {"capitals match", "LOC|", {"locale"}},
      {"a key written at the same indentation is taken", "seed: x\n|\nname: y", {"version", "locale", "tag",
                                                                                  "entities", "output", "policy"}},
      {"the field keys, less those written and expression",
       "entities:\n  c:\n    fields:\n      id:\n        type: integer\n        |\n        unique: true\n      other:\n"
       "        required: true",
       {"generator", "required", "max_length", "counted_in", "empty", "values", "min_value", "max_value"}},
      {"the policy keys without only_when", "policy:\n  |", {"layers", "rows", "per_row", "exclude_fields"}},
      {"the entity keys", "entities:\n  c:\n    count: 1\n    |", {"primary_key", "fields", "consistency", "belongs_to"}},
      {"the output keys in a flow mapping", "output: {format: csv, |}",
       {"dialect", "create_tables", "dir", "file_per_entity", "encoding", "delimiter"}},
      {"locale", "locale: |", {"en-US", "pl-PL"}},
      {"a format started in a flow mapping", "output: {format: c|", {"csv"}},
      {"dialects containing s", "output:\n  dialect: s|", {"sqlserver", "sqlite", "postgresql", "mysql"}},
      {"a unit of a field", "entities:\n  c:\n    fields:\n      f:\n        counted_in: |",
       {"characters", "bytes", "graphemes"}},
      {"a type of a field", "entities:\n  c:\n    fields:\n      f: {type: |}", {"decimal", "integer", "text"}},
      {"generators containing a", "entities:\n  c:\n    fields:\n      f:\n        generator: a|",
       {"email", "given_name", "surname"}},
      {"per row", "policy:\n  per_row: |", {"exactly_one", "any"}},
      {"layers of a list at its key's indentation, less those written", "policy:\n  layers:\n  - L0\n  - |\n  - L3",
       {"L1"}},
      {"layers in a flow list", "policy: {layers: [L1, |]}", {"L0", "L3"}},
      {"create tables", "output:\n  create_tables: |", {"true", "false"}},
      {"a comment after a letter is none", "output: {dir: a#b, format: |", {"csv", "json", "sql"}},
      {"a comment inside quotes is none", "output: {dir: \"a #b\", format: |", {"csv", "json", "sql"}},
      {"an entry written with a # after a letter takes nothing", "policy:\n  layers:\n  - L0#x\n  - |",
       {"L0", "L1", "L3"}},
      {"an entry before a comment is taken", "policy:\n  layers:\n  - L0 #x\n  - |", {"L1", "L3"}},
      {"the parents of order", Shop("      |"), {"customer", "item"}},
      {"the primary key of order after its colon", Shop("    primary_key: |"), {"id", "customer_id", "total"}},
      {"the primary key of order in a block list", Shop("    primary_key:\n      - id\n      - |"),
       {"customer_id", "total"}},
      {"fields excluded from damage, each once", ShopThen("policy:\n  exclude_fields: [|]"),
       {"id", "email", "customer_id", "total", "sku"}},
      {"the second of three excluded fields", ShopThen("policy:\n  exclude_fields: [email, |sku, total]"),
       {"id", "customer_id", "sku"}},
      {"the fields of a rule", Shop("    consistency:\n      - |"), {"id", "customer_id", "total"}},
      {"the rule words", Shop("    consistency:\n      - total |"), {"matches", "derived_from"}},
      {"the other fields of a rule", Shop("    consistency:\n      - total matches: |"), {"id", "customer_id"}},
      {"the other fields of a rule in a flow list", Shop("    consistency:\n      - total matches: [id, |]"),
       {"customer_id"}},
      {"directly under entities", "entities:\n  |", {}},
      {"a key with no words", "seed: |", {}},
      {"a field key that is not a mapping", "entities:\n  c:\n    fields:\n      f:\n        values:\n          - |", {}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT_EQ lets the remaining rows run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordsOf(At(c.text)), c.words);
  }
}

// Whole offers are compared here: word, written text, kind, key and Then. In the row with `ty|pe:
// integer` the typed text is "ty", which starts type and is contained in empty; both are written
// without a colon because one already follows.
TEST(Offers, WhatEachWrites) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Offer> offers;
  } cases[] = {
      {"the version in double quotes", "version: |", {{"0.1", "\"0.1\"", OfferValue, "version", false}}},
      {"a parent with its colon", Shop("      cus|"), {{"customer", "customer: ", OfferName, "belongs_to", false}}},
      {"a block key with a bare colon", "entities:\n  c:\n    fie|", {{"fields", "fields:", OfferKey, "", false}}},
      {"a key whose values are the field names", Shop("    prim|"),
       {{"primary_key", "primary_key: ", OfferKey, "", true}}},
      {"a key already followed by its colon", "entities:\n  c:\n    fields:\n      f:\n        ty|pe: integer",
       {{"type", "type", OfferKey, "", false}, {"empty", "empty", OfferKey, "", false}}},
      {"a rule field", Shop("    consistency:\n      - cust|"),
       {{"customer_id", "customer_id ", OfferName, "consistency", true}}},
      {"a rule word", Shop("    consistency:\n      - total der|"),
       {{"derived_from", "derived_from: ", OfferValue, "consistency", true}}},
      {"a rule's other field", Shop("    consistency:\n      - total matches: cu|"),
       {{"customer_id", "customer_id", OfferName, "consistency", false}}},
      {"an excluded field", ShopThen("policy:\n  exclude_fields:\n    - sk|"),
       {{"sku", "sku", OfferName, "exclude_fields", false}}},
      {"a generator", "entities:\n  c:\n    fields:\n      f:\n        generator: sur|",
       {{"surname", "surname", OfferValue, "generator", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(c.text).Offers, c.offers);
  }
}

// The keys generator and layers stay on offer with an empty vocabulary, but without Then, as there
// is nothing to choose after them.
TEST(Offers, AnEmptyVocabularyOffersNothingAfterItsKey) {
  const Vocabulary none;
  const Suggestion key = At("entities:\n  c:\n    fields:\n      f:\n        gen|", none);
  // Asserted rather than expected, because the next line reads the first element.
  ASSERT_EQ(key.Offers.size(), 1u);
  EXPECT_FALSE(key.Offers[0].Then);
  // The same text with the usual vocabulary sets Then, so the difference comes from the vocabulary
  // alone.
  EXPECT_TRUE(At("entities:\n  c:\n    fields:\n      f:\n        gen|").Offers[0].Then);
  EXPECT_TRUE(At("entities:\n  c:\n    fields:\n      f:\n        generator: |", none).Offers.empty());
  EXPECT_EQ(WordsOf(At("policy:\n  lay|", none)), Words{"layers"});
  EXPECT_FALSE(At("policy:\n  lay|", none).Offers[0].Then);
}

TEST(Offers, CaseIsFoldedForMatchingOnly) {
  // The literals are split after \xBB because a hex escape takes every hex digit that follows, and
  // the letters a and b would be read as part of it.
  const std::string text =
      "entities:\n  c:\n    fields:\n      \xC5\xBB" "aba:\n      Email:\n      email:\n"
      "policy:\n  exclude_fields: [Email, ";
  // Typed ża matches Żaba; the taken Email leaves email offered.
  EXPECT_EQ(WordsOf(At(text + "\xC5\xBC" "a|]")), Words{"\xC5\xBB" "aba"});
  // Nothing is typed after the comma, so every field not yet in the list is offered, in the order
  // of the recipe.
  EXPECT_EQ(WordsOf(At(text + "|]")), (Words{"\xC5\xBB" "aba", "email"}));
  // The full mapping lowers a dotted capital I to i and a combining dot,
  // which no typed word holds.
  const std::string dotted = "entities:\n  c:\n    fields:\n      \xC4\xB0la:\npolicy:\n  exclude_fields: [";
  EXPECT_EQ(WordsOf(At(dotted + "i|]")), Words{"\xC4\xB0la"});
  // Lowered, the name reads i, combining dot, l, a. The dot stands between i and l, so "il" is
  // neither its start nor anywhere in it.
  EXPECT_EQ(WordsOf(At(dotted + "il|]")), Words{});
}

TEST(Offers, ANameWithAnInvalidByteIsOfferedAsWritten) {
  // The invalid byte counts as one code point in the range replaced.
  const std::string text = "entities:\n  c:\n    fields:\n      \xFF\xC3\x89te:\npolicy:\n  exclude_fields: [\xFF|";
  const withCaret c = Caret(text);
  EXPECT_TRUE(Suggest(c.text, c.caret, known).Offers.empty());  // the invalid byte is no word code point
  // With nothing typed the name is offered, and its bytes must come back unchanged, the invalid
  // one included.
  const Suggestion s = At("entities:\n  c:\n    fields:\n      \xFF\xC3\x89te:\npolicy:\n  exclude_fields: [|]");
  EXPECT_EQ(WordsOf(s), Words{"\xFF\xC3\x89te"});
  // A typed é must find the É behind the invalid byte, so lower-casing has to carry on past that
  // byte. The match is inside the word, not at its start.
  EXPECT_EQ(WordsOf(At("entities:\n  c:\n    fields:\n      \xFF\xC3\x89te:\npolicy:\n  exclude_fields: [\xC3\xA9|]")),
            Words{"\xFF\xC3\x89te"});
}

// The range covers the whole word at the caret, not just the part before it: with the caret in
// front of sku it is all three letters, and inside matches all seven.
TEST(Offers, TheRangeAChosenOfferReplaces) {
  const Suggestion flow = At(ShopThen("policy:\n  exclude_fields: [email, |sku, total]"));
  const std::string text = ShopThen("policy:\n  exclude_fields: [email, sku, total]");
  // Searched with the text after it, since sku also stands earlier as a field of item. find counts
  // bytes and the range counts code points; the two agree because the text is ASCII.
  const size_t sku = text.find("sku, total");
  EXPECT_EQ(flow.From, sku);
  EXPECT_EQ(flow.To, sku + 3);

  const std::string rule = Shop("    consistency:\n      - total mat|ches: id");
  const Suggestion s = At(rule);
  const size_t word = Caret(rule).text.find("matches");
  EXPECT_EQ(s.From, word);
  EXPECT_EQ(s.To, word + 7);
}

// Each recipe is run with line feeds and again with a carriage return before every one. The offers
// must be equal, and caret and range must move by one for each line end before the caret: in the
// second text five come before it, so 38 becomes 43.
TEST(Offers, LineEndsOfTheTextChangeOnlyTheCount) {
  const char* texts[] = {
      "version: \"0.1\"\nentities:\n  c:\n    fields:\n      id:\n      name:\n    primary_key: [id, n|]\n",
      "seed: x\n\npolicy:\n  layers:\n  - L1\n  - |\n",
      "entities:\n  c:\n    fields:\n      f:\n        type: t|ext\n",
  };
  for (const char* marked : texts) {
    SCOPED_TRACE(marked);
    const withCaret lf = Caret(marked);
    std::string crlf;
    size_t before = 0;
    for (size_t i = 0; i < lf.text.size(); ++i) {
      if (lf.text[i] == '\n') {
        crlf += '\r';
        if (i < lf.caret) ++before;
      }
      crlf += lf.text[i];
    }
    const Suggestion a = Suggest(lf.text, lf.caret, known);
    const Suggestion b = Suggest(crlf, lf.caret + before, known);
    // Without this, two empty results would pass as equal.
    EXPECT_FALSE(a.Offers.empty());
    EXPECT_EQ(a.Offers, b.Offers);
    EXPECT_EQ(a.From + before, b.From);
    EXPECT_EQ(a.To + before, b.To);
  }
}

TEST(Offers, ACaretPastTheEndOrInsideALineEndLandsAtItsLineEnd) {
  const std::string text = "locale: e\r\nseed: x";
  const Suggestion inside = Suggest(text, 10, known);  // between the carriage return and the line feed
  EXPECT_EQ(WordsOf(inside), Words{"en-US"});
  EXPECT_EQ(inside.From, 8u);
  EXPECT_EQ(inside.To, 9u);
  EXPECT_EQ(WordsOf(Suggest("locale: e", 100, known)), Words{"en-US"});
}

}  // namespace
}  // namespace vesk::recipeyaml
