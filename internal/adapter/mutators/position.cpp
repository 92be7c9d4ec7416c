/*
 * Decides where an inserted text goes and builds the new value. positionOf turns the parameter
 * into one of three words, and placed acts on it, asking middleOf for a byte offset when the word
 * is neither "start" nor "end". middleOf in turn relies on ordinary to tell which neighbours may
 * be parted. Failures travel as a refusal text in the second half of the pair, so callers test
 * that before using the first half.
 */
#include "internal/adapter/mutators/position.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

constexpr std::array<unicode::Script, 9> kStandalone = {
    unicode::Script::Latin,  unicode::Script::Greek, unicode::Script::Cyrillic,
    unicode::Script::Armenian, unicode::Script::Hebrew, unicode::Script::Arabic,
    unicode::Script::Han,    unicode::Script::Hiragana, unicode::Script::Katakana,
};

constexpr std::string_view kNoMiddle =
    "the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each side, so "
    "there is no middle this build can be sure of";

}  // namespace

std::span<const unicode::Script> standalone() { return kStandalone; }

// The map is built on the first call and shared afterwards, so the reference stays valid for later
// calls.
const std::map<char32_t, char32_t>& capitalModifiers() {
  static const std::map<char32_t, char32_t> m = {
      {U'A', 0x1D2C}, {U'B', 0x1D2E}, {U'C', 0xA7F2}, {U'D', 0x1D30}, {U'E', 0x1D31}, {U'F', 0xA7F3},
      {U'G', 0x1D33}, {U'H', 0x1D34}, {U'I', 0x1D35}, {U'J', 0x1D36}, {U'K', 0x1D37}, {U'L', 0x1D38},
      {U'M', 0x1D39}, {U'N', 0x1D3A}, {U'O', 0x1D3C}, {U'P', 0x1D3E}, {U'Q', 0xA7F4}, {U'R', 0x1D3F},
      {U'T', 0x1D40}, {U'U', 0x1D41}, {U'V', 0x2C7D}, {U'W', 0x1D42},
  };
  return m;
}

const std::map<char32_t, char32_t>& turkishCounterparts() {
  static const std::map<char32_t, char32_t> m = {{U'i', 0x0131}, {U'I', 0x0130}};
  return m;
}

bool ordinary(char32_t cp) {
  const unicode::Category c = unicode::CategoryOf(cp);
  switch (unicode::GroupOf(c)) {
    // A letter of another script, such as Hangul or Thai, is turned down here, so no cut is made
    // next to it.
    case 'L': return std::ranges::find(kStandalone, unicode::ScriptOf(cp)) != kStandalone.end();
    case 'N':
    case 'P': return true;
    default: break;
  }
  // Of the symbols, "+" (Sm) and "$" (Sc) pass, while "^" (Sk) and emoji (So) do not. Combining
  // marks also end up here and fail, which keeps a mark from being parted from its letter.
  return c == unicode::Category::Sm || c == unicode::Category::Sc || c == unicode::Category::Zs;
}

std::optional<size_t> middleOf(std::string_view value) {
  // Two passes, so that nothing is kept per code point: the first counts,
  // the second weighs each boundary against the middle.
  const auto n = static_cast<int64_t>(text::CountRunes(value));
  std::optional<size_t> best;
  int64_t bestDistance = 0;
  bool before = false;  // whether code point i - 1 is ordinary
  size_t at = 0;
  for (int64_t i = 0; i < n; ++i) {
    const text::Rune r = text::DecodeRune(value, at);
    // A broken byte is judged as U+FFFD, a symbol of category So, so it is not ordinary and no cut
    // is made beside it.
    const bool here = ordinary(r.valid ? r.cp : text::kReplacement);
    if (i > 0 && before && here) {
      // Doubling keeps the half in whole numbers. For "Maria", n is 5 and boundaries 2 and 3 both
      // lie at distance 1; the strict comparison below then keeps the first, 2.
      const int64_t distance = std::abs(2 * i - n);
      if (!best || distance < bestDistance) {
        best = at;
        bestDistance = distance;
      }
    }
    before = here;
    // Offsets advance by bytes while i counts code points, so the result can be used directly to
    // cut the text.
    at += static_cast<size_t>(r.len);
  }
  return best;
}

std::pair<std::string, std::string> positionOf(const mutator::Parameters& params) {
  const auto given = params.Text("position");
  if (!given) return {"", "no position was given, so nothing says where in the value to put it"};
  // The match is exact, so "Middle" is refused and quoted back in the reason.
  if (*given == "start" || *given == "middle" || *given == "end") return {*given, ""};
  return {"", "the position " + text::Quote(*given) + " is none of start, middle or end"};
}

std::pair<std::string, std::string> placed(std::string_view value, std::string_view insertion,
                                           std::string_view position) {
  std::string out;
  out.reserve(value.size() + insertion.size());
  if (position == "end") {
    out.append(value).append(insertion);
  } else if (position == "start") {
    out.append(insertion).append(value);
  } else {
    const auto middle = middleOf(value);
    if (!middle) return {"", std::string(kNoMiddle)};
    // The offset has a code point on each side, so both pieces are non-empty and no character is
    // split.
    out.append(value.substr(0, *middle)).append(insertion).append(value.substr(*middle));
  }
  return {std::move(out), ""};
}

}  // namespace vesk::mutators
