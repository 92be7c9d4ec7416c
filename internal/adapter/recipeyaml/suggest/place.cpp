// Where the caret stands: the mapping around it, the key whose value is being
// written, and the word typed so far.
#include <algorithm>

#include "internal/adapter/recipeyaml/suggest/place.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

bool isBlank(char32_t r) { return r == ' ' || r == '\t'; }
bool isQuote(char32_t r) { return r == '"' || r == '\''; }

// The caret's line as code points, each with its byte offset in the text.
struct lineRunes {
  std::string_view text;
  std::vector<char32_t> cp;
  std::vector<size_t> at;  // one more than cp: the end

  lineRunes(std::string_view whole, const recipeLine& l) : text(whole) {
    for (size_t i = l.begin; i < l.end;) {
      const unsigned char c = static_cast<unsigned char>(whole[i]);
      at.push_back(i);
      if (c < 0x80) {
        cp.push_back(c);
        ++i;
      } else {
        const text::Rune r = text::DecodeRune(whole, i);
        cp.push_back(r.cp);
        i += static_cast<size_t>(r.len);
      }
    }
    at.push_back(l.end);
  }
  size_t size() const { return cp.size(); }
  std::string_view slice(size_t from, size_t to) const { return text.substr(at[from], at[to] - at[from]); }
};

// Where a comment begins among the code points [0, end), or end.
size_t commentBefore(const lineRunes& line, size_t end) {
  char32_t quote = 0;
  for (size_t i = 0; i < end; ++i) {
    const char32_t r = line.cp[i];
    if (quote) {
      if (r == quote) quote = 0;
    } else if (isQuote(r)) {
      quote = r;
    } else if (r == '#' && (i == 0 || isBlank(line.cp[i - 1]))) {
      return i;
    }
  }
  return end;
}

// The start of a list entry's value when the code points [from, to) begin
// with a dash and a blank, else from.
size_t afterDash(const lineRunes& line, size_t from, size_t to) {
  if (to - from < 2 || line.cp[from] != '-' || !isBlank(line.cp[from + 1])) return from;
  size_t k = from + 1;
  while (k < to && isBlank(line.cp[k])) ++k;
  return k;
}

std::string_view unquoted(std::string_view key) {
  key = text::TrimSpace(key);
  if (key.size() >= 2 && isQuote(static_cast<unsigned char>(key.front())) && key.back() == key.front())
    key = key.substr(1, key.size() - 2);
  return key;
}

struct flowEntry {
  size_t begin;
  std::string_view text;
};

struct flowFrame {
  bool list = false;
  std::string_view owner;
  ptrdiff_t open = -1;
  size_t begin = 0;
  ptrdiff_t value = -1;
  std::string_view key;
  bool closed = false;
  std::vector<flowEntry> entries;
};

// One pass over the code points [base, base + n) of a line; positions are
// counted from base.
struct flowScan {
  flowScan(const lineRunes& line, size_t base, size_t n, bool endCounts, ptrdiff_t watched = -2)
      : line(line), base(base), n(n), endCounts(endCounts), watched(watched) {}

  const lineRunes& line;
  size_t base;
  size_t n;
  bool endCounts;
  ptrdiff_t watched;
  std::vector<flowFrame> frames{flowFrame{}};
  char32_t quote = 0;
  std::optional<std::vector<flowEntry>> seen;

  std::string_view piece(size_t from, size_t to) const { return line.slice(base + from, base + to); }

  void finish(flowFrame& f, size_t end) const {
    const std::string_view t = !f.list && f.value != -1 ? f.key : text::TrimSpace(piece(f.begin, end));
    f.entries.push_back({f.begin, t});
  }

  void step(size_t at) {
    const char32_t r = line.cp[base + at];
    if (quote) {
      if (r == quote) quote = 0;
      return;
    }
    if (isQuote(r)) {
      quote = r;
      return;
    }
    flowFrame& top = frames.back();
    if (r == ':' && !top.list && top.value == -1 &&
        (at + 1 == n ? endCounts : isBlank(line.cp[base + at + 1]))) {
      top.key = unquoted(piece(top.begin, at));
      top.value = static_cast<ptrdiff_t>(at + 1);
      return;
    }
    if (r == '{' || r == '[') {
      flowFrame f;
      f.list = r == '[';
      f.owner = top.key;
      f.open = static_cast<ptrdiff_t>(at);
      f.begin = at + 1;
      frames.push_back(std::move(f));
      return;
    }
    if (frames.size() < 2) return;
    if (r == ',') {
      finish(top, at);
      top.begin = at + 1;
      top.value = -1;
      top.key = {};
      top.closed = false;
    } else if (r == '}' || r == ']') {
      finish(top, at);
      if (top.open == watched) seen = top.entries;
      frames.pop_back();
      frames.back().closed = true;
    }
  }

  bool run() {
    for (size_t at = 0; at < n; ++at) step(at);
    return quote == 0 && !frames.back().closed;
  }
};

struct parents {
  Path path;
  ptrdiff_t parent = -1;
};

