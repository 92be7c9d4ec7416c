/*
 * Presents a recipe together with what the generator registry knows about its fields. Entity
 * names, parents and primary keys are passed on from the recipe, fields are overlaid with facts
 * from their generators, and rules are worked out by the same function that generation uses.
 */
#include "internal/adapter/values/schema.h"

#include "internal/app/generate/rules.h"

namespace vesk::values {

Schema SchemaOf(recipe::Recipe rec, Source source) { return Schema(std::move(rec), std::move(source)); }

std::vector<std::string> Schema::EntityNames() const { return rec_.EntityNames(); }

std::vector<recipe::FieldInfo> Schema::FieldsOf(std::string_view entity) const {
  std::vector<recipe::FieldInfo> infos = rec_.FieldsOf(entity);
  const recipe::Entity* e = rec_.Entity(entity);
  // For an unknown entity the recipe's own answer is returned as it came.
  if (!e) return infos;
  for (auto& info : infos) {
    const recipe::Field* f = e->Field(info.Name);
    if (!f) continue;
    std::string generator = f->Generator;
    // A uuid field without a generator takes the uuid generator and so becomes an identifier with
    // the scheme uuid. An integer field has no filler and keeps what it declares.
    if (generator.empty()) generator = source_.FillerOf(f->Type).value_or("");
    if (generator.empty()) continue;
    // Each fact is replaced only if the registry has one, so an unknown generator leaves the
    // declared type in place.
    if (auto type = source_.TypeOf(generator)) info.Type = std::move(*type);
    if (auto scheme = source_.ProviderOf(generator)) info.Scheme = std::move(*scheme);
    if (auto part = source_.NamePartOf(generator)) info.NamePart = std::move(*part);
  }
  return infos;
}

std::vector<recipe::ParentInfo> Schema::ParentsOf(std::string_view entity) const { return rec_.ParentsOf(entity); }

std::vector<std::string> Schema::PrimaryKeyOf(std::string_view entity) const { return rec_.PrimaryKeyOf(entity); }

std::vector<recipe::Rule> Schema::RulesOf(std::string_view entity) const {
  const recipe::Entity* e = rec_.Entity(entity);
  if (!e) return {};
  return generate::Rules(*e, source_);
}

}  // namespace vesk::values
