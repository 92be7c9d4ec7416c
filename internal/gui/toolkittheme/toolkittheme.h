// The window's look handed to the widget toolkit: every colour, size, font
// and icon the toolkit's own widgets and dialogs ask for by name is answered
// from the design tokens, spacing steps, type rungs and embedded files, and
// whatever the window does not decide is left to the toolkit's default theme.
// The same names let labels and rich-text segments ask for a token's colour
// ("text.accent") or a rung's size ("type.body"). The look is dark only: the
// variant the toolkit passes is ignored. Read-only once built, so the toolkit
// may ask from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/toolkit/theme.h"

namespace vesk::toolkittheme {

class Visual : public toolkit::Theme {
 public:
  // Reads the six embedded fonts; a missing one stops the program.
  Visual();

  // Transparent for what the window leaves unpainted ("shadow"); the token of
  // a toolkit colour name; a token by its own name; else the default theme's
  // dark answer, with a fully transparent one replaced by "text.primary".
  toolkit::Color ColorOf(std::string_view name, toolkit::Variant variant) const override;
  // The Plex cut for the style; bold is always the semibold cut and there is
  // no italic monospace. The symbol font is the toolkit's own.
  toolkit::FontResource Font(toolkit::TextStyle style) const override;
  // "arrowDropUp" and "arrowDropDown" as the chevrons in "text.secondary" at
  // 15; every other name is the default theme's.
  toolkit::SvgResource Icon(std::string_view name) const override;
  // A rung's size by its name, the spacing steps of the toolkit's inner
  // padding and line spacing, the window's fixed sizes ("padding" is 0, so
  // every gap is one the program places), else the default theme's.
  float SizeOf(std::string_view name) const override;

 private:
  std::unordered_map<std::string_view, toolkit::FontResource> faces_;
};

std::shared_ptr<const Visual> NewVisual();

// The toolkit's colour names and the tokens that paint them, and the one
// colour the window leaves unpainted with its reason.
struct Painted {
  std::string_view colour;
  std::string_view token;
};
struct Unpainted {
  std::string_view colour;
  std::string_view reason;
};
const std::vector<Painted>& TokenFor();
const std::vector<Unpainted>& UnpaintedColours();

// The toolkit's own words and the catalogue keys of their texts, in order.
struct Word {
  std::string_view word;
  std::string_view key;
};
const std::vector<Word>& ToolkitWords();

// The locales the words are registered for: the desktop's locale ("pl-PL")
// and its language alone ("pl"), without a repeat, in ascending byte order.
std::vector<std::string> LocalesOf(const std::string& desktop);

// The words as one JSON object, toolkit word to its text in the catalogue (a
// key the catalogue lacks reads as itself).
fault::Result<std::string> WordsDocument(const i18n::Catalogue& catalogue);

// Registers the toolkit's words in the catalogue's texts for the desktop's
// locale (from LC_ALL, LC_MESSAGES, LANG) and its language. Failures: "the
// words handed to the toolkit could not be written: %w" and "the toolkit
// refused the words for %s: %w"; at the first refusal later locales are left.
fault::Status Speak(const i18n::Catalogue& catalogue);

// The same with the desktop's locale and the toolkit's registration given.
using Register = std::function<fault::Status(const std::string& locale, std::string_view json)>;
fault::Status Speak(const i18n::Catalogue& catalogue, const std::string& desktop, const Register& add);

}  // namespace vesk::toolkittheme
