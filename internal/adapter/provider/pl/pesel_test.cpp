/*
 * Pins down the PESEL scheme from outside: what Generate writes for agreed and for drawn parts,
 * what Validate refuses and with which reason, and how the date, gender and check-digit coders
 * read and rewrite a number. Tests build a Request with At, and those that need to know the draws
 * repeat them through DrawnAt at the same coordinate. They share one constant PESEL and no
 * changing state, so they can run in any order.
 */
#include "internal/adapter/provider/pl/pesel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vesk::pl {
namespace {

using provider::Date;
using provider::NewAgreement;
using provider::Request;

// The coordinate is fixed except for the row, so a test gets other draws by changing the seed or
// the row. A role left out of the map is not agreed, and Generate then draws that part itself.
Request At(std::string seed, std::map<std::string, std::string> agreed = {}, int64_t row = 0) {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"quick", row, "pesel", "value"},
                 NewAgreement(std::move(agreed))};
}

// Repeats one draw by appending the suffix to the request's purpose, as in "value:pesel-year", and
// gives a number from 0 up to but not including the bound. Expectations built on it hold only
// while suffix and bound both match those used by Generate.
int64_t DrawnAt(const Request& r, std::string_view suffix, int64_t bound) {
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose + std::string(suffix)),
                       bound);
}

const PESEL kPESEL;

