// Pieces the schemes of this module share: draws at the request's coordinate
// with a purpose suffix, and the writing of digits.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"
#include "internal/domain/seed/seed.h"

namespace vesk::intl::detail {

// The request's purpose followed by a suffix. Kept on the stack when it
// fits, so that the usual draw allocates nothing.
class Suffixed {
 public:
  Suffixed(std::string_view purpose, std::string_view suffix) {
    if (purpose.size() + suffix.size() <= room_.size()) {
      std::memcpy(room_.data(), purpose.data(), purpose.size());
      std::memcpy(room_.data() + purpose.size(), suffix.data(), suffix.size());
      view_ = std::string_view(room_.data(), purpose.size() + suffix.size());
    } else {
      spill_.reserve(purpose.size() + suffix.size());
      spill_.append(purpose).append(suffix);
      view_ = spill_;
    }
  }
  Suffixed(const Suffixed&) = delete;
  Suffixed& operator=(const Suffixed&) = delete;

  std::string_view View() const { return view_; }

 private:
  std::array<char, 96> room_;
  std::string spill_;
  std::string_view view_;
};

// IntN at the request's coordinate, its purpose followed by suffix.
inline int64_t DrawAt(const provider::Request& r, std::string_view suffix, int64_t bound) {
  const Suffixed purpose(r.At.Purpose, suffix);
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, purpose.View()), bound);
}

// The raw draw of attempt 0 at the request's coordinate, its purpose followed by suffix.
inline seed::Digest BytesAt(const provider::Request& r, std::string_view suffix) {
  const Suffixed purpose(r.At.Purpose, suffix);
  return r.Source.Bytes(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, purpose.View()));
}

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
