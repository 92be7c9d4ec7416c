/*
 * Calls the quick view's functions directly with the English catalogue and compares what they
 * return: the chooser's order and words, the length phrases, the aside, the broken mask lines, the
 * setting fields and the value list. Many cases describe the real generators, so a change in their
 * tables shows here as well as one in the view. Most expected words are written out; some are
 * looked up in the catalogue and hold through a rewording.
 */
#include <gtest/gtest.h>

#include "internal/gui/quickview/testing_test.h"

namespace vesk::quickview {
namespace {

using testing::English;

// Keeps only the generator names, so the order can be compared without the words.
std::vector<std::string> Values(const std::vector<Choice>& choices) {
  std::vector<std::string> out;
  for (const auto& c : choices) out.push_back(c.Value);
  return out;
}

TEST(Choices, HomeCountryFirstThenOtherCountriesThenTheGroupsInRankOrder) {
  const auto all = quick::Generators("");
  // The three of the United States lead, then Poland's five, then the groups without a country.
  // Inside a group the generator's name decides, not its plain name.
  EXPECT_EQ(Values(Choices(English(), all, "en-US")),
            (std::vector<std::string>{"aba", "postal_code", "ssn", "iban", "nip", "pesel", "pl_id_card", "regon", "bic",
                                      "card", "ean", "imei", "isbn", "uuid", "vin", "birth_date", "first_name",
                                      "gender", "last_name", "city", "region", "email", "password", "currency",
                                      "sku"}));
  // Only the two countries change places. postal_code stays with the United States, although it is
  // described for a Polish locale here.
  EXPECT_EQ(Values(Choices(English(), all, "pl-PL")),
            (std::vector<std::string>{"iban", "nip", "pesel", "pl_id_card", "regon", "aba", "postal_code", "ssn", "bic",
                                      "card", "ean", "imei", "isbn", "uuid", "vin", "birth_date", "first_name",
                                      "gender", "last_name", "city", "region", "email", "password", "currency",
                                      "sku"}));
}

TEST(Choices, EachChoiceHasItsPlainNameLengthAndGroup) {
  const auto choices = Choices(English(), quick::Generators(""), "en-US");
  // A generator that is not offered gives an empty Choice, so the comparison fails with readable
  // values.
  auto of = [&](const std::string& g) {
    for (const auto& c : choices) {
      if (c.Value == g) return c;
    }
    return Choice{};
  };
  EXPECT_EQ(of("ssn"), (Choice{"ssn", "Social Security number", "9 digits", "United States"}));
  EXPECT_EQ(of("iban"), (Choice{"iban", "Bank account number", "26 digits", "Poland"}));
  EXPECT_EQ(of("uuid"), (Choice{"uuid", "Random unique ID (UUID)", "32 letters or digits", "International"}));
  // A generator without masks has an empty length but still has its name and group.
  EXPECT_EQ(of("first_name"), (Choice{"first_name", "Given name", "", "People"}));
  EXPECT_EQ(of("sku"), (Choice{"sku", "Product stock code (SKU)", "", "Commerce"}));
  // The catalogue hands back the key itself when it has no entry, so a detail equal to its key
  // means the name is lacking.
  for (const auto& c : choices) EXPECT_NE(c.Detail, "kind." + c.Value) << "no plain name for " << c.Value;
}

TEST(Choices, GroupNamesAndRanks) {
  // A country without an entry shows its key, unlike an unknown kind, which shows nothing.
  EXPECT_EQ(GroupName(English(), {"country", "DE"}), "country.DE");
  EXPECT_EQ(GroupName(English(), {"country", "US"}), "United States");
  EXPECT_EQ(GroupName(English(), {"accounts", ""}), "Accounts");
  EXPECT_EQ(GroupName(English(), {"", ""}), "");
  EXPECT_EQ(GroupName(English(), {"elsewhere", ""}), "");
  EXPECT_EQ(RankOf({"country", "PL"}, "PL"), rankHome);
  EXPECT_EQ(RankOf({"country", "PL"}, "US"), rankOtherCountry);
  // With no home country known, no country is put first.
  EXPECT_EQ(RankOf({"country", "PL"}, ""), rankOtherCountry);
  EXPECT_EQ(RankOf({"elsewhere", ""}, "US"), rankUnknown);
  // The count of matches is still a pattern here: Panel hands it over with its places unfilled.
  EXPECT_EQ(Panel(English()), (PanelWords{"Type to filter, for example pesel or bank", "kinds", "%d of %d match",
                                          "Enter to pick", "Nothing matches. Try a shorter word, or a country.", "kind"}));
}

TEST(Length, PhrasesOfMasks) {
  struct Case {
    std::vector<std::string> masks;
    std::string phrase;
  };
  // Letters and digits are summed over the whole mask: "000-00-0000" is 3 + 2 + 4 = 9, and "A0A0"
  // reads like "AA00". In the case of three masks "AA000" cannot join the first two, since both
  // letters and digits would then vary, so it gets a phrase of its own.
  const std::vector<Case> cases = {
      {{"000-00-0000"}, "9 digits"},
      {{"AA00", "AAA00"}, "2 or 3 letters and 2 digits"},
      {{"A0A0"}, "2 letters and 2 digits"},
      {{"0000", "AA"}, "4 digits or 2 letters"},
      {{"AA00", "AAA000"}, "2 letters and 2 digits or 3 letters and 3 digits"},
      {{"AA00", "AAA00", "AA000"}, "2 or 3 letters and 2 digits or 2 letters and 3 digits"},
      {{"AAAAAAXX", "AAAAAAXXXXX"}, "6 letters and 2 or 5 letters or digits"},
      {{"00", "00"}, "2 digits"},
      {{"--", ""}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Length(English(), c.masks), c.phrase);
}

// Describes each scheme for en-US. The produced type is followed by the scheme's name in brackets,
// which is not always the generator's: pl_id_card shows PL.id_card.
TEST(Aside, EverySchemeReadsAsItsTableSays) {
  struct Case {
    std::string generator, produces, length;
    bool checkDigit;
    std::string pill;
  };
  const std::vector<Case> cases = {
      {"aba", "identifier (US.aba)", "9 digits", true, "Reserved range"},
      {"bic", "identifier (bic)", "6 letters and 2 or 5 letters or digits", false, "Test values only"},
      {"card", "identifier (card)", "15 or 16 digits", true, "Test values only"},
      {"ean", "identifier (ean)", "13 digits", true, "Reserved test range"},
      {"iban", "identifier (iban)", "26 digits", true, "Reserved range"},
      {"imei", "identifier (imei)", "15 digits", true, "Reserved range"},
      {"isbn", "identifier (isbn)", "13 digits", true, "Reserved range"},
      {"nip", "identifier (PL.nip)", "10 digits", true, "Reserved range"},
      {"pesel", "identifier (PL.pesel)", "11 digits", true, "Reserved range"},
      {"pl_id_card", "identifier (PL.id_card)", "3 letters and 6 digits", true, "Reserved range"},
      {"postal_code", "postal_code (US.postal)", "5 digits", false, "Reserved range"},
      {"regon", "identifier (PL.regon)", "9 digits", true, "Reserved range"},
      {"ssn", "identifier (US.ssn)", "9 digits", false, "Reserved test range"},
      {"uuid", "identifier (uuid)", "32 letters or digits", false, "No issuer"},
      {"vin", "identifier (vin)", "17 letters or digits", true, "Reserved range"},
  };
  // Everything fits, so each mask stays on one line and the width of the aside plays no part.
  auto wide = [](std::string_view) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generator);
    const auto a = AsideOf(English(), c.generator, "en-US", wide);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Heading, c.generator);
    EXPECT_EQ(a->Produces, c.produces);
    EXPECT_TRUE(a->Scheme);
    EXPECT_FALSE(a->MaskLines.empty());
    EXPECT_EQ(a->Length, c.length);
    EXPECT_EQ(a->CheckDigit, English().T(c.checkDigit ? "quick.about.check-digit.carried" : "quick.about.check-digit.none"));
    EXPECT_EQ(a->Range.Words, c.pill);
    // Only the pill for a range without any promise warns; the other three share the success
    // colour.
    EXPECT_EQ(a->Range.Colour, c.pill == "Reserved range" ? "state.warning" : "state.success");
    // Countries come from the description's own list, not from the chooser's group: aba is grouped
    // under the United States yet lists none.
    EXPECT_EQ(a->Countries, c.generator == "iban" ? std::vector<std::string>{"Poland"} : std::vector<std::string>{});
    EXPECT_EQ(a->Unavailable, "");
  }
}

