// Typing of scalars and the plain-decimal test for integers.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "internal/adapter/yaml/yaml.h"
#include "internal/text/text.h"

namespace vesk::yaml {
namespace {

// Resolve compares tags in this expanded form: !!int is tag:yaml.org,2002:int.
constexpr std::string_view kCore = "tag:yaml.org,2002:";

// Used for messages, so that a failure shows the short form of a core tag. Other tags are shown
// unchanged.
std::string ShortTag(std::string_view tag) {
  if (tag.starts_with(kCore)) return "!!" + std::string(tag.substr(kCore.size()));
  return std::string(tag);
}

bool OneOf(std::string_view s, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (s == w) return true;
  return false;
}

// The empty text counts as null, which makes a key with nothing after it null. Mixed spellings
// such as nULL are not listed and end up as text.
bool IsNull(std::string_view s) { return OneOf(s, {"", "~", "null", "Null", "NULL"}); }

// No value means "not a boolean", which differs from a value of false.
std::optional<bool> AsBool(std::string_view s) {
  if (OneOf(s, {"true", "True", "TRUE", "yes", "Yes", "YES", "on", "On", "ON"})) return true;
  if (OneOf(s, {"false", "False", "FALSE", "no", "No", "NO", "off", "Off", "OFF"})) return false;
  return std::nullopt;
}

int DigitIn(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  // A character that is no digit keeps its -1 here, and a digit too large for the base becomes -1:
  // 9 in base 8 is refused.
  return d < base ? d : -1;
}

// An integer by the rules in the header, or nothing when the text is not
// written as one. A decimal too large for 64 bits reads as a float.
std::optional<Value> AsInteger(std::string_view s) {
  bool neg = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  int base = 10;
  bool prefixed = false;
  std::string_view digits = body;
  if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
    base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
    digits = body.substr(2);
    prefixed = true;
  } else if (body[0] == '0' && body.size() > 1) {
    // A leading zero alone makes the number octal, so 010 reads as 8 and 09 is no integer.
    base = 8;
    digits = body.substr(1);
  } else if (body[0] == '0') {
    return Value{.type = Type::Int, .text = s};
  } else if (body[0] < '1' || body[0] > '9') {
    // The first character after the sign must be a digit, so _1 is refused although underscores
    // are skipped further on.
    return std::nullopt;
  }
  uint64_t m = 0;
  bool overflow = false, any = false;
  for (char c : digits) {
    if (c == '_') continue;
    const int d = DigitIn(c, base);
    if (d < 0) return std::nullopt;
    any = true;
    // Tests before multiplying whether m * base + d would pass the 64-bit maximum. For a last
    // digit of 5 in base 10 the largest m allowed is 1844674407370955161, which gives exactly
    // 18446744073709551615. The loop goes on after an overflow because a later bad character still
    // means the text is no integer.
    if (m > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) overflow = true;
    m = m * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // Octal written 0_ has no digit after its zero and is still 0.
  if (!any && prefixed) return std::nullopt;
  constexpr uint64_t kMaxInt = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (!overflow && !neg && m <= kMaxInt) return Value{.type = Type::Int, .integer = static_cast<int64_t>(m), .text = s};
  // The lowest int64_t has a magnitude one above kMaxInt. It is returned directly, since that
  // magnitude cannot be held as a positive int64_t and then negated.
  if (!overflow && neg && m <= kMaxInt + 1) {
    return Value{.type = Type::Int, .integer = m == kMaxInt + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(m),
                 .text = s};
  }
  if (!overflow && !neg) return Value{.type = Type::Uint, .unsigned_integer = m, .text = s};
  // An oversized hex, octal or binary number does not become a float; AsFloat refuses it as well,
  // so it ends as text.
  if (base != 10 || body[0] == '0') return std::nullopt;
  std::string plain(neg ? "-" : "");
  for (char c : digits)
    if (c != '_') plain += c;
  const auto v = text::ParseFloat(plain);
  const double inf = std::numeric_limits<double>::infinity();
  // When ParseFloat gives nothing, the number reads as infinity with its sign.
  return Value{.type = Type::Float, .real = v ? *v : (neg ? -inf : inf), .text = s};
}

std::optional<Value> AsFloat(std::string_view s) {
  // Compared with the sign still in place, so -.nan is not a number and stays text.
  if (OneOf(s, {".nan", ".NaN", ".NAN"})) return Value{.type = Type::Float, .real = std::numeric_limits<double>::quiet_NaN(), .text = s};
  bool neg = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  const double inf = std::numeric_limits<double>::infinity();
  if (OneOf(body, {".inf", ".Inf", ".INF"})) return Value{.type = Type::Float, .real = neg ? -inf : inf, .text = s};
  // Digits are counted on both sides of the point, so .5 and 5. pass while a lone point does not.
  // A second point ends the loop and is refused below as it is no exponent.
  size_t i = 0, digits = 0;
  bool point = false;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return std::nullopt;
  bool exponent = false;
  if (i < body.size()) {
    if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
    size_t k = i + 1;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    if (!text::IsASCIIDigits(body.substr(k))) return std::nullopt;
    exponent = true;
  }
  if (!point && !exponent) return std::nullopt;
  const auto v = text::ParseFloat(s);
  return Value{.type = Type::Float, .real = v ? *v : (neg ? -inf : inf), .text = s};
}

// The first form that matches wins and text takes the rest, so this step cannot fail; failures
// come from Resolve, for an explicit tag or an alias.
Value Implicit(std::string_view s) {
  if (IsNull(s)) return Value{.type = Type::Null, .text = s};
  if (auto b = AsBool(s)) return Value{.type = Type::Bool, .boolean = *b, .text = s};
  if (auto i = AsInteger(s)) return *i;
  if (auto f = AsFloat(s)) return *f;
  return Value{.type = Type::Text, .text = s};
}

// Places the failure at the node's own line, column and offset.
std::unexpected<Failure> At(const Node& n, std::string problem) {
  Failure f;
  f.problem = std::move(problem);
  f.mark = Mark{n.line, n.column, n.offset};
  return std::unexpected(std::move(f));
}

std::unexpected<Failure> NotAs(const Node& n) {
  return At(n, "cannot read " + text::Quote(n.value) + " as " + ShortTag(n.tag));
}

}  // namespace

std::expected<Value, Failure> Resolve(const Node& n) {
  const std::string_view tag = n.tag;
  const bool core = tag.starts_with(kCore);
  // Stays empty for a tag outside the core set, so a local tag such as !int matches none of the
  // names below.
  const std::string_view name = core ? tag.substr(kCore.size()) : std::string_view();
  switch (n.kind) {
    case Kind::Alias:
      return At(n, "found the alias *" + n.anchor + ", and aliases are not followed");
    case Kind::Mapping:
      if (tag.empty() || tag == "!" || name == "map") return Value{.type = Type::Mapping, .text = {}};
      return At(n, "cannot read a mapping tagged " + ShortTag(tag));
    case Kind::Sequence:
      if (tag.empty() || tag == "!" || name == "seq") return Value{.type = Type::Sequence, .text = {}};
      return At(n, "cannot read a sequence tagged " + ShortTag(tag));
    case Kind::Scalar:
      break;
  }
  const std::string_view s = n.value;
  // Without a tag the quoting decides: plain 010 is typed by its form, while '010' is text.
  if (tag.empty()) return n.style == Style::Plain ? Implicit(s) : Value{.type = Type::Text, .text = s};
  if (tag == "!" || name == "str") return Value{.type = Type::Text, .text = s};
  if (!core || !(name == "null" || name == "bool" || name == "int" || name == "float"))
    return At(n, "cannot read a value tagged " + ShortTag(tag));
  // The style is not looked at here, so an explicit tag reads quoted text too: !!int "12" is the
  // integer 12.
  Value v = Implicit(s);
  // An integer under !!float is converted, so !!float 1 is 1.0. A value too long for a double's
  // precision is rounded.
  if (name == "float" && (v.type == Type::Int || v.type == Type::Uint)) {
    v.real = v.type == Type::Int ? static_cast<double>(v.integer) : static_cast<double>(v.unsigned_integer);
    v.type = Type::Float;
    return v;
  }
  const Type want = name == "null" ? Type::Null : name == "bool" ? Type::Bool : name == "float" ? Type::Float : Type::Int;
  // !!int accepts the unsigned range as well, but not a decimal beyond 64 bits, which Implicit has
  // typed as a float.
  if (v.type == want || (want == Type::Int && v.type == Type::Uint)) return v;
  return NotAs(n);
}

// Stricter than AsInteger: leading zeros, underscores and base prefixes are refused. Size is not
// checked, so a true answer does not mean the number fits 64 bits.
bool PlainDecimal(std::string_view written) {
  std::string_view s = text::TrimSpace(written);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s == "0") return true;
  return !s.empty() && s[0] >= '1' && s[0] <= '9' && text::IsASCIIDigits(s);
}

// Works on the written digits and not on the value: 010 becomes 10, although it reads as 8.
std::string Suggestion(std::string_view written) {
  std::string s;
  for (char c : text::TrimSpace(written))
    if (c != '_') s += c;
  std::string sign;
  if (!s.empty() && s[0] == '+') {
    s.erase(0, 1);
  } else if (!s.empty() && s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  // Tested after the sign is taken off, so +0x1F is caught too. Dropping zeros would not give a
  // decimal number here.
  if (s.size() >= 2 && s[0] == '0' && std::string_view("xXoObB").find(s[1]) != std::string_view::npos)
    return "the same value in ordinary digits";
  const size_t nonzero = s.find_first_not_of('0');
  // Nothing but zeros, or nothing at all, gives 0 without a sign, so -00 becomes 0.
  if (nonzero == std::string::npos) return "0";
  return sign + s.substr(nonzero);
}

}  // namespace vesk::yaml
