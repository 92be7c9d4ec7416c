/*
 * Draws a check box as a stack: a transparent square for the least size, the box over it, and a
 * tick on top if checked. The look's flags choose the tokens, and the label stands beside the
 * stack.
 */
#include "internal/gui/paint/check.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/face_parts.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::paint {

toolkit::Object CheckFace(const CheckLook& look) {
  faces::Count();
  toolkit::Object box;
  std::string_view label_ink = "text.primary";
  std::string_view mark_ink = "text.on-fill";
  // Disabled comes first and hides focus, hover and press, but a checked box keeps its tick, in
  // the quieter ink.
  if (look.Disabled) {
    box = faces::Inset(Outline("line.quiet", CheckRadius));
    label_ink = mark_ink = "text.secondary";
  } else if (look.Checked) {
    const std::string_view fill = FilledGround(look.Hovered, look.Pressed);
    box = look.Focused ? faces::Inset(Bordered(fill, "mark.focus", CheckRadius)) : Fill(fill, CheckRadius);
  } else {
    const Ground pointer = PointerGround(look.Hovered, look.Pressed);
    box = faces::Inset(Bordered(pointer.token.empty() ? "bg.control" : pointer.token,
                                look.Focused ? "mark.focus" : pointer.edge, CheckRadius));
  }
  std::vector<toolkit::Object> square{Space(CheckSquare, CheckSquare), box};
  if (look.Checked) square.push_back(faces::Centred(Icon("check", mark_ink, CheckMark)));
  return Row("tight", {Middle(toolkit::NewStack(std::move(square))), Middle(Text(look.Label, "type.body", label_ink))});
}

float CheckWidth(const std::vector<std::string>& labels) {
  float widest = 0;
  // Measuring unchecked faces is enough: the 12 wide tick fits inside the 18 square and adds no
  // width.
  for (const auto& l : labels) widest = std::max(widest, CheckFace({.Label = l})->MinSize().width);
  return std::ceil(widest);
}

}  // namespace vesk::paint
