// The English catalogue and a plain rendering of the pieces, so a table of
// cases reads as what the screen would show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "internal/gui/damageparts/damageparts.h"

namespace vesk::damageparts::testing {

inline const Catalogue& English() {
  static const Catalogue english = [] {
    const auto& loaded = i18n::English();
    if (!loaded) ADD_FAILURE() << loaded.error().Text();
    return loaded ? *loaded : Catalogue();
  }();
  return english;
}

// "pair: label = value", "warning: text" or "paragraph: text".
inline std::string Said(const Line& line) {
  if (const auto* p = std::get_if<PairLine>(&line)) return "pair: " + p->Label.Text + " = " + p->Value.Text;
  if (const auto* w = std::get_if<WarningLine>(&line)) return "warning: " + w->Text;
  return "paragraph: " + std::get<ParagraphLine>(line).Text;
}

inline std::vector<std::string> Said(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(Said(l));
  return out;
}

}  // namespace vesk::damageparts::testing
