#include "internal/adapter/unicode/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cstdio>
#include <cstdlib>

#include "internal/text/text.h"

namespace vesk::unicode {
namespace {

const icu::Normalizer2& Of(Form form) {
  // The instances are ICU's own singletons: made once, shared by all threads.
  static const icu::Normalizer2* const nfc = [] {
    UErrorCode st = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(st);
    if (U_FAILURE(st) || n == nullptr) {
      std::fprintf(stderr, "internal defect: the composed normalization form is missing: %s\n", u_errorName(st));
      std::abort();
    }
    return n;
  }();
  static const icu::Normalizer2* const nfd = [] {
    UErrorCode st = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(st);
    if (U_FAILURE(st) || n == nullptr) {
      std::fprintf(stderr, "internal defect: the decomposed normalization form is missing: %s\n", u_errorName(st));
      std::abort();
    }
    return n;
  }();
  return form == Form::NFC ? *nfc : *nfd;
}

// Calls run(piece, valid) for each stretch of valid UTF-8 and each invalid
// byte, in order.
template <class F>
bool EachStretch(std::string_view text, F run) {
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(text, i);
    if (r.valid) {
      i += static_cast<size_t>(r.len);
      continue;
    }
    if (i > start && !run(text.substr(start, i - start), true)) return false;
    if (!run(text.substr(i, 1), false)) return false;
    start = ++i;
  }
  if (start < text.size()) return run(text.substr(start), true);
  return true;
}

}  // namespace

std::string Normalize(Form form, std::string_view text) {
  const icu::Normalizer2& n = Of(form);
  std::string out;
  out.reserve(text.size());
  EachStretch(text, [&](std::string_view piece, bool valid) {
    if (!valid) {
      out += piece;
      return true;
    }
    UErrorCode st = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&out);
    n.normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), sink, nullptr, st);
    if (U_FAILURE(st)) out += piece;  // only on exhausted memory; keep the text rather than lose it
    return true;
  });
  return out;
}

bool IsNormalized(Form form, std::string_view text) {
  const icu::Normalizer2& n = Of(form);
  return EachStretch(text, [&](std::string_view piece, bool valid) {
    if (!valid) return true;
    UErrorCode st = U_ZERO_ERROR;
    const bool yes =
        n.isNormalizedUTF8(icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), st);
    return U_SUCCESS(st) && yes;
  });
}

bool QuickCheckYes(Form form, std::string_view text) {
  // ASCII is in every form; most values are ASCII.
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return true;
  const icu::Normalizer2& n = Of(form);
  const icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode st = U_ZERO_ERROR;
  const int32_t span = n.spanQuickCheckYes(u, st);
  return U_SUCCESS(st) && span == u.length();
}

size_t SegmentEnd(Form form, std::string_view text, size_t from) {
  const icu::Normalizer2& n = Of(form);
  const text::Rune first = text::DecodeRune(text, from);
  size_t i = from + static_cast<size_t>(first.len);
  if (!first.valid) return i;
  while (i < text.size()) {
    const text::Rune r = text::DecodeRune(text, i);
    if (!r.valid || n.hasBoundaryBefore(static_cast<UChar32>(r.cp))) break;
    i += static_cast<size_t>(r.len);
  }
  return i;
}

Category CategoryOf(char32_t cp) {
  if (cp > 0x10FFFF) return Category::Cn;
  switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)))) {
    case U_UPPERCASE_LETTER: return Category::Lu;
    case U_LOWERCASE_LETTER: return Category::Ll;
    case U_TITLECASE_LETTER: return Category::Lt;
    case U_MODIFIER_LETTER: return Category::Lm;
    case U_OTHER_LETTER: return Category::Lo;
    case U_NON_SPACING_MARK: return Category::Mn;
    case U_COMBINING_SPACING_MARK: return Category::Mc;
    case U_ENCLOSING_MARK: return Category::Me;
    case U_DECIMAL_DIGIT_NUMBER: return Category::Nd;
    case U_LETTER_NUMBER: return Category::Nl;
    case U_OTHER_NUMBER: return Category::No;
    case U_CONNECTOR_PUNCTUATION: return Category::Pc;
    case U_DASH_PUNCTUATION: return Category::Pd;
    case U_START_PUNCTUATION: return Category::Ps;
    case U_END_PUNCTUATION: return Category::Pe;
    case U_INITIAL_PUNCTUATION: return Category::Pi;
    case U_FINAL_PUNCTUATION: return Category::Pf;
    case U_OTHER_PUNCTUATION: return Category::Po;
    case U_MATH_SYMBOL: return Category::Sm;
    case U_CURRENCY_SYMBOL: return Category::Sc;
    case U_MODIFIER_SYMBOL: return Category::Sk;
    case U_OTHER_SYMBOL: return Category::So;
    case U_SPACE_SEPARATOR: return Category::Zs;
    case U_LINE_SEPARATOR: return Category::Zl;
    case U_PARAGRAPH_SEPARATOR: return Category::Zp;
    case U_CONTROL_CHAR: return Category::Cc;
    case U_FORMAT_CHAR: return Category::Cf;
    case U_SURROGATE: return Category::Cs;
    case U_PRIVATE_USE_CHAR: return Category::Co;
    default: return Category::Cn;
  }
}

char GroupOf(Category c) {
  switch (c) {
    case Category::Lu: case Category::Ll: case Category::Lt: case Category::Lm: case Category::Lo: return 'L';
    case Category::Mn: case Category::Mc: case Category::Me: return 'M';
    case Category::Nd: case Category::Nl: case Category::No: return 'N';
    case Category::Pc: case Category::Pd: case Category::Ps: case Category::Pe:
    case Category::Pi: case Category::Pf: case Category::Po: return 'P';
    case Category::Sm: case Category::Sc: case Category::Sk: case Category::So: return 'S';
    case Category::Zs: case Category::Zl: case Category::Zp: return 'Z';
    default: return 'C';
  }
}

bool IsLetter(char32_t cp) { return GroupOf(CategoryOf(cp)) == 'L'; }
bool IsMark(char32_t cp) { return GroupOf(CategoryOf(cp)) == 'M'; }

Script ScriptOf(char32_t cp) {
  if (cp > 0x10FFFF) return Script::Other;
  UErrorCode st = U_ZERO_ERROR;
  const UScriptCode s = uscript_getScript(static_cast<UChar32>(cp), &st);
  if (U_FAILURE(st)) return Script::Other;
  switch (s) {
    case USCRIPT_LATIN: return Script::Latin;
    case USCRIPT_GREEK: return Script::Greek;
    case USCRIPT_CYRILLIC: return Script::Cyrillic;
    case USCRIPT_ARMENIAN: return Script::Armenian;
    case USCRIPT_HEBREW: return Script::Hebrew;
    case USCRIPT_ARABIC: return Script::Arabic;
    case USCRIPT_HAN: return Script::Han;
    case USCRIPT_HIRAGANA: return Script::Hiragana;
    case USCRIPT_KATAKANA: return Script::Katakana;
    default: return Script::Other;
  }
}

}  // namespace vesk::unicode
