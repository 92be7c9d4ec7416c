/*
 * Pins down the recipe records with tables of cases: how lengths are counted and bounded, how
 * names are looked up, how a recipe answers as a schema, how problems are ordered and which
 * capabilities a schema supplies. Two builders feed the tests. Named gives a field with nothing
 * but a name, and Shop gives a recipe holding a repeated entity name, a repeated field name and an
 * empty values list. The lookup, schema and capability tests share Shop, so a change to it moves
 * expectations in all three. Inferred answers the same questions without a recipe, which keeps the
 * capability code tied to SchemaView alone.
 */
#include "internal/domain/recipe/recipe.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vesk::recipe {
namespace {

// Grapheme clusters as ICU breaks them, to show where the "graphemes" unit
// parts from them.
int64_t Clusters(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // The iterator must not be touched after a failure; -1 matches no count that is compared, so the
  // case fails instead of crashing.
  if (U_FAILURE(status)) return -1;
  // The iterator keeps a reference to the string it walks, so the converted text needs a name and
  // must outlive the loop.
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  it->setText(u);
  int64_t n = 0;
  // Each step lands on the end of one cluster, so boundaries passed equal clusters; an empty text
  // is done at once and gives 0.
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) ++n;
  return n;
}

TEST(LengthUnit, CountsBytesOrCodePoints) {
  struct Case {
    std::string name;
    std::string value;
    // The family row shows all the counts apart: three people of 4 bytes and two joiners of 3 make
    // 18 bytes, which are 5 code points but one cluster.
    int64_t bytes, characters, graphemes, clusters;
  };
  // graphemes always equals characters; the ICU column shows the values where
  // a cluster count would have differed.
  const std::vector<Case> cases{
      {"empty", "", 0, 0, 0, 0},
      {"ascii", "abc", 3, 3, 3, 3},
      {"precomposed e acute", "\u00e9", 2, 1, 1, 1},
      {"e and combining acute", "e\u0301", 3, 2, 2, 1},
      {"two combining marks", "a\u0301\u0323", 5, 3, 3, 1},
      {"thumb with skin tone", "\U0001F44D\U0001F3FD", 8, 2, 2, 1},
      {"flag of two regional letters", "\U0001F1F5\U0001F1F1", 8, 2, 2, 1},
      {"family joined by ZWJ", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 18, 5, 5, 1},
      {"CR LF", "\r\n", 2, 2, 2, 1},
      {"hangul jamo", "\u1100\u1161", 6, 2, 2, 1},
      {"polish letters", "\u017c\u00f3\u0142w", 7, 4, 4, 4},
      {"invalid byte", "a\xFF" "b", 3, 3, 3, 3},
      {"cut sequence", "\xE2\x82", 2, 2, 2, -1},  // ICU folds the cut sequence into one U+FFFD
  };
  // The last unit is built with no name, to show that an unwritten unit counts as characters do.
  const LengthUnit bytes("bytes"), characters("characters"), graphemes("graphemes"), none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes.Count(c.value), c.bytes);
    EXPECT_EQ(characters.Count(c.value), c.characters);
    EXPECT_EQ(none.Count(c.value), c.characters);
    EXPECT_EQ(graphemes.Count(c.value), c.graphemes);
    // A negative count leaves out only the ICU comparison; the unit's own counts are still checked
    // for that row.
    if (c.clusters >= 0) {
      EXPECT_EQ(Clusters(c.value), c.clusters);
    }
  }
}

// The unit is matched whole, with no trimming or case folding, and a word that is not known is no
// error: it quietly counts code points, so here "Bytes" gives 2 where "bytes" gives 4.
TEST(LengthUnit, OnlyTheExactWordBytesCountsBytes) {
  const std::string value = "\u00e9\u00e9";  // 4 bytes, 2 code points
  const std::vector<std::pair<std::string, int64_t>> cases{
      {"bytes", 4}, {"Bytes", 2}, {"BYTES", 2}, {" bytes", 2}, {"byte", 2}, {"octets", 2}, {"", 2},
  };
  for (const auto& [unit, n] : cases) EXPECT_EQ(LengthUnit(unit).Count(value), n) << unit;
}

