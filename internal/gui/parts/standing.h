// Small helpers for placing controls: the standard control height, and a
// sentence that wraps.
#pragma once

#include <memory>
#include <string>

#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// The control over a transparent floor 0 wide and 34 high: at least as tall
// as a button, chooser or field face.
toolkit::Object Standing(toolkit::Object control);
// The words left-aligned in the regular style and the default importance,
// wrapped at word boundaries.
std::shared_ptr<toolkit::Label> Sentence(std::string words);

}  // namespace vesk::parts
