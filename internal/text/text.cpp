/*
 * Text helpers built around one strict UTF-8 decoder: counting, validating, quoting, trimming,
 * splitting and case mapping step through a string with DecodeRune, and AppendRune is its inverse.
 * Numbers go out through a shared digit extraction that the shortest and plain formatters lay out
 * differently, and come back through parsers that separate malformed text from values out of
 * range. Dates convert to and from a day count relative to 1970-01-01, on which the timestamp
 * formatter relies. The functions keep no state between calls, apart from a locale handle created
 * once on some standard libraries. Several results are views into the caller's string, so that
 * string must outlive them.
 */
#include "internal/text/text.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace vesk::text {

// Decodes the code point that starts at i, which must be less than s.size(). Malformed input
// yields the replacement character with length 1 and valid false, so a caller adding the length
// always moves forward and resumes at the very next byte. For E2 82 AC the three-byte branch gives
// 0x2000 | 0x80 | 0x2C = U+20AC, length 3.
Rune DecodeRune(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c0 = b(i);
  if (c0 < 0x80) return {c0, 1, true};
  const Rune bad{kReplacement, 1, false};
  const size_t left = s.size() - i;
  // Covers stray continuation bytes (80 to BF) and also C0 and C1, which could only start an
  // overlong form of an ASCII character.
  if (c0 < 0xC2) return bad;
  if (c0 < 0xE0) {
    if (left < 2 || (b(i + 1) & 0xC0) != 0x80) return bad;
    return {static_cast<char32_t>(((c0 & 0x1F) << 6) | (b(i + 1) & 0x3F)), 2, true};
  }
  if (c0 < 0xF0) {
    if (left < 3) return bad;
    const unsigned char c1 = b(i + 1), c2 = b(i + 2);
    if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return bad;
    if (c0 == 0xE0 && c1 < 0xA0) return bad;   // overlong
    if (c0 == 0xED && c1 >= 0xA0) return bad;  // surrogate
    return {static_cast<char32_t>(((c0 & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F)), 3, true};
  }
  if (c0 < 0xF5) {
    if (left < 4) return bad;
    const unsigned char c1 = b(i + 1), c2 = b(i + 2), c3 = b(i + 3);
    if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80) return bad;
    if (c0 == 0xF0 && c1 < 0x90) return bad;   // overlong
    if (c0 == 0xF4 && c1 >= 0x90) return bad;  // past U+10FFFF
    return {static_cast<char32_t>(((c0 & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) |
                                  (c3 & 0x3F)),
            4, true};
  }
  return bad;
}

// Moves i forward eight bytes at a time while no byte in the word has its top bit set. It stops at
// the start of the first word holding a non-ASCII byte, or with fewer than eight bytes left, so
// ASCII may still follow the returned index. i must not exceed s.size(), or the unsigned
// subtraction wraps.
size_t SkipASCIIWords(std::string_view s, size_t i) {
  while (s.size() - i >= 8) {
    uint64_t word;
    // memcpy allows the load at an unaligned address; byte order is irrelevant because the mask is
    // the same for every byte.
    std::memcpy(&word, s.data() + i, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
    i += 8;
  }
  return i;
}

// Counts code points, with a malformed byte counting as one. ASCII runs add their byte length
// directly; after a single step by code point the word skip is tried again.
size_t CountRunes(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t past = SkipASCIIWords(s, i);
    n += past - i;
    i = past;
    // The skip can land exactly on the end, for instance with eight ASCII bytes, and s[i] must not
    // be read there.
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : DecodeRune(s, i).len;
    ++n;
  }
  return n;
}

// Byte length of the first n code points, counted as CountRunes counts them. If s has fewer than
// n, the result is s.size(), so it can be used directly as a substr length.
size_t PrefixBytes(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    const auto c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : DecodeRune(s, i).len;
  }
  return i;
}

void AppendRune(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form that DecodeRune would accept, so they
  // are replaced before encoding.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeRune(char32_t cp) {
  std::string s;
  AppendRune(s, cp);
  return s;
}

