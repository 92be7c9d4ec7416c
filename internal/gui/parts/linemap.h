// Where each line of a text begins, in characters and in bytes: the places
// the editor, its gutter and its suggestions count in. Places are counted in
// characters (code points); lines are numbered from 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::parts {

struct lineMap {
  std::string text;
  std::vector<std::size_t> starts{0};
  std::vector<std::size_t> bytes{0};
  std::size_t total = 0;  // characters

  void build(const std::string& from);
  // The map of a new text that differs from this one in one stretch (an edit):
  // only the lines it touches are counted again, those after it moved.
  void follow(const std::string& to);
  std::size_t count() const { return starts.size(); }
  // The line of a place, from 1.
  std::size_t lineOf(std::size_t place) const;
  bool beginsLine(std::size_t place) const;
  // Where a line (from 1) ends: its line feed's place, or the text's end.
  std::size_t lineEnd(std::size_t line) const;
  std::size_t byteOf(std::size_t place) const;
  std::string_view between(std::size_t from, std::size_t to) const;
  // The character at a place; 0 past the end.
  char32_t at(std::size_t place) const;
};

}  // namespace vesk::parts
