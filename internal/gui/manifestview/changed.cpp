/*
 * Narrows the difference between two shown texts to one byte range in each by cutting both into
 * units, counting equal units from the front, then from the back. At each position a code-point
 * notation is tried first; otherwise a character is decoded and takes the marks right after it.
 * Comparing units instead of bytes keeps the range ends off the inside of either. The units are
 * views into the caller's text, so that text has to outlive them.
 */
#include "internal/gui/manifestview/changed.h"

#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

bool upperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool combining(char32_t cp) {
  if (cp < 0x300) return false;  // the first combining mark is U+0300
  const unicode::Category c = unicode::CategoryOf(cp);
  return c == unicode::Category::Mn || c == unicode::Category::Mc || c == unicode::Category::Me;
}

size_t bytesOf(const std::vector<std::string_view>& us, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to; ++i) n += us[i].size();
  return n;
}

}  // namespace

size_t codePointNotation(std::string_view shown) {
  if (shown.size() < 3 || shown.substr(0, 3) != "<U+") return 0;
  // The digits run to their first non-digit, which has to be ">" after
  // four to six of them.
  size_t digits = 0;
  while (3 + digits < shown.size() && digits <= 6 && upperHex(shown[3 + digits])) ++digits;
  // "<U+200B>" counts four digits and gives 3 + 4 + 1 = 8 bytes; a text that ends before its ">"
  // gives 0.
  if (digits < 4 || digits > 6 || 3 + digits >= shown.size() || shown[3 + digits] != '>') return 0;
  return 3 + digits + 1;
}

std::vector<std::string_view> units(std::string_view shown) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < shown.size();) {
    if (const size_t n = codePointNotation(shown.substr(i)); n > 0) {
      out.push_back(shown.substr(i, n));
      i += n;
      continue;
    }
    size_t end = i + static_cast<size_t>(text::DecodeRune(shown, i).len);
    // U+0300 starts with the byte CC in UTF-8, so a lower byte cannot begin a mark and ends the
    // unit without being decoded.
    while (end < shown.size() && static_cast<unsigned char>(shown[end]) >= 0xCC) {  // U+0300 and above
      const text::Rune r = text::DecodeRune(shown, end);
      if (!r.valid || !combining(r.cp)) break;
      end += static_cast<size_t>(r.len);
    }
    out.push_back(shown.substr(i, end - i));
    i = end;
  }
  return out;
}

std::pair<Mark, Mark> changedMiddle(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> b = units(before), a = units(after);
  size_t shared = 0;
  while (shared < b.size() && shared < a.size() && b[shared] == a[shared]) ++shared;
  size_t ending = 0;
  // The ending may not reach back into units already shared at the start: "aa" and "aaa" share two
  // there and none here, giving 2..2 and 2..3 instead of ranges that run backwards.
  while (ending < b.size() - shared && ending < a.size() - shared &&
         b[b.size() - 1 - ending] == a[a.size() - 1 - ending]) {
    ++ending;
  }
  const auto from = [&](const std::vector<std::string_view>& us, std::string_view whole) {
    const size_t start = bytesOf(us, 0, shared);
    const size_t stop = whole.size() - bytesOf(us, us.size() - ending, us.size());
    return Mark{static_cast<int>(start), static_cast<int>(stop)};
  };
  return {from(b, before), from(a, after)};
}

}  // namespace vesk::manifestview
