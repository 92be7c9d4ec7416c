// The hug-over arrangement: an upper area that grows to what its content
// wants while the part under it keeps a least height.
#pragma once

#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

// The area above the rest, both at full width. For a height H the area is as
// high as the wanted object's least height, but no higher than leaves the rest
// the larger of floor and its own least height, never lower than the area's
// own least height, and never higher than H; the rest takes what remains.
// Least size: the wider least width by the area's least height plus the larger
// of floor and the rest's least height. Around is what the area adds round
// the wanted object (a card's padding round the scroll that holds it).
toolkit::Object HugOver(toolkit::Object area, toolkit::Object wanted, float floor, toolkit::Object rest,
                        float around = 0);

}  // namespace vesk::paint
