/*
 * Exercises password and sku values, the pattern check behind sku, and the lookup of generator
 * settings. Requests come from Ask, are narrowed by Limited or WithPattern, and go to Produce or
 * DomainOf of a source, mostly the shared kSrc. Two tests repeat the seeded draws themselves, so
 * purpose strings and bounds are pinned: changing one changes the values a seed gives. Refusals
 * are compared word for word, advice included.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"

namespace vesk::values {
namespace {

using generate::Request;
using Strings = std::vector<std::string>;

// The field is called "f", which is why the refusals below read "f accepts 3". The purpose "value"
// is the stem of the finer draws, such as "value:length" and "value:place:1".
Request Ask(std::string generator, int64_t row = 0) {
  Request r;
  r.Generator = std::move(generator);
  r.At = seed::Coordinate{"accounts", row, "f", "value"};
  r.Unit = "characters";
  return r;
}

// Both members have to be set: the length check looks at HasMaxLength first and ignores MaxLength
// while it is false.
Request Limited(Request r, int64_t limit) {
  r.MaxLength = limit;
  r.HasMaxLength = true;
  return r;
}

// Appends instead of replacing, so nested calls leave two "pattern" settings with the inner one
// first.
Request WithPattern(Request r, std::string pattern) {
  r.Settings.push_back({"pattern", std::move(pattern)});
  return r;
}

const Source kSrc = New("en-US", "pattern test");

const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kDigits = "0123456789";
const std::string kSymbols = "!#$%&*+-=?@^_";

bool Holds(const std::string& v, const std::string& cls) { return v.find_first_of(cls) != std::string::npos; }

// 50 seeds by 40 rows give 2000 passwords, enough that the lengths seen must be the whole set 12
// to 16 and not merely lie within it.
TEST(Password, InvariantsOverManySeeds) {
  std::set<size_t> lengths;
  for (int s = 0; s < 50; ++s) {
    const Source src = New("en-US", "password seed " + std::to_string(s));
    for (int64_t row = 0; row < 40; ++row) {
      auto v = src.Produce(Ask("password", row));
      ASSERT_TRUE(v.has_value());
      lengths.insert(v->size());
      EXPECT_TRUE(Holds(*v, kLower) && Holds(*v, kUpper) && Holds(*v, kDigits) && Holds(*v, kSymbols)) << *v;
      EXPECT_EQ(v->find_first_not_of(std::string(passwordAlphabet())), std::string::npos) << *v;
      // These four are in kSymbols, so they count as symbols, yet none may come first. A pattern
      // may not begin with them either, as a spreadsheet would read a formula.
      EXPECT_EQ(std::string("=+-@").find((*v)[0]), std::string::npos) << *v;
    }
  }
  EXPECT_EQ(lengths, (std::set<size_t>{12, 13, 14, 15, 16}));
}

// A limit inside 12 to 16 cuts the range, so 13 leaves 12 and 13. A limit below 12 becomes the one
// length used, down to 4, and a limit of 100 changes nothing.
TEST(Password, LengthFollowsTheLimit) {
  const struct {
    int64_t limit;
    std::set<size_t> lengths;
  } cases[] = {{13, {12, 13}}, {8, {8}}, {4, {4}}, {100, {12, 13, 14, 15, 16}}};
  for (const auto& c : cases) {
    std::set<size_t> lengths;
    for (int64_t row = 0; row < 300; ++row) {
      auto v = kSrc.Produce(Limited(Ask("password", row), c.limit));
      ASSERT_TRUE(v.has_value());
      lengths.insert(v->size());
      if (c.limit == 4) {
        // Exactly one character of each class, in a seeded order.
        EXPECT_TRUE(Holds(*v, kLower) && Holds(*v, kUpper) && Holds(*v, kDigits) && Holds(*v, kSymbols)) << *v;
      }
    }
    EXPECT_EQ(lengths, c.lengths) << c.limit;
  }
  // Four classes need four places, so a limit of 3 is refused as a Config fault instead of
  // yielding a password that lacks a class.
  auto three = kSrc.Produce(Limited(Ask("password"), 3));
  ASSERT_FALSE(three.has_value());
  EXPECT_EQ(three.error().kind(), fault::Kind::Config);
  EXPECT_EQ(three.error().message(),
            "a password holds a lowercase letter, an uppercase letter, a digit and a symbol, so it needs at least 4 "
            "characters, and f accepts 3");
  EXPECT_EQ(three.error().instead(), "raise max_length to 4 or more");
}

TEST(Password, LengthIsDrawnAtItsPurpose) {
  for (int64_t row = 0; row < 20; ++row) {
    // The draw is below 5 and is added to 12, so a draw of 3 means 15 characters. The field's own
    // coordinate gains ":length".
    const auto n = kSrc.Seed().IntN(seed::Coordinate{"accounts", row, "f", "value:length"}, 5);
    EXPECT_EQ(static_cast<int64_t>(kSrc.Produce(Ask("password", row))->size()), 12 + n);
  }
}

TEST(Pattern, Refusals) {
  // 60 + 1 + 4 makes 65 characters, one of them a backslash. The case expects the length message,
  // which fixes that length is judged before content.
  const std::string tooLong = std::string(60, '#') + "\\" + "????";
  const struct {
    std::string pattern;
    const char* message;
    const char* instead;
  } cases[] = {
      {"", "the pattern is empty",
       "write a pattern such as \"\?\?\?-#####\", in quotes. Unquoted in a recipe, a # after a space starts a comment, "
       "so pattern: ### is read as nothing"},
      {std::string(65, '#'), "the pattern is 65 characters long, and a pattern takes at most 64",
       "shorten it to 64 characters or fewer"},
      {tooLong, "the pattern is 65 characters long, and a pattern takes at most 64",
       "shorten it to 64 characters or fewer"},
      {"AB\\##", "the pattern \"AB\\\\##\" holds a backslash, which a pattern does not take",
       "leave the backslash out. A pattern takes # for a digit, ? for a capital letter, * for either, and any other "
       "printable ASCII character as it is written"},
      {"É-###", "the pattern \"É-###\" holds 'É', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII character "
       "as it is written"},
      {"A\t##", "the pattern \"A\\t##\" holds '\\t', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII character "
       "as it is written"},
      {"A\xff##", "the pattern \"A\\xff##\" holds '\\xff', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII character "
       "as it is written"},
      {"ABC-123", "the pattern \"ABC-123\" has no #, ? or *, so every value would be \"ABC-123\"",
       "put # for a digit, ? for a capital letter or * for either where the value should change"},
      {"=###",
       "the pattern \"=###\" begins with \"=\", and a spreadsheet opening the data reads a value beginning with = + - "
       "or @ as a formula",
       "begin the pattern with a letter, a digit, #, ? or *"},
      {"-A#",
       "the pattern \"-A#\" begins with \"-\", and a spreadsheet opening the data reads a value beginning with = + - "
       "or @ as a formula",
       "begin the pattern with a letter, a digit, #, ? or *"},
  };
  for (const auto& c : cases) {
    auto ok = checkPattern(c.pattern);
    ASSERT_FALSE(ok.has_value()) << c.pattern;
    EXPECT_EQ(ok.error().kind(), fault::Kind::Config);
    EXPECT_EQ(ok.error().message(), c.message);
    EXPECT_EQ(ok.error().instead(), c.instead);
    // A request with the pattern fails the same way, and its domain is empty.
    auto v = kSrc.Produce(WithPattern(Ask("sku"), c.pattern));
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().message(), c.message);
    // The refused pattern still gets a domain, not nullopt, and its key is plain "sku" without the
    // pattern text.
    auto d = kSrc.DomainOf(WithPattern(Ask("sku"), c.pattern));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Key, "sku");
    EXPECT_EQ(d->Size, 0);
  }
  for (const std::string& good : Strings{" #", std::string(64, '#'), "\?\?\?-#####", "A=#", "x\"?"}) {
    EXPECT_TRUE(checkPattern(good).has_value()) << good;
  }
}

TEST(Sku, ValuesOfThePattern) {
  const struct {
    Request req;
    const char* shape;
  } cases[] = {
      {Ask("sku"), "^[A-Z]{3}-[0-9]{5}$"},
      {WithPattern(Ask("sku"), "**/?x#"), "^[0-9A-Z]{2}/[A-Z]x[0-9]$"},
      // The first of two is read.
      {WithPattern(WithPattern(Ask("sku"), "#-#"), "???"), "^[0-9]-[0-9]$"},
      {Limited(WithPattern(Ask("sku"), "####"), 4), "^[0-9]{4}$"},
  };
  for (const auto& c : cases) {
    std::set<std::string> seen;
    for (int64_t row = 0; row < 50; ++row) {
      Request r = c.req;
      r.At.Row = row;
      auto v = kSrc.Produce(r);
      // The streamed text is evaluated only when the assertion fails, so error() is not called on
      // a result that holds a value.
      ASSERT_TRUE(v.has_value()) << v.error().Text();
      EXPECT_TRUE(std::regex_match(*v, std::regex(c.shape))) << *v;
      seen.insert(*v);
    }
    // Repeats are allowed for: "#-#" has just 100 possible values, so 50 rows need not all differ.
    EXPECT_GT(seen.size(), 25u) << c.shape;  // seeded, not one value over and over
  }
  // Each place of a pattern writes one character, so the length is known beforehand and the misfit
  // is a Config fault, not the Data fault of the general length check.
  auto tooLong = kSrc.Produce(Limited(WithPattern(Ask("sku"), "AB##"), 3));
  ASSERT_FALSE(tooLong.has_value());
  EXPECT_EQ(tooLong.error().kind(), fault::Kind::Config);
  EXPECT_EQ(tooLong.error().message(), "every value of the pattern \"AB##\" is 4 characters long, and f accepts 3");
  EXPECT_EQ(tooLong.error().instead(), "raise max_length to 4 or more, or write a shorter pattern");
  auto d = kSrc.DomainOf(Limited(WithPattern(Ask("sku"), "AB##"), 3));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "sku");
  EXPECT_EQ(d->Size, 0);
}

