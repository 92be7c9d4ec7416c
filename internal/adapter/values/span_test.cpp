/*
 * Checks how spanOf turns a request's type, length limit and bounds into a range with both ends
 * included, and how size and text read that range back. Req builds each request, and tables of
 * rows run through spanOf, one table for ranges that can be drawn and one for refusals. Ends are
 * compared in the span's own units, whole numbers for an integer and hundredths for a decimal.
 * Each row carries a label that is printed when its check fails.
 */
#include "internal/adapter/values/span.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::values {
namespace {

// A limit of -1 stands for no limit and leaves the request's length fields as they were. An empty
// min or max stands for a bound that is not given.
generate::Request Req(std::string type, std::string min, std::string max, int64_t limit = -1) {
  generate::Request r;
  r.Type = std::move(type);
  r.MinValue = std::move(min);
  r.MaxValue = std::move(max);
  r.Unit = "characters";
  // Zero counts as a limit here, so the row "integer in no characters" reaches spanOf with a
  // length of 0 instead of looking unlimited.
  if (limit >= 0) {
    r.MaxLength = limit;
    r.HasMaxLength = true;
  }
  return r;
}

// The ends are in span units, so a decimal from 1.5 to 2 is expected as 150 and 200.
struct Drawn {
  const char* what;
  generate::Request req;
  int64_t low, high;
};

TEST(Span, DrawableSpans) {
  // Without bounds the length decides the range. An integer gets six characters by default, hence
  // 999999. A decimal spends three of its six on the point and two places, leaving 999.99, which
  // is 99999 units; with a limit of 4 it reaches 9.99, or 999. A single bound keeps the default at
  // the other end, and a minus sign counts as a character, so -99 just fits a limit of 3.
  const Drawn cases[] = {
      {"integer, nothing given", Req("integer", "", ""), 0, 999999},
      {"integer, limit 3", Req("integer", "", "", 3), 0, 999},
      {"integer, min 5 only", Req("integer", "5", ""), 5, 999999},
      {"integer, min equals max", Req("integer", "42", "42"), 42, 42},
      {"integer, negative bounds", Req("integer", "-100", "100"), -100, 100},
      {"integer, bounds within the limit", Req("integer", "-99", "999", 3), -99, 999},
      {"decimal, nothing given", Req("decimal", "", ""), 0, 99999},
      {"decimal, limit 4", Req("decimal", "", "", 4), 0, 999},
      {"decimal, 1.5 to 2", Req("decimal", "1.5", "2"), 150, 200},
      {"decimal, 0 to 0.5 in 4 characters", Req("decimal", "0", "0.5", 4), 0, 50},
      {"decimal, negative cents", Req("decimal", "-0.05", "0"), -5, 0},
      {"decimal, 16 whole digits", Req("decimal", "1234567890123456", "1234567890123456.99"),
       123456789012345600, 123456789012345699},
      {"integer, 18 digits", Req("integer", "-999999999999999999", "999999999999999999"), -999999999999999999,
       999999999999999999},
  };
  for (const auto& c : cases) {
    auto s = spanOf(c.req);
    // Stops the test before s is read, because a failed result holds no span.
    ASSERT_TRUE(s.has_value()) << c.what << ": " << s.error().Text();
    EXPECT_EQ(s->low, c.low) << c.what;
    EXPECT_EQ(s->high, c.high) << c.what;
    // The flag follows the bounds alone: a field with just a length limit stays unbounded.
    EXPECT_EQ(s->bounded, !c.req.MinValue.empty() || !c.req.MaxValue.empty()) << c.what;
  }
}

// Both sentences are compared in full, so a change of wording in spanOf has to be made here too.
struct Refused {
  const char* what;
  generate::Request req;
  std::string message;
  std::string instead;
};

TEST(Span, Refusals) {
  // A lone min_value does not widen the default range: 1000000 is refused against 999999. Lengths
  // are measured on the number as it is written out, so a max_value of 10 on a decimal counts as
  // 10.00, five characters. The 18 digits allowed include a decimal's two places, which leaves 16
  // for its whole part.
  const Refused cases[] = {
      {"integer in no characters", Req("integer", "", "", 0),
       "an integer needs at least one digit, and the field accepts 0", "raise max_length"},
      {"decimal in 3 characters", Req("decimal", "", "", 3),
       "a decimal needs at least 4 characters, a digit, a point and 2 places, and the field accepts 3",
       "raise max_length, or describe the field with a generator"},
      {"min above the default", Req("integer", "1000000", ""),
       "min_value 1000000 is above 999999, the largest number the field draws without max_value", "add max_value"},
      {"decimal max below the default", Req("decimal", "", "-1"),
       "max_value -1 is below 0.00, the smallest number the field draws without min_value", "add min_value"},
      {"integer max below the default", Req("integer", "", "-1"),
       "max_value -1 is below 0, the smallest number the field draws without min_value", "add min_value"},
      {"bounds swapped", Req("integer", "7", "3"), "min_value 7 is above max_value 3",
       "swap the two, or change one of them"},
      {"smallest too long", Req("integer", "-100", "100", 3),
       "-100, the smallest number the field draws, is 4 characters long, and the field accepts 3",
       "raise max_length, or narrow min_value and max_value"},
      {"largest too long", Req("integer", "0", "1000", 3),
       "1000, the largest number the field draws, is 4 characters long, and the field accepts 3",
       "raise max_length, or narrow min_value and max_value"},
      {"decimal's written ends measured", Req("decimal", "0", "10", 4),
       "10.00, the largest number the field draws, is 5 characters long, and the field accepts 4",
       "raise max_length, or narrow min_value and max_value"},
      {"bounded decimal in 3 characters", Req("decimal", "0", "0.5", 3),
       "0.00, the smallest number the field draws, is 4 characters long, and the field accepts 3",
       "raise max_length, or narrow min_value and max_value"},
      {"three decimal places", Req("decimal", "0.125", ""),
       "min_value 0.125 has 3 decimal places, and a decimal here has 2", "write the bound with 2 places at most"},
      {"fraction on an integer", Req("integer", "2.5", ""),
       "min_value 2.5 is not a whole number, and the field is an integer",
       "write a whole number, or declare the field as decimal"},
      {"19 integer digits", Req("integer", "1234567890123456789", ""),
       "min_value 1234567890123456789 has more digits than this build draws, which is 18",
       "write a bound with fewer digits"},
      {"17 whole digits of a decimal", Req("decimal", "", "12345678901234567"),
       "max_value 12345678901234567 has more digits than this build draws, which is 16",
       "write a bound with fewer digits"},
      {"not a number", Req("integer", "abc", ""), "min_value \"abc\" is not a number",
       "write a number such as 1 or 99.99"},
      {"a lone minus", Req("integer", "", "-"), "max_value \"-\" is not a number",
       "write a number such as 1 or 99.99"},
      {"no whole part", Req("decimal", ".5", ""), "min_value \".5\" is not a number",
       "write a number such as 1 or 99.99"},
      {"a second sign", Req("integer", "--5", ""), "min_value \"--5\" is not a number",
       "write a number such as 1 or 99.99"},
      {"bounds on a text", Req("string", "", "9"),
       "min_value and max_value bound a field of type integer or decimal, and this one is declared as string",
       "remove the bounds, or declare the field as integer or decimal"},
  };
  for (const auto& c : cases) {
    auto s = spanOf(c.req);
    // The error may be read only once the result is known to have failed.
    ASSERT_FALSE(s.has_value()) << c.what;
    EXPECT_EQ(s.error().kind(), fault::Kind::Config) << c.what;
    EXPECT_EQ(s.error().message(), c.message) << c.what;
    EXPECT_EQ(s.error().instead(), c.instead) << c.what;
  }
}

// The length limit of 2 has no effect on a type that is neither integer nor decimal: the declared
// type is kept and both ends stay 0.
TEST(Span, OtherTypesWithoutBoundsAreEmpty) {
  auto s = spanOf(Req("string", "", "", 2));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->kind, "string");
  EXPECT_EQ(s->low, 0);
  EXPECT_EQ(s->high, 0);
  EXPECT_FALSE(s->bounded);
}

