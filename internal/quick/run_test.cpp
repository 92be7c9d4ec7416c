/*
 * Checks the values that Each and Run produce, how failures and small counts come out, and how
 * seeds are drawn. Produced values are compared with a longer run of the same request, with the
 * value source asked directly, with the scheme's own decoding, and with a stored file. Requests
 * are built by one helper with a fixed seed, so results repeat between runs. The stored file has a
 * relative path, so the working folder must contain testdata.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/domain/provider/provider.h"
#include "internal/quick/drawn.h"
#include "internal/quick/quick.h"

namespace vesk::quick {
namespace {

using Strings = std::vector<std::string>;

// Leaves Agrees and Settings empty for the caller to fill, and passes the count on unjudged, so
// zero and negative counts reach Each.
Request asking(std::string generator, std::string locale, int64_t count, std::string seed = "quick test") {
  Request r;
  r.Generator = std::move(generator);
  r.Locale = std::move(locale);
  r.Seed = std::move(seed);
  r.Count = count;
  return r;
}

TEST(Run, MoreValuesOnlyAddRows) {
  for (const auto& locale : Locales()) {
    for (const auto& generator : Generators(locale)) {
      // Qualified because a test body is a member of a class derived from testing::Test, which has
      // a Run of its own that would be found first.
      auto ten = quick::Run(asking(generator, locale, 10));
      auto twenty = quick::Run(asking(generator, locale, 20));
      // Whether a request fails must not depend on its count either.
      ASSERT_EQ(ten.has_value(), twenty.has_value()) << generator << " " << locale;
      if (!ten) continue;  // postal codes in pl-PL; see FailuresPassThrough
      ASSERT_EQ(ten->size(), 10u);
      ASSERT_EQ(twenty->size(), 20u);
      EXPECT_EQ(*ten, Strings(twenty->begin(), twenty->begin() + 10)) << generator << " " << locale;
    }
  }
}

// Row n is the value source's value at entity "quick", row n, field = the
// generator's name, purpose "value"; the agreement and settings go along.
TEST(Each, RowsAreTheValueSourcesAtFixedCoordinates) {
  Request req = asking("sku", "pl-PL", 3, "rows");
  req.Settings = {{"pattern", "?\?-##"}};
  Strings got;
  ASSERT_TRUE(Each(req, [&](std::string_view v) -> fault::Status {
    got.emplace_back(v);
    return {};
  }));

  // Built apart from Each with the same locale and seed, so the values match only if Each asks at
  // exactly these coordinates.
  const values::Source src = values::New("pl-PL", "rows");
  Strings want;
  for (int64_t row = 0; row < 3; ++row) {
    generate::Request ask;
    ask.Generator = "sku";
    ask.At = {"quick", row, "sku", "value"};
    ask.Settings = {{"pattern", "?\?-##"}};
    auto v = src.Produce(ask);
    ASSERT_TRUE(v) << v.error().Text();
    want.push_back(*v);
  }
  EXPECT_EQ(got, want);
  for (const auto& v : got) EXPECT_EQ(v.size(), 5u) << v;
}

TEST(Each, ValuesAgreeWithTheRequest) {
  Request req = asking("pesel", "", 20);
  // The gender is given as an upper-case K, though AcceptedGenders lists k; it must still come out
  // as female.
  req.Agrees = {{"gender", "K"}, {"birth_date", "1987-06-05"}};
  auto got = quick::Run(req);
  ASSERT_TRUE(got) << got.error().Text();
  // The scheme itself decodes the values, so the test sees what is encoded in each number and not
  // merely what was asked for.
  const auto scheme = values::New("", "").ProviderNamed("PL.pesel");
  ASSERT_TRUE(scheme);
  const auto* dates = provider::As<provider::DateEncoder>(*scheme);
  const auto* genders = provider::As<provider::GenderEncoder>(*scheme);
  ASSERT_TRUE(dates && genders);
  for (const auto& v : *got) {
    EXPECT_TRUE(scheme->Validate(v).Valid) << v;
    EXPECT_EQ(dates->EncodedDate(v), (provider::Date{1987, 6, 5})) << v;
    EXPECT_EQ(genders->EncodedGender(v), std::optional<provider::Gender>("female")) << v;
  }
}

TEST(Each, AFailingTakeStopsTheRun) {
  int calls = 0;
  auto done = Each(asking("uuid", "", 3), [&](std::string_view) -> fault::Status {
    // Fails on the second of three values. A call count of 2 then proves that the third was never
    // handed over, and the kind and message must arrive unwrapped.
    if (++calls == 2) return fault::Fail(fault::New(fault::Kind::Interrupted, "stopped"));
    return {};
  });
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind(), fault::Kind::Interrupted);
  EXPECT_EQ(done.error().message(), "stopped");
  EXPECT_EQ(calls, 2);
}

TEST(Each, NothingForCountsBelowOne) {
  // Check would refuse these counts, but in Each the row loop is simply not entered, which is a
  // success with no values.
  for (int64_t count : {int64_t{0}, int64_t{-5}}) {
    auto got = quick::Run(asking("uuid", "", count));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
  }
}

// Each does not check: what Produce cannot do fails with Produce's failure,
// and Run then gives no values at all.
TEST(Run, FailuresPassThrough) {
  struct Case {
    Request req;
    fault::Kind kind;
    // Empty means that only the kind is compared.
    std::string message;
  };
  Request badPattern = asking("sku", "", 5);
  badPattern.Settings = {{"pattern", "-##"}};
  const std::vector<Case> cases = {
      {asking("nope", "", 5), fault::Kind::Config, "no generator called nope"},
      {asking("postal_code", "pl-PL", 5), fault::Kind::Config,
       "this build has no register of postal codes for pl-PL, so a postal code cannot be produced there"},
      {asking("first_name", "xx-XX", 5), fault::Kind::Config, ""},
      {badPattern, fault::Kind::Config, ""},
  };
  for (const auto& c : cases) {
    int calls = 0;
    auto each = Each(c.req, [&](std::string_view) -> fault::Status {
      ++calls;
      return {};
    });
    ASSERT_FALSE(each) << c.req.Generator;
    // These requests fail at the first row, so take must not have been called.
    EXPECT_EQ(calls, 0) << c.req.Generator;
    EXPECT_EQ(fault::KindOf(each.error()), c.kind) << each.error().Text();
    if (!c.message.empty()) {
      EXPECT_EQ(each.error().Text(), c.message);
    }
    auto run = quick::Run(c.req);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().Text(), each.error().Text());
  }
}

// The first values of every generator in both locales for one seed. A change
// of any purpose word or draw changes this file; review it like code.
// VESK_WRITE_GOLDEN=1 writes the file afresh instead of comparing.
TEST(Run, FirstValuesOfEveryGenerator) {
  std::ostringstream out;
  for (const auto& locale : Locales()) {
    for (const auto& generator : Generators(locale)) {
      auto got = quick::Run(asking(generator, locale, 3, "golden"));
      if (!got) {
        // A failure is written as a line too, so the file also pins which generators cannot
        // produce in a locale and why.
        out << locale << ' ' << generator << " fails: " << got.error().Text() << '\n';
        continue;
      }
      for (size_t row = 0; row < got->size(); ++row) {
        out << locale << ' ' << generator << ' ' << row << ' ' << (*got)[row] << '\n';
      }
    }
  }
  const char* path = "testdata/first-values.txt";
  // Only the exact value 1 writes; anything else compares. The skip keeps a writing run from
  // counting as a passed comparison.
  if (const char* write = std::getenv("VESK_WRITE_GOLDEN"); write && std::string(write) == "1") {
    std::ofstream(path, std::ios::binary) << out.str();
    GTEST_SKIP() << "wrote " << path;
  }
  // Binary on both reading and writing, so line ends are compared byte for byte on every platform.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(out.str(), want.str());
}

TEST(NewSeed, SixteenLowerCaseHexCharacters) {
  for (int i = 0; i < 20; ++i) {
    auto s = NewSeed();
    ASSERT_TRUE(s) << s.error().Text();
    EXPECT_EQ(s->size(), DrawnSeedShape.size());
    EXPECT_EQ(s->find_first_not_of("0123456789abcdef"), std::string::npos) << *s;
  }
  EXPECT_EQ(DrawnSeedShape, std::string(16, '0'));
}

TEST(NewSeed, HighHalfFirst) {
  auto s = seedFrom([](std::span<uint8_t> into) -> fault::Status {
    // The two halves of each byte differ, so swapping them would show: 0x01 must give 01 and not
    // 10.
    const uint8_t bytes[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    EXPECT_EQ(into.size(), sizeof bytes);
    std::copy(std::begin(bytes), std::end(bytes), into.begin());
    return {};
  });
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, "0123456789abcdef");
}

TEST(NewSeed, AFailingSourceIsARuntimeFailure) {
  auto s = seedFrom([](std::span<uint8_t>) -> fault::Status { return fault::Fail(fault::Plain("no entropy")); });
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(s.error().message(), "cannot draw a seed");
  // message() holds only the outer text, while Text() appends the cause after a colon.
  EXPECT_EQ(s.error().Text(), "cannot draw a seed: no entropy");
}

}  // namespace
}  // namespace vesk::quick