// One generator for each outcome of RangePill, compared whole, so that an icon or paragraph
// swapped between two pills is noticed even where the colour is the same.
TEST(Aside, TheRangePillsWithTheirIconsAndParagraphs) {
  auto wide = [](std::string_view) { return true; };
  EXPECT_EQ(AsideOf(English(), "uuid", "en-US", wide)->Range,
            (Pill{"No issuer", "state.success", "check", English().T("quick.about.range.unissued")}));
  EXPECT_EQ(AsideOf(English(), "ssn", "en-US", wide)->Range,
            (Pill{"Reserved test range", "state.success", "shield-check", English().T("quick.about.range.reserved")}));
  EXPECT_EQ(AsideOf(English(), "card", "en-US", wide)->Range,
            (Pill{"Test values only", "state.success", "check", English().T("quick.about.range.test-only")}));
  EXPECT_EQ(AsideOf(English(), "nip", "en-US", wide)->Range,
            (Pill{"Reserved range", "state.warning", "triangle-alert", English().T("quick.about.range.none")}));
}

TEST(Aside, GeneratorsWithoutASchemeShowTheirTypeAndWhyTheyAreUnavailable) {
  auto wide = [](std::string_view) { return true; };
  struct Case {
    std::string generator, produces;
  };
  // With no scheme the type stands alone, without brackets, and the fields about masks and check
  // digits stay empty.
  for (const Case& c : std::vector<Case>{{"first_name", "string"}, {"last_name", "string"}, {"gender", "string"},
                                         {"city", "string"}, {"region", "string"}, {"password", "string"},
                                         {"currency", "string"}, {"sku", "string"}, {"birth_date", "date"},
                                         {"email", "email"}}) {
    SCOPED_TRACE(c.generator);
    const auto a = AsideOf(English(), c.generator, "en-US", wide);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Produces, c.produces);
    EXPECT_FALSE(a->Scheme);
    EXPECT_TRUE(a->MaskLines.empty());
    EXPECT_EQ(a->CheckDigit, "");
    EXPECT_EQ(a->Unavailable, "");
  }
  // The same generator is available in en-US, so the reason depends on the locale. Only a part of
  // the sentence is checked.
  const auto postal = AsideOf(English(), "postal_code", "pl-PL", wide);
  ASSERT_TRUE(postal);
  EXPECT_NE(postal->Unavailable.find("postal codes"), std::string::npos) << postal->Unavailable;
  // No generator chosen means no aside at all, rather than an empty one.
  EXPECT_FALSE(AsideOf(English(), "", "en-US", wide));
}

