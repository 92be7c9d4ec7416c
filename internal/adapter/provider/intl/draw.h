// Pieces the schemes of this module share: draws under a purpose suffix, the
// writing of digits and letters, and reasons several schemes give alike.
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

// Writes v as exactly width characters of alphabet, a number written in base
// alphabet.size() with its first character as nought, into out[0, width). v
// must be below alphabet.size()^width.
inline void PutInAlphabet(char* out, uint64_t v, size_t width, std::string_view alphabet) {
  for (size_t i = width; i > 0; --i) {
    out[i - 1] = alphabet[v % alphabet.size()];
    v /= alphabet.size();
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

// The reason a value is refused when its check digit is written wrongly.
inline provider::Verdict CheckDigitDiffers(char written, char computed) {
  return provider::Refused("the check digit is " + ShowChar(written) + " and should be " + ShowChar(computed));
}

// The reason a value of the wrong length is refused: what says how long the
// scheme's values are and ends where the value is named.
inline provider::Verdict WrongLength(std::string_view what, std::string_view value) {
  return provider::Refused(std::string(what) + provider::Show(value) + " is " + std::to_string(value.size()));
}

}  // namespace vesk::intl::detail
