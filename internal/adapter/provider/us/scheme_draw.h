// Seeded draws of the social security and routing schemes, and the digit
// helpers they share.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/draw.h"
#include "internal/domain/provider/provider.h"

namespace vesk::us::scheme_detail {

inline int64_t DrawSuffixed(const provider::Request& req, std::string_view suffix, int64_t bound) {
  return provider::DrawAt(req, suffix, bound);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace vesk::us::scheme_detail