TEST(MaskLines, BrokenOnlyAfterACharacterThatIsNeitherLetterNorDigit) {
  // Ten characters to a line.
  auto ten = [](std::string_view l) { return l.size() <= 10; };
  struct Case {
    std::string mask;
    std::vector<std::string> lines;
  };
  // The separator stays at the end of its line and counts towards the room: "XXXX-XXXX-" is
  // exactly ten and fits, and so does "PL00 0000 " with its closing space.
  const std::vector<Case> cases = {
      {"000-00-0000", {"000-00-", "0000"}},
      {"0000", {"0000"}},
      {"XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", {"XXXXXXXX-", "XXXX-XXXX-", "XXXX-", "XXXXXXXXXXXX"}},
      {"PL00 0000 0000 0000", {"PL00 0000 ", "0000 0000"}},
      // A run wider than the room stands whole on its line.
      {"AAAAAAAAAAAAAA", {"AAAAAAAAAAAAAA"}},
      {"00 AAAAAAAAAAAAAA 0", {"00 ", "AAAAAAAAAAAAAA ", "0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskLines(c.mask, ten), c.lines) << c.mask;
  // The room of the aside, measured with the kit's fixed advance.
  auto measure = screentest::Monospaced(9);
  auto fits = [&](std::string_view l) { return measure(l, 16, {.monospace = true}).width <= MaskRoom(); };
  EXPECT_EQ(MaskRoom(), 330 - 2 * 16);
  // At 9 a character the whole mask needs 36 * 9 = 324, more than the 298 there is; its first four
  // pieces need 24 * 9 = 216, so only the last run moves down.
  EXPECT_EQ(MaskLines("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", fits),
            (std::vector<std::string>{"XXXXXXXX-XXXX-XXXX-XXXX-", "XXXXXXXXXXXX"}));
}

TEST(Settings, TheFieldTableAndItsWords) {
  const auto& fields = SettingFields();
  // A setting without a field in the table, or a field too many, changes the count. The check is
  // fatal because the lookup below relies on the table.
  ASSERT_EQ(fields.size(), quick::SettingNames().size());
  const auto& p = fields.at("pattern");
  EXPECT_EQ(p.Label, "quick.label.pattern");
  EXPECT_EQ(English().T(p.Note), "# a digit, ? a letter, * either");
  EXPECT_EQ(p.Longest, 64);
  EXPECT_EQ(p.Sample, "PL-?\?\?-#####-**");
  // Space and tilde are the two ends of printable ASCII. The backslash between them is refused,
  // and so is a letter beyond ASCII.
  EXPECT_TRUE(p.Takes(U' '));
  EXPECT_TRUE(p.Takes(U'~'));
  EXPECT_FALSE(p.Takes(U'\\'));
  EXPECT_FALSE(p.Takes(U'ż'));
  EXPECT_EQ(CountNote(English()), "1 to 100000");
  // The sample has seven digits, one more than the largest count allowed.
  EXPECT_EQ(CountSample(), "1000000");
  EXPECT_EQ(CountedValues(English(), 10), "10 values");
  // Only 1 takes the singular; 0 reads as a plural.
  EXPECT_EQ(CountedValues(English(), 1), "1 value");
  EXPECT_EQ(CountedValues(English(), 0), "0 values");
}

TEST(ValueList, HintsAndTheLongestValue) {
  // The first flag turns "Copy" into "Copied"; with both off the row has no hint.
  EXPECT_EQ(RowHint(English(), true, true), "Copied");
  EXPECT_EQ(RowHint(English(), false, true), "Copy");
  EXPECT_EQ(RowHint(English(), false, false), "");
  // Code points, not bytes; the first of equal ones.
  EXPECT_EQ(LongestAt({"abc", "żółw", "abcde", "vwxyz"}), 2u);
  EXPECT_EQ(LongestAt({"żółwie", "abcdef"}), 0u);
  // An empty list also gives 0, which is no valid index there, so a caller has to check for
  // emptiness before using it.
  EXPECT_EQ(LongestAt({}), 0u);
}

}  // namespace
}  // namespace vesk::quickview
