// What the generators of a recipe, or the schemes named by a schema's
// columns, bring to a damage run. Callers put the names into a set, so the
// lists come in no defined order.
#pragma once

#include <string_view>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::values {

// What the generators named by the recipe's fields supply, each once. The
// answer does not depend on the source's locale or seed.
std::vector<capability::Name> CapabilitiesOf(const recipe::Recipe& rec, const Source& source);

// What the schemes named by the view's fields supply, each once; a scheme
// the source does not know adds nothing.
std::vector<capability::Name> CapabilitiesOfView(const recipe::SchemaView& view, const Source& source);

// What one generator supplies: its scheme's capabilities, the name lists for
// a list generator, nothing for any other name.
std::vector<capability::Name> capabilitiesOfGenerator(std::string_view name);

}  // namespace vesk::values
