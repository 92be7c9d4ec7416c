// The span of an integer or decimal field: the whole numbers, or decimals
// with two places, that its type, its length limit and its bounds allow. The
// only place where a recipe's bounds are read as numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/app/generate/ports.h"
#include "internal/fault/fault.h"

namespace vesk::values {

inline constexpr int64_t defaultDigits = 6;  // characters of a number the field does not limit
inline constexpr int64_t decimalPlaces = 2;
inline constexpr int64_t hundredths = 100;   // units per whole of a decimal
inline constexpr int64_t widestDrawn = 18;   // most digits of a bound, places included

struct span {
  std::string kind;       // the declared type; "integer" and "decimal" fit in place
  int64_t low = 0;        // both ends included, in units: whole numbers, or
  int64_t high = 0;       // hundredths for a decimal
  bool bounded = false;   // min_value or max_value given
};

// Every failure here is CONFIG with a "try" sentence.
fault::Result<span> spanOf(const generate::Request& req);
fault::Result<span> bound(span s, const generate::Request& req);
// One bound text in the span's units; name is "min_value" or "max_value".
fault::Result<int64_t> units(const span& s, std::string_view name, std::string_view text);
// One number of the span written out: 1.50, -0.05, 42.
std::string text(const span& s, int64_t units);
// The same written over out, whose room is reused.
void textInto(const span& s, int64_t units, std::string& out);
int64_t size(const span& s);

}  // namespace vesk::values
