// The inside of NewSeed, with the random source handed in so that its
// failure can be tested.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "internal/fault/fault.h"

namespace vesk::quick {

// Fills every byte of the span, or fails.
using RandomSource = std::function<fault::Status(std::span<uint8_t> into)>;

// drawnSeedBytes bytes from the source as lower-case hexadecimal, high half
// of each byte first; a failure of the source becomes RUNTIME "cannot draw a
// seed" wrapping it.
fault::Result<std::string> seedFrom(const RandomSource& source);

// getrandom(2) until every byte is filled.
fault::Status systemRandom(std::span<uint8_t> into);

}  // namespace vesk::quick
