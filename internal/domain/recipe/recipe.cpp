/*
 * Answers questions about a recipe's entities and fields and works out which capabilities a schema
 * supplies. The lookups by name scan the lists in order; the queries that take an entity's name
 * build on them and return copies, with an empty list for an unknown entity. Field records get
 * their length unit filled in on the way out, and the length check counts in that unit. The
 * capability part reads a SchemaView through its queries alone and merges what each entity and
 * field adds.
 */
#include "internal/domain/recipe/recipe.h"

#include <algorithm>

#include "internal/text/text.h"

namespace vesk::recipe {

// The unit matters beyond ASCII: "żż" is 2 in characters but 4 in bytes. Any name other than
// "bytes" is counted in code points.
int64_t LengthUnit::Count(std::string_view value) const {
  if (Name == "bytes") return static_cast<int64_t>(value.size());
  // "graphemes" counts code points like "characters", not clusters.
  return static_cast<int64_t>(text::CountRunes(value));
}

namespace {

// An empty unit means "characters". Both Unit methods go through here, so the default is set in
// one place.
LengthUnit UnitOf(const LengthUnit& u) { return u.empty() ? LengthUnit("characters") : u; }

}  // namespace

LengthUnit Field::Unit() const { return UnitOf(LengthUnit); }

LengthUnit FieldInfo::Unit() const { return UnitOf(LengthUnit); }

bool FieldInfo::Fits(std::string_view value) const {
  // The flag decides and not the number, so a MaxLength of 0 with the flag set is a real limit
  // that only an empty value meets.
  if (!HasMaxLength) return true;
  return Unit().Count(value) <= MaxLength;
}

// Points into Fields, so the result holds only while the entity lives and that list is unchanged.
// Where a name occurs twice, the first one wins.
const recipe::Field* Entity::Field(std::string_view name) const {
  for (const auto& f : Fields)
    if (f.Name == name) return &f;
  return nullptr;
}

std::vector<std::string> Entity::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(Fields.size());
  for (const auto& f : Fields) names.push_back(f.Name);
  return names;
}

// Looks for a parent whose entity name is also the name of a field here, and returns the first in
// the order of Parents. With a parent "customer" and a field "customer" the answer is "customer".
std::optional<std::string> Entity::ParentColumnCollision() const {
  for (const auto& p : Parents)
    if (Field(p.Entity) != nullptr) return p.Entity;
  return std::nullopt;
}

const recipe::Entity* Recipe::Entity(std::string_view name) const {
  for (const auto& e : Entities)
    if (e.Name == name) return &e;
  return nullptr;
}

std::vector<std::string> Recipe::EntityNames() const {
  std::vector<std::string> names;
  names.reserve(Entities.size());
  for (const auto& e : Entities) names.push_back(e.Name);
  return names;
}

std::vector<FieldInfo> Recipe::FieldsOf(std::string_view entity) const {
  std::vector<FieldInfo> out;
  const recipe::Entity* e = Entity(entity);
  // The caller gets the same empty list for an unknown entity as for one without fields; Entity
  // tells the two apart.
  if (e == nullptr) return out;
  out.reserve(e->Fields.size());
  for (const auto& f : e->Fields) {
    FieldInfo info;
    info.Name = f.Name;
    info.Type = f.Type;
    info.Unique = f.Unique;
    info.Required = f.Required;
    info.MaxLength = f.MaxLength;
    info.HasMaxLength = f.HasMaxLength;
    info.LengthUnit = f.Unit();
    info.Values = f.Values;
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<ParentInfo> Recipe::ParentsOf(std::string_view entity) const {
  std::vector<ParentInfo> out;
  const recipe::Entity* e = Entity(entity);
  if (e == nullptr) return out;
  out.reserve(e->Parents.size());
  for (const auto& p : e->Parents) out.push_back(ParentInfo{p.Entity, p.Min, p.Max});
  return out;
}

std::vector<std::string> Recipe::PrimaryKeyOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  return e == nullptr ? std::vector<std::string>{} : e->PrimaryKey;
}

std::vector<Rule> Recipe::RulesOf(std::string_view entity) const {
  const recipe::Entity* e = Entity(entity);
  return e == nullptr ? std::vector<Rule>{} : e->Consistency;
}

void SortProblems(std::vector<Problem>& problems) {
  // std::string compares through char_traits<char>, byte by byte as unsigned.
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
    if (int c = a.Where.compare(b.Where); c != 0) return c < 0;
    return a.What.compare(b.What) < 0;
  });
}

std::vector<capability::Name> CapabilitiesOfField(const FieldInfo& field) {
  namespace cap = capability;
  std::vector<cap::Name> names;
  if (!field.Type.empty()) names.emplace_back(cap::kSchemaFieldType);
  if (field.HasMaxLength) names.emplace_back(cap::kSchemaMaxLength);
  // A list written but left empty allows nothing, so it supplies nothing.
  if (field.Values && !field.Values->empty()) names.emplace_back(cap::kSchemaEnumValues);
  if (field.Required) names.emplace_back(cap::kSchemaRequiredFields);
  if (field.Unique) names.emplace_back(cap::kKeyUnique);
  if (!field.NamePart.empty()) names.emplace_back(cap::kSchemaPersonName);
  // A full name contains a surname, so "full" adds both name capabilities, while any other part
  // that is not empty adds only the first.
  if (field.NamePart == "surname" || field.NamePart == "full") names.emplace_back(cap::kSchemaSurname);
  return names;
}

std::vector<capability::Name> CapabilitiesOf(const SchemaView& view) {
  namespace cap = capability;
  std::vector<cap::Name> names;
  for (const std::string& entity : view.EntityNames()) {
    if (!view.PrimaryKeyOf(entity).empty()) names.emplace_back(cap::kKeyPrimary);
    if (!view.ParentsOf(entity).empty()) names.emplace_back(cap::kRelationForeignKey);
    if (!view.RulesOf(entity).empty()) names.emplace_back(cap::kSchemaFieldRelations);
    for (const FieldInfo& f : view.FieldsOf(entity)) {
      // The list is a local copy, so its names can be moved into the result instead of being
      // copied again.
      std::vector<cap::Name> own = CapabilitiesOfField(f);
      names.insert(names.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
  }
  // Two unique fields add the same name twice, and std::unique drops only neighbours that are
  // equal, so the sort must come first. It also makes the result independent of the order of
  // entities and fields.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace vesk::recipe
