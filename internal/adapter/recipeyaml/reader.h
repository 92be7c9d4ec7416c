// The state of one reading and what the readers of the recipe's keys share.
// Internal to the module.
#pragma once

#include <array>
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

// The fixed word lists, in the order they are joined with ", " into a
// problem's allowed values. The completion of the recipe editor offers them.
inline constexpr std::array<std::string_view, 5> entityKeys = {"count", "primary_key", "fields", "consistency",
                                                               "belongs_to"};
inline constexpr std::array<std::string_view, 11> fieldKeys = {
    "type",       "generator", "expression", "unique",    "required", "max_length",
    "counted_in", "empty",     "values",     "min_value", "max_value"};
inline constexpr std::array<std::string_view, 7> outputKeys = {"format",          "dialect",  "create_tables", "dir",
                                                               "file_per_entity", "encoding", "delimiter"};
inline constexpr std::array<std::string_view, 5> policyKeys = {"layers", "rows", "per_row", "exclude_fields",
                                                               "only_when"};
inline constexpr std::array<std::string_view, 2> knownLocales = {"en-US", "pl-PL"};
inline constexpr std::array<std::string_view, 3> lengthUnits = {"characters", "bytes", "graphemes"};
inline constexpr std::array<std::string_view, 3> writableFormats = {"csv", "json", "sql"};
inline constexpr std::array<std::string_view, 4> writableDialects = {"postgresql", "mysql", "sqlserver", "sqlite"};
inline constexpr std::array<std::string_view, 1> writableEncodings = {"utf-8"};
inline constexpr std::array<std::string_view, 2> perRowChoices = {"exactly_one", "any"};
// Only the completion uses these.
inline constexpr std::array<std::string_view, 2> ruleKinds = {"matches", "derived_from"};
inline constexpr std::array<std::string_view, 2> trueFalse = {"true", "false"};
inline constexpr std::array<std::string_view, 6> blockKeys = {"entities", "output",      "policy",
                                                              "fields",   "consistency", "belongs_to"};
inline constexpr std::array<std::string_view, 2> unoffered = {"only_when", "expression"};

// The longest maximum length a field may declare.
inline constexpr int64_t MaxDeclarableLength = 1000000;
// The largest whole number a double holds exactly: 2^53.
inline constexpr double exactWhole = 9007199254740992.0;

std::string joined(std::span<const std::string_view> words);
std::string joined(std::span<const std::string> words);

// A value in its plain form: text as written, true or false, a whole number
// in decimal, another number in its shortest form (1e+06 from six digits up,
// 1e-05 below 0.0001), empty for a missing value, and a list or section as
// [a, b] or {k: v} of its entries.
std::string plainText(const reader& r, yaml::NodeId id);

// The value readers. Each records at most one problem for the value (the
// list readers one more for each entry) at place, and gives what it read;
// an empty result after a problem.

// A mapping key when it is text. Any other key is refused at the place of
// the section that holds it, and its pair is skipped.
std::optional<std::string_view> key(reader& r, std::string_view section, yaml::NodeId id);
std::optional<std::string> text(reader& r, std::string_view place, yaml::NodeId id);
std::string oneOf(reader& r, std::string_view place, yaml::NodeId id, std::span<const std::string_view> words);
std::optional<std::span<const yaml::Pair>> mapping(reader& r, std::string_view place, yaml::NodeId id);
std::optional<std::span<const yaml::NodeId>> sequence(reader& r, std::string_view place, yaml::NodeId id);
std::vector<std::string> list(reader& r, std::string_view place, yaml::NodeId id);
std::vector<std::string> listOrOne(reader& r, std::string_view place, yaml::NodeId id);
// The distinct non-empty texts, in written order.
std::vector<std::string> valueList(reader& r, std::string_view place, yaml::NodeId id);
bool flag(reader& r, std::string_view place, yaml::NodeId id);
std::optional<double> share(reader& r, std::string_view place, yaml::NodeId id);
int64_t count(reader& r, std::string_view place, yaml::NodeId id);
std::optional<int64_t> maxLength(reader& r, std::string_view place, yaml::NodeId id);
std::optional<std::string> bound(reader& r, std::string_view place, yaml::NodeId id);

enum class numberFault : uint8_t { numberOK, numberNotWhole, numberOutOfRange };
struct wholeRead {
  int64_t number = 0;
  numberFault fault = numberFault::numberOK;
};
wholeRead wholeNumber(const yaml::Value& v);

// The sections below the top.
void readEntities(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value);
void readOutput(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value);
void readPolicy(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value);

// The comparisons of keys with each other, run as each part is read.
void checkField(reader& r, std::string_view place, const recipe::Field& f);
void checkRules(reader& r, const recipe::Entity& e, std::span<const std::string> rulePlaces);
void checkPrimaryKey(reader& r, std::string_view place, const recipe::Entity& e);
void checkReferences(reader& r, const recipe::Recipe& built);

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
