// The corruption catalog: every kind of damage this build knows, what it
// applies to, what the application under test is expected to do with it and
// what a run must be able to do before it is attempted. A catalog is checked
// as a whole when it is made and never changes afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "internal/domain/capability/capability.h"

namespace vesk::catalog {

// An entry's identifier: its layer, a point, a topic, a point and a name
// ("L3.checksum.off_by_one").
using ID = std::string;
using Layer = std::string;
using Expectation = std::string;
using Confidence = std::string;

inline constexpr std::string_view kAny = "any";
inline constexpr std::string_view kNone = "none";

struct AppliesTo {
  // Field types, "any", or "none" for damage done to the file itself.
  std::vector<std::string> FieldTypes;
  std::vector<std::string> Formats;    // file formats, "any" or "none"
  std::vector<std::string> Providers;  // scheme identifiers or "any"
};

// A parameter default as the catalog's text holds it: absent, text, a signed
// or unsigned whole number, another number, or a flag.
using Value = std::variant<std::monostate, std::string, int64_t, uint64_t, double, bool>;

struct Parameter {
  std::string Name;
  std::string Description;
  Value Default;
};

struct Example {
  std::string Before;
  std::string After;
  std::string Note;
};

struct Entry {
  catalog::ID ID;
  catalog::Layer Layer;
  std::string Summary;
  catalog::AppliesTo AppliesTo;
  std::vector<Parameter> Parameters;
  catalog::Expectation Expectation;
  catalog::Confidence Confidence;
  bool Reversible = false;
  std::vector<capability::Name> Requires;
  catalog::Example Example;
  std::string ApplicabilityCondition;
  std::string Limitation;

  // "none" ends the walk, so a list holding it covers only what stands before.
  bool CoversFieldType(std::string_view fieldType) const;
  bool CoversProvider(std::string_view id) const;

  // The entry's own faults, in the order checked.
  std::vector<std::string> problems() const;
};

bool KnownLayer(std::string_view layer);
bool KnownExpectation(std::string_view expectation);
bool KnownConfidence(std::string_view confidence);

// A checked catalog; copies share its entries.
class Catalog {
 public:
  Catalog() = default;

  const std::string& Version() const;
  const std::string& Status() const;
  size_t Len() const;
  std::optional<Entry> Lookup(std::string_view id) const;
  std::vector<ID> IDs() const;
  std::vector<Entry> Entries() const;
  std::vector<Entry> InLayer(std::string_view layer) const;

 private:
  struct Data {
    std::string version;
    std::string status;
    std::map<ID, Entry, std::less<>> entries;
    std::vector<ID> ordered;  // byte order
  };
  friend std::pair<Catalog, std::vector<std::string>> New(std::string, std::string, std::vector<Entry>);
  explicit Catalog(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  std::shared_ptr<const Data> data_;  // null for the empty catalog
};

// The catalog and no problem, or the empty catalog and every problem found,
// sorted in byte order.
std::pair<Catalog, std::vector<std::string>> New(std::string version, std::string status,
                                                 std::vector<Entry> entries);

}  // namespace vesk::catalog
