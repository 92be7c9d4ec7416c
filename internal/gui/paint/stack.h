// Compositions of the arrangements, shapes and texts that recur on every
// screen: cards, bands, pills, headings, numbered steps and field names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

// One numbered step of Steps: its heading's words and what stands under it.
struct Step {
  std::string Words{};
  toolkit::Object Body{};
};

// The object padded by the step on all sides over a "bg.surface" ground with corners of 10.
toolkit::Object Card(std::string_view padding, toolkit::Object object);
// The object padded by `padding` above and below and `sides` left and right;
// unless the edge is "below", over a square "bg.surface" ground (the window
// passes "above" for chrome over a screen).
toolkit::Object Band(std::string_view edge, std::string_view padding, std::string_view sides, toolkit::Object object);
// A fully round label: the icon (when named) and the words, bold "type.label",
// in the token's colour over a wash of it.
toolkit::Object Pill(std::string_view words, std::string_view token, std::string_view icon);
// The words bold in "type.section" and "text.primary" at the left, the actions
// (may be none) at the right at their own width.
toolkit::Object SectionHeading(std::string_view words, toolkit::Object actions);
// The number bold in "type.label", "text.accent", centred on a "bg.current"
// circle at least 22 by 22.
toolkit::Object StepMark(int number);
toolkit::Object StepHeading(int number, std::string_view words);
// One heading per title, numbered from 1.
std::vector<toolkit::Object> StepHeadings(const std::vector<std::string>& titles);
// Each step's heading and body "related" apart; the steps `gap` apart.
toolkit::Object Steps(std::string_view gap, const std::vector<Step>& steps);
// A field's name ("type.label", "text.secondary") "hairline" over its control.
toolkit::Object FieldLabel(std::string_view words, toolkit::Object control);
// The control under blank space as high as a field's name, so it lines up
// with named controls beside it.
toolkit::Object Unlabelled(toolkit::Object control);
// The icon in the ink at 15, padded "hairline" above, below and left and
// "tight" right, at the top left of the words, which take the rest of the
// width: the icon stays level with the first line when the words wrap.
toolkit::Object Marked(std::string_view icon, std::string_view ink, toolkit::Object words);

}  // namespace vesk::paint