// Names the UTF-16 or UTF-32 byte order mark that s starts with, or returns an empty view. The
// marks are built with explicit lengths because some contain zero bytes, which would otherwise end
// the literal early.
std::string_view WideMark(std::string_view s) {
  struct Named {
    std::string_view bytes, name;
  };
  // In this order: the UTF-32 marks begin with the UTF-16 ones.
  static constexpr Named marks[] = {
      {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32 little endian"},
      {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32 big endian"},
      {std::string_view("\xFF\xFE", 2), "UTF-16 little endian"},
      {std::string_view("\xFE\xFF", 2), "UTF-16 big endian"},
  };
  for (const Named& m : marks) {
    if (s.starts_with(m.bytes)) return m.name;
  }
  return {};
}

bool ValidUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Rune r = DecodeRune(s, i);
    if (!r.valid) return false;
    i += r.len;
  }
  return true;
}

// Above ASCII, letters, marks, numbers, punctuation and symbols count as printable. Separators do
// not, so U+00A0 is unprintable although the ASCII space is printable; AppendQuoted therefore
// makes unusual spaces visible as escapes.
bool IsPrint(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
  if (cp > 0x10FFFF) return false;
  const uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(cp));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

namespace {
constexpr char kHex[] = "0123456789abcdef";

// Writes exactly the given number of hex digits, highest first, padding with zeros and dropping
// higher bits.
void AppendHex(std::string& out, uint32_t v, int digits) {
  for (int k = digits - 1; k >= 0; --k) out.push_back(kHex[(v >> (4 * k)) & 0xF]);
}
}  // namespace

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    const Rune r = DecodeRune(s, i);
    if (!r.valid) {
      out += "\\x";
      // The raw byte is taken from s, since r.cp holds just the replacement character here.
      AppendHex(out, static_cast<unsigned char>(s[i]), 2);
      i += 1;
      continue;
    }
    i += r.len;
    const char32_t c = r.cp;
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (IsPrint(c)) {
      AppendRune(out, c);
      continue;
    }
    switch (c) {
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (c < 0x80) {
      out += "\\x";
      AppendHex(out, c, 2);
    } else if (c < 0x10000) {
      out += "\\u";
      AppendHex(out, c, 4);
    } else {
      out += "\\U";
      AppendHex(out, c, 8);
    }
  }
  out.push_back('"');
}

std::string Quote(std::string_view s) {
  std::string out;
  // Exact when nothing needs escaping; escapes make the string grow beyond it.
  out.reserve(s.size() + 2);
  AppendQuoted(out, s);
  return out;
}

