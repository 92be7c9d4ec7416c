// The state of one reading and what the readers of the recipe's keys share.
// Internal to the module.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/yaml/yaml.h"

namespace vesk::recipeyaml {

// Places longer than this get no line. A long key above many entries would
// otherwise make the line map hold a copy of it for each entry: gigabytes
// from a text of 256 KiB. Problem places are cut at 200 characters anyway.
inline constexpr size_t kLongestLinedPlace = 256;

// place + "." + key, or the key alone at the top.
std::string placeOf(std::string_view place, std::string_view key);
// place + "[" + index + "]".
std::string entryOf(std::string_view place, size_t index);

// Lives for one Decode.
struct reader {
  std::vector<recipe::Problem> problems;
  std::optional<recipeyaml::Lines> lines;  // absent until the text is parsed
  std::vector<recipe::Unchecked> unchecked;

  // The parsed text and, for each node of the body's document, what it reads
  // as; set once the body has been converted.
  const yaml::File* file = nullptr;
  std::vector<yaml::Value> values;

  const yaml::Node& node(yaml::NodeId id) const { return (*file)[id]; }
  const yaml::Value& value(yaml::NodeId id) const { return values[id]; }

  // The line the line map gives for where, 0 when it has none.
  int64_t lineOf(std::string_view where) const;
  // A problem at where, on the line of where.
  void report(std::string_view where, std::string_view what, std::string_view allowed, std::string_view hint);
  // A problem on a line the caller names. Every text is shortened.
  void reportOn(std::string_view where, int64_t line, std::string_view what, std::string_view allowed,
                std::string_view hint);
  void note(std::string_view where, std::string_view what, std::string_view reason);
  // Sorts problems and notes, gives the recipe its defaults and hands over.
  Result result(recipe::Recipe built);
};

// Place to line over every document with a body; see the rules in lines.cpp.
recipeyaml::Lines linesIn(const yaml::File& file);

// The parse failure, or a repeated key, as a problem with its line.
void reportSyntax(reader& r, const yaml::Failure& failure, std::string_view text);

// What reads one top-level key: the value's node, read at its place (the key).
using TopLevelReader = void (*)(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value);
struct TopLevelKey {
  std::string_view name;
  TopLevelReader read;
};
// The keys a recipe may hold at its top, in the order they are listed.
std::span<const TopLevelKey> topLevelKeys();

// Reads the top-level mapping into the recipe, key by key in written order.
void readRecipe(reader& r, yaml::NodeId body, recipe::Recipe& into);

}  // namespace vesk::recipeyaml
