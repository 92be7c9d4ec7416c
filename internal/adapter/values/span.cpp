/*
 * Works out which numbers an integer or decimal field may draw and converts between those numbers
 * and their text. Values are kept as int64_t units, whole numbers for an integer and hundredths
 * for a decimal, so no floating point is involved. spanOf derives a range from the accepted length
 * and, if the request has a bound, passes it to bound, which reads the bounds through units and
 * checks the result. Requests that cannot be met come back as Config errors with advice on what to
 * change.
 */
#include "internal/adapter/values/span.h"

#include <charconv>
#include <string>

#include "internal/text/text.h"

namespace vesk::values {
namespace {

fault::Error refuse(std::string message, std::string instead) {
  return fault::New(fault::Kind::Config, std::move(message)).DoInstead(std::move(instead));
}

// 10 to the power n for 0 <= n <= 18; 1 below that.
int64_t power10(int64_t n) {
  // The second loop condition caps the power however large n is, since int64_t holds 10 to the
  // power 18 but not 19.
  int64_t p = 1;
  for (int64_t i = 0; i < n && i < widestDrawn; ++i) p *= 10;
  return p;
}

std::string str(int64_t n) { return std::to_string(n); }

}  // namespace

fault::Result<span> spanOf(const generate::Request& req) {
  // A max_length can only lower the number of digits; one above defaultDigits does not widen the
  // range.
  const int64_t digits = req.HasMaxLength && req.MaxLength < defaultDigits ? req.MaxLength : defaultDigits;
  span s{.kind = req.Type, .bounded = !req.MinValue.empty() || !req.MaxValue.empty()};
  if (req.Type == "decimal") {
    // With a bound given, the length is not judged here but in bound, which measures the numbers
    // really drawn.
    if (!s.bounded && digits < 4) {
      return fault::Fail(refuse("a decimal needs at least 4 characters, a digit, a point and " + str(decimalPlaces) +
                                    " places, and the field accepts " + str(digits),
                                "raise max_length, or describe the field with a generator"));
    }
    // The point and two places take three of the characters. With 6 digits this is 1000 * 100 - 1
    // = 99999 units, or 999.99, which fills the six characters.
    s.high = power10(digits - 3) * hundredths - 1;
  } else if (req.Type == "integer") {
    if (!s.bounded && digits <= 0) {
      return fault::Fail(refuse("an integer needs at least one digit, and the field accepts " + str(digits),
                                "raise max_length"));
    }
    // The largest number of that many digits: 3 gives 999.
    s.high = power10(digits) - 1;
  } else {
    if (s.bounded) {
      return fault::Fail(refuse("min_value and max_value bound a field of type integer or decimal, and this one is "
                                "declared as " + req.Type,
                                "remove the bounds, or declare the field as integer or decimal"));
    }
    // For other types the span carries only the kind; low and high keep their initial values and
    // mean nothing for the field.
    return s;
  }
  if (s.bounded) return bound(s, req);
  return s;
}

// Narrows or moves the range of s to the bounds in the request. The range passed in still matters,
// because it supplies the end for which no bound is given.
fault::Result<span> bound(span s, const generate::Request& req) {
  int64_t low = s.low, high = s.high;
  if (!req.MinValue.empty()) {
    auto n = units(s, "min_value", req.MinValue);
    if (!n) return fault::Fail(std::move(n.error()));
    // Checked before the general comparison of the two ends, whose message would otherwise quote
    // an empty max_value. The check on max_value below mirrors it.
    if (req.MaxValue.empty() && *n > high) {
      return fault::Fail(refuse("min_value " + req.MinValue + " is above " + text(s, high) +
                                    ", the largest number the field draws without max_value",
                                "add max_value"));
    }
    low = *n;
  }
  if (!req.MaxValue.empty()) {
    auto n = units(s, "max_value", req.MaxValue);
    if (!n) return fault::Fail(std::move(n.error()));
    if (req.MinValue.empty() && *n < low) {
      return fault::Fail(refuse("max_value " + req.MaxValue + " is below " + text(s, low) +
                                    ", the smallest number the field draws without min_value",
                                "add min_value"));
    }
    high = *n;
  }
  // Equal ends are allowed and leave exactly one number to draw.
  if (high < low) {
    return fault::Fail(refuse("min_value " + req.MinValue + " is above max_value " + req.MaxValue,
                              "swap the two, or change one of them"));
  }
  // Measuring the two ends is enough, as no number between them is written longer than the longer
  // one. The low end can be that one: -100 takes four characters and 5 only one.
  if (req.HasMaxLength) {
    // The written numbers are ASCII, so their length is the same in every unit.
    for (const auto& [end, which] : {std::pair{low, "smallest"}, std::pair{high, "largest"}}) {
      const std::string written = text(s, end);
      if (static_cast<int64_t>(written.size()) > req.MaxLength) {
        return fault::Fail(refuse(written + ", the " + which + " number the field draws, is " + str(written.size()) +
                                      " characters long, and the field accepts " + str(req.MaxLength),
                                  "raise max_length, or narrow min_value and max_value"));
      }
    }
  }
  s.low = low;
  s.high = high;
  s.bounded = true;
  return s;
}

// Reads a written bound into units. For a decimal, "-1.5" splits into a minus, "1" and "5"; the
// digits "15" are padded to "150", and the result is -150.
fault::Result<int64_t> units(const span& s, std::string_view name, std::string_view written) {
  const int64_t places = s.kind == "decimal" ? decimalPlaces : 0;
  std::string_view rest = written;
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  std::string_view whole = rest, fraction;
  if (const size_t point = rest.find('.'); point != std::string_view::npos) {
    whole = rest.substr(0, point);
    fraction = rest.substr(point + 1);
  }
  const std::string n(name), shown(written);
  // Has to come before the padding below, where the unsigned subtraction would wrap round if the
  // fraction were longer than the places.
  if (static_cast<int64_t>(fraction.size()) > places) {
    if (places == 0) {
      return fault::Fail(refuse(n + " " + shown + " is not a whole number, and the field is an integer",
                                "write a whole number, or declare the field as decimal"));
    }
    return fault::Fail(refuse(n + " " + shown + " has " + str(fraction.size()) + " decimal places, and a decimal here has " +
                                  str(places),
                              "write the bound with " + str(places) + " places at most"));
  }
  // Counts the digits after padding, so the number read fits int64_t and can be negated. Leading
  // zeros count as well.
  if (static_cast<int64_t>(whole.size()) + places > widestDrawn) {
    return fault::Fail(refuse(n + " " + shown + " has more digits than this build draws, which is " +
                                  str(widestDrawn - places),
                              "write a bound with fewer digits"));
  }
  std::string digits(whole);
  digits.append(fraction);
  digits.append(static_cast<size_t>(places) - fraction.size(), '0');
  // A second minus ("--5") would be read as a sign and then negated away,
  // turning a text that is no number into 5.
  const auto read = ::vesk::text::ParseInt(digits);
  // The test for an empty whole part refuses ".5" and also guards front(), which must not be
  // called on an empty string.
  if (!read || whole.empty() || digits.front() == '-') {
    return fault::Fail(refuse(n + " " + ::vesk::text::Quote(written) + " is not a number",
                              "write a number such as 1 or 99.99"));
  }
  return negative ? -*read : *read;
}

std::string text(const span& s, int64_t units) {
  std::string out;
  textInto(s, units, out);
  return out;
}

// Replaces whatever out held. A caller that writes many numbers can pass the same string again and
// reuse its storage.
void textInto(const span& s, int64_t units, std::string& out) {
  // Room for a sign, the digits of any int64 and the two places, written
  // straight into out's room and cut to what was written.
  constexpr size_t kRoom = 24;
  const bool decimal = s.kind == "decimal";
  out.resize_and_overwrite(kRoom, [&](char* room, size_t) {
    char* end = room;
    if (!decimal) {
      end = std::to_chars(room, room + kRoom, units).ptr;
    } else {
      const bool negative = units < 0;
      // Negating in unsigned arithmetic works even for the smallest int64_t, for which -units
      // would overflow.
      const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
      const uint64_t rest = magnitude % hundredths;
      // The sign is written separately because the quotient can lose it: -5 units divide to 0 and
      // must still read "-0.05". Likewise -1234 gives "-", "12", "." and "34".
      if (negative) *end++ = '-';
      end = std::to_chars(end, room + kRoom, magnitude / hundredths).ptr;
      *end++ = '.';
      *end++ = static_cast<char>('0' + rest / 10);
      *end++ = static_cast<char>('0' + rest % 10);
    }
    // The returned count becomes the size of out, which drops the unused room.
    return static_cast<size_t>(end - room);
  });
}

// Both ends are included, so a span with equal ends has size 1.
int64_t size(const span& s) { return s.high - s.low + 1; }

}  // namespace vesk::values
