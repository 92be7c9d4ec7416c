// Helpers the Polish schemes share: seeded draws at the request's coordinate
// under a purpose suffix of their own, and digit reading and writing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"

namespace vesk::pl::detail {

// IntN at the request's coordinate with the suffix appended to its purpose.
// The purpose is put together on the stack so that a draw does not allocate.
inline int64_t Draw(const provider::Request& req, std::string_view suffix, int64_t bound) {
  const std::string& purpose = req.At.Purpose;
  char room[128];
  const size_t n = purpose.size() + suffix.size();
  if (n <= sizeof room) {
    std::memcpy(room, purpose.data(), purpose.size());
    std::memcpy(room + purpose.size(), suffix.data(), suffix.size());
    return req.Source.IntN(seed::CoordinateRef(req.At.Entity, req.At.Row, req.At.Field, std::string_view(room, n)),
                           bound);
  }
  const std::string joined = purpose + std::string(suffix);
  return req.Source.IntN(seed::CoordinateRef(req.At.Entity, req.At.Row, req.At.Field, joined), bound);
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
