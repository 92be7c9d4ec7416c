// Arrangements: objects placed beside, over and around each other with gaps
// that are spacing steps by name (a name the tokens lack counts as "tight").
// The toolkit puts no gap of its own between objects, so every gap is exactly
// the step given. Each call makes new objects; nothing is kept.
#pragma once

#include <string_view>
#include <vector>

#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

using toolkit::Object;

// Top to bottom, each at full width, exactly the step between neighbours.
Object Column(std::string_view step, std::vector<Object> objects);
// Left to right, exactly the step between neighbours.
Object Row(std::string_view step, std::vector<Object> objects);
// The leading object at the left at its least width and full height; the rest fills what is left.
Object Lead(Object leading, Object rest);
// The trailing object at the right at its least width; the rest fills what is left.
Object Trail(Object rest, Object trailing);
// The rest at the left and the trailing object at the right on one line
// while both fit whole with the step between them; in a narrower place the
// trailing object goes under the rest, the step apart, at the right, so a
// heading never runs into its buttons. The rest keeps the line's height
// either way, so words centred on it stand where they stood beside it.
Object TrailOrUnder(std::string_view step, Object rest, Object trailing);
// The second object just after the first, the step apart, at their least
// widths and at the top, while both fit; in a narrower place the second goes
// under the first, the step apart, at the left, so a row of fields never
// runs past its column.
Object BesideOrUnder(std::string_view step, Object first, Object second);
// Centred vertically between two expanding spacers.
Object Middle(Object object);
// Both at full size, the ground drawn first.
Object On(Object ground, Object object);
// Equal cells that wrap into rows; a side below 1 is raised to 1.
Object Grid(toolkit::Size cell, std::vector<Object> objects);
// Inset by a step on each side, in the order top, bottom, left, right.
Object Pad(std::string_view top, std::string_view bottom, std::string_view left, std::string_view right,
           Object object);
Object PadAll(std::string_view step, Object object);
Object PadLeft(std::string_view step, Object object);
// The object over a transparent rectangle of that least size: never smaller.
Object AtLeast(float width, float height, Object object);
// A transparent rectangle of that least size.
Object Space(float width, float height);
// A transparent rectangle the step high and 0 wide: a vertical gap in a column.
Object Gap(std::string_view step);
// The toolkit's expanding spacer.
Object Spacer();
// A transparent rectangle.
Object Clear();

}  // namespace vesk::paint
