// The fixed words of one refusal kind of an engine: the refused value follows
// what, and an empty allowed stands for the refusal's own allowed values.
#pragma once

#include <string_view>

namespace vesk::cli {

struct refusalWords {
  std::string_view what;
  std::string_view why;
  std::string_view allowed;
  std::string_view instead;
};

}  // namespace vesk::cli