// Walks up from the caret's line to the lines whose keys open the mappings
// around it.
std::optional<parents> parentsOf(const recipeLines& lines, size_t index, int indent, bool item) {
  parents out;
  for (size_t i = index; i-- > 0 && (indent > 0 || item);) {
    const recipeLine& l = lines[i];
    if (l.blank || l.indent > indent) continue;
    // A list may stand at its key's own indentation.
    const bool hanging = item && l.indent == indent && !l.item;
    if (l.indent == indent && !hanging) continue;
    if (!l.opens || l.item) return std::nullopt;
    out.path.push_back(l.key);
    item = false;
    indent = l.indent;
    if (out.parent < 0) out.parent = static_cast<ptrdiff_t>(i);
  }
  std::reverse(out.path.begin(), out.path.end());
  return out;
}

std::optional<spot> placeIn(const Path& path, const std::vector<flowFrame>& frames, bool item) {
  spot at;
  at.mapping = path;
  if (item && sectionOf(path) != section::inRules) {
    // An entry of a block list, which must be a plain value.
    if (path.empty() || frames.size() != 1 || frames[0].value != -1) return std::nullopt;
    at.key = path.back();
    at.mapping.pop_back();
    at.listed = true;
    return at;
  }
  for (size_t k = 1; k < frames.size(); ++k) {
    const flowFrame& f = frames[k];
    if (f.owner.empty()) return std::nullopt;
    if (!f.list) {
      at.mapping.push_back(f.owner);
      continue;
    }
    if (k + 1 != frames.size()) return std::nullopt;
    at.key = f.owner;
    at.listed = true;
    return at;
  }
  at.key = frames.back().key;
  return at;
}

// The other entries of the caret's bracket, read over the whole line.
std::vector<std::string_view> entriesBeside(const lineRunes& line, size_t base, size_t end, const flowFrame& frame) {
  flowScan whole(line, base, end - base, true, frame.open);
  whole.run();
  std::vector<flowEntry> entries;
  if (whole.seen) {
    entries = std::move(*whole.seen);
  } else {
    for (flowFrame& f : whole.frames) {
      if (f.open != frame.open) continue;
      whole.finish(f, whole.n);
      entries = std::move(f.entries);
    }
  }
  std::vector<std::string_view> out;
  for (const flowEntry& e : entries)
    if (e.begin != frame.begin && !e.text.empty()) out.push_back(e.text);
  return out;
}

}  // namespace

bool isWordRune(char32_t r) {
  if (r < 0x80) {
    return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '_' || r == '-' ||
           r == '.';
  }
  return unicode::IsLetter(r) || unicode::CategoryOf(r) == unicode::Category::Nd;
}

std::optional<spot> spotAt(const recipeLines& lines, size_t index, size_t column) {
  const recipeLine& l = lines[index];
  const lineRunes line(lines.text(), l);

  if (commentBefore(line, column) < column) return std::nullopt;

  const bool blankBefore = std::all_of(line.cp.begin(), line.cp.begin() + static_cast<ptrdiff_t>(column), isBlank);
  const size_t indent = blankBefore ? column : static_cast<size_t>(l.indent);
  const size_t contentStart = afterDash(line, indent, column);
  const bool item = contentStart != indent;

  const std::optional<parents> up = parentsOf(lines, index, static_cast<int>(indent), item);
  if (!up) return std::nullopt;

  flowScan scan(line, contentStart, column - contentStart, false);
  if (!scan.run()) return std::nullopt;

  std::optional<spot> at = placeIn(up->path, scan.frames, item);
  if (!at) return std::nullopt;

  // The word: from the current entry's key colon, or from its start.
  const flowFrame& frame = scan.frames.back();
  size_t t = contentStart + static_cast<size_t>(frame.value != -1 ? frame.value : static_cast<ptrdiff_t>(frame.begin));
  while (t < column && line.cp[t] == ' ') ++t;
  if (at->key.empty() && sectionOf(at->mapping) == section::inRules) {
    // A rule's field name and a space come before the rule word.
    const auto space = std::find(line.cp.begin() + static_cast<ptrdiff_t>(t),
                                 line.cp.begin() + static_cast<ptrdiff_t>(column), U' ');
    const size_t s = static_cast<size_t>(space - line.cp.begin());
    if (s < column) {
      at->rule = line.slice(t, s);
      t = s + 1;
      while (t < column && line.cp[t] == ' ') ++t;
    }
  }
  for (size_t k = t; k < column; ++k)
    if (!isWordRune(line.cp[k])) return std::nullopt;
  at->typed = line.slice(t, column);
  size_t after = column;
  while (after < line.size() && isWordRune(line.cp[after])) ++after;
  at->from = l.start + t;
  at->to = l.start + after;
  if (at->key.empty()) {
    size_t k = after;
    while (k < line.size() && line.cp[k] == ' ') ++k;
    at->keyed = k < line.size() && line.cp[k] == ':';
  }

  if (at->key.empty() || at->listed) {
    if (scan.frames.size() == 1) {
      at->taken = lines.siblings(index, up->parent, static_cast<int>(indent), item);
    } else {
      const size_t end = commentBefore(line, line.size());
      at->taken = entriesBeside(line, afterDash(line, indent, end), end, frame);
    }
  }
  return at;
}

}  // namespace vesk::recipeyaml
