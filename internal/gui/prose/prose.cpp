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
    out.append(words.substr(0, static_cast<size_t>(first.len)));
  }
  out.append(words.substr(static_cast<size_t>(first.len)));
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out += '.';
  return out;
}

std::string Told(const fault::Error& failure) {
  std::string out = Standalone(failure.Text());
  const std::string instead = fault::InsteadOf(failure);
  if (instead.empty()) return out;
  if (!out.empty()) out += ' ';
  return out + Standalone(instead);
}

}  // namespace vesk::prose
