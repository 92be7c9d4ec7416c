/*
 * Checks what the quick module reports about its generators without producing a value: groups,
 * schemes, masks, readings, settings and locales. Most tests walk a table and print the failing
 * case, so one run shows all the wrong rows of a table. The expected lists and sentences are
 * literals, so a new generator, locale or setting, or a reworded reason, has to be entered here
 * too. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/quick/quick.h"

namespace vesk::quick {
namespace {

using Strings = std::vector<std::string>;

TEST(Describe, GroupsOfEveryGenerator) {
  const std::vector<std::pair<std::string, Group>> want = {
      {"pesel", {"country", "PL"}},       {"nip", {"country", "PL"}},
      {"regon", {"country", "PL"}},       {"pl_id_card", {"country", "PL"}},
      {"iban", {"country", "PL"}},        {"ssn", {"country", "US"}},
      {"aba", {"country", "US"}},         {"postal_code", {"country", "US"}},
      {"bic", {"international", ""}},     {"vin", {"international", ""}},
      {"ean", {"international", ""}},     {"imei", {"international", ""}},
      {"isbn", {"international", ""}},    {"card", {"international", ""}},
      {"uuid", {"international", ""}},    {"first_name", {"people", ""}},
      {"last_name", {"people", ""}},      {"gender", {"people", ""}},
      {"birth_date", {"people", ""}},     {"city", {"places", ""}},
      {"region", {"places", ""}},         {"email", {"accounts", ""}},
      {"password", {"accounts", ""}},     {"currency", {"commerce", ""}},
      {"sku", {"commerce", ""}},
  };
  // Stops before the loop when a generator was added without a row. A misspelt name in the table
  // fails below instead, since an unknown generator is described with an empty Group.
  ASSERT_EQ(want.size(), Generators("").size());
  for (const auto& locale : {"en-US", "pl-PL"}) {
    // The group must not follow the locale: postal_code stays under US for pl-PL, and iban stays
    // under PL for en-US.
    for (const auto& [generator, group] : want) {
      EXPECT_EQ(Describe(generator, locale).Group, group) << generator << " " << locale;
    }
  }
}

TEST(Describe, SchemesAndTheirTraits) {
  struct Case {
    const char* generator;
    const char* produces;
    const char* scheme;
    // Rows are filled by position, so this order must match the four flags in each row below.
    bool checkDigit, reservedRange, unissued, testForm;
    Strings countries;
  };
  const std::vector<Case> cases = {
      {"pesel", "identifier", "PL.pesel", true, false, false, false, {}},
      {"ssn", "identifier", "US.ssn", false, true, false, false, {}},
      {"ean", "identifier", "ean", true, true, false, false, {}},
      {"iban", "identifier", "iban", true, false, false, false, {"PL"}},
      {"bic", "identifier", "bic", false, false, false, true, {}},
      {"card", "identifier", "card", true, false, false, true, {}},
      {"uuid", "identifier", "uuid", false, false, true, false, {}},
      {"postal_code", "postal_code", "US.postal", false, false, false, false, {}},
      {"email", "email", "", false, false, false, false, {}},
      {"birth_date", "date", "", false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    // The empty locale acts as en-US, which is why postal_code is expected to have the scheme
    // US.postal and to be available.
    const Description d = Describe(c.generator, "");
    EXPECT_EQ(d.Generator, c.generator);
    EXPECT_EQ(d.Produces, c.produces) << c.generator;
    EXPECT_EQ(d.Scheme, c.scheme) << c.generator;
    EXPECT_EQ(d.CheckDigit, c.checkDigit) << c.generator;
    EXPECT_EQ(d.ReservedRange, c.reservedRange) << c.generator;
    EXPECT_EQ(d.Unissued, c.unissued) << c.generator;
    EXPECT_EQ(d.TestForm, c.testForm) << c.generator;
    EXPECT_EQ(d.Countries, c.countries) << c.generator;
    // Compares two booleans, so it fails both for a scheme without masks and for masks without a
    // scheme.
    EXPECT_EQ(d.Masks.empty(), std::string(c.scheme).empty()) << c.generator;
    EXPECT_EQ(d.Unavailable, "") << c.generator;
  }
  EXPECT_EQ(Describe("pesel", "").Masks, Strings{"00000000000"});
}

TEST(Describe, ReadingsAndAvailabilityFollowTheLocale) {
  const Description pesel = Describe("pesel", "en-US");
  EXPECT_TRUE(pesel.ReadsGender);
  EXPECT_TRUE(pesel.ReadsBirthDate);
  // The same generator gains a reading with the locale: last_name reads gender for pl-PL but not
  // for the default, while pesel reads it even in en-US.
  EXPECT_FALSE(Describe("last_name", "").ReadsGender);
  EXPECT_TRUE(Describe("last_name", "pl-PL").ReadsGender);

  // The whole sentence is compared, and Each fails with the same text when asked for this pair.
  EXPECT_EQ(Describe("postal_code", "pl-PL").Unavailable,
            "this build has no register of postal codes for pl-PL, so a postal code cannot be produced there");
  EXPECT_EQ(Describe("first_name", "xx-XX").Unavailable, "this build has no first-names-female for xx-XX");

  // Describe has no way to fail, so an unknown name is echoed back and the other fields checked
  // here keep their defaults.
  const Description unknown = Describe("nope", "pl-PL");
  EXPECT_EQ(unknown.Generator, "nope");
  EXPECT_EQ(unknown.Produces, "");
  EXPECT_EQ(unknown.Scheme, "");
  EXPECT_EQ(unknown.Group, Group{});
  EXPECT_FALSE(unknown.ReadsGender);
}

TEST(Places, CountsEachKindInOrderOfFirstAppearance) {
  struct Case {
    const char* mask;
    std::vector<Count> want;
  };
  // Order follows the mask and not the enum: in X0A0X the X comes first, so HoldsEither leads with
  // 2, then two digits, then one letter. Other characters, such as P, L, dashes and spaces, are
  // not counted.
  const std::vector<Case> cases = {
      {"AAAAAAXX", {{Holds::HoldsLetter, 6}, {Holds::HoldsEither, 2}}},
      {"000-00-0000", {{Holds::HoldsDigit, 9}}},
      {"X0A0X", {{Holds::HoldsEither, 2}, {Holds::HoldsDigit, 2}, {Holds::HoldsLetter, 1}}},
      {"PL-  .", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Places(c.mask), c.want) << c.mask;
}

TEST(Registry, ListsForTheScreen) {
  const Strings names = Generators("en-US");
  EXPECT_EQ(names.size(), 25u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(Generators("pl-PL"), names);
  EXPECT_EQ(Generators("xx"), names);
  EXPECT_EQ(Locales(), (Strings{"en-US", "pl-PL"}));
  // Sorted by bytes, so the spelling with ę follows mezczyzna: its second byte is above 127, while
  // e is 101.
  EXPECT_EQ(AcceptedGenders(), (Strings{"1", "2", "f", "female", "k", "kobieta", "m", "male", "man", "mezczyzna",
                                        "mężczyzna", "woman"}));
  EXPECT_EQ(Genders(), (Strings{"female", "male"}));
  EXPECT_EQ(SettingNames(), Strings{"pattern"});
  EXPECT_EQ(SettingsOf("sku"), Strings{"pattern"});
  EXPECT_EQ(SettingsOf("email"), Strings{});
  EXPECT_EQ(SettingDefault("sku", "pattern"), "?\?\?-#####");
  EXPECT_EQ(SettingDefault("sku", "length"), "");
  EXPECT_EQ(SettingDefault("email", "pattern"), "");
  EXPECT_TRUE(DependsOnLocale("bic"));
  EXPECT_FALSE(DependsOnLocale("pesel"));
  EXPECT_FALSE(DependsOnLocale("nope"));
}

TEST(Registry, ReadsInALocale) {
  struct Case {
    const char* generator;
    const char* role;
    const char* locale;
    bool reads;
  };
  // Readings can also disappear with a locale: region reads city by default but not for pl-PL. An
  // unknown locale leaves pesel's reading in place, and an unknown generator reads nothing.
  const std::vector<Case> cases = {
      {"last_name", "gender", "", false},
      {"last_name", "gender", "pl-PL", true},
      {"region", "city", "", true},
      {"region", "city", "pl-PL", false},
      {"pesel", "birth_date", "xx-XX", true},
      {"nope", "gender", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Reads(c.generator, c.role, c.locale), c.reads) << c.generator << " " << c.locale;
}

TEST(Registry, CountryOfALocale) {
  // The last dash decides, so zh-Hant-TW gives TW. Without a dash, or with nothing after it, the
  // country is empty.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pl-PL", "PL"}, {"en-US", "US"}, {"pl", ""}, {"", ""}, {"zh-Hant-TW", "TW"}, {"x-", ""}};
  for (const auto& [locale, country] : cases) EXPECT_EQ(CountryOf(locale), country) << locale;
}

TEST(Registry, CharactersAPatternTakes) {
  // Both edges are covered: space (32) and ~ (126) are taken, 31 and 127 are not. The backslash
  // (92) lies inside the range but is excepted.
  const std::vector<std::pair<char32_t, bool>> cases = {
      {U' ', true}, {U'~', true}, {U'#', true}, {U'a', true}, {U'\\', false},
      {U'\x1f', false}, {U'\x7f', false}, {U'é', false}, {U'\t', false}};
  for (const auto& [c, takes] : cases) EXPECT_EQ(PatternTakes(c), takes) << static_cast<uint32_t>(c);
}

}  // namespace
}  // namespace vesk::quick
