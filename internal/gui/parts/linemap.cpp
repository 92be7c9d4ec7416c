#include "internal/gui/parts/linemap.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "internal/text/text.h"

namespace vesk::parts {

namespace {

// How many bytes a and b share at their starts (ends: from the back).
std::size_t shared(std::string_view a, std::string_view b, bool ends) {
  const std::size_t n = std::min(a.size(), b.size());
  constexpr std::size_t block = 256;
  const auto at = [&](std::string_view s, std::size_t i, std::size_t len) {
    return s.data() + (ends ? s.size() - i - len : i);
  };
  std::size_t i = 0;
  while (n - i >= block && std::memcmp(at(a, i, block), at(b, i, block), block) == 0) i += block;
  while (i < n && *at(a, i, 1) == *at(b, i, 1)) ++i;
  return i;
}

// Counts a stretch that begins a line at a place and a byte (a line feed is
// never part of a longer character, so each line counts by itself): the start of
// each line after a feed is added, and the place at the stretch's end given.
std::size_t countLines(std::string_view s, std::size_t place, std::size_t byte, std::vector<std::size_t>& starts,
                       std::vector<std::size_t>& bytes) {
  for (std::size_t b = 0;;) {
    const std::size_t feed = s.find('\n', b);
    place += text::CountRunes(s.substr(b, feed == std::string_view::npos ? std::string_view::npos : feed - b));
    if (feed == std::string_view::npos) return place;
    b = feed + 1;
    starts.push_back(++place);
    bytes.push_back(byte + b);
  }
}

}  // namespace

void lineMap::follow(const std::string& to) {
  const std::string_view was(text), now(to);
  const std::size_t front = shared(was, now, false);
  if (front == was.size() && front == now.size()) return;
  const std::size_t back = shared(was.substr(front), now.substr(front), true);
  // No character spans a line feed, so each line counts by itself: the line
  // the edit begins in is counted again up to the first line whose feed
  // before it is past the edit; the lines from there on only move.
  const auto at = [](std::size_t k) { return static_cast<std::ptrdiff_t>(k); };
  const std::size_t first = static_cast<std::size_t>(std::upper_bound(bytes.begin(), bytes.end(), front) - bytes.begin()) - 1;
  const std::size_t next = static_cast<std::size_t>(
      std::upper_bound(bytes.begin() + at(first) + 1, bytes.end(), was.size() - back) - bytes.begin());
  const bool rest = next < bytes.size();
  const std::ptrdiff_t moved = at(now.size()) - at(was.size());
  const std::size_t from = bytes[first];
  const std::string_view again = now.substr(from, rest ? static_cast<std::size_t>(at(bytes[next]) + moved) - from : now.npos);
  std::vector<std::size_t> new_starts, new_bytes;
  const std::size_t place = countLines(again, starts[first], from, new_starts, new_bytes);
  // The kept line's own start is among those counted again: the stretch ends
  // with the feed before it.
  const std::ptrdiff_t shift = rest ? at(new_starts.back()) - at(starts[next]) : 0;
  for (std::size_t k = rest ? next + 1 : bytes.size(); k < bytes.size(); ++k) {
    starts[k] = static_cast<std::size_t>(at(starts[k]) + shift);
    bytes[k] = static_cast<std::size_t>(at(bytes[k]) + moved);
  }
  const std::size_t gone = rest ? next + 1 : bytes.size();
  starts.erase(starts.begin() + at(first) + 1, starts.begin() + at(gone));
  bytes.erase(bytes.begin() + at(first) + 1, bytes.begin() + at(gone));
  starts.insert(starts.begin() + at(first) + 1, new_starts.begin(), new_starts.end());
  bytes.insert(bytes.begin() + at(first) + 1, new_bytes.begin(), new_bytes.end());
  total = rest ? static_cast<std::size_t>(at(total) + shift) : place;
  text.replace(front, was.size() - back - front, now.substr(front, now.size() - back - front));
}

void lineMap::build(const std::string& from) {
  text = from;
  starts.assign(1, 0);
  bytes.assign(1, 0);
  total = countLines(from, 0, 0, starts, bytes);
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
