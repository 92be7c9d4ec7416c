/*
 * Checks the capability look-ups at three levels: one generator name, a whole recipe, and a schema
 * view. Small builders make recipes and columns that set just what a case needs, and Columns
 * stands in for a real schema. Results pass through Sorted before they are compared, so the
 * expected lists in the tables must be written in alphabetical order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/adapter/values/capabilities.h"
#include "internal/adapter/values/values.h"

namespace vesk::values {
namespace {

using Strings = std::vector<std::string>;

// Sorting makes the comparison independent of the order in which the names were returned.
// Duplicates are kept, so a name returned twice fails against a list that holds it once.
Strings Sorted(const std::vector<capability::Name>& names) {
  Strings out;
  for (const auto& n : names) out.push_back(n.Text());
  std::sort(out.begin(), out.end());
  return out;
}

recipe::Field Gen(std::string name, std::string generator) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Generator = std::move(generator);
  return f;
}

// A field with a type and an empty generator name, which must supply nothing even when the type is
// spelled like a generator, as "uuid" is.
recipe::Field Typed(std::string name, std::string type) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  return f;
}

// Puts all the fields in a single entity, "t"; a test that needs a second entity adds it to the
// result.
recipe::Recipe RecipeOf(std::vector<recipe::Field> fields, std::string locale = "en-US") {
  recipe::Recipe rec;
  rec.Locale = std::move(locale);
  recipe::Entity e;
  e.Name = "t";
  e.Fields = std::move(fields);
  rec.Entities.push_back(std::move(e));
  return rec;
}

// The capabilities of every generator of the registry, and of names outside it.
TEST(CapabilitiesOfGenerator, EveryGenerator) {
  const Strings checkDigit = {"identifier.check-digit"};
  const struct {
    const char* name;
    Strings supplies;
  } cases[] = {
      {"pesel", {"identifier.check-digit", "identifier.encodes-date", "identifier.encodes-gender"}},
      {"ssn", {"identifier.reserved-range", "identifier.unassigned-target"}},
      {"aba", {"identifier.check-digit", "identifier.unassigned-target"}},
      {"ean", {"identifier.check-digit", "identifier.reserved-range"}},
      {"nip", checkDigit},
      {"regon", checkDigit},
      {"pl_id_card", checkDigit},
      {"iban", checkDigit},
      {"vin", checkDigit},
      {"imei", checkDigit},
      {"isbn", checkDigit},
      {"card", checkDigit},
      {"postal_code", {"reference.postal-to-place"}},
      {"first_name", {"corpus.names-international"}},
      {"last_name", {"corpus.names-international"}},
      {"city", {"corpus.names-international"}},
      {"region", {"corpus.names-international"}},
      {"bic", {}},
      {"uuid", {}},
      {"gender", {}},
      {"birth_date", {}},
      {"password", {}},
      {"email", {}},
      {"currency", {}},
      {"sku", {}},
      {"", {}},
      {"PESEL", {}},
      {"no_such_generator", {}},
  };
  // Counts the table's names that the source knows. A generator added to the registry without a
  // row here leaves the count below Names().size() and fails the test, so a new generator needs a
  // new row.
  size_t known = 0;
  const Source src = New("en-US", "0");
  for (const auto& c : cases) {
    EXPECT_EQ(Sorted(capabilitiesOfGenerator(c.name)), c.supplies) << c.name;
    known += src.Known(c.name);
  }
  // The table covers the whole registry.
  EXPECT_EQ(known, src.Names().size());
}

// For pesel and nip the look-ups give three names and one, four in all, and the shared check digit
// leaves three.
TEST(CapabilitiesOf, RecipesOfSeveralFields) {
  const struct {
    const char* name;
    recipe::Recipe rec;
    Strings supplies;
  } cases[] = {
      {"no entities", recipe::Recipe{}, {}},
      {"email, password and typed fields",
       RecipeOf({Gen("e", "email"), Gen("p", "password"), Typed("n", "integer"), Typed("id", "uuid")}),
       {}},
      {"pesel and nip, the check digit once",
       RecipeOf({Gen("p", "pesel"), Gen("n", "nip")}),
       {"identifier.check-digit", "identifier.encodes-date", "identifier.encodes-gender"}},
      {"a city in en-US", RecipeOf({Gen("c", "city")}), {"corpus.names-international"}},
      {"a city in pl-PL", RecipeOf({Gen("c", "city")}, "pl-PL"), {"corpus.names-international"}},
      {"an unknown generator", RecipeOf({Gen("x", "nope")}), {}},
  };
  for (const auto& c : cases) {
    // The source is made with the recipe's own locale, so the two city cases show that the locale
    // leaves the answer unchanged.
    EXPECT_EQ(Sorted(CapabilitiesOf(c.rec, New(c.rec.Locale, "0"))), c.supplies) << c.name;
  }
}

// The look-up reads the Generator member alone, so fixed values on the same field do not hide what
// ssn supplies.
TEST(CapabilitiesOf, AFieldWithValuesAndAGeneratorCountsTheGenerator) {
  recipe::Field f = Gen("s", "ssn");
  f.Values = std::vector<std::string>{"a", "b"};
  EXPECT_EQ(Sorted(CapabilitiesOf(RecipeOf({f}), New("", "0"))),
            (Strings{"identifier.reserved-range", "identifier.unassigned-target"}));
}

// Two generators in each of two entities make four look-ups that all give the check digit, and one
// name must remain. The size is compared directly, as Sorted would add nothing.
TEST(CapabilitiesOf, EachNameAppearsOnce) {
  recipe::Recipe rec = RecipeOf({Gen("a", "iban"), Gen("b", "vin")});
  // The argument is an element of the vector being grown, which push_back permits even when it
  // reallocates.
  rec.Entities.push_back(rec.Entities[0]);
  rec.Entities[1].Name = "u";
  EXPECT_EQ(CapabilitiesOf(rec, New("", "0")).size(), 1u);
}

// A view that gives fixed columns.
class Columns final : public recipe::SchemaView {
 public:
  explicit Columns(std::vector<recipe::FieldInfo> fields) : fields_(std::move(fields)) {}
  std::vector<std::string> EntityNames() const override {
    // Without columns there is no entity either, so the "no entities" case leaves the outer loop
    // of CapabilitiesOfView nothing to visit.
    if (fields_.empty()) return {};
    return {"file"};
  }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override {
    // The name must match the one EntityNames gives, or the columns would never be seen.
    return entity == "file" ? fields_ : std::vector<recipe::FieldInfo>{};
  }
  // The remaining overrides only satisfy the interface: CapabilitiesOfView asks for entity names
  // and fields and nothing else.
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view) const override { return {}; }

 private:
  std::vector<recipe::FieldInfo> fields_;
};

// An empty scheme stands for a column with none.
recipe::FieldInfo Column(std::string name, std::string scheme) {
  recipe::FieldInfo f;
  f.Name = std::move(name);
  f.Scheme = std::move(scheme);
  return f;
}

// Schemes are found by their full names, such as "PL.pesel"; the bare generator name "pesel" finds
// none. One pl-PL source answers for both PL and US schemes.
TEST(CapabilitiesOfView, SchemesOfTheColumns) {
  const struct {
    const char* name;
    std::vector<recipe::FieldInfo> fields;
    Strings supplies;
  } cases[] = {
      {"no entities", {}, {}},
      {"only a bic", {Column("b", "bic")}, {}},
      {"a scheme that is no identifier", {Column("x", "XX.nothing")}, {}},
      {"a generator name is no scheme", {Column("p", "pesel")}, {}},
      {"columns without a scheme", {Column("a", ""), Column("b", "")}, {}},
      {"pesel and ssn",
       {Column("p", "PL.pesel"), Column("s", "US.ssn"), Column("n", "")},
       {"identifier.check-digit", "identifier.encodes-date", "identifier.encodes-gender",
        "identifier.reserved-range", "identifier.unassigned-target"}},
      {"postal codes", {Column("z", "US.postal")}, {"reference.postal-to-place"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorted(CapabilitiesOfView(Columns(c.fields), New("pl-PL", "7"))), c.supplies) << c.name;
  }
}

}  // namespace
}  // namespace vesk::values