// Both ends count, so 150 to 200 holds 200 - 150 + 1 = 51 values. The ends are written with two
// places even though the bounds were given as 1.5 and 2.
TEST(Span, DecimalOfOneAndAHalfToTwoHoldsFiftyOneValues) {
  const auto req = Req("decimal", "1.5", "2");
  auto s = spanOf(req);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(size(*s), 51);
  EXPECT_EQ(text(*s, s->low), "1.50");
  EXPECT_EQ(text(*s, s->high), "2.00");
}

TEST(Span, WrittenNumbers) {
  const span decimal{.kind = "decimal"}, integer{.kind = "integer"};
  // With -5 the whole part is zero, so the sign cannot come from -5 / 100 and has to be kept
  // separately. The magnitude of INT64_MIN does not fit int64_t, so it cannot simply be negated
  // before it is written.
  const struct {
    const span& s;
    int64_t units;
    const char* written;
  } cases[] = {
      {decimal, -5, "-0.05"},  {decimal, 150, "1.50"},   {decimal, 0, "0.00"},
      {decimal, -12345, "-123.45"}, {integer, -7, "-7"}, {integer, 0, "0"},
      {decimal, INT64_MIN, "-92233720368547758.08"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.s, c.units), c.written) << c.units;
}

}  // namespace
}  // namespace vesk::values
