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

// Copies a short text with a few fixed-size moves rather than a call into
// the C library, which every draw would otherwise make twice; each move
// reads only bytes of the text.
inline void CopyShort(char* to, std::string_view from) {
  const size_t n = from.size();
  const char* p = from.data();
  if (n >= 8 && n <= 16) {
    char head[8], tail[8];
    std::memcpy(head, p, 8);
    std::memcpy(tail, p + n - 8, 8);
    std::memcpy(to, head, 8);
    std::memcpy(to + n - 8, tail, 8);
  } else if (n >= 4 && n < 8) {
    char head[4], tail[4];
    std::memcpy(head, p, 4);
    std::memcpy(tail, p + n - 4, 4);
    std::memcpy(to, head, 4);
    std::memcpy(to + n - 4, tail, 4);
  } else if (n > 0 && n < 4) {
    const char first = p[0], middle = p[n / 2], last = p[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  } else if (n > 16) {
    std::memcpy(to, p, n);
  }
  // Nothing for an empty view, which may carry a null pointer memcpy must not see.
}

// The request's purpose followed by a suffix. Kept on the stack when it
// fits, so that the usual draw allocates nothing.
class Suffixed {
 public:
  Suffixed(std::string_view purpose, std::string_view suffix) {
    if (purpose.size() + suffix.size() <= room_.size()) {
      CopyShort(room_.data(), purpose);
      CopyShort(room_.data() + purpose.size(), suffix);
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