// A place is numbered by its position in the whole pattern, literals included: x is place 0 and
// draws nothing, so the draws begin at place 1. The bounds are 10 for #, 26 for ? and 36 for *. In
// the alphabet a ? is shifted past the ten digits, so a draw of 0 there gives A.
TEST(Sku, PlacesAreDrawnAtTheirPurposes) {
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int64_t row = 0; row < 10; ++row) {
    Request r = WithPattern(Ask("sku", row), "x#?*");
    auto at = [&](int place) {
      return seed::Coordinate{"accounts", row, "f", "value:place:" + std::to_string(place)};
    };
    const seed::Source& s = kSrc.Seed();
    std::string expected = "x";
    expected += alphabet[static_cast<size_t>(s.IntN(at(1), 10))];
    expected += alphabet[10 + static_cast<size_t>(s.IntN(at(2), 26))];
    expected += alphabet[static_cast<size_t>(s.IntN(at(3), 36))];
    EXPECT_EQ(*kSrc.Produce(r), expected);
  }
}

// The size is the product of the places, 10 * 26 = 260. Positions count with the last place moving
// fastest: 25 is "0Z", 26 carries over to "1A", and 259 = 9 * 26 + 25 is "9Z".
TEST(Sku, Domain) {
  auto d = kSrc.DomainOf(WithPattern(Ask("sku"), "#?"));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "sku:#?");
  EXPECT_EQ(d->Size, 260);
  const struct {
    int64_t at;
    const char* value;
  } positions[] = {{0, "0A"}, {1, "0B"}, {25, "0Z"}, {26, "1A"}, {259, "9Z"}};
  for (const auto& p : positions) EXPECT_EQ(d->At(p.at), p.value) << p.at;
  std::set<std::string> all;
  for (int64_t i = 0; i < d->Size; ++i) all.insert(d->At(i));
  EXPECT_EQ(all.size(), 260u);
  // Every drawn value lies in the set.
  for (int64_t row = 0; row < 100; ++row) {
    EXPECT_TRUE(all.count(*kSrc.Produce(WithPattern(Ask("sku", row), "#?")))) << row;
  }

  auto fallback = kSrc.DomainOf(Ask("sku"));
  ASSERT_TRUE(fallback.has_value());
  EXPECT_EQ(fallback->Key, "sku:\?\?\?-#####");
  // The product is worked out in int and comes to 1757600000, which still fits in 32 bits; one
  // more factor of ten would overflow.
  EXPECT_EQ(fallback->Size, 26 * 26 * 26 * 100000);
  EXPECT_EQ(fallback->At(0), "AAA-00000");

  // A domain is given as long as its size fits in int64_t, whose top is about 9.2e18. 10^18 and
  // 36^12 (about 4.7e18) fit; 10^19 and 36^13 do not and give nullopt.
  auto widest = patternDomain("k", std::string(18, '#'));
  ASSERT_TRUE(widest.has_value());
  EXPECT_EQ(widest->Size, 1000000000000000000);
  EXPECT_FALSE(patternDomain("k", std::string(19, '#')).has_value());
  EXPECT_FALSE(patternDomain("k", std::string(13, '*')).has_value());
  EXPECT_TRUE(patternDomain("k", std::string(12, '*')).has_value());
}

