/*
 * Turns message fragments into whole sentences by raising a first letter where a rule allows it
 * and adding a full stop where no end mark stands. Told passes a failure's message and its advice
 * through Sentence separately.
 */
#include "internal/gui/prose/prose.h"

#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

namespace vesk::prose {

std::string Standalone(std::string_view words) {
  if (words.empty()) return {};
  const text::Rune first = text::DecodeRune(words, 0);
  std::string out;
  if (first.valid && unicode::CategoryOf(first.cp) == unicode::Category::Ll) {
    text::AppendRune(out, text::ToUpper(first.cp));
  } else {
    // An invalid byte is copied unchanged here, by the length the decoder gives.
    out.append(words.substr(0, static_cast<size_t>(first.len)));
  }
  out.append(words.substr(static_cast<size_t>(first.len)));
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::string Sentence(std::string_view words) {
  if (words.empty()) return {};
  size_t end = 0;
  while (end < words.size() && words[end] >= 'a' && words[end] <= 'z') ++end;
  // "people.csv" stops the scan at its dot, so it counts as a name; "done" runs to the end and is
  // raised.
  const bool plain = end > 0 && (end == words.size() || words[end] == ' ' || words[end] == ',' || words[end] == ':');
  std::string out(words);
  if (plain) out[0] = static_cast<char>(out[0] - 'a' + 'A');
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::string Told(const fault::Error& failure) {
  std::string out = Sentence(failure.Text());
  const std::string instead = fault::InsteadOf(failure);
  if (instead.empty()) return out;
  if (!out.empty()) out += ' ';
  return out + Sentence(instead);
}

}  // namespace vesk::prose
