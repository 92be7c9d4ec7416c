/*
 * Checks the capability sets and the registry, mostly with tables of cases run through one loop.
 * The set tests cover ordering, repeats and the independence of a set from those derived from it.
 * The registry tests pin the wording, the suppliers and the exact spelling of names, and one of
 * them restates the whole table so that it is compared with a second, separately written list.
 */
#include "internal/domain/capability/capability.h"

#include <gtest/gtest.h>

namespace vesk::capability {
namespace {

// Each row gives what a set holds, what is asked of it and what should be reported as lacking.
// Order and repeats in want matter, because the vectors are compared element by element.
TEST(Set, Missing) {
  struct Case {
    const char* what;
    std::vector<Name> has;
    std::vector<Name> required;
    std::vector<Name> want;
  };
  const Case cases[] = {
      {"nothing required", {}, {}, {}},
      {"nothing required of a full set", {"key.primary"}, {}, {}},
      {"sorted by bytes", {}, {"schema.surname", "key.primary"}, {"key.primary", "schema.surname"}},
      {"only what is lacking", {"key.primary", "format.csv"}, {"format.csv", "schema.surname", "key.primary"},
       {"schema.surname"}},
      {"a lacking name required twice appears twice", {}, {"key.unique", "format.csv", "key.unique"},
       {"format.csv", "key.unique", "key.unique"}},
      {"a present name required twice does not appear", {"key.unique"}, {"key.unique", "key.unique"}, {}},
      {"unknown names are compared like any other", {"x.y"}, {"x.y", "a.b"}, {"a.b"}},
      {"byte order puts capitals first", {}, {"a.b", "B.a"}, {"B.a", "a.b"}},
  };
  for (const auto& c : cases) {
    const Set s = NewSet(c.has);
    EXPECT_EQ(s.Missing(c.required), c.want) << c.what;
    // Covers is defined through Missing, so it must be true exactly when the wanted list is empty.
    // Checking it here lets one table serve both methods.
    EXPECT_EQ(s.Covers(c.required), c.want.empty()) << c.what;
  }
}

// Four names go in with one repeat and three come out in byte order, which also shows that input
// order has no effect.
TEST(Set, RepeatsCollapseAndNamesAreSorted) {
  const Set s = NewSet({"schema.surname", "key.primary", "schema.surname", "format.csv"});
  EXPECT_EQ(s.Names(), (std::vector<Name>{"format.csv", "key.primary", "schema.surname"}));
  EXPECT_TRUE(s.Has("key.primary"));
  EXPECT_FALSE(s.Has("key.unique"));
  // A default set holds a null pointer, so these two lines exercise the shared empty vector behind
  // Names(). The empty name isn't treated as present in it.
  EXPECT_TRUE(Set().Names().empty());
  EXPECT_FALSE(Set().Has(""));
}

// The copy shares its storage with base, so a With that wrote into that storage would change both.
// Checking base and copy after the call would reveal it.
TEST(Set, WithLeavesTheOriginalAlone) {
  const Set base = NewSet({"key.primary"});
  const Set copy = base;
  // "key.primary" is in both base and the added names, so the result has three names and not four.
  const Set more = base.With({"format.json", "key.primary", "schema.max-length"});

  EXPECT_EQ(base.Names(), (std::vector<Name>{"key.primary"}));
  EXPECT_EQ(copy.Names(), (std::vector<Name>{"key.primary"}));
  EXPECT_FALSE(base.Has("format.json"));
  EXPECT_EQ(more.Names(), (std::vector<Name>{"format.json", "key.primary", "schema.max-length"}));
  // Starting from a default set takes the null path in Names() before the new name is added.
  EXPECT_EQ(Set().With({"key.unique"}).Names(), (std::vector<Name>{"key.unique"}));
}

// Covers the three outcomes of Words: field-scoped names gain "a column ", other known names use
// their words as they are, and unknown ones, including the empty name, come back unchanged.
// "Key.Unique" counts as unknown because lookup is case-sensitive.
TEST(Name, Words) {
  struct Case {
    Name name;
    std::string words;
    std::string column;
  };
  const Case cases[] = {
      {"key.unique", "a column declared as unique", "declared as unique"},
      {"schema.max-length", "a column with a declared maximum length", "with a declared maximum length"},
      {"schema.person-name", "a column known to hold people's names", "known to hold people's names"},
      {"format.csv", "output written as CSV", ""},
      {"key.primary", "a table with a declared primary key", ""},
      {"unicode.normalization", "a way to write text in another Unicode normalisation form", ""},
      {"x.y", "x.y", ""},
      {"", "", ""},
      {"Key.Unique", "Key.Unique", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name.Words(), c.words) << c.name.Text();
    EXPECT_EQ(c.name.ColumnWords(), c.column) << c.name.Text();
  }
}

// The negative cases are near misses of a real name: a dropped hyphen, a trailing space and a
// capital letter. They hold the lookup to exact bytes, with no trimming or folding.
TEST(Registry, KnownNames) {
  struct Case {
    Name name;
    bool known;
  };
  const Case cases[] = {
      {"schema.max-length", true},  {"identifier.check-digit", true}, {"unicode.normalization", true},
      {"schema.maxlength", false},  {"schema.max-length ", false},    {"Schema.max-length", false},
      {"x.y", false},               {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Known(c.name), c.known) << c.name.Text();
}

// Every name of the registry, in its own order, with its supplier; a name
// added, dropped or moved to another supplier shows here.
TEST(Registry, EveryNameWithItsSupplier) {
  // Written with literal names and not the k constants, so changing the text of a constant fails
  // here.
  const std::vector<std::pair<Name, Supplier>> want = {
      {"output.charset-control", "writer"},     {"output.line-ending-control", "writer"},
      {"output.byte-level-write", "writer"},    {"output.bom-control", "writer"},
      {"format.csv", "writer"},                 {"format.json", "writer"},
      {"schema.field-type", "schema"},          {"schema.max-length", "schema"},
      {"schema.enum-values", "schema"},         {"schema.required-fields", "schema"},
      {"schema.field-relations", "schema"},     {"schema.person-name", "schema"},
      {"schema.surname", "schema"},             {"relation.foreign-key", "schema"},
      {"key.primary", "schema"},                {"key.unique", "schema"},
      {"identifier.check-digit", "provider"},   {"identifier.encodes-date", "provider"},
      {"identifier.encodes-gender", "provider"}, {"identifier.reserved-range", "provider"},
      {"identifier.unassigned-target", "provider"}, {"reference.postal-to-place", "provider"},
      {"provider.email", "provider"},           {"currency.minor-units", "provider"},
      {"date.arithmetic", "provider"},          {"corpus.unicode", "corpus"},
      {"corpus.coercible-values", "corpus"},    {"corpus.sentinel-values", "corpus"},
      {"corpus.names-international", "corpus"}, {"unicode.normalization", "engine"},
  };
  std::vector<Name> all;
  for (const auto& [name, supplier] : want) {
    EXPECT_TRUE(Known(name)) << name.Text();
    EXPECT_EQ(SupplierOf(name), supplier) << name.Text();
    // A known name always has words of its own.
    EXPECT_NE(name.Words(), name.Text()) << name.Text();
    all.push_back(name);
  }
  // The set collapses repeats, so a count of 30 proves the list has no name twice. As the registry
  // array has 30 rows and each listed name was found in it, the list accounts for the whole table.
  EXPECT_EQ(NewSet(all).Names().size(), 30u);
  EXPECT_EQ(SupplierOf("x.y"), "");

  // Only field-scoped names have column words, and they are exactly these.
  EXPECT_EQ(FieldScoped(all), (std::vector<Name>{"schema.max-length", "schema.enum-values",
                                                 "schema.required-fields", "schema.person-name",
                                                 "schema.surname", "key.unique"}));
  // Checks name by name that ColumnWords and FieldScoped agree: both are non-empty for the six
  // names above and both are empty for the other 24.
  for (const Name& n : all) EXPECT_EQ(n.ColumnWords().empty(), FieldScoped({n}).empty()) << n.Text();
}

// FieldScoped filters without sorting or collapsing, unlike a Set. In the second case "x.y" falls
// out while "schema.surname" stays at both ends.
TEST(Registry, FieldScopedKeepsTheGivenOrder) {
  struct Case {
    std::vector<Name> given;
    std::vector<Name> want;
  };
  const Case cases[] = {
      {{"key.primary", "key.unique", "schema.max-length"}, {"key.unique", "schema.max-length"}},
      {{"schema.surname", "x.y", "key.unique", "schema.surname"}, {"schema.surname", "key.unique", "schema.surname"}},
      {{"format.csv", "identifier.check-digit"}, {}},
      {{}, {}},
  };
  // An empty input gives an empty result, as does a list of known names with none field-scoped.
  for (const auto& c : cases) EXPECT_EQ(FieldScoped(c.given), c.want);
}

}  // namespace
}  // namespace vesk::capability
