// The reading of a recipe text around the caret, and the questions about the
// keys written in it that the offers ask. Internal to completion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "internal/adapter/recipeyaml/suggest/suggest.h"

namespace vesk::recipeyaml {

// Every text below is a view into the text handed to Suggest.
using Path = std::vector<std::string_view>;

struct recipeLine {
  size_t start = 0;  // index of the first code point in the whole text
  size_t begin = 0;  // byte range of the line without its line end
  size_t end = 0;
  int indent = 0;    // leading spaces
  bool item = false;    // a list entry: "-" and a blank after the indentation
  bool hasKey = false;
  bool opens = false;   // the key has nothing after its colon: a block follows
  bool blank = false;   // nothing but blanks and a comment
  std::string_view key;      // quotes removed
  std::string_view content;  // after the indentation and any dash, before a comment
};

class recipeLines {
 public:
  explicit recipeLines(std::string_view text);

  std::string_view text() const { return text_; }
  const std::vector<recipeLine>& lines() const { return lines_; }
  const recipeLine& operator[](size_t i) const { return lines_[i]; }
  size_t size() const { return lines_.size(); }

  // The line that holds the caret and the caret's column in it.
  std::pair<size_t, size_t> locate(size_t caret) const;

  // The key lines directly under parent (-1 for the top), in text order.
  std::vector<size_t> children(ptrdiff_t parent) const;
  // The first key line directly under parent with this key, -2 when none.
  ptrdiff_t childNamed(ptrdiff_t parent, std::string_view key) const;
  std::vector<std::string_view> keysUnder(std::span<const std::string_view> path) const;
  std::vector<std::string_view> entityNames() const;
  std::vector<std::string_view> fieldNames(std::string_view entity) const;
  // Every field of every entity, each name once, in order of first
  // appearance; no more than most of them.
  std::vector<std::string_view> allFieldNames(size_t most = SIZE_MAX) const;

  // The words written beside the caret's line at its indentation.
  std::vector<std::string_view> siblings(size_t index, ptrdiff_t parent, int indent, bool items) const;

 private:
  std::string_view text_;
  std::vector<recipeLine> lines_;
};

enum class section : int {
  elsewhere = 0,
  atTop = 1,
  inEntity = 2,
  inField = 3,
  inOutput = 4,
  inPolicy = 5,
  inParents = 6,
  inRules = 7,
};

section sectionOf(std::span<const std::string_view> path);

struct spot {
  Path mapping;           // keys from the top to the mapping that holds the caret
  std::string_view key;   // whose value is being written; empty while writing a key
  bool listed = false;    // the value is an entry of a list under key
  std::string_view rule;  // in a consistency entry: the field before the rule word
  bool keyed = false;     // the word is a key already followed by its colon
  std::string_view typed; // the word before the caret
  size_t from = 0, to = 0;
  std::vector<std::string_view> taken;
};

std::optional<spot> spotAt(const recipeLines& lines, size_t index, size_t column);

bool isWordRune(char32_t r);

// The offers of a place before they are matched against the typed word.
std::vector<Offer> offers(const spot& at, const recipeLines& lines, const Vocabulary& known);
// Offers starting with typed, then those containing it, case-insensitively;
// the taken words left out.
std::vector<Offer> matching(std::vector<Offer> all, std::string_view typed, std::span<const std::string_view> taken);

}  // namespace vesk::recipeyaml
