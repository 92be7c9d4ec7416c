// Rules for the window's sentences.
#pragma once

#include <string>
#include <string_view>

#include "internal/fault/fault.h"

namespace vesk::prose {

// A fragment made to stand as a sentence: the empty text stays empty;
// otherwise a first character that is a lower-case letter (any script) is
// raised, and "." is appended unless the text ends in ".", "!" or "?".
std::string Standalone(std::string_view words);

// A failure as the window tells it: its message, then its "try" sentence if
// it has one, each standing as a sentence.
std::string Told(const fault::Error& failure);

}  // namespace vesk::prose
