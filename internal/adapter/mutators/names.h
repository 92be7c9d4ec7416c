// The constant name lists of the name mutators, by the part of a name a
// column holds.
#pragma once

#include <span>
#include <string_view>

#include "internal/domain/recipe/recipe.h"

namespace vesk::mutators {

struct nameLists {
  std::span<const std::string_view> given;
  std::span<const std::string_view> surnames;
  std::span<const std::string_view> whole;  // given name, a space, surname

  // The list for "given", "surname" or "full"; empty for any other part.
  std::span<const std::string_view> For(const recipe::NamePart& part) const;
};

const nameLists& apostropheNames();
const nameLists& diacriticNames();
const nameLists& nullSurnameNames();
const nameLists& cjkNames();

}  // namespace vesk::mutators
