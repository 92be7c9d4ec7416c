/*
 * Tests the three Polish register numbers NIP, REGON and IDCard through the interfaces they share.
 * Tables of cases go through ExpectVerdicts for judging and ExpectRewrites for replacing check
 * digits, while the drawn-parts tests repeat a scheme's draws with DrawnAt and compare them with
 * the generated text. A last test generates many numbers with each scheme and feeds them back to
 * its own Validate.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/adapter/provider/pl/idcard.h"
#include "internal/adapter/provider/pl/nip.h"
#include "internal/adapter/provider/pl/regon.h"

namespace vesk::pl {
namespace {

using provider::Request;

// The agreement is left empty because these numbers encode neither a date nor a gender.
Request At(std::string seed, int64_t row = 0) {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"quick", row, "id", "value"}, {}};
}

// The suffix is added to the purpose "value", so it must be the exact word the scheme draws under,
// with the same bound.
int64_t DrawnAt(const Request& r, std::string_view suffix, int64_t bound) {
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose + std::string(suffix)),
                       bound);
}

struct VerdictCase {
  std::string value;
  std::string reason;  // empty: valid
  // Defaults to false so that a plain case needs two values. An unsupported case still carries a
  // reason and is not valid.
  bool unsupported = false;
};

// The scheme's ID and the value are printed with a mismatch, since one loop serves several tables.
void ExpectVerdicts(const provider::Provider& p, std::span<const VerdictCase> cases) {
  for (const VerdictCase& c : cases) {
    const provider::Verdict v = p.Validate(c.value);
    EXPECT_EQ(v.Valid, c.reason.empty()) << p.ID() << " " << c.value;
    EXPECT_EQ(v.Unsupported, c.unsupported) << p.ID() << " " << c.value;
    EXPECT_EQ(v.Reason, c.reason) << p.ID() << " " << c.value;
  }
}

struct RewriteCase {
  std::string value;
  std::string want;  // value, or the failure's text
  bool ok;
};

void ExpectRewrites(const provider::CheckDigited& p, std::span<const RewriteCase> cases) {
  for (const RewriteCase& c : cases) {
    const auto got = p.WithCheckDigits(c.value);
    // An ASSERT leaves just this helper, not the test that called it. It guards the next line,
    // which reads the value or the error according to c.ok.
    ASSERT_EQ(got.has_value(), c.ok) << c.value;
    EXPECT_EQ(c.ok ? *got : got.error().Text(), c.want) << c.value;
    if (!c.ok) {
      EXPECT_FALSE(got.error().IsFault()) << c.value;
    }
  }
}

const NIP kNIP;
const REGON kREGON;
const IDCard kIDCard;

TEST(Registers, Contract) {
  struct Case {
    const provider::Provider* p;
    std::string id;
    std::string mask;
  };
  const Case cases[] = {
      {&kNIP, "PL.nip", "0000000000"}, {&kREGON, "PL.regon", "000000000"}, {&kIDCard, "PL.id_card", "AAA000000"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.p->ID(), c.id);
    EXPECT_EQ(c.p->Capabilities(), std::vector<capability::Name>{"identifier.check-digit"}) << c.id;
    EXPECT_TRUE(provider::Unpaired(*c.p).empty()) << c.id;
    const auto* shaped = provider::As<provider::Shaped>(*c.p);
    // Checked before use, because the lookup gives null for an interface the scheme does not have.
    ASSERT_NE(shaped, nullptr) << c.id;
    EXPECT_EQ(shaped->Masks(), std::vector<std::string>{c.mask});
  }
}

const std::string kNIPForm = "a NIP is ten digits, written 1234563218, 123-456-32-18 or 123-45-63-218";

TEST(NIP, Validate) {
  // The layout is checked first, then the remainder, then the check digit. The weights 6, 5, 7, 2,
  // 3, 4, 5, 6, 7 over 123456321 sum to 118, which leaves 8 modulo 11. For 000000003 the sum is
  // 21, which leaves 10, so no final digit could be right.
  const VerdictCase cases[] = {
      {"1234563218", ""},
      {"123-456-32-18", ""},
      {"123-45-63-218", ""},
      {"0001234562", ""},  // office digits of 0 are refused only when generating
      {"123 456 32 18", kNIPForm},
      {"12-3456-32-18", kNIPForm},
      {"1234563218 ", kNIPForm},
      {"123--456-32-18", kNIPForm},
      {"123-456-32-18-", kNIPForm},
      {"-123-456-32-18", kNIPForm},
      {"123-456-3218", kNIPForm},
      {"123456321", kNIPForm},
      {"12345632188", kNIPForm},
      {"", kNIPForm},
      {"123456321８", kNIPForm},  // a full-width digit is no digit
      {"0000000030",
       "the first nine digits leave a remainder of ten, and ten is not a digit, so no NIP starts this way"},
      {"1234563210", "the check digit is 0 and should be 8"},
      {"123-45-63-219", "the check digit is 9 and should be 8"},
  };
  ExpectVerdicts(kNIP, cases);
}

TEST(NIP, CheckDigitPlaces) {
  EXPECT_EQ(kNIP.CheckDigits("1234563218"), std::vector<size_t>{9});
  // The place counts characters as written: nine digits and three hyphens come before the check
  // digit, so it is 12 and not 9.
  EXPECT_EQ(kNIP.CheckDigits("123-456-32-18"), std::vector<size_t>{12});
  EXPECT_EQ(kNIP.CheckDigits("123-45-63-218"), std::vector<size_t>{12});
  EXPECT_EQ(kNIP.CheckDigits("0000000030"), std::vector<size_t>{9});  // parses, though no NIP
  EXPECT_EQ(kNIP.CheckDigits("123 456 32 18"), std::nullopt);
}

TEST(NIP, WithCheckDigits) {
  // Hyphens stay where they were and just the last digit changes. A remainder of ten is a failure
  // here, while REGON writes it as 0.
  const RewriteCase cases[] = {
      {"123-456-32-10", "123-456-32-18", true},
      {"123-45-63-210", "123-45-63-218", true},
      {"1234563211", "1234563218", true},
      {"1234563218", "1234563218", true},
      {"0000000030",
       "nip: the first nine digits of \"0000000030\" leave a remainder of 10, and 10 is not a digit, so no check "
       "digit makes this a NIP",
       false},
      {"123 456 32 18", "nip: \"123 456 32 18\" is not ten digits", false},
  };
  ExpectRewrites(kNIP, cases);
}

// The ninth digit is an index into the digits that admit a check digit.
TEST(NIP, DrawnParts) {
  for (int i = 0; i < 40; ++i) {
    const Request r = At("nip " + std::to_string(i), i);
    const std::string got = *kNIP.Generate(r);
    // 729 is 9 cubed, so one draw gives three digits from 1 to 9 and none is 0. A draw of 100 is 1
    // * 81 + 2 * 9 + 1, which is written 232.
    const int64_t office = DrawnAt(r, ":nip-office", 729);
    const std::string digits = {static_cast<char>('1' + office / 81 % 9), static_cast<char>('1' + office / 9 % 9),
                                static_cast<char>('1' + office % 9)};
    EXPECT_EQ(got.substr(0, 3), digits) << got;
    EXPECT_EQ(std::stoi(got.substr(3, 5)), DrawnAt(r, ":nip-body", 100000)) << got;
    std::string allowed;
    // Finds the usable ninth digits by trying each one; the trailing 0 is a placeholder that
    // WithCheckDigits replaces. Ascending order matters, because the draw is an index into this
    // list.
    for (char d = '0'; d <= '9'; ++d) {
      std::string t = got.substr(0, 8) + d + "0";
      if (kNIP.WithCheckDigits(t).has_value()) allowed.push_back(d);
    }
    // The ten candidates leave ten different remainders modulo 11, so at most one of them can
    // leave ten.
    ASSERT_GE(allowed.size(), 9u) << got;
    // If 3 were the digit left out, the list would be 012456789 and a draw of 3 would give 4.
    EXPECT_EQ(got[8], allowed[DrawnAt(r, ":nip-ninth", static_cast<int64_t>(allowed.size()))]) << got;
  }
}

const std::string kREGONSeparators = "a REGON is written as bare digits with no separators";
const std::string kLocalUnit =
    "this is the fourteen digit number of a local unit, and this build checks only the nine digit form";

TEST(REGON, Validate) {
  // Body 00000003 sums to 21, which leaves 10 and is written as 0, so 000000030 is valid. Fourteen
  // digits are reported as unsupported whatever they are, since no check digit is worked out for
  // them.
  const VerdictCase cases[] = {
      {"123456785", ""},
      {"000000030", ""},  // remainder 10 written as 0
      {"123-456-785", kREGONSeparators},
      {"123456785 ", kREGONSeparators},
      {"12345678x", kREGONSeparators},
      {"12345678901234", kLocalUnit, true},
      {"00000000000000", kLocalUnit, true},
      {"", "a REGON of an entity is nine digits"},
      {"12345678", "a REGON of an entity is nine digits"},
      {"1234567850", "a REGON of an entity is nine digits"},
      {"123456780", "the check digit is 0 and should be 5"},
      {"000000031", "the check digit is 1 and should be 0"},
  };
  ExpectVerdicts(kREGON, cases);
  EXPECT_EQ(kREGON.CheckDigits("123456785"), std::vector<size_t>{8});
  EXPECT_EQ(kREGON.CheckDigits("12345678901234"), std::nullopt);
  EXPECT_EQ(kREGON.CheckDigits("123-456-785"), std::nullopt);
}

TEST(REGON, WithCheckDigits) {
  const RewriteCase cases[] = {
      {"123456780", "123456785", true},
      {"000000039", "000000030", true},
      {"123-456-785", "regon: the value is not nine digits", false},
      {"12345678901234", "regon: the value is not nine digits", false},
  };
  ExpectRewrites(kREGON, cases);
}

const std::string kIDForm =
    "a Polish identity card number is three capital letters and six digits, written ABC123456 or ABC 123456";

TEST(IDCard, Validate) {
  // The check digit stands right after the letters. With A, B, C as 10, 11, 12 and the weights 7,
  // 3, 1 repeated, the letters give 115 and 23456 gives 80; the total 195 ends in 5, so ABC523456
  // is valid.
  const VerdictCase cases[] = {
      {"ABC523456", ""},
      {"ABC 523456", ""},
      {"ABC123456", "the check digit is the first of the six digits, and it is 1 where it should be 5"},
      {"abc523456", kIDForm},
      {"ABC-523456", kIDForm},
      {"ABC  523456", kIDForm},
      {"AB C523456", kIDForm},
      {"ABCD23456", kIDForm},
      {"ABC52345", kIDForm},
      {"ĄBC523456", kIDForm},
      {"", kIDForm},
  };
  ExpectVerdicts(kIDCard, cases);
  EXPECT_EQ(kIDCard.CheckDigits("ABC523456"), std::vector<size_t>{3});
  // The optional space moves the check digit one place to the right.
  EXPECT_EQ(kIDCard.CheckDigits("ABC 523456"), std::vector<size_t>{4});
  EXPECT_EQ(kIDCard.CheckDigits("abc523456"), std::nullopt);
}

TEST(IDCard, WithCheckDigits) {
  const RewriteCase cases[] = {
      {"ABC 123456", "ABC 523456", true},
      {"ABC123456", "ABC523456", true},
      {"ABC-123456", "id card: \"ABC-123456\" is not three capital letters and six digits", false},
  };
  ExpectRewrites(kIDCard, cases);
}

TEST(IDCard, SeriesLetters) {
  for (int i = 0; i < 40; ++i) {
    const Request r = At("card " + std::to_string(i), i);
    const std::string got = *kIDCard.Generate(r);
    const int64_t series = DrawnAt(r, ":id-card-series", 17576);
    // 17576 is 26 cubed, and the letters are the draw in base 26 with A as 0. A draw of 28 is 0 *
    // 676 + 1 * 26 + 2, which is ABC.
    EXPECT_EQ((got[0] - 'A') * 676 + (got[1] - 'A') * 26 + (got[2] - 'A'), series) << got;
    // Starts at 4 to skip the check digit at 3; the five digits after it are the serial.
    EXPECT_EQ(std::stoi(got.substr(4)), DrawnAt(r, ":id-card-serial", 100000)) << got;
  }
}

// Every generated number passes its own judgement.
TEST(Registers, GeneratedNumbersAreValid) {
  const provider::Provider* schemes[] = {&kNIP, &kREGON, &kIDCard};
  std::set<char> ninth;
  for (const provider::Provider* p : schemes) {
    for (int i = 0; i < 2000; ++i) {
      const auto got = p->Generate(At("property " + std::to_string(i), i));
      ASSERT_TRUE(got.has_value()) << p->ID();
      const provider::Verdict v = p->Validate(*got);
      ASSERT_TRUE(v.Valid) << p->ID() << " " << *got << ": " << v.Reason;
      // Generated numbers have no hyphens or spaces: ten characters for a NIP, nine for the
      // others.
      ASSERT_EQ(got->size(), p == &kNIP ? 10u : 9u) << *got;
      EXPECT_EQ(provider::As<provider::CheckDigited>(*p)->WithCheckDigits(*got), *got);
      if (p == &kNIP) {
        // Validate accepts an office part with zeros, so this rule of the generator needs its own
        // check.
        EXPECT_EQ(got->substr(0, 3).find('0'), std::string::npos) << *got;
        ninth.insert((*got)[8]);
      }
    }
  }
  EXPECT_EQ(ninth.size(), 10u);  // every ninth digit turns up
}

}  // namespace
}  // namespace vesk::pl
