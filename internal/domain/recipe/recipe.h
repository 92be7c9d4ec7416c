// What a recipe says, as plain records, with the problems and notes that
// reading it produced; FieldInfo, the smaller description of one column that
// generation and damage work from; and SchemaView, the read-only questions
// the damage engine asks of any schema. Only the recipe reader builds these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/capability/capability.h"

namespace vesk::recipe {

// How a maximum length is counted: "characters", "bytes" or "graphemes";
// empty counts as characters.
struct LengthUnit {
  std::string Name;

  LengthUnit() = default;
  LengthUnit(std::string name) : Name(std::move(name)) {}  // NOLINT: a unit is its text
  LengthUnit(const char* name) : Name(name) {}             // NOLINT
  LengthUnit(std::string_view name) : Name(name) {}        // NOLINT

  bool empty() const { return Name.empty(); }
  // Bytes of the UTF-8 text for "bytes"; code points for every other unit,
  // "graphemes" included, an invalid byte counting as one.
  int64_t Count(std::string_view value) const;

  bool operator==(const LengthUnit&) const = default;
};

// "given", "surname", "full", or empty for a column that holds no name.
using NamePart = std::string;

// "matches" or "derived_from".
using RuleKind = std::string;

// One generator setting under a field: the key as written and the value in
// plain form.
struct Parameter {
  std::string Name;
  std::string Value;
  bool operator==(const Parameter&) const = default;
};

struct Field {
  std::string Name;
  std::string Type;
  std::string Generator;
  std::string Expression;
  bool Unique = false;
  bool Required = false;
  int64_t MaxLength = 0;  // meaningful only with HasMaxLength
  bool HasMaxLength = false;
  recipe::LengthUnit LengthUnit;
  double EmptyShare = 0;  // percent; meaningful only with HasEmptyShare
  bool HasEmptyShare = false;
  // Absent when the recipe writes no values key; present (perhaps empty) once
  // it does, and the field then counts as having a list.
  std::optional<std::vector<std::string>> Values;
  std::string MinValue;
  std::string MaxValue;
  std::vector<Parameter> Parameters;

  // The unit, "characters" when none is written.
  recipe::LengthUnit Unit() const;
  // A MinValue or a MaxValue is written.
  bool Bounded() const { return !MinValue.empty() || !MaxValue.empty(); }
};

// A rule that keeps a field in agreement with others.
struct Rule {
  std::string Field;  // the field that follows
  RuleKind Kind;
  std::vector<std::string> With;  // the fields it follows
  bool operator==(const Rule&) const = default;
};

// A parent entity and the least and most children each of its rows gets. A
// range that could not be read is kept as 0 and 0, beside a problem.
struct Parent {
  std::string Entity;
  int64_t Min = 0;
  int64_t Max = 0;
  bool operator==(const Parent&) const = default;
};

// A parent as the schema view gives it.
struct ParentInfo {
  std::string Entity;
  int64_t Min = 0;
  int64_t Max = 0;
  bool operator==(const ParentInfo&) const = default;
};

struct Entity {
  std::string Name;
  int64_t Count = 0;
  // The recipe writes the key count, even when its value was refused.
  bool HasCount = false;
  std::vector<std::string> PrimaryKey;
  std::vector<recipe::Field> Fields;
  std::vector<Rule> Consistency;
  std::vector<recipe::Parent> Parents;

