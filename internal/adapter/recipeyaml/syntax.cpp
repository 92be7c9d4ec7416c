// The YAML reader's refusals, reworded for people who write recipes by hand.
#include <re2/re2.h>

#include <array>
#include <charconv>
#include <optional>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

constexpr std::string_view kGeneralHint = "check the indentation and that every key ends with a colon";

struct Said {
  std::string_view clause;
  std::string_view hint;
};

// What a recipe's syntax problem says, by condition.
constexpr std::array<Said, 10> syntaxSaid = {{
    {"a quotation mark opened here is never closed",
     "end the value with the same quotation mark it begins with, on the same line"},
    {"an apostrophe opened here is never closed",
     "end the value with the same apostrophe it begins with, on the same line"},
    {"it is indented with a tab", "indent with spaces, two for each level"},
    {"it has a colon YAML cannot place",
     "a key with a value on its line cannot have keys indented under it, and a value with a colon in it goes in "
     "quotation marks"},
    {"it adds to a key that already has its value",
     "start each key on a line of its own, and indent lines under a key only when it has no value on its own line"},
    {"it does not line up with the lines above it",
     "indent it with as many spaces as the keys beside it, and start each key on a line of its own"},
    {"it is a list item among keys", "write it as a key with a colon, or move it under a key that holds a list"},
    {"its key has no colon after it", "end the key with a colon, as in entities:"},
    {"a { opened here is never closed", "close it with } before the end of the value"},
    {"a [ opened here is never closed", "close it with ] before the end of the value"},
}};

// How libyaml's failure is told apart beyond its words, read off the text.
enum class Test : uint8_t {
  None,
  OpenedWithQuote,       // the construct began at a "
  OpenedWithApostrophe,  // the construct began at a '
  AtTab,                 // the failure points at a tab
  IndentedDeeper,        // first on its line, indented deeper than the line above
  DashAtMapping,         // a list dash, first on its line, in the mapping's column
  FirstOnLine,           // first on its line
};

// libyaml's conditions, searched top to bottom; the first match gives the
// row of syntaxSaid. A construct left open is placed where it was opened
// (libyaml stops where it gave up looking for the end).
struct Condition {
  std::string_view problem;
  std::string_view context;  // empty: any
  Test test;
  bool at_opening;
  size_t row;  // into syntaxSaid
};
constexpr Condition readerSays[] = {
    {"found unexpected end of stream", "while scanning a quoted scalar", Test::OpenedWithQuote, true, 0},
    {"found unexpected document indicator", "while scanning a quoted scalar", Test::OpenedWithQuote, true, 0},
    {"found unexpected end of stream", "while scanning a quoted scalar", Test::OpenedWithApostrophe, true, 1},
    {"found unexpected document indicator", "while scanning a quoted scalar", Test::OpenedWithApostrophe, true, 1},
    {"found character that cannot start any token", "", Test::AtTab, false, 2},
    {"found a tab character that violates indentation", "", Test::None, false, 2},
    {"found a tab character where an indentation space is expected", "", Test::None, false, 2},
    {"mapping values are not allowed in this context", "", Test::None, false, 3},
    {"did not find expected key", "while parsing a block mapping", Test::IndentedDeeper, false, 4},
    {"did not find expected key", "while parsing a block mapping", Test::DashAtMapping, false, 6},
    {"did not find expected key", "while parsing a block mapping", Test::FirstOnLine, false, 5},
    {"block sequence entries are not allowed in this context", "", Test::None, false, 6},
    {"could not find expected ':'", "while scanning a simple key", Test::None, true, 7},
    {"did not find expected ',' or '}'", "while parsing a flow mapping", Test::None, true, 8},
    {"did not find expected ',' or ']'", "while parsing a flow sequence", Test::None, true, 9},
};

const RE2& repeatedKey() {
  static const RE2 re(R"re(^mapping key "(.*)" already defined at \[(\d+):\d+\])re");
  return re;
}

bool lineEnd(char c) { return c == '\n' || c == '\r'; }

size_t lineStart(std::string_view text, size_t at) {
  while (at > 0 && !lineEnd(text[at - 1])) --at;
  return at;
}

