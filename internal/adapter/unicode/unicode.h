// Unicode normalization forms, general categories and scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::unicode {

enum class Form { NFC, NFD };

// The text in the normalization form. Bytes that are not valid UTF-8 are kept
// as they are and end a normalization segment, as a character without
// combining class would.
std::string Normalize(Form form, std::string_view text);
// Whether Normalize would give the text unchanged (the full test, not only the
// quick check).
bool IsNormalized(Form form, std::string_view text);
// Whether the form's quick check alone proves the whole text to be in the
// form: a character whose answer is not a plain yes, or a combining mark out
// of canonical order, ends the span it proves. A text in the form that needs
// the full test counts as not proven. An invalid byte reads as U+FFFD.
bool QuickCheckYes(Form form, std::string_view text);
// The byte just past the normalization segment that starts at byte from
// (from < text.size()): a character with every following one that does not
// begin a segment of the form. An invalid byte is a segment of its own.
size_t SegmentEnd(Form form, std::string_view text, size_t from);

// General categories by their two-letter names.
enum class Category : uint8_t {
  Lu, Ll, Lt, Lm, Lo,
  Mn, Mc, Me,
  Nd, Nl, No,
  Pc, Pd, Ps, Pe, Pi, Pf, Po,
  Sm, Sc, Sk, So,
  Zs, Zl, Zp,
  Cc, Cf, Cs, Co, Cn,
};

// Cn for values past U+10FFFF.
Category CategoryOf(char32_t cp);
// The category's group: 'L', 'M', 'N', 'P', 'S', 'Z' or 'C'.
char GroupOf(Category c);
bool IsLetter(char32_t cp);  // group L
bool IsMark(char32_t cp);    // group M: combining marks

// The scripts that the program tells apart; every other script is Other.
enum class Script : uint8_t {
  Other,
  Latin,
  Greek,
  Cyrillic,
  Armenian,
  Hebrew,
  Arabic,
  Han,
  Hiragana,
  Katakana,
};

// The Script property (not Script_Extensions): a prolonged sound mark, shared
// by kana of both kinds, is Common and so Other.
Script ScriptOf(char32_t cp);

}  // namespace vesk::unicode
