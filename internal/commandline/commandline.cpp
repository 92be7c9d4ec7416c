/*
 * Turns a verb, flags and values into one line of text for a shell. Line collects the parts in
 * call order and quotes values as they are added, and String joins the parts with blanks. Quoting
 * asks bare first, which lets plain words through untouched, and otherwise wraps the value in
 * single quotes by the rule of the chosen shell.
 */
#include "internal/commandline/commandline.h"

#include "internal/text/text.h"

namespace vesk::commandline {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The apostrophe and the four typographic single quotes: PowerShell ends a
// single-quoted word at any of them unless it is doubled.
bool PowerShellQuote(char32_t cp) {
  return cp == U'\'' || cp == U'\u2018' || cp == U'\u2019' || cp == U'\u201A' || cp == U'\u201B';
}

bool BareRune(char32_t cp, bool windows) {
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) return true;
  switch (cp) {
    case '_': case '-': case '.': case '/': case ':': case '=': case '+': case '%':
      return true;
    case '\\':
      return windows;
    default:
      return false;
  }
}

}  // namespace

bool bare(std::string_view value, bool windows) {
  if (!value.empty() && value[0] == '-') return false;
  for (size_t i = 0; i < value.size();) {
    const text::Rune r = text::DecodeRune(value, i);
    if (!r.valid || !BareRune(r.cp, windows)) return false;
    i += static_cast<size_t>(r.len);
  }
  // An empty value skips the loop and counts as bare, so quoteFor returns an empty string and no
  // pair of quotes. Flag and Argument therefore drop empty values before quoting.
  return true;
}

std::string quoteFor(std::string_view value, bool windows) {
  if (bare(value, windows)) return std::string(value);
  std::string out = "'";
  if (windows) {
    for (size_t i = 0; i < value.size();) {
      const text::Rune r = text::DecodeRune(value, i);
      const std::string_view piece = value.substr(i, static_cast<size_t>(r.len));
      out += piece;
      // The rune is added a second time, so it's becomes 'it''s'. An invalid byte is copied once.
      if (r.valid && PowerShellQuote(r.cp)) out += piece;
      i += static_cast<size_t>(r.len);
    }
  } else {
    for (const char c : value) {
      if (c == '\'') {
        // A POSIX single-quoted word cannot hold an apostrophe: close the word, add an escaped
        // apostrophe, open it again.
        out += "'\\''";
      } else {
        out += c;
      }
    }
  }
  out += '\'';
  return out;
}

std::string quote(std::string_view value) { return quoteFor(value, kWindows); }

void Line::Flag(std::string_view name, std::string_view value) {
  if (value.empty()) return;
  // The name goes in unquoted, so it must already be a plain word.
  parts_.emplace_back(name);
  parts_.push_back(quote(value));
}

void Line::Switch(std::string_view name, bool on) {
  if (on) parts_.emplace_back(name);
}

void Line::Argument(std::string_view value) {
  if (!value.empty()) parts_.push_back(quote(value));
}

std::string Line::String() const {
  std::string out = "vesk " + verb_;
  for (const auto& p : parts_) {
    out += ' ';
    out += p;
  }
  return out;
}

Line New(std::string verb) { return Line(std::move(verb)); }

std::string Setting(std::string_view name) { return "--" + std::string(name); }

}  // namespace vesk::commandline
