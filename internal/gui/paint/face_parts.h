// What the face files share and nobody else needs.
#pragma once

#include "internal/gui/toolkit/object.h"

namespace vesk::paint::faces {

// Counts one face built (FacesBuilt).
void Count();
// The shape in a box inset by 1 on each side of its cell.
toolkit::Object Inset(toolkit::Object shape);
// The object centred both ways in its cell at its least size.
toolkit::Object Centred(toolkit::Object object);

}  // namespace vesk::paint::faces