TEST(FieldInfo, Fits) {
  struct Case {
    std::string name;
    // The flag decides, not the number: the last row leaves max at 1 without the flag, and a
    // million bytes must still fit.
    bool has_max;
    int64_t max;
    std::string unit;
    std::string value;
    // Three two-byte letters are 3 code points but 6 bytes, so a maximum of 3 takes them in
    // characters and refuses them in bytes. The bound itself is included.
    bool fits;
  };
  const std::string million(1000000, 'x');
  const std::vector<Case> cases{
      {"three two-byte letters in characters", true, 3, "characters", "\u00e9\u00e9\u00e9", true},
      {"the same in bytes", true, 3, "bytes", "\u00e9\u00e9\u00e9", false},
      {"the same with no unit", true, 3, "", "\u00e9\u00e9\u00e9", true},
      {"the same in graphemes", true, 3, "graphemes", "\u00e9\u00e9\u00e9", true},
      {"one cluster of two code points over one", true, 1, "graphemes", "e\u0301", false},
      {"exactly at the bound", true, 3, "bytes", "abc", true},
      {"one past the bound", true, 3, "bytes", "abcd", false},
      {"empty value with a bound", true, 1, "characters", "", true},
      {"no bound, empty value", false, 0, "", "", true},
      {"no bound, a million letters", false, 0, "", million, true},
      {"no bound, a million bytes", false, 1, "bytes", million, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldInfo f;
    f.HasMaxLength = c.has_max;
    f.MaxLength = c.max;
    f.LengthUnit = c.unit;
    EXPECT_EQ(f.Fits(c.value), c.fits);
  }
}

TEST(Field, UnitAndBounded) {
  struct Case {
    std::string unit, want_unit;
    std::string min, max;
    // Bounded asks whether a text is written, not what it says, so a minimum and maximum of "0"
    // still bound the field.
    bool bounded;
  };
  const std::vector<Case> cases{
      {"", "characters", "", "", false},
      {"bytes", "bytes", "", "10", true},
      {"graphemes", "graphemes", "-1", "", true},
      {"characters", "characters", "0", "0", true},
  };
  for (const auto& c : cases) {
    Field f;
    f.LengthUnit = c.unit;
    f.MinValue = c.min;
    f.MaxValue = c.max;
    EXPECT_EQ(f.Unit(), c.want_unit) << c.unit;
    EXPECT_EQ(f.Bounded(), c.bounded) << c.min << "/" << c.max;
    // FieldInfo has a Unit of its own, so the same default has to be checked on both types.
    FieldInfo info;
    info.LengthUnit = c.unit;
    EXPECT_EQ(info.Unit(), c.want_unit);
  }
}

// Everything but the name keeps its default: no type, no maximum, neither unique nor required, and
// Values absent rather than empty.
Field Named(std::string name) {
  Field f;
  f.Name = std::move(name);
  return f;
}

TEST(Entity, ParentColumnCollision) {
  struct Case {
    std::string name;
    std::vector<std::string> fields;
    std::vector<std::string> parents;
    std::optional<std::string> want;
  };
  // In the two-collision row the fields run store, customer and the parents customer, store. The
  // answer "customer" shows that the order of Parents decides, not that of the fields.
  const std::vector<Case> cases{
      {"no parents", {"id", "customer"}, {}, std::nullopt},
      {"no collision", {"id", "total"}, {"customer"}, std::nullopt},
      {"one collision", {"id", "customer"}, {"customer"}, "customer"},
      {"two collisions, first parent wins", {"store", "customer"}, {"customer", "store"}, "customer"},
      {"collision on the later parent only", {"id", "store"}, {"customer", "store"}, "store"},
      {"case counts", {"Customer"}, {"customer"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Entity e;
    for (const auto& f : c.fields) e.Fields.push_back(Named(f));
    // The child range plays no part in the answer; 1 and 2 are only plausible filling.
    for (const auto& p : c.parents) e.Parents.push_back(Parent{p, 1, 2});
    EXPECT_EQ(e.ParentColumnCollision(), c.want);
  }
}

Recipe Shop() {
  Recipe r;
  Entity customer;
  customer.Name = "customer";
  customer.PrimaryKey = {"id"};
  Field id = Named("id");
  id.Type = "integer";
  id.Unique = true;
  id.Required = true;
  Field email = Named("email");
  email.HasMaxLength = true;
  email.MaxLength = 40;
  email.LengthUnit = "bytes";
  Field tier = Named("tier");
  tier.Values = std::vector<std::string>{"gold", "silver"};
  Field note = Named("note");
  note.Values = std::vector<std::string>{};  // written, but empty
  // The second id has only defaults, so a lookup that took the last match would lose the type,
  // Unique and Required set on the first.
  customer.Fields = {id, email, tier, note, Named("id")};
  Entity order;
  order.Name = "order";
  // This entity has no primary key, which lets the tests compare a known entity without a key with
  // an unknown one.
  order.Fields = {Named("number")};
  order.Parents = {Parent{"customer", 0, 3}};
  // The rule follows customer, which is a parent of this entity and not one of its fields.
  order.Consistency = {Rule{"number", "derived_from", {"customer"}}};
  Entity shadow;  // a second entity of an earlier name is never answered
  shadow.Name = "customer";
  shadow.Fields = {Named("other")};
  r.Entities = {customer, order, shadow};
  return r;
}

TEST(Recipe, LooksUpTheFirstOfANameExactly) {
  const Recipe r = Shop();
  ASSERT_NE(r.Entity("customer"), nullptr);
  // Comparing addresses proves that the lookup points into the recipe itself and not at a copy, so
  // such a pointer lasts only while the vector of entities is left unchanged.
  EXPECT_EQ(r.Entity("customer"), &r.Entities[0]);
  EXPECT_EQ(r.Entity("Customer"), nullptr);
  EXPECT_EQ(r.Entity(""), nullptr);
  const Entity& c = r.Entities[0];
  EXPECT_EQ(c.Field("id"), &c.Fields[0]);
  EXPECT_EQ(c.Field("ID"), nullptr);
  // Listing the names keeps the repeated id, although a lookup by name can reach only the first.
  EXPECT_EQ(c.FieldNames(), (std::vector<std::string>{"id", "email", "tier", "note", "id"}));
}

TEST(Recipe, AnswersAsASchemaView) {
  const Recipe r = Shop();
  const SchemaView& view = r;
  // Repeated names are not folded. A caller that walks this list and asks about each name gets the
  // first customer's answers twice and never sees the field "other".
  EXPECT_EQ(view.EntityNames(), (std::vector<std::string>{"customer", "order", "customer"}));

  const std::vector<FieldInfo> fields = view.FieldsOf("customer");
  // A wrong size must stop the test here, because the lines below index into the list.
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].LengthUnit, "characters");  // no unit written
  EXPECT_TRUE(fields[0].Unique && fields[0].Required);
  EXPECT_EQ(fields[0].Type, "integer");
  EXPECT_EQ(fields[1].LengthUnit, "bytes");
  EXPECT_TRUE(fields[1].HasMaxLength);
  EXPECT_EQ(fields[1].MaxLength, 40);
  EXPECT_FALSE(fields[0].Values.has_value());
  EXPECT_EQ(fields[2].Values, (std::vector<std::string>{"gold", "silver"}));
  ASSERT_TRUE(fields[3].Values.has_value());  // present but empty stays present
  EXPECT_TRUE(fields[3].Values->empty());
  for (const auto& f : fields) EXPECT_TRUE(f.Scheme.empty() && f.NamePart.empty()) << f.Name;

  EXPECT_EQ(view.ParentsOf("order"), (std::vector<ParentInfo>{{"customer", 0, 3}}));
  EXPECT_EQ(view.RulesOf("order"), (std::vector<Rule>{{"number", "derived_from", {"customer"}}}));
  EXPECT_EQ(view.PrimaryKeyOf("customer"), (std::vector<std::string>{"id"}));
  // A known entity without a key answers just as an unknown one does, so an empty answer does not
  // tell whether the entity exists.
  EXPECT_TRUE(view.PrimaryKeyOf("order").empty());

  for (const std::string unknown : {"nobody", "Order", ""}) {
    SCOPED_TRACE(unknown);
    EXPECT_TRUE(view.FieldsOf(unknown).empty());
    EXPECT_TRUE(view.ParentsOf(unknown).empty());
    EXPECT_TRUE(view.PrimaryKeyOf(unknown).empty());
    EXPECT_TRUE(view.RulesOf(unknown).empty());
  }
}

TEST(SortProblems, ByPlaceThenTextKeepingRecordedOrder) {
  // Line and Hint tell apart problems equal in place and text.
  std::vector<Problem> problems{
      {"entities.b", "z", "", "", 1},
      {"entities.a", "y", "", "first", 2},
      {"entities.a", "x", "", "", 3},
      {"entities.a", "y", "", "second", 4},
      {"entities[0]", "a", "", "", 5},  // '[' sorts after '.'
      {"Entities", "a", "", "", 6},     // upper case before lower case
      {"entities.\xC3\xA9", "a", "", "", 7},  // a byte above 0x7F after every ASCII one
      {"entities.a", "y", "", "third", 8},
      {"", "top", "", "", 9},
      {"entities.a", "Y", "", "", 10},
  };
  // Bytes must compare as unsigned: taken as signed, 0xC3 would be negative and
  // "entities.\xC3\xA9" would come before "entities.a" instead of after "entities.b".
  SortProblems(problems);
  std::vector<int64_t> lines;
  for (const auto& p : problems) lines.push_back(p.Line);
  EXPECT_EQ(lines, (std::vector<int64_t>{9, 6, 10, 3, 2, 4, 8, 1, 7, 5}));
}

// Sorting frees the tests from the order in which names are supplied. Duplicates are kept on
// purpose, so a name supplied twice fails the comparison.
std::vector<std::string> Texts(std::vector<capability::Name> names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.Text());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Capabilities, OfOneField) {
  struct Case {
    std::string name;
    FieldInfo field;
    std::vector<std::string> want;
  };
  // Builds a column named "c" and lets the case set the rest; the first case shows that a name
  // alone supplies nothing.
  auto with = [](auto set) {
    FieldInfo f;
    f.Name = "c";
    set(f);
    return f;
  };
  const std::vector<Case> cases{
      {"nothing declared", with([](FieldInfo&) {}), {}},
      {"type", with([](FieldInfo& f) { f.Type = "integer"; }), {"schema.field-type"}},
      {"max length", with([](FieldInfo& f) { f.HasMaxLength = true; f.MaxLength = 5; }), {"schema.max-length"}},
      {"max length not usable", with([](FieldInfo& f) { f.MaxLength = 5; }), {}},
      {"values", with([](FieldInfo& f) { f.Values = std::vector<std::string>{"a"}; }), {"schema.enum-values"}},
      {"values present but empty", with([](FieldInfo& f) { f.Values = std::vector<std::string>{}; }), {}},
      {"required and unique", with([](FieldInfo& f) { f.Required = f.Unique = true; }),
       {"key.unique", "schema.required-fields"}},
      {"given names", with([](FieldInfo& f) { f.NamePart = "given"; }), {"schema.person-name"}},
      {"surnames", with([](FieldInfo& f) { f.NamePart = "surname"; }), {"schema.person-name", "schema.surname"}},
      {"whole names", with([](FieldInfo& f) { f.NamePart = "full"; }), {"schema.person-name", "schema.surname"}},
      {"scheme alone supplies nothing", with([](FieldInfo& f) { f.Scheme = "PL.pesel"; }), {}},
      {"everything",
       with([](FieldInfo& f) {
         f.Type = "text";
         // MaxLength stays 0 here and the capability is still expected, so the flag alone supplies
         // it.
         f.HasMaxLength = true;
         f.Values = std::vector<std::string>{"x"};
         f.Required = f.Unique = true;
         f.NamePart = "full";
       }),
       {"key.unique", "schema.enum-values", "schema.field-type", "schema.max-length", "schema.person-name",
        "schema.required-fields", "schema.surname"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = CapabilitiesOfField(c.field);
    EXPECT_EQ(Texts(got), c.want);
    // Guards against a name that this code supplies but the capability list does not know.
    for (const auto& n : got) EXPECT_TRUE(capability::Known(n)) << n.Text();
  }
}

TEST(Capabilities, OfARecipe) {
  Recipe r;
  Entity e;
  e.Name = "customer";
  // The key is listed on the entity while the field is not marked unique, so "key.primary" is
  // expected without "key.unique".
  e.PrimaryKey = {"id"};
  Field id = Named("id");
  id.Type = "integer";
  id.Required = true;
  e.Fields = {id};
  r.Entities = {e};
  EXPECT_EQ(Texts(CapabilitiesOf(r)), (std::vector<std::string>{"key.primary", "schema.field-type", "schema.required-fields"}));
}

// An inferred schema fills the name part, which a recipe never does.
class Inferred final : public SchemaView {
 public:
  std::vector<std::string> EntityNames() const override { return {"a", "b"}; }
  std::vector<FieldInfo> FieldsOf(std::string_view entity) const override {
    FieldInfo f;
    f.Name = "n";
    // A given name supplies only "schema.person-name"; a surname adds "schema.surname", which
    // therefore comes from entity b alone.
    f.NamePart = entity == "a" ? "given" : "surname";
    f.Unique = true;
    // The same column twice, in both entities, makes repeats within an entity and across entities
    // that have to collapse to one name each.
    return {f, f};
  }
  std::vector<ParentInfo> ParentsOf(std::string_view entity) const override {
    // Only b has a parent and only a has a rule, so stopping after either entity would lose a
    // capability.
    if (entity == "b") return {{"a", 1, 2}};
    return {};
  }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<Rule> RulesOf(std::string_view entity) const override {
    if (entity == "a") return {{"n", "matches", {"m"}}};
    return {};
  }
};

TEST(Capabilities, OfAnyViewEachNameOnce) {
  const auto got = CapabilitiesOf(Inferred{});
  EXPECT_EQ(Texts(got), (std::vector<std::string>{"key.unique", "relation.foreign-key", "schema.field-relations",
                                                  "schema.person-name", "schema.surname"}));
  // The shop recipe: a primary key, a parent, a rule, and fields with a type,
  // a maximum length, values, required and unique; the empty list adds nothing.
  EXPECT_EQ(Texts(CapabilitiesOf(Shop())),
            (std::vector<std::string>{"key.primary", "key.unique", "relation.foreign-key", "schema.enum-values",
                                      "schema.field-relations", "schema.field-type", "schema.max-length",
                                      "schema.required-fields"}));
  // With no entities there is nothing to ask about, and the answer is an empty list.
  EXPECT_TRUE(CapabilitiesOf(Recipe{}).empty());
}

}  // namespace
}  // namespace vesk::recipe
