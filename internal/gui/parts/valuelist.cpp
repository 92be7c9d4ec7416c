#include "internal/gui/parts/valuelist.h"

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

using toolkit::Object;

Object RowFace(std::size_t at, int digits, const std::string& value, bool hovered, const std::string& hint) {
  Object ground;
  if (hovered) {
    ground = paint::Fill("bg.hover", 0);
  } else if (at % 2 == 1) {
    ground = paint::Fill("bg.control", 0);
  } else {
    ground = paint::Clear();
  }
  auto index = paint::Mono(RowNumber(at, digits), "type.label", "text.secondary");
  index->align = toolkit::Text::Align::Trailing;
  auto shown = paint::Mono(value, "type.value", "text.primary");
  Object right = hint.empty() ? paint::Clear() : Object(paint::Text(hint, "type.label", "text.secondary"));
  // The hint keeps a step clear of the value in the row's least width.
  Object line = toolkit::NewBorder(nullptr, nullptr, paint::Row("group", {paint::Middle(index), paint::Middle(shown)}),
                                   paint::PadLeft("group", paint::Middle(right)), {});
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
