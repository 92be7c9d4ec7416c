// Small wording helpers the command reports share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::cli {

// "1 row", else "0 rows", "2 rows": the number, a blank, the word and "s".
std::string counted(int64_t number, std::string_view word);

}  // namespace vesk::cli
