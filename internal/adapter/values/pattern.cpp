// The pattern language of sku values: "#" a digit, "?" a capital letter, "*"
// either, any other printable ASCII character (the backslash excepted) as it
// is written. Its check, its seeded draw, and its countable set of values.
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

constexpr char patternDigit = '#';
constexpr char patternLetter = '?';
constexpr char patternEither = '*';
constexpr char patternReserved = '\\';
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kEither = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kFormulaStarts = "=+-@";
constexpr std::string_view kHowToWrite =
    "# for a digit, ? for a capital letter, * for either, and any other printable ASCII character as it is written";

fault::Error refused(std::string message, std::string instead) {
  return fault::New(fault::Kind::Config, std::move(message)).DoInstead(std::move(instead));
}

// One character as a message shows it: escaped as a quoted value is, but
// between single quotes.
std::string quoteCharacter(std::string_view bytes) {
  // The outer quotes that text::Quote adds are cut off and single ones put in their place, while
  // its escapes stay.
  const std::string q = text::Quote(bytes);
  return "'" + q.substr(1, q.size() - 2) + "'";
}

// The suffix ":place:<position>" on the stack.
std::string_view placeSuffix(std::array<char, 32>& room, size_t at) {
  // The result points into room, so it holds only until the next call with the same room. The head
  // is 7 characters and a 64-bit position at most 20 digits, which 32 can hold.
  constexpr std::string_view head = ":place:";
  head.copy(room.data(), head.size());
  const auto end = std::to_chars(room.data() + head.size(), room.data() + room.size(), at).ptr;
  return std::string_view(room.data(), static_cast<size_t>(end - room.data()));
}

}  // namespace

bool PatternTakes(char32_t c) { return c >= 32 && c <= 126 && c != static_cast<char32_t>(patternReserved); }

// An empty result marks a character that stands for itself. The draw and the countable set both
// rely on this to tell literals from places that vary.
std::string_view patternAlphabet(char c) {
  switch (c) {
    case patternDigit:
      return kDigits;
    case patternLetter:
      return kLetters;
    case patternEither:
      return kEither;
    default:
      return {};
  }
}

// The order of the checks matters. The empty test comes first because front() below needs a
// character, and the loop over the runes leaves only printable ASCII, on which patternFits relies
// when it takes bytes for characters.
fault::Status checkPattern(std::string_view text) {
  if (text.empty()) {
    return fault::Fail(refused("the pattern is empty",
                               "write a pattern such as \"\?\?\?-#####\", in quotes. Unquoted in a recipe, a # after a "
                               "space starts a comment, so pattern: ### is read as nothing"));
  }
  if (const size_t n = text::CountRunes(text); n > static_cast<size_t>(PatternLongest)) {
    return fault::Fail(refused("the pattern is " + std::to_string(n) + " characters long, and a pattern takes at most " +
                                   std::to_string(PatternLongest),
                               "shorten it to " + std::to_string(PatternLongest) + " characters or fewer"));
  }
  const std::string quoted = text::Quote(text);
  for (size_t i = 0; i < text.size();) {
    const text::Rune r = text::DecodeRune(text, i);
    const std::string_view bytes = text.substr(i, static_cast<size_t>(r.len));
    // The position moves on before the tests, so the continue below cannot loop on the same rune.
    // The bytes were taken beforehand for the message.
    i += static_cast<size_t>(r.len);
    if (r.valid && PatternTakes(r.cp)) continue;
    if (r.valid && r.cp == static_cast<char32_t>(patternReserved)) {
      return fault::Fail(refused("the pattern " + quoted + " holds a backslash, which a pattern does not take",
                                 "leave the backslash out. A pattern takes " + std::string(kHowToWrite)));
    }
    // Invalid UTF-8 ends up here as well, since the two tests above ask for a valid rune.
    return fault::Fail(refused("the pattern " + quoted + " holds " + quoteCharacter(bytes) +
                                   ", which a pattern does not take",
                               "write it with " + std::string(kHowToWrite)));
  }
  if (text.find_first_of("#?*") == std::string_view::npos) {
    return fault::Fail(refused("the pattern " + quoted + " has no #, ? or *, so every value would be " + quoted,
                               "put # for a digit, ? for a capital letter or * for either where the value should "
                               "change"));
  }
  // Only a literal first character can be one of these, because the three placeholders draw
  // nothing but digits and capital letters.
  if (kFormulaStarts.find(text.front()) != std::string_view::npos) {
    return fault::Fail(refused("the pattern " + quoted + " begins with " + text::Quote(text.substr(0, 1)) +
                                   ", and a spreadsheet opening the data reads a value beginning with = + - or @ as "
                                   "a formula",
                               "begin the pattern with a letter, a digit, #, ? or *"));
  }
  return {};
}

