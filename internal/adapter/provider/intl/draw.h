// Pieces the schemes of this module share: draws under a purpose suffix and
// the writing of digits.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/draw.h"
#include "internal/domain/provider/provider.h"
#include "internal/domain/seed/seed.h"

namespace vesk::intl::detail {

using provider::BytesAt;
using provider::DrawAt;

// Writes v as exactly width decimal digits, leading zeros included, into
// out[0, width). v must be below 10^width.
inline void PutDigits(char* out, uint64_t v, size_t width) {
  for (size_t i = width; i > 0; --i) {
    out[i - 1] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The first byte that is not a digit, or npos.
inline size_t FirstNonDigit(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (!IsDigit(s[i])) return i;
  return std::string_view::npos;
}

// A single character shown the way messages show values.
inline std::string ShowChar(char c) { return provider::Show(std::string_view(&c, 1)); }

}  // namespace vesk::intl::detail
