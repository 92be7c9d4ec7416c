/*
 * Holds the versions this build speaks and ranks a claimed version against one of them.
 * Compatibility trims both texts, accepts equal ones at once, demands the same major part, and
 * then compares minor parts as numbers from left to right.
 */
#include "internal/version/version.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "internal/text/text.h"

namespace vesk::version {

Set Current() { return Set{"0.3.0", "0.1", "0.2", "0.1"}; }

namespace {

// Digits only, no leading zero unless the part is "0".
bool PlainNumber(std::string_view s) {
  if (s.empty() || !text::IsASCIIDigits(s)) return false;
  return s.size() == 1 || s[0] != '0';
}

// The minor parts after the first dot, or nothing when one cannot be read.
std::optional<std::vector<uint64_t>> MinorParts(std::string_view v) {
  std::vector<uint64_t> parts;
  const size_t dot = v.find('.');
  // An empty list is not a failure: "0" is readable, and its minor parts count as zero.
  if (dot == std::string_view::npos) return parts;
  std::string_view rest = v.substr(dot + 1);
  while (true) {
    const size_t next = rest.find('.');
    const std::string_view part = rest.substr(0, next);
    // Nine digits stay below 10^9, so the sum below cannot overflow.
    if (part.size() > 9 || !PlainNumber(part)) return std::nullopt;
    uint64_t n = 0;
    for (char c : part) n = n * 10 + static_cast<uint64_t>(c - '0');
    parts.push_back(n);
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return parts;
}

}  // namespace

Reading Compatibility(std::string_view speaks, std::string_view claimed) {
  speaks = text::TrimSpace(speaks);
  claimed = text::TrimSpace(claimed);
  if (!speaks.empty() && speaks == claimed) return Reading::AsWritten;
  const std::string_view major_s = speaks.substr(0, speaks.find('.'));
  const std::string_view major_c = claimed.substr(0, claimed.find('.'));
  // Majors can be compared as text because PlainNumber refuses leading zeros, leaving one spelling
  // for each number.
  if (!PlainNumber(major_s) || !PlainNumber(major_c) || major_s != major_c) return Reading::Unreadable;
  const auto minor_s = MinorParts(speaks);
  const auto minor_c = MinorParts(claimed);
  // The majors agree here, so 0.x against 0.2 reads as Later, not Unreadable.
  if (!minor_s || !minor_c) return Reading::Later;
  const size_t n = std::max(minor_s->size(), minor_c->size());
  for (size_t i = 0; i < n; ++i) {
    // A missing part counts as 0, which makes 0.2 equal to 0.2.0.
    const uint64_t s = i < minor_s->size() ? (*minor_s)[i] : 0;
    const uint64_t c = i < minor_c->size() ? (*minor_c)[i] : 0;
    if (c < s) return Reading::Earlier;
    if (c > s) return Reading::Later;
  }
  return Reading::AsWritten;
}

}  // namespace vesk::version
