// A recipe seen through the generator registry: the schema view the damage
// engine is handed for a generated dataset. Beyond what the fields declare it
// knows what their generators imply: the value type, the scheme behind the
// generator and the part of a name the column holds.
#pragma once

#include <string_view>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::values {

// A plain value: it holds its own copy of the recipe and the run's source,
// keeps no state of its own and never changes the recipe.
class Schema final : public recipe::SchemaView {
 public:
  Schema(recipe::Recipe rec, Source source) : rec_(std::move(rec)), source_(std::move(source)) {}

  // In recipe order.
  std::vector<std::string> EntityNames() const override;
  // In field order; the type a known generator produces replaces the
  // declared one, and scheme and name part come from the generator (or from
  // the filler of the field's type when it names none).
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override;
  // In the order of belongs_to.
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view entity) const override;
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override;
  // The rules generation keeps: the recipe's, widened by implied partners,
  // and the rules implied for generator fields that name none.
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override;

 private:
  recipe::Recipe rec_;
  Source source_;
};

Schema SchemaOf(recipe::Recipe rec, Source source);

}  // namespace vesk::values