bool blanksOnly(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Indentation of the nearest line above that holds more than blanks or a
// comment; none when there is no such line.
std::optional<size_t> indentAbove(std::string_view text, size_t start) {
  while (start > 0) {
    size_t end = start - 1;  // the line end before this line
    if (end > 0 && text[end] == '\n' && text[end - 1] == '\r') --end;
    const size_t begin = lineStart(text, end);
    const std::string_view line = text.substr(begin, end - begin);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != '#') return first;
    start = begin;
  }
  return std::nullopt;
}

bool passes(Test test, const yaml::Failure& f, std::string_view text) {
  const size_t at = f.mark.offset;
  const size_t opened = f.context_mark.offset;
  auto charAt = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  const size_t start = lineStart(text, std::min(at, text.size()));
  const bool first = at <= text.size() && blanksOnly(text.substr(start, at - start));
  switch (test) {
    case Test::None: return true;
    case Test::OpenedWithQuote: return charAt(opened) == '"';
    case Test::OpenedWithApostrophe: return charAt(opened) == '\'';
    case Test::AtTab: return charAt(at) == '\t';
    case Test::IndentedDeeper: {
      const auto above = indentAbove(text, start);
      return first && above && at - start > *above;
    }
    case Test::DashAtMapping: {
      const char next = charAt(at + 1);
      const bool dash = charAt(at) == '-' && (next == ' ' || next == '\t' || next == '\0' || lineEnd(next));
      const size_t mapping = opened - lineStart(text, std::min(opened, text.size()));
      return first && dash && at - start == mapping;
    }
    case Test::FirstOnLine: return first;
  }
  return false;
}

// The first line of the reader's message, trimmed, a tab shown as \t.
std::string firstLine(std::string_view message) {
  const size_t end = message.find_first_of("\r\n");
  const std::string_view line = text::TrimSpace(message.substr(0, end));
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

struct Located {
  int64_t line = 0;
  std::string message;
};

// "[line:column] message" to its line and message.
Located located(const std::string& said) {
  if (!said.starts_with('[')) return {0, said};
  const size_t close = said.find(']');
  if (close == std::string::npos) return {0, said};
  const std::string_view inside = std::string_view(said).substr(1, close - 1);
  const size_t colon = inside.find(':');
  if (colon == std::string_view::npos) return {0, said};
  int64_t line = 0;
  const std::string_view digits = inside.substr(0, colon);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
  if (ec != std::errc() || end != digits.data() + digits.size() || line <= 0) return {0, said};
  return {line, std::string(text::TrimSpace(std::string_view(said).substr(close + 1)))};
}

struct Explained {
  std::optional<std::string> clause;
  std::string hint;
  int64_t line;
};

Explained explained(const yaml::Failure& f, std::string_view text, const std::string& message, int64_t line) {
  std::string key, first;
  if (RE2::PartialMatch(message, repeatedKey(), &key, &first))
    return {"it repeats the key " + key + " from line " + first, "keep one of the two lines", line};
  for (const Condition& c : readerSays) {
    if (f.problem.find(c.problem) == std::string::npos) continue;
    if (!c.context.empty() && f.context.find(c.context) == std::string::npos) continue;
    if (!passes(c.test, f, text)) continue;
    const Said& said = syntaxSaid[c.row];
    const int64_t at = c.at_opening && f.context_mark.line > 0 ? f.context_mark.line : line;
    return {std::string(said.clause), std::string(said.hint), at};
  }
  return {std::nullopt, std::string(kGeneralHint), line};
}

}  // namespace

void reportSyntax(reader& r, const yaml::Failure& failure, std::string_view text) {
  const Located place = located(firstLine(failure.Message()));
  if (place.line == 0) {
    r.reportOn("", 0, "the file is not valid YAML: " + place.message, "", kGeneralHint);
    return;
  }
  const Explained why = explained(failure, text, place.message, place.line);
  std::string what = "line " + std::to_string(why.line) + " is not valid YAML";
  if (why.clause) what += ": " + *why.clause;
  what += " (the YAML reader says: " + place.message + ")";
  r.reportOn("", why.line, what, "", why.hint);
}

}  // namespace vesk::recipeyaml
