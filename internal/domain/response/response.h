// The application response: what the user's own test says the application
// under test did with each row it was given. A member left out and a member
// present but empty mean different things, so each optional member keeps a
// flag saying whether the document had it.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::response {

// "accepted" or "rejected".
using Verdict = std::string;
inline constexpr std::string_view kAccepted = "accepted";
inline constexpr std::string_view kRejected = "rejected";

// The key of one answered row.
struct Place {
  std::string Entity;
  int64_t Number = 0;
  friend auto operator<=>(const Place&, const Place&) = default;
};

// What a row says the application holds, by field name: one name once, in
// byte order, kept in one flat list since a row names a field or two.
class StoredValues {
 public:
  StoredValues() = default;
  StoredValues(const std::map<std::string, std::string>& m)  // NOLINT: written as a map where that reads best
      : items_(m.begin(), m.end()) {}

  // Sets the field's value, over one it had.
  void Set(std::string field, std::string value);
  // The field's value, or null.
  const std::string* Find(std::string_view field) const;
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const StoredValues&, const StoredValues&) = default;
  friend bool operator==(const StoredValues& a, const std::map<std::string, std::string>& m) {
    return a.items_.size() == m.size() &&
           std::equal(a.items_.begin(), a.items_.end(), m.begin(), [](const auto& x, const auto& y) {
             return x.first == y.first && x.second == y.second;
           });
  }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

struct Row {
  std::string Entity;
  int64_t Number = 0;  // from 1, the first record after a header being row 1
  response::Verdict Verdict;
  std::string Code;
  std::string Message;
  StoredValues Stored;
  bool HasStored = false;
  std::vector<std::string> Warnings;
  bool HasWarnings = false;

  response::Place Place() const { return {Entity, Number}; }
  // (known, changed): known when the row says what it stores for the field.
  std::pair<bool, bool> Changed(std::string_view field, std::string_view sent) const;
  // (known, marked): known when the row says which warnings it raised.
  std::pair<bool, bool> Marked() const { return {HasWarnings, !Warnings.empty()}; }
};

struct Record {
  std::string SpecVersion;
  int64_t RowsTotal = 0;
  bool HasRowsTotal = false;
  std::vector<Row> Rows;
  bool HasRows = false;

  // Sorted in byte order; none means the record can be used.
  std::vector<std::string> Problems() const;
};

}  // namespace vesk::response