  // The first field of that name (case counts); null when there is none.
  const recipe::Field* Field(std::string_view name) const;
  std::vector<std::string> FieldNames() const;
  // The first parent, in the order of Parents, named like one of the fields:
  // the column that points at a parent takes the parent's name, so the two
  // would need the same column.
  std::optional<std::string> ParentColumnCollision() const;
};

// What the recipe writes under output; an absent key stays empty or false,
// the defaults being the run's and its writers'.
struct Output {
  std::string Format;  // "csv", "json", "sql" or empty
  std::string Dir;
  bool FilePerEntity = false;
  bool FilePerEntityGiven = false;
  std::string Encoding;
  std::string Delimiter;
  std::string Dialect;  // "postgresql", "mysql", "sqlserver", "sqlite"
  bool CreateTables = false;
};

struct Policy {
  std::vector<std::string> Layers;
  std::string Rows;    // the share of rows to damage, read by the damage run
  std::string PerRow;  // "exactly_one" or "any"
  std::vector<std::string> ExcludeFields;
  std::string OnlyWhen;  // always empty in a usable recipe

  // A run of the recipe orders damage.
  bool Asks() const { return !Layers.empty(); }
};

struct Problem {
  std::string Where;  // dotted key path, list entries by index in brackets
  std::string What;
  std::string Allowed;  // joined with ", "; may be empty
  std::string Hint;     // may be empty
  int64_t Line = 0;     // from 1; 0 where no line is known
  bool operator==(const Problem&) const = default;
};

// A note on what only the generators can settle.
struct Unchecked {
  std::string Where;
  std::string What;
  std::string Reason;
  bool operator==(const Unchecked&) const = default;
};

// What generation and damage know of one column, from a recipe or from a
// file read in.
struct FieldInfo {
  std::string Name;
  std::string Type;
  bool Unique = false;
  bool Required = false;
  int64_t MaxLength = 0;
  bool HasMaxLength = false;
  recipe::LengthUnit LengthUnit;
  std::optional<std::vector<std::string>> Values;
  std::string Scheme;  // identifier scheme such as "PL.pesel"; empty when none or not known
  recipe::NamePart NamePart;

  recipe::LengthUnit Unit() const;
  // Within the maximum length counted in the column's unit; always true
  // without a maximum length.
  bool Fits(std::string_view value) const;
};

// The read-only questions asked of a schema. Each answers an empty list for
// an entity it does not know.
class SchemaView {
 public:
  virtual ~SchemaView() = default;
  virtual std::vector<std::string> EntityNames() const = 0;
  virtual std::vector<FieldInfo> FieldsOf(std::string_view entity) const = 0;
  virtual std::vector<ParentInfo> ParentsOf(std::string_view entity) const = 0;
  virtual std::vector<std::string> PrimaryKeyOf(std::string_view entity) const = 0;
  virtual std::vector<Rule> RulesOf(std::string_view entity) const = 0;
};

struct Recipe final : SchemaView {
  std::string Version;  // "0.1" is the one this build speaks
  std::string Seed;     // "0" when the recipe gives none or an empty one
  bool SeedGiven = false;
  std::string Locale;  // "en-US" when the recipe gives none
  std::string Name;
  std::string Tag;
  std::vector<recipe::Entity> Entities;
  recipe::Output Output;
  recipe::Policy Policy;
  std::vector<recipe::Unchecked> Unchecked;  // sorted by Where, then What

  // The first entity of that name (case counts); null when there is none.
  const recipe::Entity* Entity(std::string_view name) const;

  std::vector<std::string> EntityNames() const override;
  // One FieldInfo per field, the unit filled in ("characters" where none is
  // written), Scheme and NamePart left empty.
  std::vector<FieldInfo> FieldsOf(std::string_view entity) const override;
  std::vector<ParentInfo> ParentsOf(std::string_view entity) const override;
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override;
  std::vector<Rule> RulesOf(std::string_view entity) const override;
};

// A stable sort by Where, then What, both byte by byte.
void SortProblems(std::vector<Problem>& problems);

// The capabilities a schema supplies, each once, for use as a set (they come
// sorted by bytes, but callers should not rely on an order).
std::vector<capability::Name> CapabilitiesOf(const SchemaView& view);
// The capabilities one column supplies, each once.
std::vector<capability::Name> CapabilitiesOfField(const FieldInfo& field);

}  // namespace vesk::recipe
