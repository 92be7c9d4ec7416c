// Where an inserted text goes in a value, and the Unicode tables the
// mutators share. Every operation answers every text, valid UTF-8 or not.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "internal/adapter/unicode/unicode.h"
#include "internal/domain/mutator/mutator.h"

namespace vesk::mutators {

// The parameter "position" ("start", "middle" or "end") and an empty
// refusal, or an empty position and why it cannot be used.
std::pair<std::string, std::string> positionOf(const mutator::Parameters& params);

// The value with the insertion at the position ("end", "start", anything
// else is the middle) and an empty refusal, or an empty value and why there
// is no middle.
std::pair<std::string, std::string> placed(std::string_view value, std::string_view insertion,
                                           std::string_view position);

// The byte offset of the boundary nearest the middle that has an ordinary
// code point on each side (the lower one between two as near); none for a
// value without such a boundary. An invalid byte is one code point U+FFFD.
std::optional<size_t> middleOf(std::string_view value);

// A letter of a standalone script, a number, punctuation, a mathematical or
// currency symbol, or a space separator.
bool ordinary(char32_t cp);

// ASCII capital letters to their MODIFIER LETTER CAPITAL; S, X, Y and Z have
// none.
const std::map<char32_t, char32_t>& capitalModifiers();
// i to U+0131 and I to U+0130.
const std::map<char32_t, char32_t>& turkishCounterparts();
// The scripts whose letters count as ordinary letters, in order.
std::span<const unicode::Script> standalone();

}  // namespace vesk::mutators
