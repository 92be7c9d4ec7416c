/*
 * Pins the exact results of the shared text helpers: UTF-8 walking and quoting, trimming, case
 * mapping, number forms and parsing, and dates. The table-driven tests loop over a local Case
 * array and compare each row with a literal expected value. Failure messages that carry input go
 * through Quote where it may hold invalid or unprintable bytes. The tests share no state, so they
 * can run in any order.
 */
#include "internal/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::text {
namespace {

// A bad sequence is not consumed as a whole. Once its lead byte is refused, the bytes after it are
// tried in turn and fail as well, so the truncated E2 82 counts 2 and the surrogate ED A0 80
// counts 3.
TEST(Utf8, InvalidBytesCountAsOneCodePoint) {
  struct Case {
    std::string in;
    size_t runes;
    bool valid;
  };
  const Case cases[] = {
      {"", 0, true},
      {"abc", 3, true},
      {"\xc5\xbc\xc3\xb3\xc5\x82w", 4, true},  // żółw
      {"\xf0\x9f\x98\x80", 1, true},            // U+1F600
      {"a\xff" "b", 3, false},
      {"\xe2\x82", 2, false},                    // truncated three-byte sequence
      {"\xc0\xaf", 2, false},                    // overlong
      {"\xed\xa0\x80", 3, false},                // surrogate
      {"\xf4\x90\x80\x80", 4, false},            // past U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountRunes(c.in), c.runes) << Quote(c.in);
    EXPECT_EQ(ValidUTF8(c.in), c.valid) << Quote(c.in);
  }
  // The limit is in code points and the result in bytes: two letters of two bytes each give 4, and
  // the x is left out.
  EXPECT_EQ(PrefixBytes("\xc5\xbc\xc3\xb3x", 2), 4u);
  EXPECT_EQ(PrefixBytes("ab", 5), 2u);
}

// Counting skips ASCII a word at a time: a character that is not ASCII, or
// an invalid byte, is counted wherever it falls against those words.
TEST(Utf8, ACharacterIsCountedWhereverItFallsInALongLine) {
  const std::string others[] = {"\xc5\xbc", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff"};
  for (const auto& other : others) {
    // Offsets 0 to 24 put the character at each position inside an eight-byte word and also right
    // after one, two and three full words.
    for (size_t at = 0; at <= 24; ++at) {
      const std::string line = std::string(at, 'a') + other + std::string(24 - at, 'b');
      EXPECT_EQ(CountRunes(line), 25u) << Quote(line);
      // Only full words ahead of the character are skipped. With at = 13 the word at 8 to 15 is
      // not all ASCII, so the result is 13 / 8 * 8 = 8, not 13.
      EXPECT_EQ(SkipASCIIWords(line, 0), at / 8 * 8) << Quote(line);
    }
  }
}

TEST(Quote, EscapesAsMessagesShowThem) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Raw strings hold the expected output with its backslashes as printed; rows whose bytes come
  // through unescaped need ordinary literals, since a raw string would not turn \xf0 into a byte.
  // The control row passes its length, 3, because a string built from the bare literal would end
  // at the leading NUL.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"zero\xe2\x80\x8bwidth", R"("zero\u200bwidth")"},
      {"nb\xc2\xa0sp", R"("nb\u00a0sp")"},
      {"\xc2\x85", R"("\u0085")"},
      {"bad\xff\xfe", R"("bad\xff\xfe")"},
      {"\xe2\x82", R"("\xe2\x82")"},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},            // emoji is a symbol
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},                   // language tag, a format character
      {"\xf0\x9f\x84\x80", "\"\xf0\x9f\x84\x80\""},            // U+1F100 digit zero full stop
      {"\xc5\xbc\xc3\xb3\xc5\x82w", "\"\xc5\xbc\xc3\xb3\xc5\x82w\""},
      {"e\xcc\x81", "\"e\xcc\x81\""},                           // combining mark printable
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"\xef\xbf\xbf", R"("\uffff")"},                           // noncharacter
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want);
}

TEST(Space, TrimAndSplitUseTheUnicodeSet) {
  struct Case {
    std::string in;
    std::string trimmed;
  };
  // Trimming has to work on whole code points from both ends. A lone C2 is the lead byte of both
  // U+0085 and U+00A0, yet by itself it is an invalid byte and stays.
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\xc2\x85x\xc2\xa0", "x"},
      {"\xe3\x80\x80\xe2\x80\x82y\t\n", "y"},
      {"\xe2\x80\x8bz", "\xe2\x80\x8bz"},  // U+200B is not white space
      {"\xff ", "\xff"},
      {" \xc2", "\xc2"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.trimmed) << Quote(c.in);

  const auto f = Fields(" a\xc2\xa0 b\u3000c  ");
  // This must stop the test on a mismatch, as the indexing below would otherwise read past the end
  // of the vector.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "a");
  EXPECT_EQ(f[1], "b");
  EXPECT_EQ(f[2], "c");
  EXPECT_TRUE(Fields(" \t ").empty());
}

