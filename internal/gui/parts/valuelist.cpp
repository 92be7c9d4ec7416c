#include "internal/gui/parts/valuelist.h"

#include <algorithm>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

using toolkit::Object;

Object RowFace(std::size_t at, int digits, const std::string& value, bool hovered, const std::string& hint,
               RowEdge edge) {
  const char* ink = hovered ? "bg.hover" : at % 2 == 1 ? "bg.control" : "bg.surface";
  Object ground = hovered || at % 2 == 1 ? Object(paint::Fill(ink, 0)) : paint::Clear();
  auto index = paint::Mono(RowNumber(at, digits), "type.label", "text.secondary");
  index->align = toolkit::Text::Align::Trailing;
  auto shown = paint::Mono(value, "type.value", "text.primary");
  Object right = hint.empty() ? paint::Clear() : Object(paint::Text(hint, "type.label", "text.secondary"));
  // The hint stands on the row's own ground, a step clear of the value in
  // the row's least width. A row wider than its view keeps it at the view's
  // right edge, the ground reaching that edge, so a value scrolled under it
  // is cut there rather than overdrawn; a row without a hint shows its value
  // up to the edge.
  const float step = theme::StepOf("group");
  Object hint_block = paint::PadLeft("group", paint::Middle(right));
  Object main = paint::Row("group", {paint::Middle(index), paint::Middle(shown)});
  auto least = [](const std::vector<Object>& o) {
    const toolkit::Size a = o[0]->MinSize(), b = o[2]->MinSize();
    return toolkit::Size{a.width + b.width, std::max(a.height, b.height)};
  };
  auto arrange = [edge, step](const std::vector<Object>& o, toolkit::Size size) {
    const float w = o[2]->MinSize().width;
    o[0]->Move({0, 0});
    o[0]->Resize({std::max(0.f, size.width - w), size.height});
    // The view's edge, from this line's left; the hint ends the row's step
    // and the list's gutter short of it, where it ends in a row at rest, and
    // its ground reaches the edge or the row's end, whichever comes first.
    const float view_edge = size.width + step + edge.beyond;
    const float end = std::max(w, view_edge - step - edge.gutter);
    const float reach = std::max(end, std::min(view_edge, size.width + step));
    o[1]->Move({end - w, 0});
    o[1]->Resize({w + (reach - end), size.height});
    o[2]->Move({end - w, 0});
    o[2]->Resize({w, size.height});
  };
  Object line = std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                                     std::vector<Object>{std::move(main), hint.empty() ? paint::Clear() : Object(paint::Fill(ink, 0)), std::move(hint_block)});
  return paint::On(ground, paint::Pad("hairline", "hairline", "group", "group", line));
}

std::shared_ptr<ScrolledRows> NewValueList() {
  return NewScrolledRows(paint::CardGround(), "tight", [] { return NewTapRow([](bool) { return paint::Clear(); }, nullptr); });
}

int DigitsOf(std::size_t count) { return static_cast<int>(std::to_string(count).size()); }

std::string RowNumber(std::size_t at, int digits) {
  std::string n = std::to_string(at + 1);
  if (static_cast<int>(n.size()) < digits) n.insert(0, static_cast<std::size_t>(digits) - n.size(), ' ');
  return n;
}

}  // namespace vesk::parts
