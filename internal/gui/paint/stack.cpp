/*
 * Composes recurring pieces of a screen from the smaller builders. Where a piece has a ground, the
 * object is padded first and laid over the ground last, so the ground lies under the padding too.
 * Numbered headings come from StepHeading, whether they stand alone, in a list or over the bodies
 * of Steps. Objects handed in become part of the result and are not duplicated.
 */
#include "internal/gui/paint/stack.h"

#include <string>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::paint {

toolkit::Object Card(std::string_view padding, toolkit::Object object) {
  return On(CardGround(), PadAll(padding, std::move(object)));
}

toolkit::Object Band(std::string_view edge, std::string_view padding, std::string_view sides, toolkit::Object object) {
  auto padded = Pad(padding, padding, sides, sides, std::move(object));
  // "below" is the one edge without a ground; any other word, an unknown one included, gets the
  // surface.
  if (edge == "below") return padded;
  return On(Fill("bg.surface", 0), std::move(padded));
}

toolkit::Object Pill(std::string_view words, std::string_view token, std::string_view icon) {
  std::vector<toolkit::Object> parts;
  // Without an icon nothing is added, so the row has no empty first place and no gap before the
  // words.
  if (!icon.empty()) parts.push_back(Middle(Icon(icon, token, 15)));
  parts.push_back(Middle(Strong(words, "type.label", token)));
  auto ground = std::make_shared<toolkit::Rectangle>(Wash(token));
  ground->style.radius = 999;  // both ends fully round
  return On(ground, Pad("hairline", "hairline", "tight", "tight", Row("hairline", std::move(parts))));
}

toolkit::Object SectionHeading(std::string_view words, toolkit::Object actions) {
  std::vector<toolkit::Object> row{Middle(Strong(words, "type.section", "text.primary")), Spacer()};
  // A null object ends here, so TrailOrUnder is given actions that exist.
  if (!actions) return toolkit::NewHBox(std::move(row));
  // Where the actions do not fit beside the words they go under them.
  return TrailOrUnder("tight", toolkit::NewHBox(std::move(row)), std::move(actions));
}

toolkit::Object StepMark(int number) {
  auto digits = Strong(std::to_string(number), "type.label", "text.accent");
  digits->align = toolkit::Text::Align::Center;
  // 22 is a least size, not a fixed one, so a long number is not held to it.
  return AtLeast(22, 22, On(Fill("bg.current", 999), Middle(digits)));
}

toolkit::Object StepHeading(int number, std::string_view words) {
  return Row("tight", {Middle(StepMark(number)), Middle(Strong(words, "type.section", "text.primary"))});
}

std::vector<toolkit::Object> StepHeadings(const std::vector<std::string>& titles) {
  std::vector<toolkit::Object> out;
  out.reserve(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) out.push_back(StepHeading(static_cast<int>(i + 1), titles[i]));
  return out;
}

toolkit::Object Steps(std::string_view gap, const std::vector<Step>& steps) {
  std::vector<toolkit::Object> column;
  column.reserve(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    // The steps are const, so the body's pointer is copied: the column shows the caller's own body
    // object.
    column.push_back(Column("related", {StepHeading(static_cast<int>(i + 1), steps[i].Words), steps[i].Body}));
  }
  return Column(gap, std::move(column));
}

toolkit::Object FieldLabel(std::string_view words, toolkit::Object control) {
  return Column("hairline", {Text(words, "type.label", "text.secondary"), std::move(control)});
}

toolkit::Object Unlabelled(toolkit::Object control) {
  // Measures an empty text at the rung FieldLabel uses for its name. The rung and the "hairline"
  // gap must stay the same in both functions, or a control here would no longer line up with a
  // named one beside it.
  const float h = Text("", "type.label", "text.secondary")->MinSize().height;
  return Column("hairline", {Space(0, h), std::move(control)});
}

toolkit::Object Marked(std::string_view icon, std::string_view ink, toolkit::Object words) {
  // The box of one object lets the icon keep its own height at the top when wrapped words make the
  // row taller.
  auto mark = toolkit::NewVBox({Pad("hairline", "hairline", "hairline", "tight", Icon(icon, ink, 15))});
  return Lead(mark, std::move(words));
}

}  // namespace vesk::paint
