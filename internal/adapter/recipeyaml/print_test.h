// Readable failures for the tests.
#pragma once

#include <ostream>

#include "internal/domain/recipe/recipe.h"
#include "internal/text/text.h"

namespace vesk::recipe {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Problem's namespace;
// quoting keeps empty texts visible.
inline void PrintTo(const Problem& p, std::ostream* os) {
  *os << "{" << text::Quote(p.Where) << ", " << text::Quote(p.What) << ", " << text::Quote(p.Allowed) << ", "
      << text::Quote(p.Hint) << ", line " << p.Line << "}";
}
}  // namespace vesk::recipe
