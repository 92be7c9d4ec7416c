// Helpers the Polish schemes share: digit reading and writing, and the
// reason given for a wrong check digit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"

namespace vesk::pl::detail {

// The reason a value is refused when its check digit is written wrongly.
inline provider::Verdict CheckDigitDiffers(int written, int want) {
  return provider::Refused("the check digit is " + std::to_string(written) + " and should be " +
                           std::to_string(want));
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Non-empty and "0" to "9" only; a byte beyond ASCII is no digit.
inline bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// value written with exactly width digits, leading zeros added; the value is
// below 10^width.
inline void PutDigits(char* at, int64_t value, int width) {
  for (int k = width - 1; k >= 0; --k) {
    at[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// As %0Nd writes a whole number: at least width characters, zeros put
// after the sign.
inline std::string Padded(int64_t value, int width) {
  std::string s = std::to_string(value);
  const size_t at = value < 0 ? 1 : 0;
  if (static_cast<int>(s.size()) < width) s.insert(at, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace vesk::pl::detail
