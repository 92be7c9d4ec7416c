// The text read line by line, and the questions about the keys written in it.
#include <algorithm>
#include <unordered_set>

#include "internal/adapter/recipeyaml/suggest/place.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

struct lineScan {
  size_t comment;  // where a comment begins, or the line's length
  bool ascii;      // every byte of the line below 0x80
};

// Quotes open with either quote character and close only with the same one,
// without escapes. The quote characters, "#" and the blanks are single bytes
// in UTF-8, so bytes serve.
lineScan scanLine(std::string_view s) {
  // A quote left open lasts to the line's end, so a # after it begins no comment.
  char quote = 0;
  unsigned char high = 0;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    high |= static_cast<unsigned char>(c);
    if (quote) {
      if (c == quote) quote = 0;
    } else if (isQuote(c)) {
      quote = c;
    } else if (c == '#' && (i == 0 || isBlank(s[i - 1]))) {
      break;
    }
  }
  const size_t comment = i;
  // The comment's own bytes count towards ascii too, because the constructor uses that flag to
  // take the byte count of the whole line for its code points.
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return {comment, high < 0x80};
}

bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// White space of any kind off both ends; the common ASCII ends without
// decoding.
std::string_view trim(std::string_view s) {
  while (!s.empty() && asciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && asciiSpace(s.back())) s.remove_suffix(1);
  // Where both ends are ASCII and not white space, no wider space can stand there either, so only
  // ends at 0x80 or above need decoding.
  if (s.empty() || (static_cast<unsigned char>(s.front()) < 0x80 && static_cast<unsigned char>(s.back()) < 0x80))
    return s;
  return text::TrimSpace(s);
}

bool allBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return isBlank(c); });
}

struct splitted {
  bool ok = false;
  std::string_view key, rest;
};

// The key of a line's content: text before a colon that ends the line or has
// a blank after it, outside quotes and before any bracket.
splitted splitKey(std::string_view content) {
  char quote = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (isQuote(c)) {
      quote = c;
    } else if (c == '{' || c == '[') {
      return {};
    } else if (c == ':' && (i + 1 == content.size() || isBlank(content[i + 1]))) {
      std::string_view key = trim(content.substr(0, i));
      // One pair of quotes comes off, so `"id"` and `id` name the same key.
      if (key.size() >= 2 && isQuote(key.front()) && key.back() == key.front()) key = key.substr(1, key.size() - 2);
      return {true, key, content.substr(i + 1)};
    }
  }
  return {};
}

recipeLine readLine(std::string_view whole, const lineScan& scan) {
  recipeLine l;
  size_t indent = 0;
  while (indent < whole.size() && whole[indent] == ' ') ++indent;
  l.indent = static_cast<int>(indent);
  // The first # outside quotes cannot come before the last leading space, so the subtraction does
  // not wrap.
  std::string_view content = whole.substr(indent, scan.comment - indent);
  if (allBlank(content)) {
    l.blank = true;
    return l;
  }
  if (content.size() >= 2 && content[0] == '-' && isBlank(content[1])) {
    // indent stays the column of the dash, not of the text after it; siblings compares items by
    // that column.
    l.item = true;
    size_t k = 1;
    while (k < content.size() && isBlank(content[k])) ++k;
    content.remove_prefix(k);
  }
  l.content = content;
  if (const splitted s = splitKey(content); s.ok) {
    l.hasKey = true;
    l.key = s.key;
    // The comment is already cut off, so `fields:  # x` opens a block just as `fields:` does.
    l.opens = allBlank(s.rest);
  }
  return l;
}

// Code points in s, an invalid byte counting as one.
size_t runesIn(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii &= static_cast<unsigned char>(c) < 0x80;
  return ascii ? s.size() : text::CountRunes(s);
}

}  // namespace

// Each line keeps begin and end in bytes, for cutting the text, and start in code points, for
// finding the caret. An empty text, or one that ends in a line feed, still yields a last empty
// line, so lines_ is never empty and locate can index it.
recipeLines::recipeLines(std::string_view text) : text_(text) {
  // Recipes run to about twenty bytes a line.
  lines_.reserve(text.size() / 16 + 1);
  size_t begin = 0, start = 0, runes = 0;
  size_t i = 0;
  while (true) {
    const size_t feed = text.find('\n', begin);
    i = feed == std::string_view::npos ? text.size() : feed;
    size_t end = i;
    if (end > begin && text[end - 1] == '\r') --end;
    const std::string_view whole = text.substr(begin, end - begin);
    const lineScan scan = scanLine(whole);
    recipeLine& l = lines_.emplace_back(readLine(whole, scan));
    l.start = start;
    l.begin = begin;
    l.end = end;
    // i - end is 1 where a carriage return was dropped. It lies outside the line but still moves
    // the start of the next one: in "a\r\nb" the second line starts at 3.
    runes += (scan.ascii ? whole.size() : text::CountRunes(whole)) + (i - end);
    if (i >= text.size()) break;
    ++i;  // the line feed
    ++runes;
    begin = i;
    start = runes;
  }
}

std::pair<size_t, size_t> recipeLines::locate(size_t caret) const {
  auto after = std::upper_bound(lines_.begin(), lines_.end(), caret,
                                [](size_t c, const recipeLine& l) { return c < l.start; });
  const size_t index = after == lines_.begin() ? 0 : static_cast<size_t>(after - lines_.begin()) - 1;
  const recipeLine& l = lines_[index];
  const size_t length = runesIn(text_.substr(l.begin, l.end - l.begin));
  const size_t column = caret < l.start ? 0 : std::min(caret - l.start, length);
  return {index, column};
}