bool IsSpace(char32_t cp) {
  switch (cp) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Returns a view into s. A malformed byte is not a space, so trimming stops at it from either
// side.
std::string_view TrimSpace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    const Rune r = DecodeRune(s, start);
    if (!r.valid || !IsSpace(r.cp)) break;
    start += r.len;
  }
  size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t k = end - 1;
    while (k > start && end - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    const Rune r = DecodeRune(s, k);
    // The length check catches stray continuation bytes. In a space followed by a lone byte 80,
    // the step back can reach the space, but its length of 1 does not extend to end, so the pair
    // is kept.
    if (!r.valid || k + r.len != end || !IsSpace(r.cp)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

// Splits on runs of white space and returns views into s, never empty ones; blank input gives an
// empty vector. start is npos while between fields. For " a  b", start becomes 1, the space at 2
// closes "a", the next space does nothing, and "b" is closed after the loop.
std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    const Rune r = DecodeRune(s, i);
    const bool space = r.valid && IsSpace(r.cp);
    if (space && start != std::string_view::npos) {
      out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += r.len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

char32_t ToUpper(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  // ICU's simple mapping turns one code point into one code point, so a letter whose upper case is
  // a sequence, such as U+00DF, stays as it is.
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
}

char32_t ToLower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
}

namespace {
// Applies map to each valid code point and copies malformed bytes through unchanged. The output
// may differ in length from s, since a mapped code point can need another number of bytes.
template <class Map>
std::string MapRunes(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Rune r = DecodeRune(s, i);
    if (r.valid) {
      AppendRune(out, map(r.cp));
    } else {
      out.push_back(s[i]);
    }
    i += r.len;
  }
  return out;
}
}  // namespace

std::string ToUpper(std::string_view s) {
  // The lambda selects the code point overload; the bare name ToUpper is overloaded and could not
  // be deduced as a template argument.
  return MapRunes(s, [](char32_t c) { return ToUpper(c); });
}

std::string ToLower(std::string_view s) {
  return MapRunes(s, [](char32_t c) { return ToLower(c); });
}

// Changes the first code point alone and copies the rest byte for byte. A malformed first byte
// returns s unchanged.
std::string UpperFirst(std::string_view s) {
  if (s.empty()) return {};
  const Rune r = DecodeRune(s, 0);
  if (!r.valid) return std::string(s);
  std::string out;
  AppendRune(out, ToUpper(r.cp));
  out.append(s.substr(r.len));
  return out;
}

bool IsASCIIDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

// Shortest round-trip digits of a finite, non-zero |v| and the decimal
// exponent of the first digit: v = 0.d1d2... x 10^(exp+1).
struct Digits {
  // Not null-terminated; n gives the number of digits in use.
  char d[32];
  int n = 0;
  int exp = 0;
};

// Without a precision, to_chars writes the fewest digits that read back as the same double, at
// most 17, so both buffers are ample. 1250 prints as 1.25e+03 and yields digits 125, n 3, exp 3.
// The sign is dropped, and callers write it themselves.
Digits ShortestDigits(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  Digits out;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') out.d[out.n++] = *p;
  // p at 'e'
  int e = 0;
  // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, e);
  out.exp = e;
  return out;
}

// Handles the values ShortestDigits does not take: NaN, the infinities and zero. Returns true when
// out holds the finished text, sign included.
bool Special(double v, std::string& out) {
  if (std::isnan(v)) {
    out = "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out = v > 0 ? "+Inf" : "-Inf";
    return true;
  }
  if (v == 0) {
    out = std::signbit(v) ? "-0" : "0";
    return true;
  }
  return false;
}

// Lays the digits out without an exponent. With digits 125, exp -3 gives dp -2 and 0.00125; exp 1
// gives dp 2 and 12.5; exp 3 gives dp 4 and 1250, the last zero being padding.
void AppendPlainDigits(std::string& out, const Digits& g) {
  // Integer part.
  const int dp = g.exp + 1;  // digits before the point
  if (dp <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-dp), '0');
    out.append(g.d, g.n);
    return;
  }
  for (int k = 0; k < dp; ++k) out.push_back(k < g.n ? g.d[k] : '0');
  if (g.n > dp) {
    out.push_back('.');
    out.append(g.d + dp, g.n - dp);
  }
}

}  // namespace

std::string FormatShortestG(double v) {
  std::string out;
  if (Special(v, out)) return out;
  const Digits g = ShortestDigits(v);
  if (v < 0) out.push_back('-');
  // Exponents from -4 to 5 print plainly, so 999999 stays as it is while 1250000 becomes 1.25e+06.
  // The exponent has at least two digits.
  if (g.exp < -4 || g.exp >= 6) {
    out.push_back(g.d[0]);
    if (g.n > 1) {
      out.push_back('.');
      out.append(g.d + 1, g.n - 1);
    }
    out.push_back('e');
    int e = g.exp;
    out.push_back(e < 0 ? '-' : '+');
    if (e < 0) e = -e;
    if (e < 10) out.push_back('0');
    out += std::to_string(e);
    return out;
  }
  AppendPlainDigits(out, g);
  return out;
}