// Each placeholder becomes exactly one character, so all values of a pattern have its length and
// one comparison settles the matter before anything is drawn.
fault::Status patternFits(std::string_view text, const generate::Request& req) {
  const auto length = static_cast<int64_t>(text.size());  // a checked pattern is ASCII
  if (!req.HasMaxLength || length <= req.MaxLength) return {};
  return fault::Fail(refused("every value of the pattern " + text::Quote(text) + " is " + std::to_string(length) +
                                 " characters long, and " + req.At.Field + " accepts " + std::to_string(req.MaxLength),
                             "raise max_length to " + std::to_string(length) +
                                 " or more, or write a shorter pattern"));
}

// out starts as the pattern and is overwritten in place; each character is read once, before its
// own place changes. Positions count literals too, so "AB-##" draws at ":place:3" and ":place:4",
// and each place has a purpose of its own.
std::string drawPattern(const Source& src, const generate::Request& req, std::string_view text) {
  std::string out(text);
  std::array<char, 32> room;
  for (size_t at = 0; at < out.size(); ++at) {
    const std::string_view alphabet = patternAlphabet(out[at]);
    if (alphabet.empty()) continue;
    out[at] = alphabet[static_cast<size_t>(drawAt(src, req, placeSuffix(room, at), static_cast<int64_t>(alphabet.size())))];
  }
  return out;
}

// The size is the product of the alphabet sizes, so "?-##" has 26 * 10 * 10 = 2600 values.
// Literals add nothing. The result is nullopt when the count does not fit an int64_t.
std::optional<generate::Domain> patternDomain(std::string key, std::string_view text) {
  int64_t size = 1;
  for (char c : text) {
    const auto n = static_cast<int64_t>(patternAlphabet(c).size());
    if (n == 0) continue;
    // Dividing first avoids the overflow that multiplying would cause. Eighteen "#" give 10^18,
    // which fits; a nineteenth is turned down here.
    if (std::numeric_limits<int64_t>::max() / n < size) return std::nullopt;
    size *= n;
  }
  generate::Domain d{std::move(key), size, nullptr};
  // The last place changes fastest; no seed is used.
  d.At = [pattern = std::string(text)](int64_t i) {
    std::string out = pattern;
    for (size_t at = out.size(); at-- > 0;) {
      const std::string_view alphabet = patternAlphabet(out[at]);
      if (alphabet.empty()) continue;
      const auto n = static_cast<int64_t>(alphabet.size());
      // Reads i as a number whose digits have the base of their place. For "?-##" and i = 137 the
      // last places take 7 and 3, the 1 left over picks "B", and the value is "B-37". Indexes from
      // 0 to size - 1 give distinct values; larger ones repeat them.
      out[at] = alphabet[static_cast<size_t>(i % n)];
      i /= n;
    }
    return out;
  };
  return d;
}

// The length is checked before the draw, so a pattern longer than the field is refused and never
// cut.
fault::Result<std::string> sku(const Source& src, const generate::Request& req) {
  auto pattern = valueIn(skuPattern, req);
  if (!pattern) return fault::Fail(std::move(pattern.error()));
  if (auto fitsIn = patternFits(*pattern, req); !fitsIn) return fault::Fail(std::move(fitsIn.error()));
  return drawPattern(src, req, *pattern);
}

// Three outcomes: a size of 0 when the pattern is faulty or too long for the field, nullopt when
// the values are too many to count, and otherwise the full set.
std::optional<generate::Domain> skuDomain(const Source&, const generate::Request& req) {
  auto pattern = valueIn(skuPattern, req);
  // An empty countable set tells the engine that producing fails; Produce
  // then reports the pattern's own fault.
  if (!pattern || !patternFits(*pattern, req)) return generate::Domain{"sku", 0, nullptr};
  // The pattern is part of the key, so fields with different patterns get different keys and those
  // with the same pattern get the same one.
  return patternDomain("sku:" + std::string(*pattern), *pattern);
}

}  // namespace vesk::values