// Indices of the block keys directly below parent, where -1 stands for the top of the text. The
// first line below that is not blank fixes the children's indentation, even if it is a list item;
// deeper lines are passed over, and a line no deeper than the parent ends the walk.
std::vector<size_t> recipeLines::children(ptrdiff_t parent) const {
  std::vector<size_t> out;
  const int above = parent < 0 ? -1 : lines_[parent].indent;
  int indent = -1;
  for (size_t i = static_cast<size_t>(parent + 1); i < lines_.size(); ++i) {
    const recipeLine& l = lines_[i];
    if (l.blank) continue;
    if (l.indent <= above) break;
    if (indent < 0) indent = l.indent;
    if (l.indent == indent && !l.item && l.hasKey) out.push_back(i);
  }
  return out;
}

// The same walk as in children, stopping at the first key that matches, so a key written twice
// resolves to its first block. A miss is -2 because -1 already means the top.
ptrdiff_t recipeLines::childNamed(ptrdiff_t parent, std::string_view key) const {
  const int above = parent < 0 ? -1 : lines_[parent].indent;
  int indent = -1;
  for (size_t i = static_cast<size_t>(parent + 1); i < lines_.size(); ++i) {
    const recipeLine& l = lines_[i];
    if (l.blank) continue;
    if (l.indent <= above) break;
    if (indent < 0) indent = l.indent;
    if (l.indent == indent && !l.item && l.hasKey && l.key == key) return static_cast<ptrdiff_t>(i);
  }
  return -2;
}

// A step that is not found must end the search here, since -2 is no valid parent for the next
// lookup.
std::vector<std::string_view> recipeLines::keysUnder(std::span<const std::string_view> path) const {
  ptrdiff_t at = -1;
  for (std::string_view key : path) {
    at = childNamed(at, key);
    if (at == -2) return {};
  }
  std::vector<std::string_view> out;
  for (size_t i : children(at)) out.push_back(lines_[i].key);
  return out;
}

std::vector<std::string_view> recipeLines::entityNames() const {
  const std::string_view path[] = {"entities"};
  return keysUnder(path);
}

std::vector<std::string_view> recipeLines::fieldNames(std::string_view entity) const {
  const std::string_view path[] = {"entities", entity, "fields"};
  return keysUnder(path);
}

// Names come in the order they first appear, each once across all entities. The set compares exact
// spelling, so Email and email both stay.
std::vector<std::string_view> recipeLines::allFieldNames(size_t most) const {
  std::vector<std::string_view> out;
  const ptrdiff_t entities = childNamed(-1, "entities");
  if (entities == -2) return out;
  // One walk over each entity's block. An entity written twice is looked up
  // by its name, which finds the first one again: its later blocks add nothing.
  std::unordered_set<std::string_view> entitiesSeen, fieldsSeen;
  for (size_t e : children(entities)) {
    if (!entitiesSeen.insert(lines_[e].key).second) continue;
    const ptrdiff_t fields = childNamed(static_cast<ptrdiff_t>(e), "fields");
    if (fields == -2) continue;
    for (size_t f : children(fields)) {
      if (!fieldsSeen.insert(lines_[f].key).second) continue;
      out.push_back(lines_[f].key);
      if (out.size() >= most) return out;
    }
  }
  return out;
}

// The other entries beside line index: whole item texts when items is set, keys otherwise. The
// line at index is left out, so the entry being edited does not count as already written.
std::vector<std::string_view> recipeLines::siblings(size_t index, ptrdiff_t parent, int indent, bool items) const {
  std::vector<std::string_view> out;
  const recipeLine* above = parent < 0 ? nullptr : &lines_[parent];
  for (size_t i = static_cast<size_t>(parent + 1); i < lines_.size(); ++i) {
    const recipeLine& l = lines_[i];
    if (l.blank || i == index) continue;
    // A list may stand at its key's own indentation, so items there do not end the block when
    // items are wanted. Under `layers:` at indent 2, `- L0` at indent 2 belongs to the list, while
    // a key at indent 2 closes it.
    if (above && (l.indent < above->indent || (l.indent == above->indent && !(l.item && items)))) break;
    if (l.indent != indent || l.item != items) continue;
    if (l.item) {
      out.push_back(trim(l.content));
    } else if (l.hasKey) {
      out.push_back(l.key);
    }
  }
  return out;
}

// path[1] is the entity's name and path[3] the field's, and both may be anything. {"entities"}
// alone and {"entities", "c", "fields"} fall to elsewhere, as their keys are names the writer
// makes up.
section sectionOf(std::span<const std::string_view> path) {
  if (path.empty()) return section::atTop;
  if (path.size() == 1) {
    if (path[0] == "output") return section::inOutput;
    if (path[0] == "policy") return section::inPolicy;
    return section::elsewhere;
  }
  if (path[0] != "entities") return section::elsewhere;
  if (path.size() == 2) return section::inEntity;
  if (path.size() == 3) {
    if (path[2] == "belongs_to") return section::inParents;
    if (path[2] == "consistency") return section::inRules;
    return section::elsewhere;
  }
  if (path.size() == 4 && path[2] == "fields") return section::inField;
  return section::elsewhere;
}

}  // namespace vesk::recipeyaml
