// E-mail addresses made from the row's names, or from names drawn for the
// address alone, in one of five shapes, at one of three documentation
// domains, cut to the field's limit.
#include <algorithm>
#include <array>
#include <string>
#include <functional>
#include <vector>

#include "internal/adapter/unicode/unicode.h"
#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

// Second-level domains RFC 2606 reserves; the first is named in the message
// on too short a limit.
constexpr std::array<std::string_view, 3> kDomains = {"example.com", "example.net", "example.org"};
static_assert(emailShortest == 2 + 11);

enum shape : int64_t { shapeDotted, shapeInitial, shapeJoined, shapeUnderline, shapeReversed, shapeCount };

// Letters that decompose to no plain letter, written plainly instead.
struct plain {
  char32_t letter;
  std::string_view written;
};
constexpr std::array<plain, 8> kPlainLetters = {{
    {U'\u0142', "l"},   // ł
    {U'\u0111', "d"},   // đ
    {U'\u00F8', "o"},   // ø
    {U'\u0131', "i"},   // ı
    {U'\u00DF', "ss"},  // ß
    {U'\u00E6', "ae"},  // æ
    {U'\u0153', "oe"},  // œ
    {U'\u00FE', "th"},  // þ
}};

// The most plain forms of names one thread keeps; a power of two.
constexpr size_t kKeptNames = 1 << 13;

bool keptASCII(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A name from the row's agreement as it is, else one drawn at the purpose
// with part appended, from the unfitted list the source gives a request
// that carries only the coordinate. The view lives as long as the request
// and the embedded lists.
fault::Result<std::string_view> nameFor(const Source& src, const generate::Request& req, std::string_view role,
                                        listed from, std::string_view part) {
  if (const std::string* agreed = req.Agrees.Find(role)) return std::string_view(*agreed);
  generate::Request bare;
  bare.At = req.At;
  auto l = from(src, bare);
  if (!l) return fault::Fail(std::move(l.error()));
  const int64_t at = drawAt(src, req, part, static_cast<int64_t>(l->entries.size()));
  return l->entries[static_cast<size_t>(at)];
}

// out holds the plain given name (its first `given` bytes) and then the
// plain surname; they are put in the shape's order around its separator.
void shapeLocalPart(std::string& out, size_t given, int64_t shape) {
  const size_t surname = out.size() - given;
  if (given == 0) {
    if (surname == 0) out.assign("user");
    return;
  }
  if (surname == 0) return;
  switch (shape) {
    case shapeDotted:
      out.insert(given, 1, '.');
      return;
    case shapeInitial:
      out.erase(1, given - 1);
      return;
    case shapeJoined:
      return;
    case shapeUnderline:
      out.insert(given, 1, '_');
      return;
    default:
      std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(given), out.end());
      out.insert(surname, 1, '.');
      return;
  }
}

fault::Status roomForAnAddress(const generate::Request& req) {
  if (req.HasMaxLength && req.MaxLength < emailShortest) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  "an email address here is at least " + std::to_string(emailShortest) +
                                      " characters, one letter, the at sign and a domain such as " +
                                      std::string(kDomains[0]) + ", and " + req.At.Field + " accepts " +
                                      std::to_string(req.MaxLength))
                           .DoInstead("raise max_length to " + std::to_string(emailShortest) + " or more"));
  }
  return {};
}

// Cuts the local part in out to what the limit leaves beside the domain,
// then adds the at sign and the domain. The limit is one roomForAnAddress
// let pass.
void fitAddress(std::string& out, std::string_view domain, const generate::Request& req) {
  if (req.HasMaxLength) {
    const auto room = static_cast<size_t>(req.MaxLength) - 1 - domain.size();
    if (out.size() > room) {
      out.resize(room);
      while (!out.empty() && (out.back() == '.' || out.back() == '_')) out.pop_back();
    }
  }
  out.push_back('@');
  out.append(domain);
}

}  // namespace

std::span<const std::string_view> emailDomains() { return kDomains; }

namespace {

// Decomposing plain ASCII changes nothing, so such a name is only lowered
// and filtered, in one pass through the room out is given; false, with out
// as it was, at the first byte past ASCII.
bool appendedAsASCII(std::string& out, std::string_view name) {
  const size_t at = out.size();
  bool ascii = true;
  out.resize_and_overwrite(at + name.size(), [&](char* p, size_t) {
    char* w = p + at;
    for (char c : name) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        return at;
      }
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (keptASCII(c)) *w++ = c;
    }
    return static_cast<size_t>(w - p);
  });
  return ascii;
}

// The plain form of a name that is not plain ASCII.
std::string asciiNameOf(std::string_view name) {
  std::string out;
  const std::string split = unicode::Normalize(unicode::Form::NFD, text::ToLower(name));
  for (size_t i = 0; i < split.size();) {
    const text::Rune r = text::DecodeRune(split, i);
    i += static_cast<size_t>(r.len);
    if (r.cp < 0x80) {
      if (keptASCII(static_cast<char>(r.cp))) out.push_back(static_cast<char>(r.cp));
      continue;
    }
    for (const plain& p : kPlainLetters) {
      if (p.letter == r.cp) {
        out.append(p.written);
        break;
      }
    }
  }
  return out;
}

}  // namespace

void appendAsciiName(std::string& out, std::string_view name) {
  // A plain ASCII name costs less to filter than the kept table's cache misses.
  if (appendedAsASCII(out, name)) return;
  // Names repeat from row to row and their plain form takes a Unicode
  // decomposition, so each thread keeps the forms it has made, one per slot
  // of a table its hash picks: a look-up is one hash and one comparison.
  struct kept {
    std::string name, plain;
    bool used = false;
  };
  thread_local std::vector<kept> made(kKeptNames);
  kept& k = made[std::hash<std::string_view>{}(name) & (kKeptNames - 1)];
  if (!k.used || k.name != name) {
    k.plain = asciiNameOf(name);
    k.name.assign(name);
    k.used = true;
  }
  out.append(k.plain);
}

std::string asciiName(std::string_view name) {
  std::string out;
  appendAsciiName(out, name);
  return out;
}

fault::Status emailInto(const Source& src, const generate::Request& req, room&, std::string& out) {
  auto given = nameFor(src, req, provider::kRoleGivenName, firstNames, ":given");
  if (!given) return fault::Fail(std::move(given.error()));
  auto surname = nameFor(src, req, provider::kRoleSurname, lastNames, ":surname");
  if (!surname) return fault::Fail(std::move(surname.error()));

  // Checked before out is touched, after the names, whose failure comes first.
  if (auto s = roomForAnAddress(req); !s) return s;

  const int64_t shape = drawAt(src, req, ":shape", shapeCount);
  out.clear();
  appendAsciiName(out, *given);
  const size_t givenLength = out.size();
  appendAsciiName(out, *surname);
  shapeLocalPart(out, givenLength, shape);
  if (drawAt(src, req, ":numbered", 2) == 1) {
    // "%02d" of a number below 100.
    const auto number = static_cast<int>(drawAt(src, req, ":number", 100));
    out.push_back(static_cast<char>('0' + number / 10));
    out.push_back(static_cast<char>('0' + number % 10));
  }
  const std::string_view domain = kDomains[static_cast<size_t>(drawAt(src, req, ":domain", kDomains.size()))];
  fitAddress(out, domain, req);
  return {};
}

}  // namespace vesk::values
