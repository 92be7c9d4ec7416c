// Texts written with a "|" where the caret stands.
#pragma once

#include <string>
#include <string_view>

#include "internal/text/text.h"

namespace vesk::recipeyaml {

struct withCaret {
  std::string text;
  size_t caret = 0;  // in code points
};

inline withCaret Caret(std::string_view marked) {
  const size_t at = marked.find('|');
  withCaret out;
  out.text = std::string(marked.substr(0, at));
  out.caret = text::CountRunes(out.text);
  out.text += marked.substr(at + 1);
  return out;
}

}  // namespace vesk::recipeyaml