TEST(Case, SimpleMappingOneCodePointToOne) {
  // The first code point takes two bytes, so raising a single byte would not do; the last letter
  // shows that the rest is left alone.
  EXPECT_EQ(UpperFirst("\xc3\xa9t\xc3\xa9"), "\xc3\x89t\xc3\xa9");  // été -> Été
  EXPECT_EQ(UpperFirst("choose"), "Choose");
  EXPECT_EQ(UpperFirst("\xc3\x9f"), "\xc3\x9f");  // ß has no one-code-point capital
  EXPECT_EQ(UpperFirst("1abc"), "1abc");
  EXPECT_EQ(UpperFirst(""), "");
  // The literal is split before CZYZNA because C is a hex digit and would be read as part of the
  // \xbb escape.
  EXPECT_EQ(ToLower("M\xc4\x98\xc5\xbb" "CZYZNA"), "m\xc4\x99\xc5\xbc" "czyzna");
  EXPECT_EQ(ToUpper("ab\xff"), "AB\xff");
  EXPECT_EQ(ToLower(U'\u0130'), U'i');  // İ lowers to plain i in the simple mapping
}

TEST(Numbers, ShortestForms) {
  struct Case {
    double v;
    std::string g;
    std::string plain;
  };
  // The rows sit on both sides of the exponent limits: 100000 and 0.0001 stay plain, 1e6 and
  // 0.00001 do not. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is
  // already 9007199254740992 when it reaches the formatter.
  const Case cases[] = {
      {0, "0", "0"},
      {1, "1", "1"},
      {-2.5, "-2.5", "-2.5"},
      {0.1, "0.1", "0.1"},
      {100000, "100000", "100000"},
      {1e6, "1e+06", "1000000"},
      {1234567, "1.234567e+06", "1234567"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "1e-05", "0.00001"},
      {1e-7, "1e-07", "0.0000001"},
      {1.5e300, "1.5e+300", "15" + std::string(299, '0')},
      {9007199254740993.0, "9.007199254740992e+15", "9007199254740992"},
      {0.30000000000000004, "0.30000000000000004", "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatShortestG(c.v), c.g) << c.g;
    EXPECT_EQ(FormatPlain(c.v), c.plain) << c.g;
  }
  EXPECT_EQ(FormatShortestG(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(FormatShortestG(std::nan("")), "NaN");
  EXPECT_EQ(FormatFixed(2.675, 2), "2.67");  // the binary value lies below 2.675
  // 1.5 is exact in binary and thus a true tie; half-to-even and half-up both give 2.
  EXPECT_EQ(FormatFixed(1.5, 0), "2");
}

TEST(Numbers, StrictWholeNumbers) {
  struct Case {
    std::string in;
    std::optional<int64_t> want;
    // Compared only when want is empty. The {} in accepted rows is the zero value, which happens
    // to be Syntax, and says nothing about them.
    NumError err;
  };
  // The negative limit is one larger in magnitude than the positive one, so a parser that reads
  // the digits first and negates later must still accept -9223372036854775808.
  const Case cases[] = {
      {"0", 0, {}},
      {"42", 42, {}},
      {"+42", 42, {}},
      {"-42", -42, {}},
      {"007", 7, {}},
      {"9223372036854775807", std::numeric_limits<int64_t>::max(), {}},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min(), {}},
      {"9223372036854775808", std::nullopt, NumError::Range},
      {"-9223372036854775809", std::nullopt, NumError::Range},
      {"99999999999999999999999", std::nullopt, NumError::Range},
      {"", std::nullopt, NumError::Syntax},
      {"+", std::nullopt, NumError::Syntax},
      {"--1", std::nullopt, NumError::Syntax},
      {" 1", std::nullopt, NumError::Syntax},
      {"1 ", std::nullopt, NumError::Syntax},
      {"1_000", std::nullopt, NumError::Syntax},
      {"0x1F", std::nullopt, NumError::Syntax},
      {"1.0", std::nullopt, NumError::Syntax},
      {"\xd9\xa3", std::nullopt, NumError::Syntax},  // Arabic-Indic three
  };
  for (const auto& c : cases) {
    const auto got = ParseInt(c.in);
    if (c.want) {
      // Reading *got without a value is undefined, so the test has to end here if the input was
      // refused.
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, *c.want) << c.in;
    } else {
      ASSERT_FALSE(got.has_value()) << c.in;
      EXPECT_EQ(got.error(), c.err) << c.in;
    }
  }
  EXPECT_FALSE(ParseUint("+1").has_value());
  // 2^64 - 1 is the last value that fits; the next line adds one and must give Range instead of
  // wrapping to 0.
  EXPECT_EQ(ParseUint("18446744073709551615").value(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ParseUint("18446744073709551616").error(), NumError::Range);
}

TEST(Numbers, StrictFloats) {
  struct Case {
    std::string in;
    std::optional<double> want;
    NumError err;
  };
  // The two ends differ: 1e-400 is too small for a double and reads as 0, while 1e400 is too large
  // and is refused with Range.
  const Case cases[] = {
      {"1.5", 1.5, {}},
      {"-0.25", -0.25, {}},
      {"+3", 3, {}},
      {".5", 0.5, {}},
      {"5.", 5, {}},
      {"1e3", 1000, {}},
      {"1E-3", 0.001, {}},
      {"2.5e+2", 250, {}},
      {"1e-400", 0, {}},
      {"1e400", std::nullopt, NumError::Range},
      {"-1e400", std::nullopt, NumError::Range},
      {"", std::nullopt, NumError::Syntax},
      {".", std::nullopt, NumError::Syntax},
      {"1..2", std::nullopt, NumError::Syntax},
      {"1e", std::nullopt, NumError::Syntax},
      {"e5", std::nullopt, NumError::Syntax},
      {"1,5", std::nullopt, NumError::Syntax},
      {" 1.5", std::nullopt, NumError::Syntax},
      {"0x1p3", std::nullopt, NumError::Syntax},
      {"1_0.0", std::nullopt, NumError::Syntax},
  };
  for (const auto& c : cases) {
    const auto got = ParseFloat(c.in);
    if (c.want) {
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, *c.want) << c.in;
    } else {
      ASSERT_FALSE(got.has_value()) << c.in;
      EXPECT_EQ(got.error(), c.err) << c.in;
    }
  }
  EXPECT_TRUE(std::isinf(ParseFloat("-Infinity").value()));
  // NaN is unequal to itself, so it cannot be a row of the table, where EXPECT_EQ would fail.
  EXPECT_TRUE(std::isnan(ParseFloat("NaN").value()));
}

TEST(Dates, CivilCalendar) {
  EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
  // 30 years of 365 days plus 7 leap days make 10957, and January and February 2000 add 31 + 29,
  // giving 11017.
  EXPECT_EQ(DaysFromCivil({2000, 3, 1}), 11017);
  EXPECT_EQ(CivilFromDays(-1), (Date{1969, 12, 31}));
  // The round trip covers about 2190 years each way from 1970, so it includes negative years; the
  // step of 997 days lands on varying months and days.
  for (int64_t d = -800000; d < 800000; d += 997) EXPECT_EQ(DaysFromCivil(CivilFromDays(d)), d);
  EXPECT_TRUE(ParseISODate("2024-02-29").has_value());
  // Text of the right shape that names no real day gives Range; a wrong shape, such as the
  // one-digit month below, gives Syntax.
  EXPECT_EQ(ParseISODate("2023-02-29").error(), NumError::Range);
  // 1900 is divisible by 100 but not by 400, so it has no 29 February.
  EXPECT_EQ(ParseISODate("1900-02-29").error(), NumError::Range);
  EXPECT_EQ(ParseISODate("2023-2-28").error(), NumError::Syntax);
  EXPECT_EQ(ParseISODate("2023-13-01").error(), NumError::Range);
  EXPECT_EQ(FormatISODate({930, 1, 5}), "0930-01-05");
}

TEST(Dates, RFC3339InUTC) {
  using namespace std::chrono;
  const TimePoint t = sys_days{year{2026} / 12 / 21} + hours{17} + minutes{5} + seconds{9} + milliseconds{120};
  EXPECT_EQ(FormatRFC3339(t), "2026-12-21T17:05:09Z");
  EXPECT_EQ(FormatRFC3339(t, true), "2026-12-21T17:05:09.12Z");
  // One second before the epoch belongs to day -1 at 23:59:59. Division that rounds toward zero
  // would put it on day 0 with a negative time.
  EXPECT_EQ(FormatRFC3339(TimePoint{} - seconds{1}), "1969-12-31T23:59:59Z");
}

}  // namespace
}  // namespace vesk::text
