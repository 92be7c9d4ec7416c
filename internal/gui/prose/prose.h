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

// The engine's words made a sentence: the first letter is raised only when
// the first word is a plain one of a to z (a name, such as a file's
// "people.csv", keeps its case), and "." is appended unless the text ends in
// ".", "!" or "?".
std::string Sentence(std::string_view words);

// A failure as the window tells it: its message, then its "try" sentence if
// it has one, each a Sentence.
std::string Told(const fault::Error& failure);

}  // namespace vesk::prose
