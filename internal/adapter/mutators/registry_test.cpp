/*
 * Holds the registry against a hand-written table of identifiers and against the built-in catalog.
 * The table drives most of the tests: each identifier must be registered, found by exact text and
 * present in the catalog under the same layer. A broad sweep then runs each mutator over many
 * targets and checks the shape of its outcomes rather than particular values. Coverage is tested
 * on the built-in catalog and on small ones made here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/provider/pl/pesel.h"
#include "internal/adapter/provider/us/ssn.h"

namespace vesk::mutators {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The eighteen identifiers with the layer each belongs to.
const std::map<std::string, std::string> kCarried = {
    {"L2.type.string_in_numeric", "L2"},
    {"L2.string.exceeds_maxlength", "L2"},
    {"L2.string.empty", "L2"},
    {"L3.checksum.off_by_one", "L3"},
    {"L3.checksum.transposed_digits", "L3"},
    {"L3.range.unassigned", "L3"},
    {"L4.coherence.national_id_vs_birthdate", "L4"},
    {"L4.coherence.national_id_vs_gender", "L4"},
    {"UNI.emoji.basic", "UNI"},
    {"UNI.emoji.zwj_sequence", "UNI"},
    {"UNI.zero_width.space", "UNI"},
    {"UNI.normalization.nfc_vs_nfd", "UNI"},
    {"UNI.normalization.non_idempotent", "UNI"},
    {"UNI.case.turkish_dotless_i", "UNI"},
    {"REV.name.apostrophe", "REV"},
    {"REV.name.diacritics", "REV"},
    {"REV.name.null_surname", "REV"},
    {"REV.name.cjk", "REV"},
};

// Falls back to an empty catalog after recording the failure, because a function that returns a
// value cannot use the ASSERT macros. Tests that look up entries then fail on the lookup.
catalog::Catalog BuiltIn() {
  auto c = catalogyaml::Load();
  EXPECT_TRUE(c.has_value()) << c.error().Text();
  return c ? *c : catalog::Catalog{};
}

// Only the identifier and layer matter to these tests; the other fields are filled so that
// catalog::New has no problem to report.
catalog::Entry Entry(std::string id, std::string layer) {
  catalog::Entry e;
  e.ID = std::move(id);
  e.Layer = std::move(layer);
  e.Summary = "Does something.";
  e.AppliesTo = {{"any"}, {"any"}, {"any"}};
  e.Expectation = "rejection";
  e.Confidence = "hard";
  e.Requires = {"corpus.unicode"};
  e.Example = {"a", "b", ""};
  return e;
}

catalog::Catalog Made(std::vector<catalog::Entry> entries) {
  auto [c, problems] = catalog::New("0.1", "draft", std::move(entries));
  // A made catalog must be free of problems, or the counts below could rest on entries that were
  // not accepted.
  EXPECT_THAT(problems, IsEmpty());
  return c;
}

TEST(Registry, HoldsExactlyTheEighteenEachUnderItsOwnIdentifier) {
  std::vector<std::string> want;
  for (const auto& [id, layer] : kCarried) want.push_back(id);
  // Both sides are in byte order, the table because it is a std::map and the result because the
  // registry is one, so they can be compared as they are.
  EXPECT_EQ(Implemented(), want);
  for (const auto& [id, layer] : kCarried) {
    const mutator::Mutator* m = Lookup(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->ID(), id);
  }
  // Each constructor makes a mutator carrying its own row's identifier.
  EXPECT_EQ(Constructors().size(), kCarried.size());
  // Catches a row whose identifier and type do not belong together. Eighteen rows and eighteen
  // registered identifiers also mean that no identifier is used twice.
  for (const Constructor& c : Constructors()) EXPECT_EQ(c.make()->ID(), c.id);
}

TEST(Registry, LookupComparesExactTexts) {
  // Covers a change of case, a trailing space, a shortened identifier and the empty text: no
  // folding, trimming or prefix match takes place.
  for (const char* id : {"L1.csv.ragged_row", "", "l2.string.empty", "L2.string.empty ", "L2.string", "UNI.emoji"})
    EXPECT_EQ(Lookup(id), nullptr) << id;
}

TEST(Registry, EveryMutatorCarriesOutAnEntryOfTheBuiltInCatalogInItsLayer) {
  const catalog::Catalog c = BuiltIn();
  for (const auto& [id, layer] : kCarried) {
    const auto e = c.Lookup(id);
    ASSERT_TRUE(e.has_value()) << id;
    EXPECT_EQ(e->Layer, layer) << id;
  }
}

// Whatever a mutator does with a value, it gives exactly one of the three
// outcomes: applied with no reason and a value other than the one given, or
// not applied with a reason.
TEST(Registry, EveryDamageEndsInOneOutcomeAndEveryAppliedOneChangesTheValue) {
  const catalog::Catalog c = BuiltIn();
  // The null entry stands for a column without an identifier scheme; mutators must answer that
  // with an outcome too.
  const std::vector<std::shared_ptr<const provider::Provider>> schemes = {
      nullptr, std::make_shared<pl::PESEL>(), std::make_shared<us::SSN>()};
  for (const auto& [id, layer] : kCarried) {
    const auto e = c.Lookup(id);
    ASSERT_TRUE(e.has_value()) << id;
    mutator::Parameters::Map params;
    // Each mutator runs with the defaults of its own catalog entry, converted to the parameter map
    // by the type each one holds.
    for (const auto& p : e->Parameters) std::visit([&](const auto& v) { params[p.Name] = v; }, p.Default);
    // Counts the applied outcomes over 3 schemes, 3 name parts and 9 values, 81 targets in all.
    // Without the check on it at the end, a mutator that declined everything would pass.
    int applied = 0;
    for (const auto& scheme : schemes) {
      for (const char* part : {"", "surname", "full"}) {
        // The values are chosen to reach different damages: "Null" for a name already in place,
        // digits in the shape of identifiers, composed letters, bytes that are not UTF-8, and an e
        // followed by a separate combining accent.
        for (const char* value : {"", "Maria", "Null", "Irina 1250", "08282298762", "666-12-3456", "Żółć", "\xff\xfe",
                                  "e\xcc\x81x"}) {
          mutator::Target t;
          t.Value = value;
          t.Field.Name = "name";
          t.Field.NamePart = part;
          t.Field.HasMaxLength = true;
          t.Field.MaxLength = 40;
          t.At = {"customer", 0, "name", "corrupt"};
          t.Provider = scheme;
          t.Params = params;
          const mutator::Outcome o = Lookup(id)->Damage(t);
          if (o.Applied()) {
            ++applied;
            EXPECT_FALSE(o.ValueUnfit()) << id;
            EXPECT_EQ(o.Reason(), "") << id;
            // Compares the contents, since Value is a string. An applied damage that leaves the
            // text alone would record a corruption that did not happen.
            EXPECT_NE(o.Value(), value) << id << " left " << value << " as it was";
          } else {
            EXPECT_NE(o.Reason(), "") << id << " on " << value;
            // A declined damage must not hand back the original value either, so callers have to
            // keep it themselves.
            EXPECT_EQ(o.Value(), "") << id;
          }
        }
      }
    }
    // With the catalog's own defaults every damage is carried out somewhere.
    EXPECT_GT(applied, 0) << id;
  }
}

TEST(Registry, BringsTheThreeCapabilitiesInOrder) {
  EXPECT_THAT(Brings(), ElementsAre(capability::Name("unicode.normalization"), capability::Name("corpus.unicode"),
                                    capability::Name("corpus.names-international")));
  // Guards against a capability that the mutators bring but the capability list does not know.
  for (const auto& n : Brings()) EXPECT_TRUE(capability::Known(n)) << n.Text();
}

TEST(Coverage, LayersAreTheCatalogsOwnInByteOrder) {
  EXPECT_THAT(Coverage{}.Layers(), IsEmpty());
  EXPECT_THAT(
      (Coverage{Made({Entry("UNI.a.b", "UNI"), Entry("L2.a.b", "L2"), Entry("UNI.c.d", "UNI")})}.Layers()),
      ElementsAre("L2", "UNI"));
  EXPECT_THAT(Coverage{BuiltIn()}.Layers(), ElementsAre("L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"));
}

TEST(Coverage, UnimplementedCountsTheLayersEntriesWithoutAMutator) {
  const Coverage built{BuiltIn()};
  // The number is of entries left over, not of the layer's size: L2 has three registered
  // identifiers and six others, nine in all. UNI gives 0 because each of its entries has a
  // mutator, while "SEC", "uni", the empty text and "L2 " give 0 because no entry carries such a
  // layer.
  const std::vector<std::pair<std::string, int>> cases = {
      {"L0", 5}, {"L1", 5}, {"L2", 6}, {"L3", 4}, {"L4", 5}, {"L5", 6}, {"UNI", 0}, {"REV", 3},
      {"SEC", 0}, {"uni", 0}, {"", 0}, {"L2 ", 0},
  };
  for (const auto& [layer, want] : cases) EXPECT_EQ(built.Unimplemented(layer), want) << layer;

  // Only the identifier decides: an entry of another identifier in a layer
  // the registry covers still counts.
  const Coverage made{Made({Entry("UNI.emoji.basic", "UNI"), Entry("UNI.emoji.other", "UNI"),
                            Entry("L2.string.empty", "L2")})};
  // Of the two UNI entries "UNI.emoji.basic" is registered and "UNI.emoji.other" is not, which
  // leaves 1.
  EXPECT_EQ(made.Unimplemented("UNI"), 1);
  EXPECT_EQ(made.Unimplemented("L2"), 0);
  EXPECT_EQ(Coverage{}.Unimplemented("L2"), 0);
}

}  // namespace
}  // namespace vesk::mutators
