// Draws a scheme makes at its request's coordinate, each under the request's
// purpose followed by a suffix of the scheme's own (":pesel-year", ...).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"
#include "internal/domain/seed/seed.h"

namespace vesk::provider {

// The request's purpose followed by a suffix. Kept on the stack when it
// fits, so that the usual draw allocates nothing.
class Suffixed {
 public:
  Suffixed(std::string_view purpose, std::string_view suffix) {
    if (purpose.size() + suffix.size() <= room_.size()) {
      // An empty view may carry a null pointer, which memcpy must not see.
      if (!purpose.empty()) std::memcpy(room_.data(), purpose.data(), purpose.size());
      if (!suffix.empty()) std::memcpy(room_.data() + purpose.size(), suffix.data(), suffix.size());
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
  std::array<char, 128> room_;
  std::string spill_;
  std::string_view view_;
};

// IntN at the request's coordinate, its purpose followed by suffix.
inline int64_t DrawAt(const Request& r, std::string_view suffix, int64_t bound) {
  const Suffixed purpose(r.At.Purpose, suffix);
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, purpose.View()), bound);
}

// The raw draw of attempt 0 at the request's coordinate, its purpose followed by suffix.
inline seed::Digest BytesAt(const Request& r, std::string_view suffix) {
  const Suffixed purpose(r.At.Purpose, suffix);
  return r.Source.Bytes(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, purpose.View()));
}

}  // namespace vesk::provider
