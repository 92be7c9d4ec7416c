/*
 * Checks what a Source answers for a generate::Request: the value it produces, the set of values
 * it can count, the shape of a field, and whether a type or a given text fits. Requests start in
 * Ask, which names a generator, or in Typed, which names only a type, and Limited adds a length
 * limit. A value follows from the seed and the request's coordinate, so many expectations are
 * recomputed from kUS.Seed() and compared exactly instead of being stored. Two constant sources
 * serve most tests, while those about kept listings build their own. The last test settles a field
 * once and holds ProduceInto, row by row, to what Produce gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

using generate::Request;
using Strings = std::vector<std::string>;

// The coordinate is the entity people, the row, the field f and the purpose value. Error texts
// below name f, and draws depend on these four parts, so changing one of them changes the values
// the tests see.
Request Ask(std::string generator, int64_t row = 0) {
  Request r;
  r.Generator = std::move(generator);
  r.At = seed::Coordinate{"people", row, "f", "value"};
  r.Unit = "characters";
  return r;
}

// Leaves the generator name empty, so the declared type decides what happens. The coordinate is
// the same as in Ask, which lets a typed value be compared with the one a scheme makes for that
// row.
Request Typed(std::string type, int64_t row = 0) {
  Request r = Ask("", row);
  r.Type = std::move(type);
  return r;
}

// Takes the request by value, so a caller's own request stays without the limit. The flag is set
// apart from the number because 0 is a real limit here, one that nothing fits, and not a way to
// say there is none.
Request Limited(Request r, int64_t limit, std::string unit = "characters") {
  r.MaxLength = limit;
  r.HasMaxLength = true;
  r.Unit = std::move(unit);
  return r;
}

// Both sources are built from the same seed text and differ in locale. DrawAt reads the seed of
// kUS, so expectations built on it hold for values produced by kUS.
const Source kUS = New("en-US", "produce test");
const Source kPL = New("pl-PL", "produce test");

// Produce must add nothing of its own between the request and the scheme: the same seed,
// coordinate and agreement given straight to the scheme have to yield the same text, which the
// scheme then also validates.
TEST(Produce, SchemeGeneratorsHandTheRequestToTheirScheme) {
  const std::map<std::string, provider::Agreement> agreements = {
      {"pesel", provider::NewAgreement({{"birth_date", "1984-02-29"}, {"gender", "kobieta"}})},
  };
  for (const char* name : {"pesel", "nip", "regon", "pl_id_card", "ssn", "aba", "iban", "vin", "ean", "imei", "isbn",
                           "uuid", "postal_code"}) {
    auto scheme = kUS.ProviderNamed(*kUS.ProviderOf(name));
    ASSERT_NE(scheme, nullptr) << name;
    for (int64_t row = 0; row < 20; ++row) {
      Request req = Ask(name, row);
      // Only pesel has an agreement in the map; the other names keep the one their request came
      // with.
      if (auto a = agreements.find(name); a != agreements.end()) req.Agrees = a->second;
      auto got = kUS.Produce(req);
      auto want = scheme->Generate(provider::Request{kUS.Seed(), req.At, req.Agrees});
      ASSERT_TRUE(got.has_value()) << name << ": " << got.error().Text();
      ASSERT_TRUE(want.has_value()) << name;
      EXPECT_EQ(*got, *want) << name << " row " << row;
      EXPECT_TRUE(scheme->Validate(*got).Valid) << name << " " << *got;
    }
  }
  // The agreement reaches the scheme.
  Request req = Ask("pesel", 3);
  req.Agrees = agreements.at("pesel");
  auto v = kUS.Produce(req);
  ASSERT_TRUE(v.has_value());
  // A PESEL opens with year, month and day in two digits each, and births in the 1900s keep the
  // plain month, so 1984-02-29 gives 840229. Without the agreement the date would be a drawn one.
  EXPECT_EQ(v->substr(0, 6), "840229");
}

TEST(Produce, BicCarriesTheCountryOfTheLocale) {
  for (const auto& [locale, country] : std::map<std::string, std::string>{{"pl-PL", "PL"}, {"en-US", "US"}}) {
    auto v = New(locale, "s").Produce(Ask("bic"));
    ASSERT_TRUE(v.has_value()) << locale << ": " << v.error().Text();
    // A BIC has four characters for the bank and then two for the country, hence the two
    // characters from index 4.
    EXPECT_EQ(v->substr(4, 2), country) << *v;
  }
  // The locale pl names a language but no region, so there is no country to write and the request
  // fails.
  auto bare = New("pl", "s").Produce(Ask("bic"));
  ASSERT_FALSE(bare.has_value());
  // rfind with position 0 can match only at the start, which makes this a prefix test: the error
  // must open with the generator's name.
  EXPECT_EQ(bare.error().Text().rfind("bic: ", 0), 0u) << bare.error().Text();
}

// The same generator works for en-US in the first test, so the refusal depends on the locale. It
// is a Config fault, as no other row would change the outcome.
TEST(Produce, PostalCodesAreRefusedInPolishLocales) {
  auto v = kPL.Produce(Ask("postal_code"));
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().kind(), fault::Kind::Config);
  EXPECT_EQ(v.error().message(),
            "this build has no register of postal codes for pl-PL, so a postal code cannot be produced there");
}

TEST(Produce, CardsAreDrawnAmongTheNumbersThatFit) {
  const auto published = intl::Card::Published();
  std::set<std::string> seen;
  // The coordinate changes only in its row, and the seed is fixed, so these 200 draws are the same
  // on each run. They are enough to reach the whole list.
  for (int64_t row = 0; row < 200; ++row) {
    auto v = kUS.Produce(Ask("card", row));
    ASSERT_TRUE(v.has_value());
    EXPECT_NE(std::find(published.begin(), published.end(), *v), published.end()) << *v;
    seen.insert(*v);
  }
  // Each value was found in the published list above, so equal counts mean that no published
  // number was left undrawn.
  EXPECT_EQ(seen.size(), published.size());

  // The limit narrows the list before the draw instead of failing on a number that is too long:
  // with 15 characters allowed, the 100 rows succeed and show just the two numbers of 15 digits.
  std::set<std::string> short_;
  for (int64_t row = 0; row < 100; ++row) {
    auto v = kUS.Produce(Limited(Ask("card", row), 15));
    ASSERT_TRUE(v.has_value());
    short_.insert(*v);
  }
  EXPECT_EQ(short_, (std::set<std::string>{"378282246310005", "371449635398431"}));

  // With 14 characters nothing is left to draw from. That is a Data fault which names the list,
  // the locale, the field and the limit.
  auto none = kUS.Produce(Limited(Ask("card"), 14));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind(), fault::Kind::Data);
  EXPECT_EQ(none.error().message(),
            "no entry of the published test card numbers for en-US is short enough for f, which accepts 14 characters");
}

TEST(Produce, CurrenciesAreTheListedCodes) {
  const auto codes = currencyCodes();
  ASSERT_EQ(codes.size(), 155u);
  // The order matters beyond looks: binary_search below needs a sorted list, and adjacent_find
  // sees a repeated code only when equal codes stand next to each other.
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
  for (int64_t row = 0; row < 50; ++row) {
    auto v = kPL.Produce(Ask("currency", row));
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), *v)) << *v;
  }
  // The domain keeps the order of the list, so index 0 is its first code and index 154, one less
  // than the size, its last.
  auto d = kUS.DomainOf(Ask("currency"));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "currency");
  EXPECT_EQ(d->Size, 155);
  EXPECT_EQ(d->At(0), "AED");
  EXPECT_EQ(d->At(154), "ZWG");
}

TEST(Produce, UnknownGeneratorFailsBeforeDrawing) {
  auto v = kUS.Produce(Ask("nope"));
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().kind(), fault::Kind::Config);
  EXPECT_EQ(v.error().message(), "no generator called nope");
  // An unknown name comes with no suggestion, unlike the refusals of typed fields further down,
  // which say what to do instead.
  EXPECT_EQ(v.error().instead(), "");
}

TEST(Produce, ListedValuesComeFirstAndRepeatsWeigh) {
  // The request names pesel and also lists values. The list wins, so no PESEL may appear.
  Request req = Ask("pesel");
  req.Values = {"a", "a", "b"};
  int as = 0;
  for (int64_t row = 0; row < 3000; ++row) {
    req.At.Row = row;
    auto v = kUS.Produce(req);
    ASSERT_TRUE(v.has_value());
    ASSERT_TRUE(*v == "a" || *v == "b") << *v;
    as += *v == "a";
    // The index is drawn at the plain coordinate, with no suffix on the purpose, and among all
    // three entries, repeats included. Removing repeats before the draw would change both the
    // bound and the weights.
    EXPECT_EQ(*v, req.Values[static_cast<size_t>(kUS.Seed().IntN(req.At, 3))]);
  }
  // Two of the three entries are a, so about 2000 of 3000 rows should give it; the bounds leave
  // 150 on either side.
  EXPECT_GT(as, 1850);
  EXPECT_LT(as, 2150);

  // Counting differs from drawing: a domain holds distinct values, so a, a, b has size 2 and keeps
  // the order of first appearance.
  auto d = kUS.DomainOf(req);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "values");
  EXPECT_EQ(d->Size, 2);
  EXPECT_EQ(d->At(0), "a");
  EXPECT_EQ(d->At(1), "b");
}

// A value over the limit is refused, not cut. The message measures it in the unit of the request
// and names its origin, either the list or the generator.
TEST(Produce, ValuesLongerThanTheFieldFailWithData) {
  const struct {
    Request req;
    const char* message;
  } cases[] = {
      {[] {
         Request r = Limited(Typed("string"), 10);
         r.Values = {"abcdefghijkl"};
         return r;
       }(),
       "the list under values produced a value of 12 characters for f, which accepts 10. Raise the limit or change "
       "the generator"},
      {[] {
         // The letter ż is one character but two bytes in UTF-8, so a limit of 1 refuses it when
         // counted in bytes. The loop at the end of this test shows that it fits in the other two
         // units.
         Request r = Limited(Typed("string"), 1, "bytes");
         r.Values = {"ż"};
         return r;
       }(),
       "the list under values produced a value of 2 bytes for f, which accepts 1. Raise the limit or change the "
       "generator"},
      {Limited(Ask("iban"), 10),
       "iban produced a value of 28 characters for f, which accepts 10. Raise the limit or change the generator"},
  };
  for (const auto& c : cases) {
    auto v = kUS.Produce(c.req);
    ASSERT_FALSE(v.has_value()) << c.message;
    EXPECT_EQ(v.error().kind(), fault::Kind::Data);
    EXPECT_EQ(v.error().message(), c.message);
    EXPECT_EQ(v.error().instead(), "");
  }
  for (const char* unit : {"characters", "graphemes"}) {
    Request r = Limited(Typed("string"), 1, unit);
    r.Values = {"ż"};
    EXPECT_TRUE(kUS.Produce(r).has_value()) << unit;
  }
}

// The purpose words decide every value, so the draws are checked against the
// seed directly.
int64_t DrawAt(const Request& r, const std::string& suffix, int64_t bound) {
  // Appends the suffix to the purpose, so value becomes value:number or value:fraction, and each
  // part of a number gets a draw of its own. The bound is exclusive: 1000 gives 0 to 999.
  return kUS.Seed().IntN(seed::Coordinate{r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose + suffix}, bound);
}

TEST(Produce, TypedNumbers) {
  for (int64_t row = 0; row < 50; ++row) {
    auto integer = kUS.Produce(Typed("integer", row));
    ASSERT_TRUE(integer.has_value());
    // With neither bounds nor a limit, an integer is drawn below 1000000, which means at most six
    // digits and no sign.
    EXPECT_EQ(*integer, std::to_string(DrawAt(Typed("integer", row), ":number", 1000000)));

    // A limit of 3 characters lowers the bound to 1000. Small draws are not padded, so 7 is
    // written as 7 and not as 007.
    auto three = kUS.Produce(Limited(Typed("integer", row), 3));
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(*three, std::to_string(DrawAt(Typed("integer", row), ":number", 1000)));

    // Four characters leave one digit before the point, then the point and two places. The parts
    // are drawn apart, and the fraction is padded: a whole of 7 with a fraction of 5 is written
    // 7.05.
    const Request four = Limited(Typed("decimal", row), 4);
    auto decimal = kUS.Produce(four);
    ASSERT_TRUE(decimal.has_value());
    const int64_t whole = DrawAt(four, ":number", 10), cents = DrawAt(four, ":fraction", 100);
    EXPECT_EQ(*decimal, std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents));

    Request bounded = Typed("decimal", row);
    bounded.MinValue = "1.5";
    bounded.MaxValue = "2";
    auto b = kUS.Produce(bounded);
    ASSERT_TRUE(b.has_value());
    // Bounds turn the decimal into a single draw in hundredths. From 1.5 to 2 is 150 to 200 with
    // both ends included, so 51 values: a draw of 7 gives 157, written 1.57, and a draw of 50
    // gives 2.00.
    const int64_t n = 150 + DrawAt(bounded, ":number", 51);
    EXPECT_EQ(*b, std::to_string(n / 100) + "." + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100));
  }
}

// These requests fail because of how the field is described, whatever the row, so the kind is
// Config. Compare the Data faults above, where a value or a list did not fit.
TEST(Produce, TypedFieldsThatCannotBeFilled) {
  const struct {
    Request req;
    const char* text;
    const char* instead;
  } cases[] = {
      {Limited(Typed("integer"), 0), "f: an integer needs at least one digit, and the field accepts 0",
       "raise max_length"},
      {Limited(Typed("decimal"), 3),
       "f: a decimal needs at least 4 characters, a digit, a point and 2 places, and the field accepts 3",
       "raise max_length, or describe the field with a generator"},
      {[] {
         // A bound is refused on a uuid even though the field has no length limit.
         Request r = Typed("uuid");
         r.MinValue = "1";
         return r;
       }(),
       "f: min_value and max_value bound a field of type integer or decimal, and this one is declared as uuid",
       "remove the bounds, or declare the field as integer or decimal"},
      {Limited(Typed("uuid"), 10), "a field declared as uuid takes values of 36 characters and f accepts 10",
       "raise max_length, or leave it out"},
      {Typed("string"), "f is declared as string, and this build produces values for integer and decimal only",
       "give the field a generator, or change the type"},
  };
  // Text is compared whole, including the field name that stands in front of some of these
  // refusals. Kind and suggestion must be readable in either case.
  for (const auto& c : cases) {
    auto v = kUS.Produce(c.req);
    ASSERT_FALSE(v.has_value()) << c.text;
    EXPECT_EQ(fault::KindOf(v.error()), fault::Kind::Config);
    EXPECT_EQ(v.error().Text(), c.text);
    EXPECT_EQ(fault::InsteadOf(v.error()), c.instead);
  }
}

// Declaring a field as uuid and asking the uuid scheme at the same coordinate give the same text.
// The length is fixed at 36, 32 hexadecimal digits and four hyphens, so a limit of exactly 36
// still passes.
TEST(Produce, TypedUuidIsTheUuidScheme) {
  const Request req = Typed("uuid", 7);
  auto v = kUS.Produce(req);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, *intl::UUID().Generate(provider::Request{kUS.Seed(), req.At, {}}));
  EXPECT_TRUE(kUS.Produce(Limited(Typed("uuid"), 36)).has_value());
}

// TypeFits gives the reason without the field name that Produce puts before it: the first text
// here is the one from the Produce test less its leading "f: ".
TEST(TypeFits, ReportsTheSpansRefusalsUnwrapped) {
  auto zero = kUS.TypeFits(Limited(Typed("integer"), 0));
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().Text(), "an integer needs at least one digit, and the field accepts 0");
  EXPECT_EQ(zero.error().instead(), "raise max_length");

  Request bounded = Typed("string");
  bounded.MaxValue = "9";
  EXPECT_FALSE(kUS.TypeFits(bounded).has_value());

  auto uuid = kUS.TypeFits(Limited(Typed("uuid"), 35));
  ASSERT_FALSE(uuid.has_value());
  EXPECT_EQ(uuid.error().Text(), "a field declared as uuid takes values of 36 characters and f accepts 35");

  // A plain string passes here, even with a limit of 0, although Produce refuses that type when no
  // generator is given. Passing TypeFits is therefore no promise that a value can be made.
  for (const Request& fine : {Typed("string"), Limited(Typed("string"), 0), Limited(Typed("uuid"), 36),
                              Limited(Typed("integer"), 1), Typed("decimal")}) {
    EXPECT_TRUE(kUS.TypeFits(fine).has_value()) << fine.Type;
  }
}

// Leading zeros and a minus are fine in numbers, a plus is not, and digits from other scripts are
// refused. A decimal may lack its point, but a point needs digits on both sides. Dates need zero
// padding and must exist: 2000 was a leap year and 1900 was not, so February 29 passes only in the
// first.
TEST(Accepts, ByType) {
  const struct {
    const char* type;
    const char* value;
    bool yes;
  } cases[] = {
      {"integer", "007", true},      {"integer", "-7", true},        {"integer", "+7", false},
      {"integer", "-", false},       {"integer", "7.0", false},      {"integer", "", false},
      {"integer", "٣", false},       {"decimal", "4", true},         {"decimal", "-0.5", true},
      {"decimal", "4.255", true},    {"decimal", "4.", false},       {"decimal", ".5", false},
      {"decimal", "1.-5", false},    {"decimal", "1.5.5", false},    {"decimal", "-", false},
      {"date", "2000-02-29", true},  {"date", "1900-02-29", false},  {"date", "1984-2-29", false},
      {"date", "2000-02-29 ", false}, {"date", "2001-13-01", false}, {"string", "anything at all", true},
  };
  for (const auto& c : cases) {
    const auto j = kUS.Accepts(Typed(c.type), c.value);
    EXPECT_EQ(j.Yes, c.yes) << c.type << " " << c.value;
    // A reason is given exactly when the answer is no, so an empty reason and a yes must go
    // together.
    EXPECT_EQ(j.Reason.empty(), c.yes) << c.type << " " << c.value;
  }
}

TEST(Accepts, Reasons) {
  EXPECT_EQ(kUS.Accepts(Typed("integer"), "+7").Reason,
            "\"+7\" is not a whole number written in digits, such as 42 or -7");
  EXPECT_EQ(kUS.Accepts(Typed("decimal"), "4.").Reason,
            "\"4.\" is not a decimal written in digits with a point, such as 4.25");
  EXPECT_EQ(kUS.Accepts(Typed("date"), "1984-2-29").Reason,
            "\"1984-2-29\" is not a date written as year-month-day, such as 1984-02-29");
  // A tab in the value is shown as a backslash and a t, so the reason stays on one line.
  EXPECT_EQ(kUS.Accepts(Typed("date"), "1\t2").Reason,
            "\"1\\t2\" is not a date written as year-month-day, such as 1984-02-29");
  EXPECT_EQ(kUS.Accepts(Limited(Typed("string"), 3), "abcd").Reason,
            "\"abcd\" is 4 characters long, and the field accepts 3");
  EXPECT_EQ(kUS.Accepts(Limited(Typed("string"), 1, "bytes"), "ż").Reason,
            "\"ż\" is 2 bytes long, and the field accepts 1");
  EXPECT_TRUE(kUS.Accepts(Limited(Typed("string"), 1, "graphemes"), "ż").Yes);
}

// The limit filters the words of the locale. The word mężczyzna has 9 characters but 11 bytes,
// since ę and ż take two each, so a limit of 10 bytes drops it where 10 characters would not.
TEST(DomainOf, Gender) {
  const struct {
    const Source& src;
    Request req;
    Strings words;
  } cases[] = {
      {kPL, Limited(Ask("gender"), 7), {"kobieta"}},
      {kPL, Limited(Ask("gender"), 10, "bytes"), {"kobieta"}},
      {kPL, Ask("gender"), {"kobieta", "mężczyzna"}},
      {kUS, Ask("gender"), {"female", "male"}},
      {kUS, Limited(Ask("gender"), 4), {"male"}},
  };
  for (const auto& c : cases) {
    auto d = c.src.DomainOf(c.req);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Key, "gender");
    Strings got;
    for (int64_t i = 0; i < d->Size; ++i) got.push_back(d->At(i));
    EXPECT_EQ(got, c.words);
  }
  // Nothing fits in 3 characters, yet the answer is a domain of size 0 and not an absent one. The
  // two mean different things, as the test of countable generators shows.
  auto none = kUS.DomainOf(Limited(Ask("gender"), 3));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->Size, 0);
}

TEST(DomainOf, BirthDates) {
  auto all = kUS.DomainOf(Ask("birth_date"));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->Key, "birth_date");
  // The range covers 78 years, 1930 to 2007: 78 times 365 is 28470, and the 19 leap years from
  // 1932 to 2004 bring it to 28489.
  EXPECT_EQ(all->Size, 28489);
  EXPECT_EQ(all->At(0), "1930-01-01");
  EXPECT_EQ(all->At(28488), "2007-12-31");
  // January and February of 1930 take 31 and 28 days, so index 59 is the first of March. An error
  // in month lengths or leap years would shift this or the last entry.
  EXPECT_EQ(all->At(59), "1930-03-01");
  std::set<std::string> distinct;
  for (int64_t i = 0; i < all->Size; ++i) {
    const std::string d = all->At(i);
    ASSERT_TRUE(kUS.Accepts(Typed("date"), d).Yes) << d;
    distinct.insert(d);
  }
  EXPECT_EQ(static_cast<int64_t>(distinct.size()), all->Size);

  // A date takes 10 characters, so a limit of 9 empties the domain and a limit of 10 leaves it
  // whole.
  auto nine = kUS.DomainOf(Limited(Ask("birth_date"), 9));
  ASSERT_TRUE(nine.has_value());
  EXPECT_EQ(nine->Size, 0);
  EXPECT_EQ(kUS.DomainOf(Limited(Ask("birth_date"), 10))->Size, 28489);
}

// No answer means that the values are not counted here; a size of 0 means it is known that none
// can be made. A password changes from one to the other between limits 4 and 3, an e-mail between
// 13 and 12.
TEST(DomainOf, CountableOrNot) {
  for (const char* name : {"pesel", "nip", "regon", "pl_id_card", "ssn", "aba", "iban", "bic", "vin", "ean", "imei",
                           "isbn", "uuid", "postal_code", "nope"}) {
    EXPECT_FALSE(kUS.DomainOf(Ask(name)).has_value()) << name;
  }
  EXPECT_FALSE(kUS.DomainOf(Limited(Ask("password"), 4)).has_value());
  EXPECT_FALSE(kUS.DomainOf(Ask("password")).has_value());
  EXPECT_FALSE(kUS.DomainOf(Limited(Ask("email"), 13)).has_value());
  EXPECT_FALSE(kUS.DomainOf(Typed("string")).has_value());

  const struct {
    Request req;
    const char* key;
  } empty[] = {
      {Limited(Ask("password"), 3), "password"},
      {Limited(Ask("email"), 12), "email"},
      {Limited(Ask("card"), 14), "card"},
      {Limited(Typed("integer"), 0), "integer"},
      {Limited(Typed("decimal"), 3), "decimal"},
  };
  for (const auto& c : empty) {
    auto d = kUS.DomainOf(c.req);
    ASSERT_TRUE(d.has_value()) << c.key;
    EXPECT_EQ(d->Key, c.key);
    EXPECT_EQ(d->Size, 0) << c.key;
  }
}

TEST(DomainOf, ListsCountedOnceStillAnswerEachLimit) {
  // One source asked again and again, in an order that would show a set
  // kept under the wrong limit or unit, against a fresh source each time.
  const Request asks[] = {
      Limited(Ask("first_name"), 4), Ask("first_name"), Limited(Ask("first_name"), 4, "bytes"),
      Limited(Ask("first_name"), 4), Limited(Ask("city"), 6),  Ask("city"),
      Ask("first_name"),             Limited(Ask("first_name"), 0),
  };
  const Source shared = New("pl-PL", "");
  for (const auto& req : asks) {
    const std::string name = req.Generator + (req.HasMaxLength ? "/" + std::to_string(req.MaxLength) + req.Unit : "");
    auto kept = shared.DomainOf(req);
    auto fresh = New("pl-PL", "").DomainOf(req);
    ASSERT_TRUE(kept.has_value()) << name;
    ASSERT_TRUE(fresh.has_value()) << name;
    EXPECT_EQ(kept->Key, fresh->Key) << name;
    ASSERT_EQ(kept->Size, fresh->Size) << name;
    // Compares a sample of about 50 entries or more, spread over the list: a size of 120 gives a
    // step of 2. The lower bound of 1 matters for sizes under 50, where the division gives 0 and
    // the loop would never advance.
    for (int64_t i = 0; i < kept->Size; i += std::max<int64_t>(1, kept->Size / 50)) {
      EXPECT_EQ(kept->At(i), fresh->At(i)) << name << " at " << i;
    }
  }
  // Asks the shared source once more after the mixed order above. The three sizes must differ,
  // which shows that limit and unit really changed the answers and that the comparison was not
  // between equal lists.
  const auto all = shared.DomainOf(Ask("first_name"));
  const auto short4 = shared.DomainOf(Limited(Ask("first_name"), 4));
  const auto bytes4 = shared.DomainOf(Limited(Ask("first_name"), 4, "bytes"));
  EXPECT_GT(all->Size, short4->Size);
  EXPECT_GT(short4->Size, bytes4->Size);  // Polish letters take two bytes
  EXPECT_EQ(shared.DomainOf(Limited(Ask("first_name"), 0))->Size, 0);
}

TEST(DomainOf, TypedNumbers) {
  Request decimal = Typed("decimal");
  decimal.MinValue = "1.5";
  decimal.MaxValue = "2";
  auto d = kUS.DomainOf(decimal);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "decimal");
  EXPECT_EQ(d->Size, 51);
  // Index i stands for 150 + i hundredths, so the domain starts at the lower bound and its last
  // index, 50, reaches the upper one.
  EXPECT_EQ(d->At(0), "1.50");
  EXPECT_EQ(d->At(1), "1.51");
  EXPECT_EQ(d->At(50), "2.00");

  auto integer = kUS.DomainOf(Typed("integer"));
  ASSERT_TRUE(integer.has_value());
  EXPECT_EQ(integer->Size, 1000000);
  EXPECT_EQ(integer->At(999999), "999999");

  // The answer outlives the request it was asked with.
  std::optional<generate::Domain> kept;
  {
    // This request is destroyed at the closing brace, before the domain is read. At must therefore
    // work from what the domain itself holds, here -100 hundredths for index 0.
    Request r = Typed("decimal");
    r.MinValue = "-1";
    r.MaxValue = "1";
    kept = kUS.DomainOf(r);
  }
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->At(0), "-1.00");
}

// Cutting a list to a limit is done once and kept, and a copied Source uses the same kept result.
// The sizes would be right without that, so the test also compares the addresses of the data.
TEST(DomainOf, CardFittedOncePerSourceAndShared) {
  const Source src = New("en-US", "s");
  const Source copy = src;
  auto a = src.DomainOf(Limited(Ask("card"), 15));
  auto b = copy.DomainOf(Limited(Ask("card"), 15));
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(a->Size, 2);
  EXPECT_EQ(a->Key, "card");

  std::vector<std::string_view> scratch;
  const listing cards{cardEntries(), "the published test card numbers", "card"};
  const auto first = entriesWithin(src, cards, Limited(Ask("card"), 15), scratch);
  const auto again = entriesWithin(copy, cards, Limited(Ask("card"), 15), scratch);
  EXPECT_EQ(first.data(), again.data()) << "copies share one cut";
  EXPECT_EQ(first.size(), 2u);
  // A limit of 16 excludes no card number, so the result must point at the original entries.
  const auto whole = entriesWithin(src, cards, Limited(Ask("card"), 16), scratch);
  EXPECT_EQ(whole.data(), cardEntries().data()) << "nothing cut, nothing copied";
  // Card numbers are plain digits, so 15 bytes and 15 characters select the same two entries. They
  // still have to be kept apart, because for other lists the two units give different cuts.
  const auto bytes = entriesWithin(src, cards, Limited(Ask("card"), 15, "bytes"), scratch);
  EXPECT_NE(bytes.data(), first.data()) << "the unit is part of the key";
  EXPECT_EQ(bytes.size(), 2u);
}

// A shape is a kind, the digits before the point and the places after it. The digits come from the
// widest listed value or bound, with the sign left out: -12 and 7 need 2. Bounds of -1234.5 and 0
// give 4 digits and 2 places, as decimals are produced in hundredths. Fields that cannot be filled
// still get a shape, with 18 digits in total.
TEST(ShapeOf, Kinds) {
  auto listed = [](const char* type, Strings values) {
    Request r = Typed(type);
    r.Values = std::move(values);
    return r;
  };
  auto bounded = [](const char* type, const char* min, const char* max) {
    Request r = Typed(type);
    r.MinValue = min;
    r.MaxValue = max;
    return r;
  };
  const struct {
    const char* what;
    Request req;
    generate::Shape shape;
  } cases[] = {
      {"birth_date", Ask("birth_date"), {"date", 0, 0}},
      {"uuid generator", Ask("uuid"), {"uuid", 0, 0}},
      {"uuid type", Typed("uuid"), {"uuid", 0, 0}},
      {"date type", Typed("date"), {"date", 0, 0}},
      {"email", Ask("email"), {"text", 0, 0}},
      {"pesel", Ask("pesel"), {"text", 0, 0}},
      {"unknown generator", Ask("nope"), {"text", 0, 0}},
      {"string", Typed("string"), {"text", 0, 0}},
      {"integer listing -12 and 7", listed("integer", {"-12", "7"}), {"integer", 2, 0}},
      {"decimal listing 1.5 and 22", listed("decimal", {"1.5", "22"}), {"decimal", 2, 1}},
      {"decimal listing whole numbers", listed("decimal", {"100", "-5"}), {"decimal", 3, 0}},
      {"bare decimal", Typed("decimal"), {"decimal", 3, 2}},
      {"bare integer", Typed("integer"), {"integer", 6, 0}},
      {"integer -100 to 100", bounded("integer", "-100", "100"), {"integer", 3, 0}},
      {"decimal -1234.5 to 0", bounded("decimal", "-1234.5", "0"), {"decimal", 4, 2}},
      {"integer in 3", Limited(Typed("integer"), 3), {"integer", 3, 0}},
      {"integer that cannot be filled", Limited(Typed("integer"), 0), {"integer", 18, 0}},
      {"decimal that cannot be filled", Limited(Typed("decimal"), 2), {"decimal", 16, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(kUS.ShapeOf(c.req), c.shape) << c.what;
}

TEST(Values, TheSourceAnswersTheEngine) {
  // The same object is used through two interfaces, one for generating values and one for finding
  // providers by name. The references compile only while Source can be used as both.
  const generate::Values& values = kUS;
  EXPECT_TRUE(values.Known("pesel"));
  EXPECT_EQ(values.Names().size(), 25u);
  const damage::Providers& providers = kUS;
  EXPECT_NE(providers.ProviderNamed("US.ssn"), nullptr);
}

}  // namespace
}  // namespace vesk::values

namespace vesk::values {
namespace {

// A settled field writes into a reused text exactly what Produce gives, and
// fails alike, leaving that text as it was.
TEST(Settled, IntoReusedTextGivesWhatProduceGives) {
  Request listed = Ask("");
  // The entries are 5, 2 and 19 characters long, so under the limit of 4 used below only be fits.
  listed.Values = {"alpha", "be", "gamma-delta-epsilon"};
  Request agreed = Ask("first_name");
  // This agreement sits in the request that is settled and stays the same for the 40 rows, unlike
  // the lists below, which replace it on each row.
  agreed.Agrees = provider::NewAgreement({{"gender", "kobieta"}});
  Request bounded = Typed("decimal");
  bounded.MinValue = "-1000.5";
  bounded.MaxValue = "99999.99";
  // Agreements that change from row to row: what a made value kept from the
  // row before must not leak into the next.
  using Agreed = std::vector<std::map<std::string, std::string>>;
  // The names mix plain and accented Latin, other scripts and a very long surname, and the last
  // entry has no names at all. Going through them in turn makes long follow short and absent
  // follow present, where a leftover would show.
  const Agreed names = {
      {{"given_name", "Jan"}, {"surname", "Kowalski"}},
      {{"given_name", "Łucja"}, {"surname", "Wiśniewska-Żółkiewska"}},
      {{"given_name", "Иван"}, {"surname", "Smith"}},
      {{"given_name", "Anna"}, {"surname", "李"}},
      {{"given_name", "Иван"}, {"surname", "李"}},
      {{"given_name", "Maximiliana"}, {"surname", "Konstantynopolitańczykowianeczka"}},
      {},
  };
  // The years fall on both sides of 2000, where a PESEL writes the month differently: births from
  // 2000 on add 20 to it, so 2003-11-05 begins 033105. The empty entry leaves the scheme nothing
  // to agree with.
  const Agreed births = {
      {{"birth_date", "1984-02-29"}, {"gender", "kobieta"}},
      {{"birth_date", "2003-11-05"}, {"gender", "male"}},
      {},
  };
  // More spellings than a settled field keeps listings for, an empty one and none.
  Agreed genders = {{}};
  // With the empty entry already there, this makes 13 agreements, so 40 rows pass through them
  // three times and a kept listing is asked for again after others were used.
  for (const char* g : {"1", "2", "f", "female", "k", "kobieta", "m", "male", "man", "woman", "", "x"}) {
    genders.push_back({{"gender", g}});
  }
  const struct {
    const char* name;
    Request req;
    Agreed agreements = {};
  } cases[] = {
      {"entries following the row's gender", Ask("first_name"), genders},
      {"entries following the row's gender, within a limit", Limited(Ask("last_name"), 7), genders},
      {"listed values", listed},
      {"listed values over the limit", Limited(listed, 4)},
      {"entries", Ask("city")},
      {"entries agreeing with a partner", agreed},
      {"entries none of which fits", Limited(Ask("city"), 1)},
      {"made", Ask("email")},
      {"made over the limit", Limited(Ask("iban"), 5)},
      {"e-mail of the row's names", Ask("email"), names},
      {"e-mail of the row's names, cut to the shortest", Limited(Ask("email"), 13), names},
      {"e-mail of the row's names, cut", Limited(Ask("email"), 19), names},
      {"e-mail of the row's names, cut in bytes", Limited(Ask("email"), 21, "bytes"), names},
      {"e-mail under its shortest", Limited(Ask("email"), 12), names},
      {"birth date", Ask("birth_date")},
      {"gender", Ask("gender")},
      {"iban", Ask("iban")},
      {"uuid", Ask("uuid")},
      {"scheme agreeing with the row", Ask("pesel"), births},
      {"typed", Typed("integer")},
      {"typed within a limit", Limited(Typed("integer"), 3)},
      {"typed decimal", Typed("decimal")},
      {"typed decimal within bounds", bounded},
      {"typed uuid", Typed("uuid")},
      {"typed uuid over the limit", Limited(Typed("uuid"), 10)},
      {"typed, not fillable", Typed("date")},
      {"unknown generator", Ask("no_such_generator")},
  };
  // Out starts with no room of its own, so the first values make it grow,
  // or with more room than any value takes.
  for (const auto& c : cases) {
    for (const char* start : {"", "left over from an earlier row, long enough to sit on the heap"}) {
      // Settled once and then used for 40 rows, so whatever it keeps between rows is put to the
      // test. A new one for each row would hide a leak.
      auto settled = kPL.Settle(c.req);
      // Declared outside the row loop on purpose: each row finds the text of the last success, or
      // the starting text, still in place.
      std::string out = start;
      for (int64_t row = 0; row < 40; ++row) {
        Request req = c.req;
        req.At.Row = row;
        // A key's later attempt draws under a purpose of its own.
        if (row % 5 == 4) req.At.Purpose += " attempt 2";
        // Cases without a list keep the agreement of their own request; the others take the next
        // entry, starting over at the end of the list.
        if (!c.agreements.empty()) req.Agrees = provider::NewAgreement(c.agreements[row % c.agreements.size()]);
        const std::string before = out;
        // Produce works from the request alone and serves as the reference. Both calls get the
        // same request, so a difference can come only from the settled field or the reused text.
        auto want = kPL.Produce(req);
        auto got = settled->ProduceInto(req, out);
        ASSERT_EQ(got.has_value(), want.has_value()) << c.name << " row " << row;
        if (want) {
          EXPECT_EQ(out, *want) << c.name << " row " << row;
        } else {
          EXPECT_EQ(got.error().Text(), want.error().Text()) << c.name;
          // A failed row must not leave a half-written value behind, so the text is compared with
          // the copy taken before the call.
          EXPECT_EQ(out, before) << c.name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vesk::values