// Like FormatShortestG but without exponent notation at any size, so 1e21 is written as a 1 and 21
// zeros.
std::string FormatPlain(double v) {
  std::string out;
  if (Special(v, out)) return out;
  const Digits g = ShortestDigits(v);
  if (v < 0) out.push_back('-');
  AppendPlainDigits(out, g);
  return out;
}

std::string FormatFixed(double v, int places) {
  std::string out;
  if (std::isnan(v) || std::isinf(v)) {
    Special(v, out);
    return out;
  }
  // The largest double has 309 digits before the point, so with a sign and a point there is room
  // for 89 places whatever the value. Beyond the buffer to_chars reports an error and the result
  // is an empty string.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
  if (res.ec != std::errc{}) return {};
  return std::string(buf, res.ptr);
}

// Accepts decimal digits alone: no sign, no spaces, not empty. Leading zeros are fine.
// 18446744073709551616, one past the maximum, is Range rather than Syntax.
std::expected<uint64_t, NumError> ParseUint(std::string_view s) {
  if (!IsASCIIDigits(s)) return std::unexpected(NumError::Syntax);
  uint64_t v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec == std::errc::result_out_of_range) return std::unexpected(NumError::Range);
  if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) return std::unexpected(NumError::Syntax);
  return v;
}

// Strips one optional sign and parses the magnitude as unsigned, so a second sign is a syntax
// error from ParseUint.
std::expected<int64_t, NumError> ParseInt(std::string_view s) {
  bool neg = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  auto u = ParseUint(body);
  if (!u) return std::unexpected(u.error());
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (neg) {
    if (*u > kMax + 1) return std::unexpected(NumError::Range);
    // The magnitude 9223372036854775808 is valid only with a minus sign and does not fit int64_t
    // before negation, so the minimum is returned directly.
    return *u == kMax + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(*u);
  }
  if (*u > kMax) return std::unexpected(NumError::Range);
  return static_cast<int64_t>(*u);
}

namespace {
// Compares without regard to ASCII case; other bytes must match exactly.
bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}
}  // namespace

namespace {

// The text of a decimal number as a double, correctly rounded. libc++ before
// 17 has no from_chars for floating point; strtod in the C locale rounds the
// same way and says ERANGE where from_chars says out of range.
std::from_chars_result fromChars(std::string_view body, double& v) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // strtod needs a terminated string, which a view does not promise. The end pointer is later
  // mapped back from the copy to the same offset in body.
  const std::string copy(body);
  char* end = nullptr;
  errno = 0;
  const double got = ::strtod_l(copy.c_str(), &end, c);
  const char* ptr = body.data() + (end - copy.c_str());
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  v = got;
  return {ptr, std::errc{}};
#else
  return std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
#endif
}

}  // namespace

