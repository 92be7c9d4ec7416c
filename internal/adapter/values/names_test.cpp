/*
 * Checks the name lists, gender words, email addresses and seeded draws of the values package
 * against the word lists of the build. Ask builds a request at a fixed table and field, and
 * Limited adds a length limit to it. The tests hand such requests to the list functions or to
 * Produce, mostly on the en-US and pl-PL sources they share. A draw depends on the seed and the
 * coordinate, so a loop over rows acts as a repeatable sample. Sizes, messages and draw purposes
 * are written out, so changing a list or a purpose string fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"

namespace vesk::values {
namespace {

using generate::Request;

// Only the row, the generator and the agreed values vary. The table, field and purpose stay fixed,
// so two calls with the same row draw at the same coordinate. No limit is set here.
Request Ask(std::string generator, int64_t row = 0, std::map<std::string, std::string> agreed = {}) {
  Request r;
  r.Generator = std::move(generator);
  r.At = seed::Coordinate{"people", row, "f", "value"};
  r.Unit = "characters";
  r.Agrees = provider::NewAgreement(std::move(agreed));
  return r;
}

// Takes the request by value, so the caller's own stays without a limit. The unit is overwritten
// even when none is passed, which sets it back to "characters".
Request Limited(Request r, int64_t limit, std::string unit = "characters") {
  r.MaxLength = limit;
  r.HasMaxLength = true;
  r.Unit = std::move(unit);
  return r;
}

const Source kUS = New("en-US", "names test");
const Source kPL = New("pl-PL", "names test");

bool Has(corpus::Entries entries, std::string_view e) {
  return std::find(entries.begin(), entries.end(), e) != entries.end();
}

// Which list a row's agreed gender leads to: its size, the name messages
// give it and its key in the fitted cache.
TEST(Names, ListsByLocaleAndGender) {
  // The sizes can be checked against one another: 381 female and 322 male first names make the
  // joined 703. The list column holds the name that messages use, which for a joined list is its
  // first part, while the key names both parts, so a joined list and its first part never share a
  // key.
  const struct {
    const Source* src;
    listed source;
    const char* gender;  // nullptr: none agreed
    size_t size;
    const char* list;
    const char* key;
  } cases[] = {
      {&kUS, firstNames, nullptr, 703, "first-names-female", "first-names-female+first-names-male"},
      {&kUS, firstNames, "not a gender", 703, "first-names-female", "first-names-female+first-names-male"},
      {&kUS, firstNames, "kobieta", 381, "first-names-female", "first-names-female"},
      {&kUS, firstNames, "2", 381, "first-names-female", "first-names-female"},
      {&kUS, firstNames, "  FEMALE ", 381, "first-names-female", "first-names-female"},
      {&kUS, firstNames, "m", 322, "first-names-male", "first-names-male"},
      {&kUS, firstNames, "man", 322, "first-names-male", "first-names-male"},
      {&kUS, firstNames, "mezczyzna", 322, "first-names-male", "first-names-male"},
      {&kUS, firstNames, "1", 322, "first-names-male", "first-names-male"},
      {&kPL, firstNames, nullptr, 153, "first-names-female", "first-names-female+first-names-male"},
      {&kUS, lastNames, nullptr, 1000, "last-names", "last-names"},
      {&kUS, lastNames, "female", 1000, "last-names", "last-names"},
      {&kUS, lastNames, "male", 1000, "last-names", "last-names"},
      {&kPL, lastNames, "male", 3890, "last-names-male", "last-names-male+last-names-unisex"},
      {&kPL, lastNames, "k", 3839, "last-names-feminine", "last-names-feminine"},
      {&kPL, lastNames, nullptr, 3736, "last-names-neutral", "last-names-neutral"},
      {&kPL, lastNames, "?", 3736, "last-names-neutral", "last-names-neutral"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> agreed;
    // A null gender leaves the map empty, while "not a gender" is present but does not parse. Both
    // have to end at the list for an unknown gender.
    if (c.gender) agreed["gender"] = c.gender;
    auto l = c.source(*c.src, Ask("", 0, agreed));
    ASSERT_TRUE(l.has_value()) << c.list;
    EXPECT_EQ(l->entries.size(), c.size) << c.list << " " << (c.gender ? c.gender : "-");
    EXPECT_EQ(l->list, c.list);
    EXPECT_EQ(l->Key(), c.key);
  }
  // The joined list puts the female names first.
  auto joined = firstNames(kUS, Ask(""));
  // The order matters as much as the content, because pick turns a drawn number into an index:
  // another order would give the same seed other names.
  const auto female = corpus::Load("en-US", "first-names-female").entries;
  ASSERT_TRUE(joined.has_value());
  EXPECT_TRUE(std::equal(female.begin(), female.end(), joined->entries.begin()));
}

// Recomputes the Polish forms from the two source lists and compares them with what lastNames
// returns for no gender, female and male.
TEST(Names, PolishSurnameForms) {
  const auto male = corpus::Load("pl-PL", "last-names-male").entries;
  const auto unisex = corpus::Load("pl-PL", "last-names-unisex").entries;
  const auto neutral = lastNames(kPL, Ask(""))->entries;
  const auto feminine = lastNames(kPL, Ask("", 0, {{"gender", "female"}}))->entries;
  const auto masculine = lastNames(kPL, Ask("", 0, {{"gender", "male"}}))->entries;

  size_t inflecting = 0;
  for (std::string_view m : male) {
    if (!inflects(m)) {
      EXPECT_TRUE(Has(neutral, m)) << m;
      continue;
    }
    ++inflecting;
    // An inflecting name ends in the single byte "i", so dropping one byte cannot split a
    // character. "Zawadzki" becomes "Zawadzk" and then "Zawadzka".
    std::string form(m.substr(0, m.size() - 1));
    form += 'a';
    EXPECT_TRUE(Has(feminine, form)) << form;
    EXPECT_FALSE(Has(feminine, m)) << m;
    EXPECT_FALSE(Has(neutral, m)) << m;
  }
  // The counts fit together: the 3736 neutral names are 3639 unisex ones and 97 masculine ones
  // that do not inflect, and the 103 feminine forms bring the feminine list to 3839.
  EXPECT_EQ(inflecting, 103u);
  EXPECT_EQ(neutral.size(), 3736u);
  // feminineOf starts from the neutral list and appends to it, so the first 3736 entries must
  // match in order.
  EXPECT_TRUE(std::equal(neutral.begin(), neutral.end(), feminine.begin())) << "the neutral list leads";

  size_t endsLikeAdjective = 0;
  for (std::string_view u : unisex) {
    const bool adjective = u.back() == 'y' || u.back() == 'i';
    endsLikeAdjective += adjective;
    EXPECT_EQ(Has(neutral, u), !adjective) << u;
    EXPECT_TRUE(Has(masculine, u)) << u;
  }
  EXPECT_EQ(unisex.size() - endsLikeAdjective, 3639u);

  EXPECT_TRUE(Has(male, "Zawadzki"));
  EXPECT_TRUE(Has(feminine, "Zawadzka"));
  // "Bany" comes from the unisex list. Its final "y" keeps it out of the neutral list and so out
  // of the feminine one built on that, but a male row can still carry it.
  EXPECT_TRUE(Has(masculine, "Bany"));
  EXPECT_FALSE(Has(feminine, "Bany"));
  EXPECT_FALSE(Has(neutral, "Bany"));

  // The endings are compared with case, so "Ski" does not inflect, and neither does "Kowalska",
  // which is already feminine.
  for (const auto& [name, yes] : std::vector<std::pair<std::string, bool>>{
           {"Kowalski", true}, {"Nowicki", true}, {"Zawadzki", true}, {"Nowak", false}, {"Ski", false},
           {"Kowalska", false}, {"Lis", false}}) {
    EXPECT_EQ(inflects(name), yes) << name;
  }
}

// A missing list is a Config fault that names the list and the locale. Without a gender, de-DE
// names the female list, the first of the two. For pl-XX all three last-name rows name the
// masculine list, since the feminine and neutral lists are derived from it.
TEST(Names, ListsTheBuildDoesNotHave) {
  const Source de = New("de-DE", "x");
  const Source plxx = New("pl-XX", "x");
  const struct {
    const Source* src;
    const char* generator;
    const char* gender;
    const char* message;
  } cases[] = {
      {&de, "first_name", nullptr, "this build has no first-names-female for de-DE"},
      {&de, "first_name", "male", "this build has no first-names-male for de-DE"},
      {&de, "last_name", nullptr, "this build has no last-names for de-DE"},
      {&plxx, "last_name", "male", "this build has no last-names-male for pl-XX"},
      {&plxx, "last_name", "female", "this build has no last-names-male for pl-XX"},
      {&plxx, "last_name", nullptr, "this build has no last-names-male for pl-XX"},
      {&de, "email", nullptr, "this build has no first-names-female for de-DE"},
      {&de, "city", nullptr, "this build has no cities for de-DE"},
      {&de, "region", nullptr, "this build has no regions for de-DE"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> agreed;
    if (c.gender) agreed["gender"] = c.gender;
    // A limit an address cannot meet: the missing list is still what is said.
    auto v = c.src->Produce(Limited(Ask(c.generator, 0, agreed), 12));
    ASSERT_FALSE(v.has_value()) << c.generator;
    EXPECT_EQ(v.error().kind(), fault::Kind::Config) << c.generator;
    EXPECT_EQ(v.error().message(), c.message);
  }
}

// A derived list that comes out empty while its source lists are there is
// named itself.
TEST(Names, DerivedListThatComesOutEmpty) {
  auto l = entriesDerived(kPL, "last-names-never-built", [](std::string_view) { return corpus::Built{}; });
  ASSERT_FALSE(l.has_value());
  EXPECT_EQ(l.error().kind(), fault::Kind::Config);
  EXPECT_EQ(l.error().message(), "this build has no last-names-never-built for pl-PL");
}

// A limit narrows the list before the draw and never cuts a name. When nothing is left the fault
// is of kind Data, unlike the Config fault of a missing list.
TEST(Names, FittedToTheFieldsLimit) {
  // The one two-letter female name, for a female row and one without gender.
  for (const char* gender : {"female", "nothing"}) {
    // "nothing" is not a gender, so that pass draws from the joined list. Seeing only "Jo" there
    // too means that no male name has two letters or fewer.
    std::set<std::string> seen;
    for (int64_t row = 0; row < 20; ++row) {
      auto v = kUS.Produce(Limited(Ask("first_name", row, {{"gender", gender}}), 2));
      ASSERT_TRUE(v.has_value()) << v.error().Text();
      seen.insert(*v);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Jo"})) << gender;
  }
  auto one = kUS.Produce(Limited(Ask("first_name", 0, {{"gender", "female"}}), 1));
  ASSERT_FALSE(one.has_value());
  EXPECT_EQ(one.error().kind(), fault::Kind::Data);
  EXPECT_EQ(one.error().message(),
            "no entry of first-names-female for en-US is short enough for f, which accepts 1 characters");

  // "Michał" is 6 characters but 7 bytes.
  auto chars = firstNames(kPL, Ask("", 0, {{"gender", "male"}}));
  ASSERT_TRUE(chars.has_value());
  // The three calls fit the same list, the first two with the same limit of 6 but another unit. If
  // fitted lists were kept without regard to the unit, the second call would get the answer of the
  // first.
  std::vector<std::string_view> scratch;
  EXPECT_TRUE(Has(entriesWithin(kPL, *chars, Limited(Ask(""), 6), scratch), "Michał"));
  EXPECT_FALSE(Has(entriesWithin(kPL, *chars, Limited(Ask(""), 6, "bytes"), scratch), "Michał"));
  EXPECT_TRUE(Has(entriesWithin(kPL, *chars, Limited(Ask(""), 7, "bytes"), scratch), "Michał"));
}

TEST(Gender, WordsOfTheLocale) {
  for (const auto& [src, words] : std::vector<std::pair<const Source*, std::set<std::string>>>{
           {&kUS, {"female", "male"}}, {&kPL, {"kobieta", "mężczyzna"}}}) {
    std::set<std::string> seen;
    // Forty rows are enough for both words to turn up with this seed, and since the draws are
    // seeded the result does not vary between runs.
    for (int64_t row = 0; row < 40; ++row) seen.insert(*src->Produce(Ask("gender", row)));
    EXPECT_EQ(seen, words);
  }
}

// The same coordinate gives the same value, from a copy, from a new source
// with the same seed, and after the shared cache was filled by other fields.
TEST(Determinism, SameCoordinateSameValue) {
  // Built apart from kUS with the same locale and seed text, so agreement can only come from the
  // seed and the coordinate, not from shared state.
  const Source again = New("en-US", "names test");
  const Source other = New("en-US", "another seed");
  for (const char* name :
       {"first_name", "last_name", "gender", "email", "city", "region", "birth_date", "password", "sku"}) {
    for (const Source* src : {&kUS, &kPL}) {
      const Source copy = *src;
      bool differs = false;
      for (int64_t row = 0; row < 30; ++row) {
        const Request r = Ask(name, row);
        auto first = src->Produce(r);
        ASSERT_TRUE(first.has_value()) << name << ": " << first.error().Text();
        (void)copy.Produce(Limited(Ask(name, row + 1), 30));  // fills the shared cache
        EXPECT_EQ(*copy.Produce(r), *first) << name;
        if (src == &kUS) {
          EXPECT_EQ(*again.Produce(r), *first) << name;
          // One differing row in 30 is enough. Two seeds may well agree on single rows, above all
          // for gender, which has only two values.
          differs = differs || *other.Produce(r) != *first;
        }
      }
      if (src == &kUS) {
        EXPECT_TRUE(differs) << name << " ignores the seed";
      }
    }
  }
}

// asciiName lowers case, replaces accented letters and ligatures with plain ones, keeps digits,
// and drops spaces, apostrophes and hyphens. A name in a script it does not convert, such as
// "Иван", comes out empty, which the email generator has to cope with.
TEST(Email, PlainNames) {
  const struct {
    const char* name;
    const char* plain;
  } cases[] = {
      {"Łukasz", "lukasz"},     {"Żółć", "zolc"},   {"José", "jose"},         {"Anna Maria", "annamaria"},
      {"O'Brien-Smith", "obriensmith"}, {"Straße", "strasse"}, {"Søren", "soren"}, {"Æsa", "aesa"},
      {"Œuvre", "oeuvre"},      {"Þór", "thor"},    {"Đorđe", "dorde"},       {"Iıd", "iid"},
      {"Иван", ""},             {"R2D2", "r2d2"},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(asciiName(c.name), c.plain) << c.name;
}

// The local part is one of the five shapes, perhaps with two digits after it.
TEST(Email, ShapesOfTheAgreedNames) {
  const std::regex address(
      R"(^(jan\.kowalski|jkowalski|jankowalski|jan_kowalski|kowalski\.jan)([0-9]{2})?@example\.(com|net|org)$)");
  // The first group of the expression is the shape without the optional digits, so "jkowalski" and
  // "jkowalski42" count as one shape. All five have to appear within 200 rows.
  std::set<std::string> shapes;
  for (int64_t row = 0; row < 200; ++row) {
    auto v = kPL.Produce(Ask("email", row, {{"given_name", "Jan"}, {"surname", "Kowalski"}}));
    ASSERT_TRUE(v.has_value());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*v, m, address)) << *v;
    shapes.insert(m[1]);
  }
  EXPECT_EQ(shapes.size(), 5u);

  const struct {
    const char* given;
    const char* surname;
    const char* local;
  } lone[] = {
      {"Иван", "Smith", "smith"},
      {"Anna", "李", "anna"},
      {"Иван", "李", "user"},
  };
  // When one name has no plain form the other stands alone, without a separator, and when neither
  // has one the local part is "user". The optional digits still apply.
  for (const auto& c : lone) {
    for (int64_t row = 0; row < 20; ++row) {
      auto v = kUS.Produce(Ask("email", row, {{"given_name", c.given}, {"surname", c.surname}}));
      ASSERT_TRUE(v.has_value());
      EXPECT_TRUE(std::regex_match(*v, std::regex(std::string("^") + c.local + R"(([0-9]{2})?@example\.(com|net|org)$)")))
          << *v;
    }
  }
}

// Thirteen is the least an address can take: one letter, the at sign and the 11 characters of
// "example.com". A cut must not leave a separator at the end: at limit 16 the local part has four
// places, which would hold "jan." of "jan.kowalski", so the dot has to go.
TEST(Email, FittedToTheLimit) {
  for (int64_t limit = 13; limit <= 24; ++limit) {
    for (int64_t row = 0; row < 60; ++row) {
      auto v = kPL.Produce(Limited(Ask("email", row), limit));
      ASSERT_TRUE(v.has_value()) << v.error().Text();
      EXPECT_LE(static_cast<int64_t>(v->size()), limit) << *v;
      const std::string local = v->substr(0, v->find('@'));
      ASSERT_FALSE(local.empty()) << *v;
      EXPECT_NE(local.back(), '.') << *v;
      EXPECT_NE(local.back(), '_') << *v;
      if (limit == 13) {
        EXPECT_EQ(local.size(), 1u) << *v;
      }
    }
  }
  // One below the minimum is a Config fault with advice, because no choice of names could meet
  // that limit.
  auto twelve = kUS.Produce(Limited(Ask("email"), 12));
  ASSERT_FALSE(twelve.has_value());
  EXPECT_EQ(twelve.error().kind(), fault::Kind::Config);
  EXPECT_EQ(twelve.error().message(),
            "an email address here is at least 13 characters, one letter, the at sign and a domain such as "
            "example.com, and f accepts 12");
  EXPECT_EQ(twelve.error().instead(), "raise max_length to 13 or more");

  // Without agreed names they come from the unfitted lists: a long surname
  // is cut only as part of the address.
  auto l = lastNames(kPL, Ask(""));
  ASSERT_TRUE(l.has_value());
  // Length is compared in bytes here. The check confirms that the unfitted list does hold a
  // surname longer than the smallest limit used above.
  const std::string_view longest = *std::max_element(
      l->entries.begin(), l->entries.end(), [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
  EXPECT_GT(longest.size(), 13u);
}

// The draws that make an address, at the purposes that are part of the data
// contract.
TEST(Email, DrawsAtItsPurposes) {
  // Rebuilds the address of row 7 by hand from single draws. A changed purpose suffix, a changed
  // bound or a reordered list alters the values that existing seeds produce, and this comparison
  // is what catches it.
  const Request r = Ask("email", 7);
  auto v = kUS.Produce(r);
  ASSERT_TRUE(v.has_value());
  const seed::Source& s = kUS.Seed();
  auto at = [&](const char* suffix) { return seed::Coordinate{"people", 7, "f", std::string("value") + suffix}; };
  // The lists are drawn from at full length, with the female names first, so the index points at
  // the same entry as in the generator.
  const auto given = corpus::Joined("en-US", "first-names-female", "first-names-male").entries;
  const auto surnames = corpus::Load("en-US", "last-names").entries;
  const std::string g = asciiName(given[static_cast<size_t>(s.IntN(at(":given"), static_cast<int64_t>(given.size())))]);
  const std::string n =
      asciiName(surnames[static_cast<size_t>(s.IntN(at(":surname"), static_cast<int64_t>(surnames.size())))]);
  // The position in this array is the number drawn at ":shape", so the order of the five shapes is
  // fixed along with their form.
  const std::string locals[] = {g + "." + n, g.substr(0, 1) + n, g + n, g + "_" + n, n + "." + g};
  std::string expected = locals[s.IntN(at(":shape"), 5)];
  if (s.IntN(at(":numbered"), 2) == 1) {
    const int64_t number = s.IntN(at(":number"), 100);
    // Numbers below ten keep a leading zero: 7 is written "07", so the suffix is always two
    // digits.
    expected += static_cast<char>('0' + number / 10);
    expected += static_cast<char>('0' + number % 10);
  }
  expected += "@" + std::string(emailDomains()[static_cast<size_t>(s.IntN(at(":domain"), 3))]);
  EXPECT_EQ(*v, expected);
}

}  // namespace
}  // namespace vesk::values
