/*
 * Puts a control over a least height and builds a label that wraps. The floor's width is 0, so
 * only the height is raised, and the label's settings are all made before it is handed out.
 */
#include "internal/gui/parts/standing.h"

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"

namespace vesk::parts {

toolkit::Object Standing(toolkit::Object control) { return paint::AtLeast(0, paint::StandingHeight, std::move(control)); }

std::shared_ptr<toolkit::Label> Sentence(std::string words) {
  auto l = std::make_shared<toolkit::Label>(std::move(words));
  l->SetAlignment(toolkit::Alignment::Leading);
  l->SetStyle({});
  l->SetImportance(toolkit::Importance::Medium);
  l->SetWrapping(toolkit::Wrapping::Word);
  return l;
}

}  // namespace vesk::parts