// Accepts an optional sign, then inf, infinity or nan in any case, or a decimal number. The syntax
// is checked by hand before converting, because strtod on its own would also take leading spaces
// and hexadecimal. "1." and ".5" pass; "." and "1e" do not.
std::expected<double, NumError> ParseFloat(std::string_view s) {
  bool neg = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (EqualFold(body, "inf") || EqualFold(body, "infinity")) {
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (EqualFold(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Digits, at most one point, at least one digit, then an optional exponent.
  size_t i = 0, digits = 0;
  bool point = false;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::unexpected(NumError::Syntax);
  if (i < body.size()) {
    if (body[i] != 'e' && body[i] != 'E') return std::unexpected(NumError::Syntax);
    size_t k = i + 1;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    // k may equal body.size(), as in "1e"; substr then gives an empty view, which IsASCIIDigits
    // rejects.
    if (!IsASCIIDigits(body.substr(k))) return std::unexpected(NumError::Syntax);
  }
  double v = 0;
  auto res = fromChars(body, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; only overflow is out of range.
    bool nonzero = false;
    for (size_t k = 0; k < i; ++k)
      if (body[k] >= '1' && body[k] <= '9') nonzero = true;
    if (!nonzero) return neg ? -0.0 : 0.0;
    // Tell overflow from underflow by the sign of the exponent's effect.
    const size_t e = body.find_first_of("eE");
    const bool negExp = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    if (negExp) return neg ? -0.0 : 0.0;
    return std::unexpected(NumError::Range);
  }
  if (res.ec != std::errc{} || res.ptr != body.data() + body.size()) return std::unexpected(NumError::Syntax);
  // The sign was removed before conversion, so it is put back here; "-0" gives negative zero.
  return neg ? -v : v;
}

// 2000 is a leap year and 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero for an impossible month means no day number can be valid in it, and keeps the table index
  // in range.
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01, negative before it. Years are counted from March, so the leap day falls at
// the end, and grouped into eras of 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4,
// yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(Date d) {
  // Howard Hinnant's days_from_civil.
  int64_t y = d.year;
  const int64_t m = d.month;
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down, which keeps
  // yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months become 0 for March to 11 for February. Five months from March have 153 days, and the
  // rounding reproduces the 31 and 30 day pattern: 1 April gives (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras.
Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year. The last term matters on the
  // final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give
  // 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year that began before them, so they move to
  // the next calendar year.
  return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Takes exactly YYYY-MM-DD. A wrong shape is Syntax, while a well-formed date missing from the
// calendar is Range: 2023-02-29 fails that way and 2024-02-29 passes.
std::expected<Date, NumError> ParseISODate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::unexpected(NumError::Syntax);
  const auto ys = s.substr(0, 4), ms = s.substr(5, 2), ds = s.substr(8, 2);
  if (!IsASCIIDigits(ys) || !IsASCIIDigits(ms) || !IsASCIIDigits(ds)) return std::unexpected(NumError::Syntax);
  Date d{(ys[0] - '0') * 1000 + (ys[1] - '0') * 100 + (ys[2] - '0') * 10 + (ys[3] - '0'),
         (ms[0] - '0') * 10 + (ms[1] - '0'), (ds[0] - '0') * 10 + (ds[1] - '0')};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month))
    return std::unexpected(NumError::Range);
  return d;
}

namespace {
// Writes the last two decimal digits of a non-negative v, zero-padded: 7 becomes 07. Higher digits
// are dropped, so the four-digit form below holds years 0 to 9999.
void Append2(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}
void Append4(std::string& out, int v) {
  Append2(out, v / 100);
  Append2(out, v % 100);
}
}  // namespace

std::string FormatISODate(Date d) {
  std::string out;
  Append4(out, d.year);
  out.push_back('-');
  Append2(out, d.month);
  out.push_back('-');
  Append2(out, d.day);
  return out;
}

// Formats t in UTC. With nanos set, a non-zero fraction is added without trailing zeros; otherwise
// the fraction is dropped.
std::string FormatRFC3339(TimePoint t, bool nanos) {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  int64_t secs = ns / 1'000'000'000;
  int64_t frac = ns % 1'000'000'000;
  // Remainders of negative values are negative, so both divisions are corrected to round down. One
  // nanosecond before the epoch gives secs -1 and frac 999999999, then days -1 and rem 86399:
  // 1969-12-31T23:59:59.999999999Z.
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  std::string out = FormatISODate(CivilFromDays(days));
  out.push_back('T');
  Append2(out, static_cast<int>(rem / 3600));
  out.push_back(':');
  Append2(out, static_cast<int>(rem / 60 % 60));
  out.push_back(':');
  Append2(out, static_cast<int>(rem % 60));
  if (nanos && frac != 0) {
    char buf[10];
    // Filled from the right, so leading zeros of the fraction survive. Half a second is 500000000,
    // trimmed to .5; as frac is not zero, at least one digit remains after the point.
    for (int k = 8; k >= 0; --k) {
      buf[k] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    int n = 9;
    while (n > 0 && buf[n - 1] == '0') --n;
    out.push_back('.');
    out.append(buf, n);
  }
  out.push_back('Z');
  return out;
}

}  // namespace vesk::text