// Years drawn lie in 1940 to 2009, where every fourth year is a leap year.
int DaysIn(int year, int month) {
  // The plain rule of four is enough because 2000, the one century year in that span, is divisible
  // by 400. It fails for 1900 and 2100, so a wider span of drawn years would need the full rule.
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

TEST(PESEL, Contract) {
  EXPECT_EQ(kPESEL.ID(), "PL.pesel");
  // Compared as a vector, so the order of the names counts as well as their presence.
  const std::vector<capability::Name> caps = {"identifier.check-digit", "identifier.encodes-date",
                                              "identifier.encodes-gender"};
  EXPECT_EQ(kPESEL.Capabilities(), caps);
  EXPECT_EQ(kPESEL.Masks(), std::vector<std::string>{"00000000000"});
  EXPECT_TRUE(provider::Unpaired(kPESEL).empty());
  EXPECT_NE(provider::As<provider::Shaped>(kPESEL), nullptr);
  // PESEL does not derive from RangeAware, so asking for that interface has to give null.
  EXPECT_EQ(provider::As<provider::RangeAware>(kPESEL), nullptr);
}

// Seed "pesel-123-4-9887" draws serial 123 and gender digit 4 at quick/0/pesel/value.
TEST(PESEL, WorkedNumber) {
  const Request r = At("pesel-123-4-9887", {{"birth_date", "2204-02-29"}, {"gender", "female"}});
  // The draws are asserted first, so a change in the seed source stops the test here and is not
  // mistaken for a change in how the number is put together.
  ASSERT_EQ(DrawnAt(r, ":pesel-serial", 1000), 123);
  ASSERT_EQ(DrawnAt(r, ":pesel-gender", 10), 4);
  // The year gives 04, February plus the 2200s offset of 60 gives 62, then come day 29 and serial
  // 123. The drawn digit 4 is already even, so female leaves it. The weights 1, 3, 7, 9, repeated
  // over 0462291234, sum to 141, and 10 - 1 makes the check digit 9.
  EXPECT_EQ(kPESEL.Generate(r), "04622912349");
}

// The purpose words are a data contract: a number is made of exactly these draws.
TEST(PESEL, DrawnParts) {
  for (int i = 0; i < 50; ++i) {
    const Request r = At("contract " + std::to_string(i), {}, i);
    const auto got = kPESEL.Generate(r);
    ASSERT_TRUE(got.has_value());
    const int year = 1940 + static_cast<int>(DrawnAt(r, ":pesel-year", 70));
    const int month = 1 + static_cast<int>(DrawnAt(r, ":pesel-month", 12));
    // The day comes last because its bound depends on the year and month: a February draw runs
    // over 28 or 29 values, not a fixed 31.
    const int day = 1 + static_cast<int>(DrawnAt(r, ":pesel-day", DaysIn(year, month)));
    EXPECT_EQ(kPESEL.EncodedDate(*got), (Date{year, month, day})) << *got;
    // A small serial is padded in the number, so "007" must read back as 7.
    EXPECT_EQ(std::stoi(got->substr(6, 3)), DrawnAt(r, ":pesel-serial", 1000)) << *got;
    EXPECT_EQ((*got)[9] - '0', DrawnAt(r, ":pesel-gender", 10)) << *got;  // no gender agreed: the digit stands
  }
}

TEST(PESEL, AgreedDatesAndCenturies) {
  struct Case {
    std::string date;
    std::string prefix;
  };
  // The month offsets are 80 for the 1800s, 0 for the 1900s, then 20, 40 and 60 for the three
  // centuries after. So December 1899 is written 92, November 2199 is 51 and December 2299 is 72.
  // The first and last days of the covered span are both here.
  const Case cases[] = {
      {"2204-02-29", "046229"}, {"1899-12-31", "999231"}, {"1800-01-01", "008101"},
      {"2299-12-31", "997231"}, {"1900-01-01", "000101"}, {"2000-02-29", "002229"},
      {"2199-11-30", "995130"},
  };
  for (const Case& c : cases) {
    const auto got = kPESEL.Generate(At("centuries", {{"birth_date", c.date}}));
    ASSERT_TRUE(got.has_value()) << c.date << ": " << got.error().Text();
    EXPECT_EQ(got->substr(0, 6), c.prefix) << c.date;
    EXPECT_TRUE(kPESEL.Validate(*got).Valid) << *got;
  }
}

TEST(PESEL, DatesOutsideTheCenturies) {
  struct Case {
    std::string date;
    std::string message;
  };
  // The first two dates lie one day outside the covered span on either side. The third shows that
  // the message keeps the year padded to four digits.
  const Case cases[] = {
      {"2300-01-01", "pesel: 2300-01-01 cannot be written"},
      {"1799-12-31", "pesel: 1799-12-31 cannot be written"},
      {"0001-01-01", "pesel: 0001-01-01 cannot be written"},
  };
  for (const Case& c : cases) {
    const auto got = kPESEL.Generate(At("range", {{"birth_date", c.date}}));
    ASSERT_FALSE(got.has_value()) << c.date;
    const fault::Error& e = got.error();
    EXPECT_EQ(fault::KindOf(e), fault::Kind::Data);
    EXPECT_EQ(e.message(), c.message);
    // The full text is the message, a colon and the text of the cause, while message() alone
    // leaves the cause out.
    EXPECT_EQ(e.Text(), c.message + ": the scheme covers the years 1800 to 2299 only");
    EXPECT_EQ(fault::InsteadOf(e), "give a date of birth in those years");
    EXPECT_TRUE(fault::Is(e, ErrOutOfRange));
  }
}

TEST(PESEL, AgreedDatesNotRead) {
  // 2200 and 1900 are not leap years, so their 29 February is refused like 30 February.
  // "+004-02-29" has the right length and hyphens, so it is caught only if the sign is not taken
  // as part of a number.
  const std::string cases[] = {"2200-02-29", "1900-02-29", "2004.02.29", "2004-02-29T10:00:00", "", "2004-2-29",
                               "+004-02-29", "2004-13-01", "2004-02-30"};
  for (const std::string& c : cases) {
    const auto got = kPESEL.Generate(At("dates", {{"birth_date", c}}));
    ASSERT_FALSE(got.has_value()) << c;
    EXPECT_EQ(got.error().Text(), "pesel: " + provider::Show(c) + " is not a date written as YYYY-MM-DD");
    // A request's problem, so the front end that made it can word it.
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::Config);
  }
}

TEST(PESEL, AgreedGenders) {
  struct Case {
    std::string written;
    int parity;  // of position 9
  };
  // Surrounding spaces and letter case do not matter in an agreed gender. This is looser than
  // WithGender, which takes just the two exact words.
  const Case cases[] = {{" K ", 0}, {"kobieta", 0}, {"2", 0}, {"Woman", 0},
                        {"M", 1},   {"mężczyzna", 1}, {"1", 1}, {"MALE", 1}};
  for (const Case& c : cases) {
    // One seed could draw the right parity by luck. Twenty seeds make it very likely that some
    // drawn digits have to be changed to fit.
    for (int i = 0; i < 20; ++i) {
      const auto got = kPESEL.Generate(At("g" + std::to_string(i), {{"gender", c.written}}));
      ASSERT_TRUE(got.has_value()) << c.written;
      EXPECT_EQ(((*got)[9] - '0') % 2, c.parity) << c.written << " " << *got;
    }
  }
  for (const std::string bad : {"x", "", "unknown"}) {
    const auto got = kPESEL.Generate(At("g", {{"gender", bad}}));
    ASSERT_FALSE(got.has_value()) << bad;
    EXPECT_EQ(got.error().Text(),
              "pesel: " + provider::Show(bad) +
                  " is not a gender this scheme can encode, which are 1, 2, f, female, k, kobieta, m, male, man, "
                  "mezczyzna, mężczyzna, woman");
  }
}

