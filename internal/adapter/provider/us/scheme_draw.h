// Helpers the social security and routing schemes share: digit reading and
// the reason given for a wrong check digit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/domain/provider/provider.h"

namespace vesk::us::scheme_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The reason a value is refused when its check digit is written wrongly.
inline provider::Verdict CheckDigitDiffers(int written, int want) {
  return provider::Refused("the check digit is " + std::to_string(written) + " and should be " +
                           std::to_string(want));
}

}  // namespace vesk::us::scheme_detail
