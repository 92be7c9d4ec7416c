/*
 * Checks the schema view against a small hand-built recipe: what each kind of field turns into,
 * which scheme each generator brings, and that names, keys, parents and rules come through. Small
 * builds the recipe, with Gen and Typed making its fields, and Info builds the field descriptions
 * expected back. Since the expected values are written by hand, a column added to Small also needs
 * an entry, at the same position, in the first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/adapter/values/schema.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/rules.h"

namespace vesk::values {
namespace {

using Strings = std::vector<std::string>;

// Leaves the type unset, so the type seen in the view has to come from the generator.
recipe::Field Gen(std::string name, std::string generator) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Generator = std::move(generator);
  return f;
}

// Leaves the generator unset, so the view can only use the filler of the type, if there is one.
recipe::Field Typed(std::string name, std::string type) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  return f;
}

// A small recipe: a customer with one column of each kind that the schema
// treats differently, and an order that belongs to it.
recipe::Recipe Small() {
  recipe::Recipe rec;
  rec.Locale = "pl-PL";
  recipe::Entity customer;
  customer.Name = "customer";
  customer.PrimaryKey = {"id"};
  recipe::Field id = Typed("id", "uuid");
  id.Unique = true;
  recipe::Field mail = Gen("mail", "email");
  mail.HasMaxLength = true;
  mail.MaxLength = 40;
  mail.LengthUnit = "bytes";
  recipe::Field odd = Gen("odd", "no_such_generator");
  // The declared type matters here: no registered generator bears this name, so nothing else could
  // supply one.
  odd.Type = "string";
  recipe::Field tier = Typed("tier", "string");
  tier.Values = std::vector<std::string>{"gold", "silver"};
  recipe::Field score = Typed("score", "integer");
  score.Required = true;
  customer.Fields = {id,
                     Gen("pesel", "pesel"),
                     mail,
                     Gen("first", "first_name"),
                     Gen("last", "last_name"),
                     Gen("zip", "postal_code"),
                     Gen("born", "birth_date"),
                     odd,
                     tier,
                     score};
  recipe::Entity order;
  order.Name = "order";
  order.Fields = {Typed("total", "decimal")};
  // The order belongs to a customer, with the numbers 1 and 3 that ParentsOf must hand back
  // unchanged.
  order.Parents = {recipe::Parent{"customer", 1, 3}};
  rec.Entities = {customer, order};
  return rec;
}

// Describes a field as the view should report it when the recipe sets nothing further. The unit is
// "characters" even though Gen and Typed do not set one; mail overrides it with "bytes".
recipe::FieldInfo Info(std::string name, std::string type, std::string scheme = "", std::string part = "") {
  recipe::FieldInfo f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.LengthUnit = "characters";
  f.Scheme = std::move(scheme);
  f.NamePart = std::move(part);
  return f;
}

TEST(Schema, FieldsOfASmallRecipe) {
  const Schema s = SchemaOf(Small(), New("pl-PL", "1"));
  // Declared as uuid but expected as identifier: the filler of the type is the uuid generator, and
  // the type it produces replaces the declared one.
  recipe::FieldInfo id = Info("id", "identifier", "uuid");
  id.Unique = true;
  recipe::FieldInfo mail = Info("mail", "email");
  mail.HasMaxLength = true;
  mail.MaxLength = 40;
  mail.LengthUnit = "bytes";
  recipe::FieldInfo tier = Info("tier", "string");
  tier.Values = std::vector<std::string>{"gold", "silver"};
  recipe::FieldInfo score = Info("score", "integer");
  score.Required = true;
  // In field order, as the comparison goes by index. The zip column shows US.postal although both
  // recipe and source are pl-PL, because the scheme is a fact of the generator's row and does not
  // depend on the locale.
  const std::vector<recipe::FieldInfo> want = {
      id,
      Info("pesel", "identifier", "PL.pesel"),
      mail,
      Info("first", "string", "", "given"),
      Info("last", "string", "", "surname"),
      Info("zip", "postal_code", "US.postal"),
      Info("born", "date"),
      Info("odd", "string"),  // an unknown generator keeps the declared type
      tier,
      score,
  };
  const auto got = s.FieldsOf("customer");
  // Fatal, since the loop reads got by the indexes of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Compared member by member so that a failure names the column and the property that differ.
    const auto& g = got[i];
    const auto& w = want[i];
    EXPECT_EQ(g.Name, w.Name);
    EXPECT_EQ(g.Type, w.Type) << w.Name;
    EXPECT_EQ(g.Scheme, w.Scheme) << w.Name;
    EXPECT_EQ(g.NamePart, w.NamePart) << w.Name;
    EXPECT_EQ(g.Unique, w.Unique) << w.Name;
    EXPECT_EQ(g.Required, w.Required) << w.Name;
    EXPECT_EQ(g.HasMaxLength, w.HasMaxLength) << w.Name;
    EXPECT_EQ(g.MaxLength, w.MaxLength) << w.Name;
    EXPECT_EQ(g.LengthUnit, w.LengthUnit) << w.Name;
    EXPECT_EQ(g.Values, w.Values) << w.Name;
  }
  const auto order = s.FieldsOf("order");
  ASSERT_EQ(order.size(), 1u);
  // No generator fills a decimal, so the declared type stays and no scheme appears.
  EXPECT_EQ(order[0].Type, "decimal");
  EXPECT_EQ(order[0].Scheme, "");
}

TEST(Schema, EveryGeneratorWithAScheme) {
  const struct {
    const char* generator;
    const char* scheme;
  } cases[] = {
      {"postal_code", "US.postal"}, {"pesel", "PL.pesel"}, {"nip", "PL.nip"}, {"regon", "PL.regon"},
      {"pl_id_card", "PL.id_card"}, {"ssn", "US.ssn"},     {"aba", "US.aba"}, {"iban", "iban"},
      {"bic", "bic"},               {"vin", "vin"},        {"ean", "ean"},    {"imei", "imei"},
      {"isbn", "isbn"},             {"card", "card"},      {"uuid", "uuid"},  {"password", ""},
      {"currency", ""},             {"sku", ""},           {"gender", ""},    {"city", ""},
  };
  // Each generator stands alone in a recipe of one field, so no other column can influence the
  // result. An empty scheme in the table means that the generator has none.
  for (const auto& c : cases) {
    recipe::Recipe rec;
    recipe::Entity e;
    e.Name = "t";
    e.Fields = {Gen("f", c.generator)};
    rec.Entities = {e};
    const auto got = SchemaOf(rec, New("en-US", "0")).FieldsOf("t");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Scheme, c.scheme) << c.generator;
  }
}

TEST(Schema, TheRestOfTheView) {
  const Schema s = SchemaOf(Small(), New("pl-PL", "1"));
  EXPECT_EQ(s.EntityNames(), (Strings{"customer", "order"}));
  EXPECT_EQ(s.PrimaryKeyOf("customer"), Strings{"id"});
  EXPECT_EQ(s.ParentsOf("order"), (std::vector<recipe::ParentInfo>{{"customer", 1, 3}}));
  EXPECT_TRUE(s.ParentsOf("customer").empty());
}

TEST(Schema, NamesNoEntityBearsGiveNothing) {
  const Schema s = SchemaOf(Small(), New("pl-PL", "1"));
  // Entity names match exactly, so "Customer" does not find "customer". An unknown name gives
  // empty results throughout and is not an error.
  for (const char* name : {"", "Customer", "nobody"}) {
    EXPECT_TRUE(s.FieldsOf(name).empty()) << name;
    EXPECT_TRUE(s.ParentsOf(name).empty()) << name;
    EXPECT_TRUE(s.PrimaryKeyOf(name).empty()) << name;
    EXPECT_TRUE(s.RulesOf(name).empty()) << name;
  }
  EXPECT_TRUE(SchemaOf(recipe::Recipe{}, New("", "")).EntityNames().empty());
}

TEST(Schema, RulesAreThoseGenerationKeeps) {
  const recipe::Recipe rec = Small();
  const Source src = New("pl-PL", "1");
  const Schema s = SchemaOf(rec, src);
  // The recipe names no rules; the PESEL follows the birth date that the
  // entity also draws.
  const auto rules = s.RulesOf("customer");
  // The view must return the rules generation works out for the same entity and source, in the
  // same order.
  EXPECT_EQ(rules, generate::Rules(rec.Entities[0], src));
  // The comparison above would also hold if both sides were empty, so this looks for one concrete
  // rule: pesel has to list born among the fields it goes with.
  bool peselFollows = false;
  for (const auto& r : rules) {
    if (r.Field == "pesel" && std::find(r.With.begin(), r.With.end(), "born") != r.With.end()) peselFollows = true;
  }
  EXPECT_TRUE(peselFollows);
}

TEST(Schema, CopiesAreIndependentOfTheRecipeGiven) {
  recipe::Recipe rec = Small();
  const Schema s = SchemaOf(rec, New("pl-PL", "1"));
  // Emptying the caller's recipe afterwards must not show in the schema, which holds its own copy.
  rec.Entities.clear();
  EXPECT_EQ(s.EntityNames().size(), 2u);
  const Schema copy = s;
  // Ten is the number of customer fields in Small; a copied schema still reaches both the recipe
  // and the registry.
  EXPECT_EQ(copy.FieldsOf("customer").size(), 10u);
}

}  // namespace
}  // namespace vesk::values
