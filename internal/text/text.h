// Text helpers every module shares: UTF-8 walking, quoting for messages,
// white space, simple case mapping, number forms and strict number parsing,
// and RFC 3339 time stamps.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::text {

inline constexpr char32_t kReplacement = 0xFFFD;

// One step of a UTF-8 walk. An invalid or truncated sequence is one byte long
// and reads as U+FFFD with valid == false.
struct Rune {
  char32_t cp = 0;
  int len = 0;
  bool valid = false;
};

// Decodes the code point starting at byte i (i < s.size()).
Rune DecodeRune(std::string_view s, size_t i);

// Code points in s, an invalid byte counting as one.
size_t CountRunes(std::string_view s);

// The first byte from i on that does not begin eight ASCII bytes in a row:
// long texts are mostly ASCII, and a word at a time is the cheap way past it.
size_t SkipASCIIWords(std::string_view s, size_t i);

// Byte length of the first n code points of s (all of s when it has fewer).
size_t PrefixBytes(std::string_view s, size_t n);

// Appends the UTF-8 form of cp (U+FFFD for surrogates and values past U+10FFFF).
void AppendRune(std::string& out, char32_t cp);
std::string EncodeRune(char32_t cp);

bool ValidUTF8(std::string_view s);
// The name of the UTF-32 or UTF-16 byte order mark s begins with ("UTF-16
// little endian"), for refusing text that is not UTF-8; empty for any other
// start. FF FE 00 00 is UTF-32, not UTF-16 followed by a NUL.
std::string_view WideMark(std::string_view s);
// What every reader of such text asks the user to do instead.
inline constexpr std::string_view SaveAsUTF8 =
    "save the file again as UTF-8. In the Notepad save dialog that is the entry named UTF-8, not the ones named "
    "Unicode";

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool IsPrint(char32_t cp);

// Double-quoted with escapes: \" and \\, \a \b \f \n \r \t \v, other controls
// below U+0080 and invalid bytes as \xHH, other unprintable code points as
// \uHHHH or \UHHHHHHHH. No shortening.
std::string Quote(std::string_view s);
void AppendQuoted(std::string& out, std::string_view s);

// The Unicode White_Space set (tab, LF, VT, FF, CR, space, U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsSpace(char32_t cp);
std::string_view TrimSpace(std::string_view s);
// Splits at runs of white space; no empty pieces.
std::vector<std::string_view> Fields(std::string_view s);

// Simple one-to-one case mapping of a code point.
char32_t ToUpper(char32_t cp);
char32_t ToLower(char32_t cp);
// Every code point mapped; invalid bytes kept as they are.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
// The first code point raised, the rest unchanged.
std::string UpperFirst(std::string_view s);

bool IsASCIIDigits(std::string_view s);  // non-empty, 0-9 only

// Shortest texts that read back as v. NaN is "NaN", infinities "+Inf" and "-Inf".
// FormatShortestG: exponent form when the decimal exponent is below -4 or 6 and
// above, with at least two exponent digits ("1e+06", "1.5e-05", "123456", "0.0001").
std::string FormatShortestG(double v);
// FormatPlain: never an exponent ("0.0000001", "1000000").
std::string FormatPlain(double v);
// Fixed with a number of places after the point, correctly rounded.
std::string FormatFixed(double v, int places);

enum class NumError { Syntax, Range };

// Strict forms: an optional sign ("+" or "-"), then decimal digits only; no
// space, no underscore, no base prefix.
std::expected<int64_t, NumError> ParseInt(std::string_view s);
// Decimal digits only, no sign.
std::expected<uint64_t, NumError> ParseUint(std::string_view s);
// Optional sign, digits with at most one point and at least one digit, an
// optional exponent; also "inf", "infinity" and "nan" in any case. Out of range
// gives Range (for overflow) and never a silent infinity.
std::expected<double, NumError> ParseFloat(std::string_view s);

// Civil dates on the proleptic Gregorian calendar.
struct Date {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  auto operator<=>(const Date&) const = default;
};
int64_t DaysFromCivil(Date d);  // days since 1970-01-01
Date CivilFromDays(int64_t days);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// YYYY-MM-DD with four-digit year, two-digit month and day, a real date.
std::expected<Date, NumError> ParseISODate(std::string_view s);
std::string FormatISODate(Date d);

using TimePoint = std::chrono::system_clock::time_point;
// "2006-01-02T15:04:05Z"; with nanos, fractional seconds without trailing zeros.
std::string FormatRFC3339(TimePoint t, bool nanos = false);

}  // namespace vesk::text
