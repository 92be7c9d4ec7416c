#include "internal/adapter/unicode/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// ICU puts the combining marks of a segment in order one insertion at a
// time, so a segment of many marks out of order costs the square of its
// length. A segment longer than this is decomposed and ordered here, by a
// counting sort on the combining classes, and only handed to ICU in order,
// where composing it is linear.
constexpr size_t kLongSegment = 32;

void AppendByICU(const icu::Normalizer2& n, std::string_view piece, std::string& out) {
  if (piece.empty()) return;
  UErrorCode st = U_ZERO_ERROR;
  icu::StringByteSink<std::string> sink(&out);
  n.normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), sink, nullptr, st);
  if (U_FAILURE(st)) out += piece;  // only on exhausted memory; keep the text rather than lose it
}

// Whether valid UTF-8 may hold a segment longer than kLongSegment: every
// character after a segment's first is at U+0300 or above, whose UTF-8 leads
// with 0xCC or more, and continuation bytes stay below that.
bool MayRunLong(std::string_view piece) {
  size_t high = 0;
  for (const char c : piece) high += static_cast<unsigned char>(c) >= 0xCC ? 1 : 0;
  return high >= kLongSegment;
}

// The full canonical decomposition of a segment, its marks in canonical order.
std::string Decomposed(std::string_view segment) {
  const icu::Normalizer2& nfd = Of(Form::NFD);
  std::vector<char32_t> cps;
  cps.reserve(segment.size());
  icu::UnicodeString d;
  for (size_t i = 0; i < segment.size();) {
    const text::Rune r = text::DecodeRune(segment, i);
    i += static_cast<size_t>(r.len);
    if (!nfd.getDecomposition(static_cast<UChar32>(r.cp), d)) {
      cps.push_back(r.cp);
      continue;
    }
    for (int32_t k = 0; k < d.length();) {
      const UChar32 c = d.char32At(k);
      cps.push_back(static_cast<char32_t>(c));
      k += U16_LENGTH(c);
    }
  }
  // Each run of non-starters sorted by class, stably: the canonical order.
  std::vector<uint8_t> classes(cps.size());
  for (size_t k = 0; k < cps.size(); ++k) classes[k] = nfd.getCombiningClass(static_cast<UChar32>(cps[k]));
  std::vector<char32_t> sorted;
  for (size_t from = 0; from < cps.size();) {
    if (classes[from] == 0) {
      ++from;
      continue;
    }
    size_t to = from;
    while (to < cps.size() && classes[to] != 0) ++to;
    if (to - from > 1) {
      std::array<size_t, 257> at{};
      for (size_t k = from; k < to; ++k) ++at[classes[k] + 1u];
      for (size_t c = 1; c < at.size(); ++c) at[c] += at[c - 1];
      sorted.resize(to - from);
      for (size_t k = from; k < to; ++k) sorted[at[classes[k]]++] = cps[k];
      std::copy(sorted.begin(), sorted.end(), cps.begin() + static_cast<std::ptrdiff_t>(from));
    }
    from = to;
  }
  std::string out;
  out.reserve(cps.size() * 2);
  for (const char32_t cp : cps) text::AppendRune(out, cp);
  return out;
}

// A stretch of valid UTF-8 in the form: by ICU as a whole unless it holds a
// long segment, which is split off at the boundaries around it.
void AppendNormalized(Form form, std::string_view piece, std::string& out) {
  const icu::Normalizer2& n = Of(form);
  if (!MayRunLong(piece)) {
    AppendByICU(n, piece, out);
    return;
  }
  size_t flushed = 0;
  for (size_t i = 0; i < piece.size();) {
    const size_t start = i;
    i += static_cast<size_t>(text::DecodeRune(piece, i).len);
    size_t count = 1;
    while (i < piece.size()) {
      if (static_cast<unsigned char>(piece[i]) < 0x80) break;  // ASCII always begins a segment
      const text::Rune r = text::DecodeRune(piece, i);
      if (n.hasBoundaryBefore(static_cast<UChar32>(r.cp))) break;
      i += static_cast<size_t>(r.len);
      ++count;
    }
    if (count <= kLongSegment) continue;
    AppendByICU(n, piece.substr(flushed, start - flushed), out);
    const std::string decomposed = Decomposed(piece.substr(start, i - start));
    if (form == Form::NFD) {
      out += decomposed;
    } else {
      AppendByICU(n, decomposed, out);
    }
    flushed = i;
  }
  AppendByICU(n, piece.substr(flushed), out);
}

}  // namespace

std::string Normalize(Form form, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  EachStretch(text, [&](std::string_view piece, bool valid) {
    if (valid) {
      AppendNormalized(form, piece, out);
    } else {
      out += piece;
    }
    return true;
  });
  return out;
}

bool IsNormalized(Form form, std::string_view text) {
  const icu::Normalizer2& n = Of(form);
  return EachStretch(text, [&](std::string_view piece, bool valid) {
    if (!valid) return true;
    // ICU's own test orders a long segment the slow way too.
    if (MayRunLong(piece)) {
      std::string normal;
      AppendNormalized(form, piece, normal);
      return normal == piece;
    }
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
