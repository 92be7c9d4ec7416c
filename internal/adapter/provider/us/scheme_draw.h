// Seeded draws of the social security and routing schemes, and the digit
// helpers they share.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"

namespace vesk::us::scheme_detail {

// IntN at the request's coordinate with the suffix appended to its purpose.
// The purpose is put together on the stack so that a draw does not allocate.
inline int64_t DrawSuffixed(const provider::Request& req, std::string_view suffix, int64_t bound) {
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

}  // namespace vesk::us::scheme_detail
