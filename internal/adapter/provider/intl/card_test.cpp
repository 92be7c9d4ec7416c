/*
 * Pins down four number schemes, Card, EAN, IMEI and ISBN, through the calls they share:
 * generating a value, validating it, locating its check digit and rewriting that digit. The
 * generation tests build a request from a seed and a row, and some repeat the scheme's draw
 * themselves to compare the outcome. The validation tables go through one helper that compares the
 * whole verdict, reason text included, so rewording a message means changing these tables too. The
 * tests share constants and helpers but no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using provider::Request;
using provider::Verdict;

// The purpose is the word a scheme may extend with its own suffix: under the default, ISBN draws
// at "value:isbn-body". DrawsAtItsPurposeWords spells out "items" and "code" by hand, so those two
// names have to change there as well.
Request At(std::string seed, int64_t row, std::string purpose = "value") {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"items", row, "code", std::move(purpose)}, {}};
}

// Three outcomes are told apart: valid, refused (both flags false) and passed over as a form the
// build does not check (valid false, unsupported true).
struct Want {
  std::string value;
  bool valid;
  bool unsupported;
  std::string reason;  // exact; empty for a valid value
};

// Takes the provider interface, so one helper serves the four schemes. EXPECT rather than ASSERT
// lets the remaining fields and cases run after a mismatch, and the ID and value in the message
// tell which case failed.
void Expect(const provider::Provider& p, const Want& w) {
  const Verdict v = p.Validate(w.value);
  EXPECT_EQ(v.Valid, w.valid) << p.ID() << " " << w.value << ": " << v.Reason;
  EXPECT_EQ(v.Unsupported, w.unsupported) << p.ID() << " " << w.value;
  EXPECT_EQ(v.Reason, w.reason) << p.ID() << " " << w.value;
}

// The order counts: GenerateDrawsARow uses the drawn number as an index into this list, and
// PublishedNumbers compares it element by element with the list the scheme returns.
const std::vector<std::string> kPublished = {
    "4242424242424242", "4111111111111111", "5555555555554444", "378282246310005",
    "371449635398431",  "6011111111111117", "3530111333300000", "6243030000000001",
};

TEST(Card, PublishedNumbers) {
  const Card card;
  EXPECT_EQ(Card::Published(), kPublished);
  for (const std::string& n : kPublished) {
    EXPECT_TRUE(card.Validate(n).Valid) << n << ": " << card.Validate(n).Reason;
    EXPECT_TRUE(card.InTestForm(n)) << n;
  }
  // Valid card numbers that are not among the published ones.
  for (const std::string n : {"4000056655665556", "4242424242424259", "378282246310013"}) {
    // A right check digit is enough for Validate but not for InTestForm, which asks for one of the
    // listed numbers.
    EXPECT_TRUE(card.Validate(n).Valid) << n;
    EXPECT_FALSE(card.InTestForm(n)) << n;
  }
  // The match is on the exact text, so a listed number grouped with spaces does not count.
  EXPECT_FALSE(card.InTestForm("4242 4242 4242 4242"));
  EXPECT_FALSE(card.InTestForm(""));
}

TEST(Card, GenerateDrawsARow) {
  const Card card;
  std::set<std::string> seen;
  // With even draws the chance of missing a given number in 200 rows is (7/8)^200, far below one
  // in a billion. The seed is fixed, so the outcome repeats from run to run.
  for (int64_t row = 0; row < 200; ++row) {
    const Request r = At("cards", row);
    const std::string v = *card.Generate(r);
    // The row is drawn at the request's purpose unchanged.
    const int64_t drawn = r.Source.IntN(r.At, 8);
    EXPECT_EQ(v, kPublished[static_cast<size_t>(drawn)]);
    // Asking again with the same request must give the same value: generation depends on the
    // request and not on earlier calls.
    EXPECT_EQ(*card.Generate(r), v);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 8u) << "every published number is reachable";
}

TEST(Card, Validate) {
  const Card card;
  // The check digit cases follow the Luhn sum. For 424242424242424 the eight 4s double to 64 and
  // the seven 2s add 14, which gives 78, so the digit has to be 2. The spaced value is 19
  // characters long, yet the reason names the space and not the length. Twenty digits are refused
  // outright, while 14 and 19 digits are passed over as forms that may exist.
  const Want cases[] = {
      {"", false, false, "an empty value is not a card number"},
      {"4242 4242 4242 4242", false, false,
       "position 5 of \"4242 4242 4242 4242\" is not a digit, and a card number is digits throughout"},
      {"x", false, false, "position 1 of \"x\" is not a digit, and a card number is digits throughout"},
      {"42424242424242424242", false, false,
       "\"42424242424242424242\" is 20 digits, and no card number this build knows of is longer than 19"},
      {"4242424242424241", false, false, "the check digit is \"1\" and should be \"2\""},
      {"378282246310006", false, false, "the check digit is \"6\" and should be \"5\""},
      {"358282246310005", false, true,
       "\"358282246310005\" is 15 digits, and this build checks a card number of 16 digits, or of 15 beginning "
       "34 or 37 for American Express. Other forms exist and are passed over rather than called wrong"},
      {"42424242424242", false, true,
       "\"42424242424242\" is 14 digits, and this build checks a card number of 16 digits, or of 15 beginning "
       "34 or 37 for American Express. Other forms exist and are passed over rather than called wrong"},
      {"4242424242424242424", false, true,
       "\"4242424242424242424\" is 19 digits, and this build checks a card number of 16 digits, or of 15 "
       "beginning 34 or 37 for American Express. Other forms exist and are passed over rather than called "
       "wrong"},
      {"341111111111111", true, false, ""},
  };
  for (const Want& w : cases) Expect(card, w);
}

TEST(Card, CheckDigits) {
  const Card card;
  // Positions count from zero, so the last digit of sixteen is 15. The reasons in the Validate
  // table count from one.
  EXPECT_EQ(card.CheckDigits("4242424242424242"), std::vector<size_t>{15});
  EXPECT_EQ(card.CheckDigits("378282246310005"), std::vector<size_t>{14});
  EXPECT_EQ(card.CheckDigits("358282246310005"), std::nullopt);
  // A card number must be digits throughout even at the check position, unlike the EAN and IMEI
  // cases below, where that byte may be something else.
  EXPECT_EQ(card.CheckDigits("424242424242424x"), std::nullopt);
  EXPECT_EQ(card.CheckDigits(""), std::nullopt);

  const auto fixed = card.WithCheckDigits("4242424242424240");
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(*fixed, "4242424242424242");
  // The first number begins like no listed card, yet sixteen digits are enough for a check digit
  // to be worked out: 1234567890123456 becomes 1234567890123452.
  for (const std::string n : {"1234567890123456", "370000000000000", "5555555555554440"}) {
    const auto got = card.WithCheckDigits(n);
    ASSERT_TRUE(got.has_value()) << n;
    // Everything before the last digit has to come back untouched.
    EXPECT_EQ(got->substr(0, n.size() - 1), n.substr(0, n.size() - 1));
    EXPECT_TRUE(card.Validate(*got).Valid) << *got;
  }

  struct Bad {
    std::string value;
    std::string text;
  };
  const Bad bad[] = {
      {"42424242424242", "card: \"42424242424242\" is not a form this build checks"},
      {"358282246310005", "card: \"358282246310005\" is not a form this build checks"},
      {"424242424242424?", "card: \"424242424242424?\" carries a character that is not a digit, so no check "
                           "digit completes it"},
  };
  for (const Bad& b : bad) {
    const auto got = card.WithCheckDigits(b.value);
    // ASSERT stops the test here, because the next line reads the error, which exists only when
    // the call failed.
    ASSERT_FALSE(got.has_value()) << b.value;
    EXPECT_EQ(got.error().Text(), b.text);
  }
}

TEST(EAN, GeneratedValues) {
  const EAN ean;
  for (int64_t row = 0; row < 300; ++row) {
    const std::string v = *ean.Generate(At("ean seed", row));
    // ASSERT on the length comes first, since the checks after it say little about a value of the
    // wrong size.
    ASSERT_EQ(v.size(), 13u) << v;
    EXPECT_TRUE(v.starts_with("952")) << v;
    EXPECT_TRUE(ean.Validate(v).Valid) << v << ": " << ean.Validate(v).Reason;
    EXPECT_TRUE(ean.InReservedRange(v)) << v;
  }
}

TEST(EAN, Validate) {
  const EAN ean;
  // For 400638133393 the digits weighted 1 add up to 20 and those weighted 3 to 23, so the sum is
  // 20 + 69 = 89 and the check digit is 1.
  const Want cases[] = {
      {"4006381333931", true, false, ""},
      {"9780306406157", true, false, ""},
      {"4006381333932", false, false, "the check digit is \"2\" and should be \"1\""},
      {"400638133393", false, false, "an article number is thirteen digits and \"400638133393\" is 12"},
      {"40063813339311", false, false, "an article number is thirteen digits and \"40063813339311\" is 14"},
      {"40063813A3931", false, false,
       "position 9 of \"40063813A3931\" is not a digit, and this scheme is numeric throughout"},
      {"400638133393X", false, false,
       "position 13 of \"400638133393X\" is not a digit, and this scheme is numeric throughout"},
  };
  for (const Want& w : cases) Expect(ean, w);
  EXPECT_FALSE(ean.InReservedRange("4006381333931"));
  // The prefix gives 9 + 15 + 2 = 26, so the right check digit would be 4, and the 0 here still
  // counts as in range. Thirteen digits are required all the same, as the next two lines show.
  EXPECT_TRUE(ean.InReservedRange("9520000000000")) << "the check digit is not judged";
  EXPECT_FALSE(ean.InReservedRange("952000000000"));
  EXPECT_FALSE(ean.InReservedRange("95200000000A0"));
  ASSERT_EQ(ean.ReservedRanges().size(), 1u);
  EXPECT_TRUE(ean.ReservedRanges()[0].starts_with("numbers beginning 952, which GS1 sets aside"));
}

TEST(EAN, CheckDigits) {
  const EAN ean;
  EXPECT_EQ(ean.CheckDigits("ABCDEFGHIJKLM"), std::vector<size_t>{12}) << "only the length is looked at";
  EXPECT_EQ(ean.CheckDigits("400638133393"), std::nullopt);
  EXPECT_EQ(*ean.WithCheckDigits("400638133393?"), "4006381333931") << "the check byte may be anything";

  const auto letter = ean.WithCheckDigits("ABCDEFGHIJKLM");
  ASSERT_FALSE(letter.has_value());
  EXPECT_EQ(letter.error().Text(),
            "ean: \"ABCDEFGHIJKLM\" carries a character that is not a digit, so no check digit completes it");
  const auto shortValue = ean.WithCheckDigits("123");
  ASSERT_FALSE(shortValue.has_value());
  EXPECT_EQ(shortValue.error().Text(), "ean: \"123\" is not thirteen digits");
}

TEST(IMEI, GeneratedValues) {
  const IMEI imei;
  for (int64_t row = 0; row < 300; ++row) {
    const std::string v = *imei.Generate(At("imei seed", row));
    ASSERT_EQ(v.size(), 15u) << v;
    EXPECT_TRUE(v.starts_with("00")) << v;
    EXPECT_TRUE(imei.Validate(v).Valid) << v << ": " << imei.Validate(v).Reason;
  }
}

TEST(IMEI, Validate) {
  const IMEI imei;
  // Shared by two cases to show that sixteen digits get this answer whatever they are, zeros
  // included. Sixteen characters with a letter among them are a plain wrong length instead.
  const std::string software =
      "this is the sixteen digit form carrying a software version number, and that form has no check digit, so "
      "there is nothing here to check";
  const Want cases[] = {
      {"490154203237518", true, false, ""},
      {"490154203237517", false, false, "the check digit is \"7\" and should be \"8\""},
      {"4901542032375186", false, true, software},
      {"0000000000000000", false, true, software},
      {"49015420323751A6", false, false,
       "an equipment identity is fifteen digits and \"49015420323751A6\" is 16"},
      {"49015420323751", false, false, "an equipment identity is fifteen digits and \"49015420323751\" is 14"},
      {"4901542O3237518", false, false,
       "position 8 of \"4901542O3237518\" is not a digit, and this scheme is numeric throughout"},
  };
  for (const Want& w : cases) Expect(imei, w);
}

TEST(IMEI, CheckDigits) {
  const IMEI imei;
  EXPECT_EQ(imei.CheckDigits("49015420323751x"), std::vector<size_t>{14});
  EXPECT_EQ(imei.CheckDigits("4901542032375186"), std::nullopt);
  EXPECT_EQ(*imei.WithCheckDigits("49015420323751x"), "490154203237518");
  // The x now stands before the check position, so it would enter the sum and the call has to
  // fail.
  const auto bad = imei.WithCheckDigits("4901542032375x8");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text(),
            "imei: \"4901542032375x8\" carries a character that is not a digit, so no check digit completes it");
  const auto wrongLength = imei.WithCheckDigits("4901542032375186");
  ASSERT_FALSE(wrongLength.has_value());
  EXPECT_EQ(wrongLength.error().Text(), "imei: \"4901542032375186\" is not fifteen digits");
}

TEST(ISBN, GeneratedValues) {
  const ISBN isbn;
  const EAN ean;
  for (int64_t row = 0; row < 300; ++row) {
    const std::string v = *isbn.Generate(At("isbn seed", row));
    ASSERT_EQ(v.size(), 13u) << v;
    EXPECT_TRUE(v.starts_with("978")) << v;
    // The seven digits after 978 are confined to one block. The bounds match 29900000 draws split
    // by a hundred: 6700000 + 298999 = 6998999.
    const long block = std::stol(v.substr(3, 7));
    EXPECT_GE(block, 6700000) << v;
    EXPECT_LE(block, 6998999) << v;
    EXPECT_TRUE(isbn.Validate(v).Valid) << v << ": " << isbn.Validate(v).Reason;
    EXPECT_TRUE(ean.Validate(v).Valid) << v;
  }
}

TEST(ISBN, DrawsAtItsPurposeWords) {
  const Request r = At("contract", 11);
  // The suffix and the bound are part of the contract, since changing either changes the values
  // generated from existing seeds. A draw of 12345678 would be written as 6823456 followed by 78.
  const int64_t d = r.Source.IntN(seed::CoordinateRef("items", 11, "code", "value:isbn-body"), 29900000);
  const std::string v = *ISBN().Generate(r);
  EXPECT_EQ(std::stol(v.substr(3, 7)), 6700000 + d / 100);
  EXPECT_EQ(std::stol(v.substr(10, 2)), d % 100);

  const int64_t e = r.Source.IntN(seed::CoordinateRef("items", 11, "code", "value:ean-body"), 1000000000);
  EXPECT_EQ(std::stol(EAN().Generate(r)->substr(3, 9)), e);
  const int64_t m = r.Source.IntN(seed::CoordinateRef("items", 11, "code", "value:imei-body"), 1000000000000);
  // Twelve digits may not fit a long on platforms where it has 32 bits, hence stoll here, while
  // the nine digits of the EAN body do fit.
  EXPECT_EQ(std::stoll(IMEI().Generate(r)->substr(2, 12)), m);
}

TEST(ISBN, Validate) {
  const ISBN isbn;
  // Length is judged before characters: the hyphenated value of 14 is refused for its length, the
  // one of 13 for its hyphen. The 977 value has a right check digit and is refused for its prefix
  // alone.
  const Want cases[] = {
      {"9780306406157", true, false, ""},
      {"9791234567896", true, false, ""},
      {"9780306406158", false, false, "the check digit is \"8\" and should be \"7\""},
      {"9790260000438", false, false,
       "\"9790260000438\" begins 9790, which is the music number rather than the book number. Both are thirteen "
       "digits and both use this check digit, so the prefix is what separates them"},
      {"9771234567003", false, false, "a book number begins 978 or 979 and \"9771234567003\" begins 977"},
      {"4006381333931", false, false, "a book number begins 978 or 979 and \"4006381333931\" begins 400"},
      {"978030640615", false, false, "a book number is thirteen digits and \"978030640615\" is 12"},
      {"978-0306406157", false, false, "a book number is thirteen digits and \"978-0306406157\" is 14"},
      {"978-030640615", false, false,
       "position 4 of \"978-030640615\" is not a digit, and this scheme is numeric throughout"},
  };
  for (const Want& w : cases) Expect(isbn, w);
  EXPECT_TRUE(EAN().Validate("9790260000438").Valid) << "a music number is still an article number";
}

TEST(ISBN, CheckDigitsAndWithin) {
  const ISBN isbn;
  EXPECT_EQ(isbn.CheckDigits("977123456700?"), std::vector<size_t>{12});
  EXPECT_EQ(*isbn.WithCheckDigits("977123456700?"), "9771234567003") << "the prefix is not looked at";
  const auto bad = isbn.WithCheckDigits("97812345678");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text(), "isbn: \"97812345678\" is not thirteen digits");
  const auto letter = isbn.WithCheckDigits("978X234567890");
  ASSERT_FALSE(letter.has_value());
  EXPECT_EQ(letter.error().Text(),
            "isbn: \"978X234567890\" carries a character that is not a digit, so no check digit completes it");

  const auto within = isbn.Within();
  ASSERT_EQ(within.size(), 1u);
  // Checked with ASSERT because the next line reads through the pointer.
  ASSERT_NE(within[0], nullptr);
  EXPECT_EQ(within[0]->ID(), "ean");
}

}  // namespace
}  // namespace vesk::intl
