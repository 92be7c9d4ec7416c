/*
 * Checks the generator registry as a Source shows it: the defaults New fills in, the listings, the
 * facts of each row, and the answers for names the registry does not hold. The expectations are
 * literal tables, so a new or renamed generator has to be entered in both the name listing and the
 * row table. Row and Rows are read directly for what is checked on the row itself, such as its
 * list family, its way of making values and its settings. Role checks follow the locale a source
 * was made with, while production checks follow the locale passed in the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"

namespace vesk::values {
namespace {

using Strings = std::vector<std::string>;

// An empty locale becomes en-US, but an empty seed stays empty. Seed text is kept as given, spaces
// included, so " a" and "a" remain two different seeds.
TEST(New, DefaultsTheLocaleAndKeepsTheSeed) {
  const Source blank = New("", "");
  EXPECT_EQ(blank.Locale(), "en-US");
  EXPECT_EQ(blank.Seed().Text(), "");
  ASSERT_NE(blank.Fitted(), nullptr);

  const Source given = New("pl-PL", " seed with spaces ");
  EXPECT_EQ(given.Locale(), "pl-PL");
  EXPECT_EQ(given.Seed().Text(), " seed with spaces ");

  // Identity matters here, not equal content: a copy shares the fitted object of its original,
  // while a second New gets one of its own even for the same locale.
  const Source copy = given;
  EXPECT_EQ(copy.Fitted(), given.Fitted());
  EXPECT_NE(New("pl-PL", "x").Fitted(), given.Fitted());
}

TEST(Registry, Listings) {
  const Source src = New("", "");
  // Names come back sorted, whatever the order of the rows; EveryRow checks the order of the table
  // itself.
  EXPECT_EQ(src.Names(),
            (Strings{"aba", "bic", "birth_date", "card", "city", "currency", "ean", "email", "first_name", "gender",
                     "iban", "imei", "isbn", "last_name", "nip", "password", "pesel", "pl_id_card", "postal_code",
                     "region", "regon", "sku", "ssn", "uuid", "vin"}));
  Strings ids;
  for (const auto& p : src.Schemes()) ids.emplace_back(p->ID());
  // The order is by byte, so capitals come first and "US.ssn" stands before "bic".
  EXPECT_EQ(ids, (Strings{"PL.id_card", "PL.nip", "PL.pesel", "PL.regon", "US.aba", "US.postal", "US.ssn", "bic",
                          "card", "ean", "iban", "imei", "isbn", "uuid", "vin"}));
  EXPECT_EQ(Locales(), (Strings{"en-US", "pl-PL"}));
}

// Every row: its type, role, topic, whether it differs by locale, the
// scheme behind it and its family of lists.
struct RowCase {
  const char* name;
  const char* type;
  // An empty role, topic or scheme means that the source must answer with no value at all, not
  // with an empty string.
  const char* role;
  const char* topic;
  bool byLocale;
  const char* scheme;
  // Compared with the row's own list name, where empty is a plain value and not an absent one.
  const char* family;
};

TEST(Registry, EveryRow) {
  // Listed in the order in which the registry builds its rows, which is not the sorted order of
  // Names. A row added in the middle of the registry belongs at the same place here.
  const RowCase rows[] = {
      {"first_name", "string", "given_name", "people", true, "", "first-names"},
      {"last_name", "string", "surname", "people", true, "", "last-names"},
      {"gender", "string", "gender", "people", true, "", ""},
      {"birth_date", "date", "birth_date", "people", false, "", ""},
      {"city", "string", "city", "places", true, "", "cities"},
      {"region", "string", "region", "places", true, "", "regions"},
      {"postal_code", "postal_code", "", "", true, "US.postal", ""},
      {"pesel", "identifier", "", "", false, "PL.pesel", ""},
      {"nip", "identifier", "", "", false, "PL.nip", ""},
      {"regon", "identifier", "", "", false, "PL.regon", ""},
      {"pl_id_card", "identifier", "", "", false, "PL.id_card", ""},
      {"ssn", "identifier", "", "", false, "US.ssn", ""},
      {"aba", "identifier", "", "", false, "US.aba", ""},
      {"iban", "identifier", "", "", false, "iban", ""},
      {"bic", "identifier", "", "", true, "bic", ""},
      {"vin", "identifier", "", "", false, "vin", ""},
      {"ean", "identifier", "", "", false, "ean", ""},
      {"imei", "identifier", "", "", false, "imei", ""},
      {"isbn", "identifier", "", "", false, "isbn", ""},
      {"card", "identifier", "", "", false, "card", ""},
      {"uuid", "identifier", "", "", false, "uuid", ""},
      {"password", "string", "", "accounts", false, "", ""},
      {"email", "email", "", "accounts", true, "", ""},
      {"currency", "string", "", "commerce", false, "", ""},
      {"sku", "string", "", "commerce", false, "", ""},
  };
  const Source src = New("", "");
  // Fatal on purpose: the loop indexes Rows() by the size of this table, so a shorter registry
  // would be read past its end.
  ASSERT_EQ(Rows().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& c = rows[i];
    EXPECT_EQ(Rows()[i].name, c.name) << "built in the order of the table";
    EXPECT_TRUE(src.Known(c.name)) << c.name;
    EXPECT_EQ(src.TypeOf(c.name), std::optional<std::string>(c.type)) << c.name;
    EXPECT_EQ(src.RoleOf(c.name).value_or(""), c.role) << c.name;
    // The line before cannot tell a missing role from an empty one, since value_or turns both into
    // "". For pesel the table has "", so has_value must be false; for city it must be true. Topic
    // and scheme are checked in the same two steps.
    EXPECT_EQ(src.RoleOf(c.name).has_value(), *c.role != '\0') << c.name;
    EXPECT_EQ(src.TopicOf(c.name).value_or(""), c.topic) << c.name;
    EXPECT_EQ(src.TopicOf(c.name).has_value(), *c.topic != '\0') << c.name;
    EXPECT_EQ(src.DependsOnLocale(c.name), c.byLocale) << c.name;
    EXPECT_EQ(src.ProviderOf(c.name).value_or(""), c.scheme) << c.name;
    EXPECT_EQ(src.ProviderOf(c.name).has_value(), *c.scheme != '\0') << c.name;
    const generator* g = Row(c.name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->list, c.family) << c.name;
    // Comparing the two null tests with "not equal" acts as an exclusive or: a row with both a
    // producer and a list of entries fails, and so does a row with neither.
    EXPECT_NE(g->produce == nullptr, g->entries == nullptr) << c.name << ": exactly one way of making values";
  }
}

TEST(Registry, NamesOutsideTheRegistry) {
  const Source src = New("", "");
  // Lookup is exact, so a change of case or a trailing space makes a name unknown.
  for (const char* name : {"nope", "", "PESEL", "pesel "}) {
    EXPECT_FALSE(src.Known(name)) << name;
    EXPECT_EQ(src.RoleOf(name), std::nullopt) << name;
    EXPECT_TRUE(src.RolesRead(name).empty()) << name;
    EXPECT_FALSE(src.ReadsRole(name, "gender")) << name;
    EXPECT_EQ(src.TypeOf(name), std::nullopt) << name;
    EXPECT_EQ(src.TopicOf(name), std::nullopt) << name;
    EXPECT_EQ(src.NamePartOf(name), std::nullopt) << name;
    EXPECT_FALSE(src.DependsOnLocale(name)) << name;
    EXPECT_EQ(src.ProviderOf(name), std::nullopt) << name;
    EXPECT_TRUE(src.CountriesOf(name).empty()) << name;
    // A yes is no proof that the generator exists: an unknown name is producible everywhere and
    // carries no reason. A caller that needs to know whether the name is registered has to ask
    // Known.
    const auto can = src.CanProduce(name, "pl-PL");
    EXPECT_TRUE(can.Yes) << name;
    EXPECT_EQ(can.Reason, "") << name;
  }
}

TEST(Registry, RolesReadDependOnTheSourcesLocale) {
  // Named variables, because the cases below hold references to them and not copies.
  const Source us = New("en-US", ""), pl = New("pl-PL", ""), de = New("de-DE", "");
  const struct {
    const Source& src;
    const char* generator;
    // Compared as a sequence, so the order of the roles counts: postal_code in en-US reads city
    // before region.
    Strings roles;
  } cases[] = {
      {us, "last_name", {}},
      {pl, "last_name", {"gender"}},
      {us, "first_name", {"gender"}},
      {pl, "first_name", {"gender"}},
      {us, "region", {"city"}},
      {pl, "region", {}},
      {us, "postal_code", {"city", "region"}},
      {pl, "postal_code", {}},
      {de, "postal_code", {}},
      {us, "pesel", {"birth_date", "gender"}},
      {de, "pesel", {"birth_date", "gender"}},
      {us, "email", {"given_name", "surname"}},
      {pl, "city", {}},
      {us, "gender", {}},
  };
  // The same generator can read different roles by locale: last_name reads gender in pl-PL but
  // nothing in en-US. The roles of pesel are the same for en-US and de-DE.
  for (const auto& c : cases) {
    EXPECT_EQ(c.src.RolesRead(c.generator), c.roles) << c.generator << " in " << c.src.Locale();
    for (const auto& role : c.roles) EXPECT_TRUE(c.src.ReadsRole(c.generator, role)) << c.generator;
  }
  // Producing a role is not reading it: region fills the role region, yet in en-US the only role
  // it reads is city.
  EXPECT_FALSE(us.ReadsRole("region", "region"));
}

TEST(Registry, CanProduceByLocale) {
  // Made for pl-PL while the cases name other locales, which shows that the argument decides. An
  // empty locale is not replaced by the source's own: postal_code is refused for "pl-PL" but
  // accepted for "".
  const Source src = New("pl-PL", "");
  const struct {
    const char* generator;
    const char* locale;
    bool yes;
    const char* reason;
  } cases[] = {
      {"postal_code", "pl-PL", false,
       "this build has no register of postal codes for pl-PL, so a postal code cannot be produced there"},
      {"postal_code", "pl", false,
       "this build has no register of postal codes for pl, so a postal code cannot be produced there"},
      {"postal_code", "", true, ""},
      {"postal_code", "de-DE", true, ""},
      {"city", "en-US", true, ""},
      {"region", "en-US", true, ""},
      {"city", "pl-PL", true, ""},
      {"city", "de-DE", false, "this build has no cities for de-DE"},
      {"region", "de-DE", false, "this build has no regions for de-DE"},
      {"first_name", "pl-PL", true, ""},
      {"first_name", "de-DE", false, "this build has no first-names-female for de-DE"},
      {"email", "de-DE", false, "this build has no first-names-female for de-DE"},
      {"email", "en-US", true, ""},
      {"email", "pl-PL", true, ""},
      {"last_name", "en-US", true, ""},
      {"last_name", "pl-PL", true, ""},
      {"last_name", "de-DE", false, "this build has no last-names for de-DE"},
      {"last_name", "pl-XX", false, "this build has no last-names-male for pl-XX"},
      {"pesel", "de-DE", true, ""},
      {"gender", "de-DE", true, ""},
  };
  for (const auto& c : cases) {
    const auto can = src.CanProduce(c.generator, c.locale);
    EXPECT_EQ(can.Yes, c.yes) << c.generator << " in " << c.locale;
    // The full text is compared, including the list named as missing. For last_name that list
    // depends on the language: "pl-XX" lacks last-names-male, "de-DE" lacks last-names. For email
    // in de-DE the missing first names are reported.
    EXPECT_EQ(can.Reason, c.reason) << c.generator << " in " << c.locale;
  }
}

TEST(Registry, Schemes) {
  const Source src = New("", "");
  auto pesel = src.ProviderNamed("PL.pesel");
  ASSERT_NE(pesel, nullptr);
  EXPECT_EQ(pesel->ID(), "PL.pesel");
  // Schemes are found by their ID, not by the name of the generator that uses them, so "PL.pesel"
  // is found and "pesel" is not.
  EXPECT_EQ(src.ProviderNamed("pesel"), nullptr);
  EXPECT_EQ(src.ProviderNamed("any"), nullptr);
  // Compares pointers, so the lookup must hand out the very object that the listing holds.
  for (const auto& p : src.Schemes()) EXPECT_EQ(src.ProviderNamed(p->ID()), p);

  auto bic = src.ProviderNamed("bic");
  ASSERT_NE(bic, nullptr);
  const auto* plain = dynamic_cast<const intl::BIC*>(bic.get());
  ASSERT_NE(plain, nullptr);
  // The registered scheme is tied to no country, although this source is en-US. Generation does
  // not use this object but builds a BIC from the part of the locale after the last dash, here
  // "US".
  EXPECT_EQ(plain->Country(), "");

  EXPECT_EQ(src.CountriesOf("iban"), (Strings{"PL"}));
  // Empty both for a scheme without a list of countries and for a generator without a scheme.
  EXPECT_TRUE(src.CountriesOf("bic").empty());
  EXPECT_TRUE(src.CountriesOf("first_name").empty());
}

TEST(Registry, TypesFilledWithoutAGenerator) {
  const Source src = New("", "");
  // These come in a fixed order, not sorted as Names is.
  EXPECT_EQ(src.FilledTypes(), (Strings{"integer", "decimal", "uuid"}));
  EXPECT_EQ(src.FillerOf("uuid"), std::optional<std::string>("uuid"));
  // An integer field can be filled although no generator does it, so a missing filler does not
  // mean that the type cannot be produced; ProducesType answers that.
  EXPECT_EQ(src.FillerOf("integer"), std::nullopt);
  for (const char* t : {"integer", "decimal", "uuid"}) EXPECT_TRUE(src.ProducesType(t)) << t;
  for (const char* t : {"string", "date", "identifier", "", "Integer"}) EXPECT_FALSE(src.ProducesType(t)) << t;
  // The name part is a separate word from the role: first_name has the role "given_name" but the
  // part "given".
  EXPECT_EQ(src.NamePartOf("first_name"), std::optional<std::string>("given"));
  EXPECT_EQ(src.NamePartOf("last_name"), std::optional<std::string>("surname"));
  EXPECT_EQ(src.NamePartOf("email"), std::nullopt);
}

TEST(Registry, SkuDeclaresItsPattern) {
  const generator* g = Row("sku");
  ASSERT_NE(g, nullptr);
  // Fatal, because the next lines read the first element.
  ASSERT_EQ(g->settings.size(), 1u);
  EXPECT_EQ(g->settings[0].name, "pattern");
  EXPECT_EQ(g->settings[0].fallback, "\?\?\?-#####");
  // Reading or checking a setting calls this function without testing it for null, so a setting
  // must come with one.
  EXPECT_NE(g->settings[0].check, nullptr);
  for (const auto& row : Rows()) {
    if (row.name != "sku") {
      EXPECT_TRUE(row.settings.empty()) << row.name;
    }
  }
}

}  // namespace
}  // namespace vesk::values
