/*
 * Translates between a request and the forms the file dialogs take: sorts become named types and a
 * default extension, text loses its 0 characters, a window number becomes a portal parent, and a
 * file address comes back as a path. The functions share no state and can be called in any order.
 */
#include "internal/adapter/chooser/chooser.h"

#include <cctype>
#include <cstdio>

namespace vesk::chooser {

namespace {
// The catch-all pattern. "*.*" on Windows matches every file; a glob
// elsewhere must be "*", or names without a dot would be hidden.
#ifdef _WIN32
constexpr std::string_view everyFile = "*.*";
#else
constexpr std::string_view everyFile = "*";
#endif
constexpr std::string_view patternSeparator = ";";
}  // namespace

std::string extensionOfPattern(std::string_view pattern) {
  if (!pattern.starts_with("*.")) return {};
  // "*.json" leaves "json"; a bare "*." leaves an empty string, which also means no extension.
  const std::string_view rest = pattern.substr(2);
  if (rest.find_first_of("*?.") != std::string_view::npos) return {};
  return std::string(rest);
}

std::string extensionOf(const std::vector<Sort>& sorts) {
  if (sorts.empty() || sorts.front().Patterns.empty()) return {};
  return extensionOfPattern(sorts.front().Patterns.front());
}

std::vector<FileType> typesOf(const std::vector<Sort>& sorts, std::string_view everything) {
  std::vector<FileType> types;
  for (const auto& sort : sorts) {
    if (sort.Patterns.empty()) continue;
    std::string joined;
    for (const auto& p : sort.Patterns) {
      if (!joined.empty()) joined += patternSeparator;
      joined += p;
    }
    // {"Text", {"*.csv", "*.tsv"}} is shown as "Text (*.csv;*.tsv)", while its patterns stay
    // separate.
    types.push_back({sort.Name + " (" + joined + ")", sort.Patterns});
  }
  if (types.empty()) return types;
  types.push_back({std::string(everything) + " (" + std::string(everyFile) + ")", {std::string(everyFile)}});
  return types;
}

// Drops 0 characters, at which C strings end: "a\0b" becomes "ab" instead of being cut to "a".
std::string encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

std::optional<std::string> PathOfFileURI(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
  }
  std::string_view rest = uri.substr(scheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest = rest.substr(slash);
  std::string path;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    // A bare '?' or '#' ends the path part; as characters of a name they arrive as %3F and %23.
    if (rest[i] == '?' || rest[i] == '#') break;
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must lie inside the text, so "/bad%2" is refused before reading past its end.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex(rest[i + 1]), lo = hex(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    // A 0 inside a path would cut it short in system calls and name another file.
    if (c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  return path;
}

std::string parentWindow(uintptr_t parent) {
  if (parent == 0) return {};
  // "x11:", at most 16 hex digits and the closing 0 take 21 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "x11:%lx", static_cast<unsigned long>(parent));
  return buf;
}

}  // namespace vesk::chooser
