// The value before and after a damage, shown so that a difference the eye
// cannot see is written out: characters that draw nothing in code-point
// notation, and the stretches where two texts are the same text in different
// normal forms code point by code point. Pure functions of their arguments.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/unicode/unicode.h"

namespace vesk::manifestview {

// An aligned pair of stretches of two canonically equal texts.
struct piece {
  std::string_view before;
  std::string_view after;
  friend bool operator==(const piece&, const piece&) = default;
};

// The value with every character that draws nothing (general category Cc,
// Cf, Zl, Zp or Zs, the plain space excepted) written as "<U+XXXX>"; a value
// without one is given back unchanged, otherwise an invalid byte becomes
// U+FFFD in the rebuilt text.
std::string visible(std::string_view value);

// The two values as shown: their visible forms, except that where they are
// the same text in different normal forms the differing stretches are
// written out.
std::pair<std::string, std::string> pairShown(std::string_view before, std::string_view after);

// Whether the two differ byte for byte, are not both proven NFC nor both
// proven NFD by the quick check, and have the same NFD.
bool sameTextApart(std::string_view before, std::string_view after);

// Whether the quick check alone proves the whole value to be in the form.
bool alreadyIn(unicode::Form form, std::string_view value);

// Two canonically equal texts cut into aligned pieces at the earliest
// decomposition segment ends where both have produced equally much.
std::vector<piece> piecesOf(std::string_view before, std::string_view after);

// A stretch written out: one code point wholly in notation; a longer one its
// first code point in its visible form and every later one in notation.
std::string writtenOut(std::string_view stretch);

}  // namespace vesk::manifestview