TEST(Settings, OfTheGenerators) {
  const Settings& settings = kSrc;  // the recipe reader's view of the source
  EXPECT_EQ(settings.SettingsOf("sku"), (Strings{"pattern"}));
  EXPECT_EQ(settings.SettingsOf("email"), Strings{});
  // An unknown generator gives an empty list, the same answer as a known one without settings.
  EXPECT_EQ(settings.SettingsOf("nope"), Strings{});
  EXPECT_EQ(kSrc.SettingNames(), (Strings{"pattern"}));
  EXPECT_EQ(kSrc.SettingDefault("sku", "pattern"), std::optional<std::string>("\?\?\?-#####"));
  // The misspelling is deliberate: names must match exactly, and a near miss has no default.
  EXPECT_EQ(kSrc.SettingDefault("sku", "patern"), std::nullopt);
  EXPECT_EQ(kSrc.SettingDefault("email", "pattern"), std::nullopt);

  EXPECT_TRUE(settings.CheckSetting("sku", "pattern", "\?\?\?-#####").has_value());
  auto empty = settings.CheckSetting("sku", "pattern", "");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), "the pattern is empty");
  const struct {
    const char* generator;
    const char* name;
    const char* message;
  } notTaken[] = {
      {"email", "pattern", "email takes no setting called \"pattern\""},
      {"sku", "pat\"tern", "sku takes no setting called \"pat\\\"tern\""},
      {"nope", "pattern", "nope takes no setting called \"pattern\""},
  };
  for (const auto& c : notTaken) {
    // "###" is a good pattern, so each refusal here comes from the generator and name pair. The
    // name is quoted with escapes in the message, and no advice is attached.
    auto s = settings.CheckSetting(c.generator, c.name, "###");
    ASSERT_FALSE(s.has_value()) << c.generator;
    EXPECT_EQ(s.error().kind(), fault::Kind::Config);
    EXPECT_EQ(s.error().message(), c.message);
    EXPECT_EQ(s.error().instead(), "");
  }
}

TEST(Settings, ValueReadWhileProducing) {
  auto fallback = valueIn(skuPattern, Ask("sku"));
  ASSERT_TRUE(fallback.has_value());
  EXPECT_EQ(*fallback, "\?\?\?-#####");
  Request r = Ask("sku");
  // Settings with other names are skipped and the first "pattern" wins, so "#" is read and "?" is
  // ignored.
  r.Settings = {{"other", "x"}, {"pattern", "#"}, {"pattern", "?"}};
  EXPECT_EQ(*valueIn(skuPattern, r), "#");
  // The text has no #, ? or *, so it fails the pattern check at the time of reading too, not just
  // in CheckSetting.
  r.Settings = {{"pattern", "no places"}};
  EXPECT_FALSE(valueIn(skuPattern, r).has_value());
}

}  // namespace
}  // namespace vesk::values
