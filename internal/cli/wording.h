// Small wording helpers the command reports share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/cli/channels.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::cli {

// "1 row", else "0 rows", "2 rows": the number, a blank, the word and "s".
std::string counted(int64_t number, std::string_view word);

// A rule the planner added: "orders: city follows zip, though no rule says so".
std::string impliedLine(const generate::Implied& implied);

// "1 declaration was not checked", "3 declarations were not checked", with a
// pointer to the hidden detail at the quiet level.
std::string uncheckedHeadline(int64_t count, bool detailHidden);
// The headline as a warning, then one detail line per note.
void writeUnchecked(streams& s, const std::vector<recipe::Unchecked>& notes);

}  // namespace vesk::cli
