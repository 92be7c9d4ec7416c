// What the columns of a CSV file handed in hold, decided from the survey's
// samples alone: identifiers of a numbering scheme with a check digit, parts
// of people's names named by the header, and the gender and date relations
// between an identifier column and a column that repeats what it encodes.
// Each decision carries the sentence that explains it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/corrupt/loop.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/provider/provider.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::infer {

// The fewest sampled values from which a numbering scheme may be recognised.
inline constexpr int64_t MinimumEvidence = 8;

// What one column was taken to hold.
struct Finding {
  std::string Field;
  std::string Type;    // "string" or "identifier"
  std::string Scheme;  // the scheme's ID for an identifier
  std::string Basis;
  recipe::NamePart NamePart;  // only a "string" column has one

  // A plain text column.
  bool Text() const { return Type == "string" && Scheme.empty(); }
  bool operator==(const Finding&) const = default;
};

// "gender" or "date".
using RelationKind = std::string;

// An identifier column and a column that repeats what it encodes.
struct Relation {
  std::string Field;  // the identifier column
  std::string With;
  RelationKind Kind;
  std::string Basis;
  bool operator==(const Relation&) const = default;
};

// The inferred shape of one file: a schema view of one entity. Never changes
// once made; copies are independent.
class Schema final : public recipe::SchemaView {
 public:
  Schema() = default;

  std::vector<std::string> EntityNames() const override { return {entity_}; }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override;
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override;

  const std::vector<Finding>& Findings() const { return findings_; }
  const std::vector<Relation>& Relations() const { return relations_; }

 private:
  friend fault::Result<Schema> From(const dataset::Table&, std::span<const dataset::Sample>,
                                    std::span<const std::shared_ptr<const provider::Provider>>, corrupt::Halt&);

  std::string entity_;
  std::vector<recipe::FieldInfo> fields_;
  std::vector<Finding> findings_;
  std::vector<Relation> relations_;
  std::vector<recipe::Rule> rules_;
};

// The schema of the table from its samples (matched to columns by Field),
// judged by the self-checking ones among the schemes. The halt is asked
// before each column and before each identifier column; a stop is returned
// unchanged and nothing of the work survives.
fault::Result<Schema> From(const dataset::Table& table, std::span<const dataset::Sample> samples,
                           std::span<const std::shared_ptr<const provider::Provider>> schemes, corrupt::Halt& stop);

// What the inference never decides, and why: nine sentences, a new list each time.
std::vector<std::string> NotInferred();

}  // namespace vesk::infer
