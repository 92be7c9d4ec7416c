// E-mail addresses made from the row's names, or from names drawn for the
// address alone, in one of five shapes, at one of three documentation
// domains, cut to the field's limit.
#include <array>
#include <cstdio>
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
// that carries only the coordinate.
fault::Result<std::string> nameFor(const Source& src, const generate::Request& req, std::string_view role,
                                   listed from, std::string_view part) {
  if (const std::string* agreed = req.Agrees.Find(role)) return *agreed;
  generate::Request bare;
  bare.At = req.At;
  auto l = from(src, bare);
  if (!l) return fault::Fail(std::move(l.error()));
  const int64_t at = drawAt(src, req, part, static_cast<int64_t>(l->entries.size()));
  return std::string(l->entries[static_cast<size_t>(at)]);
}

std::string localPart(const std::string& given, const std::string& surname, int64_t shape) {
  if (given.empty()) return surname.empty() ? "user" : surname;
  if (surname.empty()) return given;
  switch (shape) {
    case shapeDotted:
      return given + "." + surname;
    case shapeInitial:
      return given.substr(0, 1) + surname;
    case shapeJoined:
      return given + surname;
    case shapeUnderline:
      return given + "_" + surname;
    default:
      return surname + "." + given;
  }
}

fault::Result<std::string> fitAddress(std::string local, std::string_view domain, const generate::Request& req) {
  if (req.HasMaxLength) {
    if (req.MaxLength < emailShortest) {
      return fault::Fail(fault::New(fault::Kind::Config,
                                    "an email address here is at least " + std::to_string(emailShortest) +
                                        " characters, one letter, the at sign and a domain such as " +
                                        std::string(kDomains[0]) + ", and " + req.At.Field + " accepts " +
                                        std::to_string(req.MaxLength))
                             .DoInstead("raise max_length to " + std::to_string(emailShortest) + " or more"));
    }
    const auto room = static_cast<size_t>(req.MaxLength) - 1 - domain.size();
    if (local.size() > room) {
      local.resize(room);
      while (!local.empty() && (local.back() == '.' || local.back() == '_')) local.pop_back();
    }
  }
  local.push_back('@');
  local.append(domain);
  return local;
}

}  // namespace

std::span<const std::string_view> emailDomains() { return kDomains; }

namespace {

std::string asciiNameOf(std::string_view name);

}  // namespace

std::string asciiName(std::string_view name) {
  // Names repeat from row to row and their plain form takes a Unicode
  // decomposition, so each thread keeps the forms it has made, one per slot
  // of a table its hash picks: a look-up is one hash and one comparison.
  struct kept {
    std::string name, plain;
    bool used = false;
  };
  // A plain ASCII name is only lowered and filtered, which costs less than
  // the kept table's cache misses.
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return asciiNameOf(name);
  thread_local std::vector<kept> made(kKeptNames);
  kept& k = made[std::hash<std::string_view>{}(name) & (kKeptNames - 1)];
  if (k.used && k.name == name) return k.plain;
  k.plain = asciiNameOf(name);
  k.name.assign(name);
  k.used = true;
  return k.plain;
}

namespace {

std::string asciiNameOf(std::string_view name) {
  std::string out;
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // Decomposing plain ASCII changes nothing; skip the two copies.
    for (char c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (keptASCII(c)) out.push_back(c);
    }
    return out;
  }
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

fault::Result<std::string> email(const Source& src, const generate::Request& req) {
  auto given = nameFor(src, req, provider::kRoleGivenName, firstNames, ":given");
  if (!given) return given;
  auto surname = nameFor(src, req, provider::kRoleSurname, lastNames, ":surname");
  if (!surname) return surname;

  const int64_t shape = drawAt(src, req, ":shape", shapeCount);
  std::string local = localPart(asciiName(*given), asciiName(*surname), shape);
  if (drawAt(src, req, ":numbered", 2) == 1) {
    char number[3];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(drawAt(src, req, ":number", 100)));
    local.append(number, 2);
  }
  const std::string_view domain = kDomains[static_cast<size_t>(drawAt(src, req, ":domain", kDomains.size()))];
  return fitAddress(std::move(local), domain, req);
}

}  // namespace vesk::values
