#include "internal/cli/wording.h"

namespace vesk::cli {

std::string counted(int64_t number, std::string_view word) {
  std::string out = std::to_string(number) + " ";
  out += word;
  if (number != 1) out += "s";
  return out;
}

}  // namespace vesk::cli