TEST(PESEL, NoAgreedGenderLeavesTheDigit) {
  std::set<int> parities;
  // Seeing both parities over forty seeds shows that no gender is assumed when none is agreed.
  for (int i = 0; i < 40; ++i) parities.insert(((*kPESEL.Generate(At("free" + std::to_string(i))))[9] - '0') % 2);
  EXPECT_EQ(parities, (std::set<int>{0, 1}));
}

TEST(PESEL, Validate) {
  struct Case {
    std::string value;
    std::string reason;  // empty: valid
  };
  // The cases follow the order of the checks: length in bytes, digits, month, day, then check
  // digit. The order shows in 04223112349, whose check digit would have to be 0: the missing date
  // 2004-02-31 is reported and the 9 is not. Months 13, 00, 73 and 93 each fall just outside a
  // century's block of twelve.
  const Case cases[] = {
      {"04622912349", ""},
      {"99723112341", ""},
      {"0462291234", "a PESEL has 11 digits, this one has 10"},
      {"046229123490", "a PESEL has 11 digits, this one has 12"},
      {"", "a PESEL has 11 digits, this one has 0"},
      {"0462291234ą", "a PESEL has 11 digits, this one has 12"},  // counted in bytes
      {"0462291234x", "a PESEL is digits only"},
      {"04622 12349", "a PESEL is digits only"},
      {"00022912343", "the encoded date 1900-02-29 does not exist"},
      {"04132912349", "the month does not belong to any century the scheme covers"},
      {"04002912349", "the month does not belong to any century the scheme covers"},
      {"04732912349", "the month does not belong to any century the scheme covers"},
      {"04933112349", "the month does not belong to any century the scheme covers"},
      {"04223112349", "the encoded date 2004-02-31 does not exist"},
      {"04620012349", "the encoded date 2204-02-00 does not exist"},
      {"04622912340", "the check digit is 0 and should be 9"},
  };
  for (const Case& c : cases) {
    const provider::Verdict v = kPESEL.Validate(c.value);
    EXPECT_EQ(v.Valid, c.reason.empty()) << c.value;
    // Unsupported stays false even for refused values, since each of these is fully judged.
    EXPECT_FALSE(v.Unsupported) << c.value;
    EXPECT_EQ(v.Reason, c.reason) << c.value;
  }
}

TEST(PESEL, CoderReadsOfAMissingDate) {
  // 00022912343 has a correct check digit but names 29 February 1900. The check-digit and gender
  // readers need just eleven digits and still answer, while the date reader gives nothing.
  EXPECT_EQ(kPESEL.CheckDigits("00022912343"), std::vector<size_t>{10});
  EXPECT_EQ(kPESEL.EncodedDate("00022912343"), std::nullopt);
  EXPECT_EQ(kPESEL.EncodedGender("00022912343"), "female");
  EXPECT_EQ(kPESEL.EncodedDate("04622912349"), (Date{2204, 2, 29}));
  EXPECT_EQ(kPESEL.EncodedDate("04132912349"), std::nullopt);
  // The gender digit here is 5, which is odd; in the numbers above it is 4.
  EXPECT_EQ(kPESEL.EncodedGender("04622912356"), "male");
  for (const std::string bad : {"0462291234", "0462291234x", ""}) {
    EXPECT_EQ(kPESEL.CheckDigits(bad), std::nullopt) << bad;
    EXPECT_EQ(kPESEL.EncodedDate(bad), std::nullopt) << bad;
    EXPECT_EQ(kPESEL.EncodedGender(bad), std::nullopt) << bad;
  }
}

