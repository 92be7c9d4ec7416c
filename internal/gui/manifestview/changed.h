// The changed middle of two shown values, found in whole characters: a
// letter with its combining marks, or a whole code-point notation, is never
// split by a mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::manifestview {

// A byte range of a text: From included, To excluded.
struct Mark {
  int From = 0;
  int To = 0;
  bool Empty() const { return From == To; }
  friend bool operator==(const Mark&, const Mark&) = default;
};

// The ranges of each text between the units both share at the start and the
// units both share at the end; two empty ranges for equal texts.
std::pair<Mark, Mark> changedMiddle(std::string_view before, std::string_view after);

// The text cut into units: a code-point notation, or one code point (an
// invalid byte counting as one) with the combining marks (Mn, Mc, Me) right
// after it.
std::vector<std::string_view> units(std::string_view shown);

// The byte length of the code-point notation ("<U+" then four to six
// upper-case hexadecimal digits then ">") at the start of the text, 0 when
// there is none.
size_t codePointNotation(std::string_view shown);

}  // namespace vesk::manifestview
