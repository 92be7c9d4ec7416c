// Inside infer: the gender and date relations of an identifier column, the
// index that narrows which columns can hold them, and the rules they make.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/adapter/infer/infer.h"

namespace vesk::infer {

// Samples by their column name.
using sampleIndex = std::unordered_map<std::string_view, const dataset::Sample*>;

// The number of leading records the index looks at.
inline constexpr size_t indexedRecords = 8;

// The ways a date column may write a date, in the order they are tried.
enum class dateLayout : uint8_t { isoDash, isoSlash, dayDot, dayDash, daySlash, compact };
inline constexpr size_t layoutCount = 6;

using pattern = std::array<uint8_t, indexedRecords>;

// Which columns can still agree with an identifier column on the first
// records, built once per inference so that a wide file is not walked pair by
// pair.
struct neighbourhood {
  struct column {
    std::string name;
    const dataset::Sample* sample = nullptr;
    bool sampled = false;
  };
  std::vector<column> columns;
  std::vector<size_t> everyone;
  std::vector<size_t> ragged;  // sampled, but not in the first eight records all
  std::map<pattern, std::vector<size_t>> byPattern;
  std::unordered_map<std::string, std::vector<size_t>> byFirst;
};

neighbourhood neighbourhoodOf(std::span<const std::string> names, const sampleIndex& samples);

// The relations of one identifier column with the given scheme: candidates in
// ascending column position, for each the gender relation before the date one.
std::vector<Relation> relationsOf(std::string_view field, const provider::Provider& scheme,
                                  const neighbourhood& around, const sampleIndex& samples);

// One "matches" rule per identifier column, in order of first appearance,
// its partners sorted by bytes.
std::vector<recipe::Rule> rulesOf(std::span<const Relation> relations);

// The ways to deal records out into groups of the sizes, capped at 1e8.
double arrangements(std::vector<int64_t> sizes);
// The same, sorting the sizes in place.
double arrangementsOf(std::span<int64_t> sizes);
inline constexpr double enoughWays = 1e8;

// Whether the value is the date written in the layout, with a four-digit year
// and two-digit month and day.
bool writes(std::string_view value, const provider::Date& d, dateLayout layout);
std::string asWritten(const provider::Date& d, dateLayout layout);

}  // namespace vesk::infer
