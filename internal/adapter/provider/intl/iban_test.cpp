/*
 * Exercises the account number and bank code schemes, IBAN and BIC, through their public methods
 * alone. Tables of written cases pin verdicts, exact reason texts and check digit positions, while
 * loops over many rows feed generated values back into Validate. Two further tests repeat the
 * seeded draws by hand and rebuild the expected value from them, which fixes the purpose words,
 * the ranges and the order of the parts. Requests come from one helper, so a seed, a row and a
 * purpose decide each generated value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using provider::Request;
using provider::Verdict;

// Only the seed, row and purpose vary; the table "accounts" and the column "iban" are fixed, and
// the BIC tests use them too. The parameter named seed does not hide the namespace, because a name
// before :: is looked up only among namespaces and types.
Request At(std::string seed, int64_t row, std::string purpose = "value") {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"accounts", row, "iban", std::move(purpose)}, {}};
}

// The settlement weights, written out again so that the test does not lean
// on the code it checks.
bool Closes(std::string_view settlement) {
  // Expects at least eight digits, since neither length nor content is checked here. For 10901014
  // the products are 3, 0, 63, 0, 3, 0, 7 and 4, which sum to 80, so the number closes; 10901015
  // gives 81 and does not.
  const int w[] = {3, 9, 7, 1, 3, 9, 7, 1};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (settlement[i] - '0') * w[i];
  return sum % 10 == 0;
}

// Expected for whatever fails before any arithmetic: small letters, hyphens, tabs, a digit in the
// country code, a letter among the check digits, and also "PL61", which has nothing after its
// check digits.
constexpr std::string_view kShapeReason =
    "an account number is two letters naming the country, two check digits and then the national part, in "
    "capitals, optionally written in groups of four";
// A remainder modulo 97 lies in 0 to 96, so 98 minus it lies in 2 to 98. That leaves 00, 01 and 99
// impossible whatever follows them, and the cases expect this reason for them instead of
// kDisagree.
constexpr std::string_view kNoCalculation =
    "no calculation produces these check digits: the rule takes a remainder modulo ninety seven away from "
    "ninety eight, so they run from 02 to 98";
// For check digits inside 02 to 98 that are simply the wrong ones, such as 62 where 61 belongs.
constexpr std::string_view kDisagree = "the check digits do not agree with the rest of the account number";

// Each row names one verdict: valid, unsupported, or refused when both flags are false.
TEST(IBAN, Validate) {
  struct Case {
    std::string value;
    bool valid;
    bool unsupported;
    std::string reason;  // a prefix of the reason
  };
  const IBAN iban;
  // The rows also pin which reason wins when several could apply. A Polish value of 29 characters
  // ending in a letter is refused for its length, not for the letter. A German value is
  // unsupported only once its check digits agree: DE88 and DE99 are refused outright, while DE89
  // is passed over.
  const Case cases[] = {
      {"PL61109010140000071219812874", true, false, ""},
      {"PL61 1090 1014 0000 0712 1981 2874", true, false, ""},
      {" PL61109010140000071219812874 ", true, false, ""},  // spaces may stand anywhere
      {"PL00109010140000071219812874", false, false, std::string(kNoCalculation)},
      {"PL01109010140000071219812874", false, false, std::string(kNoCalculation)},
      {"PL99109010140000071219812874", false, false, std::string(kNoCalculation)},
      {"PL62109010140000071219812874", false, false, std::string(kDisagree)},
      {"PL6110901014000007121981287", false, false,
       "a Polish account number is twenty eight characters, the country code and twenty six digits"},
      {"PL61109010140000071219812874A", false, false, "a Polish account number is twenty eight characters"},
      {"PL61109010140000071219A12874", false, false,
       "a Polish account number carries digits after the country code, and this one carries a letter"},
      {"pl61109010140000071219812874", false, false, std::string(kShapeReason)},
      {"PL61-1090-1014-0000-0712-1981-2874", false, false, std::string(kShapeReason)},
      {"PL61\t109010140000071219812874", false, false, std::string(kShapeReason)},
      {"PL6", false, false, std::string(kShapeReason)},
      {"PL61", false, false, std::string(kShapeReason)},
      {"", false, false, std::string(kShapeReason)},
      {"P161109010140000071219812874", false, false, std::string(kShapeReason)},
      {"PLA1109010140000071219812874", false, false, std::string(kShapeReason)},
      // The right check digits over a settlement number that does not close.
      {"PL36109010150000071219812874", false, false,
       "the settlement number does not close under its own check digit, so it is not one the central bank could "
       "have assigned"},
      {"DE89370400440532013000", false, true,
       "the check digits agree, and the length and national structure of an account number for DE are not "
       "checked by this build. Only the Polish form was read at a primary source, so a value from anywhere else "
       "is passed over rather than approved"},
      {"GB82 WEST 1234 5698 7654 32", false, true, "the check digits agree, and the length and national "
                                                   "structure of an account number for GB are not checked"},
      {"DE88370400440532013000", false, false, std::string(kDisagree)},
      {"DE99370400440532013000", false, false, std::string(kNoCalculation)},
  };
  for (const Case& c : cases) {
    const Verdict v = iban.Validate(c.value);
    EXPECT_EQ(v.Valid, c.valid) << c.value << ": " << v.Reason;
    EXPECT_EQ(v.Unsupported, c.unsupported) << c.value << ": " << v.Reason;
    // Comparing a prefix lets a row quote only the start of a long reason. An empty prefix matches
    // any text, which is why valid rows get the separate check for an empty reason below.
    EXPECT_TRUE(v.Reason.starts_with(c.reason)) << c.value << ": " << v.Reason;
    if (c.valid) {
      EXPECT_EQ(v.Reason, "") << c.value;
    }
  }
}

// Checks the layout of 500 generated numbers: two letters, two check digits, eight settlement
// digits and sixteen account digits, 28 in all.
TEST(IBAN, GeneratedValues) {
  const IBAN iban;
  for (int64_t row = 0; row < 500; ++row) {
    const auto got = iban.Generate(At("iban seed", row));
    ASSERT_TRUE(got.has_value());
    const std::string& v = *got;
    // Has to stop the test on failure, because the substr call below relies on the length.
    ASSERT_EQ(v.size(), 28u) << v;
    EXPECT_TRUE(v.starts_with("PL")) << v;
    EXPECT_TRUE(iban.Validate(v).Valid) << v << ": " << iban.Validate(v).Reason;
    // Closes works from its own weights, so a mistake shared by Generate and Validate would still
    // show here.
    EXPECT_TRUE(Closes(std::string_view(v).substr(4, 8))) << v;

    std::string grouped;
    for (size_t i = 0; i < v.size(); ++i) {
      // Puts a space before positions 4, 8 and so on up to 24, never at the front, so 28
      // characters become 34 with six spaces.
      if (i > 0 && i % 4 == 0) grouped += ' ';
      grouped += v[i];
    }
    EXPECT_TRUE(iban.Validate(grouped).Valid) << grouped;
  }
}

// Changing a purpose word, a range or the padding changes the values existing seeds give, and this
// test then fails.
TEST(IBAN, DrawsAtItsPurposeWords) {
  // The purpose words are a data contract: the settlement and account parts
  // must come from exactly these draws.
  const Request r = At("contract", 7, "value");
  const auto settlement =
      r.Source.IntN(seed::CoordinateRef("accounts", 7, "iban", "value:iban-settlement"), 10000000);
  const auto account =
      r.Source.IntN(seed::CoordinateRef("accounts", 7, "iban", "value:iban-account"), 10000000000000000);
  const std::string v = *IBAN().Generate(r);
  // One byte more than the digits for the closing null. The draws are padded with noughts to full
  // width, so a settlement draw of 123 is written 0000123.
  char want7[8], want16[17];
  std::snprintf(want7, sizeof want7, "%07lld", static_cast<long long>(settlement));
  std::snprintf(want16, sizeof want16, "%016lld", static_cast<long long>(account));
  // Covers positions 4 to 10 only. Position 11 holds the settlement number's own check digit,
  // which is computed and not drawn, so the account part starts at 12.
  EXPECT_EQ(v.substr(4, 7), want7);
  EXPECT_EQ(v.substr(12), want16);
  EXPECT_EQ(*IBAN().Generate(r), v) << "the same request gives the same value";
  // The purpose is the front half of each draw's word, so "other" draws at other coordinates than
  // "value" under the same seed and row.
  EXPECT_NE(*IBAN().Generate(At("contract", 7, "other")), v);
}

// Positions are zero-based offsets into the text as given, with spaces counted. In "P L 6 1 1090"
// the letters sit at 0 and 2, so the digits are at 4 and 6.
TEST(IBAN, CheckDigitPositions) {
  const IBAN iban;
  struct Case {
    std::string value;
    // No value means that the text cannot be read as an account number at all, as with small
    // letters or a missing national part.
    std::optional<std::vector<size_t>> want;
  };
  const Case cases[] = {
      {"PL61109010140000071219812874", std::vector<size_t>{2, 3}},
      {"PL61 1090 1014 0000 0712 1981 2874", std::vector<size_t>{2, 3}},
      {"PL 61109010140000071219812874", std::vector<size_t>{3, 4}},
      {"P L 6 1 1090", std::vector<size_t>{4, 6}},
      {"DE00370400440532013000", std::vector<size_t>{2, 3}},  // the country and the digits are not judged
      {"pl61109010140000071219812874", std::nullopt},
      {"PL61", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(iban.CheckDigits(c.value), c.want) << c.value;
}

// The digits already present do not influence the result: 00, 99 and the right pair all end up as
// the same 61. For the Polish number the remainder with 00 in place is 37, and 98 minus 37 is 61.
TEST(IBAN, WithCheckDigitsRewritesInPlace) {
  const IBAN iban;
  struct Case {
    std::string value;
    std::string want;
  };
  const Case cases[] = {
      {"PL00 1090 1014 0000 0712 1981 2874", "PL61 1090 1014 0000 0712 1981 2874"},
      {"PL 99109010140000071219812874", "PL 61109010140000071219812874"},
      {"PL61109010140000071219812874", "PL61109010140000071219812874"},
      {"DE00370400440532013000", "DE89370400440532013000"},
      {"GB00 WEST 1234 5698 7654 32", "GB82 WEST 1234 5698 7654 32"},
  };
  for (const Case& c : cases) {
    const auto got = iban.WithCheckDigits(c.value);
    ASSERT_TRUE(got.has_value()) << c.value;
    EXPECT_EQ(*got, c.want) << c.value;
  }
  // One example each of empty text, small letters, a hyphen and digits where the country should
  // be. All share one message, which does not quote the value.
  for (const std::string bad : {"", "pl61109010140000071219812874", "PL61-1090", "12PL3"}) {
    const auto got = iban.WithCheckDigits(bad);
    ASSERT_FALSE(got.has_value()) << bad;
    EXPECT_EQ(got.error().Text(), "iban: the value is not an account number this build can read");
    EXPECT_FALSE(got.error().IsFault()) << "scheme failures are plain";
  }
}

TEST(IBAN, Description) {
  const IBAN iban;
  EXPECT_EQ(iban.ID(), "iban");
  // Two literal letters and 26 digit places, the ungrouped form that Generate writes.
  EXPECT_EQ(iban.Masks(), std::vector<std::string>{"PL" + std::string(26, '0')});
  EXPECT_EQ(iban.Countries(), std::vector<std::string>{"PL"});
  EXPECT_EQ(iban.Capabilities(), std::vector<capability::Name>{"identifier.check-digit"});
}

constexpr std::string_view kExplained =
    "A BIC is four capital letters for the bank, two for the country, two letters or digits for the location and, "
    "optionally, three letters or digits for the branch.";

TEST(BIC, Generate) {
  const BIC us("US");
  // The rows and the seed are fixed, so the outcome is the same on each run; a generator stuck on
  // one length leaves a flag unset and fails at the end.
  bool sawShort = false, sawLong = false;
  for (int64_t row = 0; row < 200; ++row) {
    const auto got = us.Generate(At("bic seed", row));
    ASSERT_TRUE(got.has_value());
    const std::string& v = *got;
    ASSERT_TRUE(v.size() == 8 || v.size() == 11) << v;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(v[i] >= 'A' && v[i] <= 'Z') << v;
    EXPECT_EQ(v.substr(4, 2), "US");
    EXPECT_TRUE(v[6] >= 'A' && v[6] <= 'Z') << v;
    // The eighth character "0" is what marks test form, so InTestForm has to agree for each row
    // below.
    EXPECT_EQ(v[7], '0');
    if (v.size() == 11) {
      EXPECT_EQ(v.substr(8), "XXX");
    }
    (v.size() == 8 ? sawShort : sawLong) = true;
    EXPECT_TRUE(us.Validate(v).Valid) << v;
    EXPECT_TRUE(us.InTestForm(v)) << v;
  }
  EXPECT_TRUE(sawShort && sawLong) << "both forms are drawn";
}

TEST(BIC, DrawsAtItsPurposeWords) {
  // The column stays "iban" although a bank code is drawn; the words bic-party, bic-location and
  // bic-form keep these draws apart from the account number's.
  const Request r = At("contract", 3);
  // 456976 is 26 to the fourth power, one number for each possible four-letter party.
  int64_t party = r.Source.IntN(seed::CoordinateRef("accounts", 3, "iban", "value:bic-party"), 456976);
  const int64_t location = r.Source.IntN(seed::CoordinateRef("accounts", 3, "iban", "value:bic-location"), 26);
  const int64_t form = r.Source.IntN(seed::CoordinateRef("accounts", 3, "iban", "value:bic-form"), 2);
  std::string want(4, 'A');
  // Writes the draw in base 26 with the last letter as the lowest place. A draw of 28 gives C at
  // position 3, then B at position 2, hence "AABC".
  for (int i = 3; i >= 0; --i) {
    want[i] = static_cast<char>('A' + party % 26);
    party /= 26;
  }
  want += "PL";
  want += static_cast<char>('A' + location);
  want += '0';
  if (form == 1) want += "XXX";
  EXPECT_EQ(*BIC("PL").Generate(r), want);
}

// The constructor takes any text as a country, so a bad one surfaces only when Generate is called.
TEST(BIC, GenerateRefusesCountry) {
  struct Case {
    std::string country;
    std::string shown;
  };
  const Case cases[] = {{"", "\"\""}, {"us", "\"us\""}, {"USA", "\"USA\""}, {"U1", "\"U1\""}, {"U", "\"U\""}};
  for (const Case& c : cases) {
    const auto got = BIC(c.country).Generate(At("s", 0));
    ASSERT_FALSE(got.has_value()) << c.country;
    EXPECT_EQ(got.error().Text(), "bic: " + c.shown +
                                      " is not a country code of two capital letters, so there is no country to "
                                      "place the bank in");
  }
}

// Reasons are compared whole here, and positions in them count from 1: the digit at index 3 of
// "DEU1DEFF" is reported as character 4. Length is judged before characters, so empty text is told
// its length is 0.
TEST(BIC, Validate) {
  struct Case {
    std::string value;
    std::string reason;  // empty: valid
  };
  const Case cases[] = {
      {"DEUTDEFF", ""},
      {"DEUTDEFF500", ""},
      {"AAAAUS00", ""},
      {"AAAAUS1X999", ""},
      {"DEUTDEFF5", "a BIC is 8 or 11 characters, and \"DEUTDEFF5\" is 9. " + std::string(kExplained)},
      {"", "a BIC is 8 or 11 characters, and \"\" is 0. " + std::string(kExplained)},
      {"DEU1DEFF", "character 4 of \"DEU1DEFF\" should be a capital letter. " + std::string(kExplained)},
      {"DEUTD3FF", "character 6 of \"DEUTD3FF\" should be a capital letter. " + std::string(kExplained)},
      {"dEUTDEFF", "character 1 of \"dEUTDEFF\" should be a capital letter. " + std::string(kExplained)},
      {"DEUTDEFf", "character 8 of \"DEUTDEFf\" should be a capital letter or a digit. " + std::string(kExplained)},
      {"DEUTDEFF50-", "character 11 of \"DEUTDEFF50-\" should be a capital letter or a digit. " +
                          std::string(kExplained)},
  };
  const BIC bic;
  for (const Case& c : cases) {
    const Verdict v = bic.Validate(c.value);
    EXPECT_EQ(v.Valid, c.reason.empty()) << c.value;
    // The scheme judges shape for any country, so none of these cases may come back as
    // unsupported.
    EXPECT_FALSE(v.Unsupported) << c.value;
    EXPECT_EQ(v.Reason, c.reason) << c.value;
  }
}

// Test form needs both a valid shape and "0" as the eighth character. "AAAAUS0" is one character
// short and is refused although it ends in a nought.
TEST(BIC, TestForm) {
  const BIC bic;
  EXPECT_TRUE(bic.InTestForm("AAAAUS00"));
  EXPECT_TRUE(bic.InTestForm("AAAAUSB0XXX"));
  EXPECT_FALSE(bic.InTestForm("AAAAUS01")) << "a valid code with 1 as its eighth character";
  EXPECT_FALSE(bic.InTestForm("DEUTDEFF"));
  EXPECT_FALSE(bic.InTestForm("aaaaUS00")) << "refused by Validate";
  EXPECT_FALSE(bic.InTestForm("AAAAUS0")) << "refused by Validate";
  EXPECT_FALSE(bic.InTestForm(""));
}

TEST(BIC, Description) {
  const BIC bic("PL");
  EXPECT_EQ(bic.ID(), "bic");
  EXPECT_EQ(bic.Country(), "PL");
  EXPECT_TRUE(bic.Capabilities().empty());
  EXPECT_EQ(bic.Masks(), (std::vector<std::string>{"AAAAAAXX", "AAAAAAXXXXX"}));
}

}  // namespace
}  // namespace vesk::intl
