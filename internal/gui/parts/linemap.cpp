#include "internal/gui/parts/linemap.h"

#include <algorithm>

#include "internal/text/text.h"

namespace vesk::parts {

void lineMap::build(const std::string& from) {
  text = from;
  starts.assign(1, 0);
  bytes.assign(1, 0);
  std::size_t place = 0;
  for (std::size_t b = 0; b < from.size();) {
    const unsigned char c = static_cast<unsigned char>(from[b]);
    if (c < 0x80) {
      ++b;
    } else {
      b += static_cast<std::size_t>(text::DecodeRune(from, b).len);
    }
    ++place;
    if (c == '\n') {
      starts.push_back(place);
      bytes.push_back(b);
    }
  }
  total = place;
}

std::size_t lineMap::lineOf(std::size_t place) const {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), place) - starts.begin());
}

bool lineMap::beginsLine(std::size_t place) const {
  return place == 0 || std::binary_search(starts.begin(), starts.end(), place);
}

std::size_t lineMap::lineEnd(std::size_t line) const {
  return line < starts.size() ? starts[line] - 1 : total;
}

std::size_t lineMap::byteOf(std::size_t place) const {
  place = std::min(place, total);
  const std::size_t line = lineOf(place);
  const std::string_view rest = std::string_view(text).substr(bytes[line - 1]);
  return bytes[line - 1] + text::PrefixBytes(rest, place - starts[line - 1]);
}

std::string_view lineMap::between(std::size_t from, std::size_t to) const {
  const std::size_t a = byteOf(from), b = byteOf(std::max(from, to));
  return std::string_view(text).substr(a, b - a);
}

char32_t lineMap::at(std::size_t place) const {
  const std::size_t b = byteOf(place);
  if (b >= text.size()) return 0;
  return text::DecodeRune(text, b).cp;
}

}  // namespace vesk::parts