TEST(PESEL, Rewrites) {
  struct Case {
    std::string what;
    fault::Result<std::string> got;
    std::string want;  // value, or the failure's text
    bool ok;
  };
  // The calls run while this table is built, before the loop. Making 04622912349 male turns the
  // gender digit 4 into 5 and the weighted sum 141 into 144, so the check digit goes from 9 to 6.
  // WithDate also replaces a wrong check digit, and it checks the month before the year, which is
  // why month 0 of 1700 is reported as a bad month. WithCheckDigits does not ask whether the date
  // exists.
  const Case cases[] = {
      {"male", kPESEL.WithGender("04622912349", "male"), "04622912356", true},
      {"female unchanged", kPESEL.WithGender("04622912349", "female"), "04622912349", true},
      {"female from male", kPESEL.WithGender("04622912356", "female"), "04622912349", true},
      {"unknown", kPESEL.WithGender("04622912349", "unknown"),
       "pesel: the scheme encodes female and male, not \"unknown\"", false},
      {"spelling k", kPESEL.WithGender("04622912349", "k"), "pesel: the scheme encodes female and male, not \"k\"",
       false},
      {"gender of short", kPESEL.WithGender("123", "male"), "pesel: \"123\" is not eleven digits", false},
      {"date", kPESEL.WithDate("04622912349", Date{2299, 12, 31}), "99723112341", true},
      {"date 1800s", kPESEL.WithDate("04622912349", Date{1850, 6, 15}), "50861512349", true},
      {"date bad check kept fresh", kPESEL.WithDate("04622912340", Date{2204, 2, 29}), "04622912349", true},
      {"date past", kPESEL.WithDate("04622912349", Date{2300, 1, 1}),
       "pesel: 2300-01-01 cannot be written: the scheme covers the years 1800 to 2299 only", false},
      {"month 13", kPESEL.WithDate("04622912349", Date{2000, 13, 1}), "pesel: 13 is not a month", false},
      {"month 0 out of range year", kPESEL.WithDate("04622912349", Date{1700, 0, 1}), "pesel: 0 is not a month",
       false},
      {"no such day", kPESEL.WithDate("04622912349", Date{2001, 2, 29}), "pesel: 2001-02-29 is not a date", false},
      {"day 0", kPESEL.WithDate("04622912349", Date{2001, 3, 0}), "pesel: 2001-03-00 is not a date", false},
      {"date of letters", kPESEL.WithDate("0462291234a", Date{2001, 3, 1}),
       "pesel: \"0462291234a\" is not eleven digits", false},
      {"check", kPESEL.WithCheckDigits("04622912340"), "04622912349", true},
      {"check of a missing date", kPESEL.WithCheckDigits("00022912340"), "00022912343", true},
      {"check of long", kPESEL.WithCheckDigits("046229123490"), "pesel: \"046229123490\" is not eleven digits",
       false},
  };
  for (const Case& c : cases) {
    // This has to stop the test on a mismatch, because the next line reads either the value or the
    // error according to c.ok.
    ASSERT_EQ(c.got.has_value(), c.ok) << c.what;
    EXPECT_EQ(c.ok ? *c.got : c.got.error().Text(), c.want) << c.what;
    // The exception is matched by the case's name, so renaming that case would bring it under this
    // check.
    if (!c.ok && c.what != "date past") {
      EXPECT_FALSE(c.got.error().IsFault()) << c.what;
    }
  }
}

// Every generated number passes its own judgement and encodes what was agreed.
TEST(PESEL, GeneratedNumbersAreValid) {
  const std::string genders[] = {"", "female", "male", "k", "1"};
  const std::string dates[] = {"", "1800-01-01", "1899-12-31", "1960-02-29", "2024-12-31", "2299-06-30"};
  for (int i = 0; i < 600; ++i) {
    std::map<std::string, std::string> agreed;
    const std::string& g = genders[i % 5];
    // The gender changes on each step and the date on every fifth, so thirty steps cover each
    // pairing once and 600 cover it twenty times. Step 7, for example, pairs "male" with
    // 1800-01-01.
    const std::string& d = dates[i / 5 % 6];
    // An empty entry leaves the role out of the request altogether, so the scheme draws that part.
    if (!g.empty()) agreed["gender"] = g;
    if (!d.empty()) agreed["birth_date"] = d;
    const Request r = At("property " + std::to_string(i), agreed, i);
    const auto got = kPESEL.Generate(r);
    ASSERT_TRUE(got.has_value()) << got.error().Text();
    const provider::Verdict v = kPESEL.Validate(*got);
    ASSERT_TRUE(v.Valid) << *got << ": " << v.Reason;
    const auto date = kPESEL.EncodedDate(*got);
    ASSERT_TRUE(date.has_value()) << *got;
    if (d.empty()) {
      EXPECT_GE(date->Year, 1940);
      EXPECT_LE(date->Year, 2009);
    } else {
      EXPECT_EQ(*date, (Date{std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)), std::stoi(d.substr(8, 2))}));
    }
    if (!g.empty()) {
      // Both sides are in the parsed form, so an agreed "k" is compared as "female".
      EXPECT_EQ(kPESEL.EncodedGender(*got), provider::ParseGender(g)) << *got;
    }
    // A finished number must come back unchanged when its check digit is worked out again.
    EXPECT_EQ(kPESEL.WithCheckDigits(*got), *got);
  }
}

}  // namespace
}  // namespace vesk::pl
