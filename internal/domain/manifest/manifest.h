// The expectation manifest: which run it describes and one entry for every
// damage ordered, applied or not, with where it lies and what the
// application under test is expected to do. A manifest is only ever handed
// out after every check has passed.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/domain/catalog/catalog.h"

namespace vesk::manifest {

struct Entity {
  std::string Name;
  int64_t Rows = 0;
};

struct InferredColumn {
  std::string Field;
  std::string Type;
  std::string Scheme;
  std::string Basis;
};

struct InferredRelation {
  std::string Field;
  std::string With;
  std::string Kind;
  std::string Basis;
};

struct Inference {
  std::string Method;
  std::vector<InferredColumn> Columns;
  std::vector<InferredRelation> Relations;
  std::vector<std::string> NotInferred;
  int64_t ColumnsTotal = 0;
};

// The most inferred columns an envelope describes; ColumnsTotal still counts
// every column of a wider file.
inline constexpr int64_t ColumnsDescribed = 10000;

// The envelope.
struct Run {
  std::string GeneratedAt;
  std::string Seed;
  std::string Locale;
  std::string CatalogVersion;
  std::string Recipe;
  std::string Policy;
  std::string Tag;
  std::string Source;
  std::optional<manifest::Inference> Inference;
  int64_t RowsTotal = 0;
  int64_t RowsMutated = 0;
  std::vector<Entity> Entities;

  // In the order checked: whoever closes a manifest names the first.
  std::vector<std::string> Problems() const;
  // Sorted in byte order.
  std::vector<std::string> Unlisted(const std::set<std::string>& named) const;
};

struct Location {
  std::string Entity;
  int64_t Row = 0;  // from 1; 0 for none
  std::string Field;
  std::string Path;
  int64_t ByteOffset = 0;
  bool HasByteOffset = false;
  std::vector<Location> Related;

  bool Empty() const;
};

// Why an order was not applied, as one word.
class FailureKind {
 public:
  FailureKind() = default;
  FailureKind(std::string word) : word_(std::move(word)) {}   // NOLINT: a kind is its word
  FailureKind(std::string_view word) : word_(word) {}         // NOLINT
  FailureKind(const char* word) : word_(word ? word : "") {}  // NOLINT

  const std::string& Text() const { return word_; }
  bool empty() const { return word_.empty(); }
  bool Known() const;

  friend bool operator==(const FailureKind&, const FailureKind&) = default;

 private:
  std::string word_;
};

inline constexpr std::string_view kUndescribed = "undescribed";
inline constexpr std::string_view kUnimplemented = "unimplemented";
inline constexpr std::string_view kRunLacksCapability = "run_lacks_capability";
inline constexpr std::string_view kFieldTypeNotCovered = "field_type_not_covered";
inline constexpr std::string_view kSchemeNotCovered = "scheme_not_covered";
inline constexpr std::string_view kDeclinedByMutator = "declined_by_mutator";

struct Profile {
  std::string Code;
  int64_t HTTPStatus = 0;
  std::string Field;
};

struct Defect {
  std::string ID;
  manifest::Location Location;
  catalog::ID Mutator;
  catalog::Layer Layer;
  bool Applied = false;
  std::string ValueBefore;
  bool HasValueBefore = false;
  std::string ValueAfter;
  bool HasValueAfter = false;
  catalog::Expectation Expectation;
  catalog::Confidence Confidence;
  std::string Rationale;
  std::string FailureReason;
  manifest::FailureKind FailureKind;
  std::optional<manifest::Profile> Profile;

  // In the order checked: the manifest writer names the first.
  std::vector<std::string> Problems() const;
  // Adds the entity of the location and of each related location that names
  // an entity or a row, an empty name included.
  void NameEntities(std::set<std::string>& into) const;
};

class Manifest {
 public:
  Manifest() = default;

  const std::string& SpecVersion() const { return specVersion_; }
  const Run& Envelope() const { return run_; }
  std::vector<Defect> Defects() const { return defects_; }
  // The entries in the manifest's order, read in place: for whoever walks
  // every entry of a large manifest once and keeps none.
  const std::vector<Defect>& Entries() const { return defects_; }
  int64_t Requested() const { return static_cast<int64_t>(defects_.size()); }
  int64_t Applied() const;
  std::vector<Defect> Unapplied() const;

 private:
  friend std::pair<Manifest, std::vector<std::string>> New(std::string, Run, std::vector<Defect>);

  std::string specVersion_;
  Run run_;
  std::vector<Defect> defects_;
};

// The manifest and no problem, or an empty manifest and every problem found,
// sorted in byte order.
std::pair<Manifest, std::vector<std::string>> New(std::string specVersion, Run run, std::vector<Defect> defects);

// The checks of New over defects handed over one at a time, for a reader that
// keeps none of them whole. It only tells whether New would find a problem;
// New words them.
class Checking {
 public:
  // Each defect, in the manifest's order.
  void Add(const Defect& d);
  // After the last defect: true when New would find no problem at all.
  bool Clean(std::string_view specVersion, const Run& run) const;

 private:
  bool problem_ = false;
  std::vector<uint64_t> ids_;  // hashes: two alike only send the manifest to New
  std::vector<std::string> entities_;
  std::vector<std::pair<uint32_t, int64_t>> mutated_;  // (entity, row) of each applied defect in a row
  std::set<std::string> named_;
};

}  // namespace vesk::manifest
