/*
 * Builds the rows of a choice panel as nested toolkit objects, with the heading, ground and
 * measurements that go with them, and cuts text to a measured width. A row is assembled from the
 * inside out: name and detail, then the trailing note and mark, then the padding, then the ground
 * behind it all. Widths are measured on objects made the same way as the drawn ones, so a name
 * column sized by OptionNameWidth fits the rows.
 */
#include "internal/gui/paint/option.h"

#include <algorithm>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/face_parts.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/text/text.h"

namespace vesk::paint {

toolkit::Object OptionFace(const OptionLook& look) {
  faces::Count();
  const bool lit = look.Hovered || look.Current;
  std::string_view token;
  if (lit) {
    token = look.Chosen ? "bg.current-hover" : "bg.hover";
  } else if (look.Chosen) {
    token = "bg.current";
  }
  // An empty token must not reach Fill: it is no token and would paint as "neutral.12" instead of
  // leaving the row clear.
  toolkit::Object ground = token.empty() ? Clear() : Fill(token, ControlRadius);
  // A row that is not chosen keeps a blank as wide as the mark, so notes line up down the panel.
  toolkit::Object mark = look.Chosen ? Middle(Icon("check", "text.accent", OptionMark)) : Space(OptionMark, 0);
  auto name = Middle(AtLeast(look.NameWidth, 0, Text(look.Name, "type.body", look.Chosen ? "text.accent" : "text.primary")));
  auto detail = Middle(Text(look.Detail, "type.body", "text.secondary"));
  toolkit::Object trailing = mark;
  if (!look.Note.empty()) trailing = Row("related", {Middle(Text(look.Note, "type.label", "text.secondary")), mark});
  auto words = Pad("hairline", "hairline", "related", "related", Trail(Row("related", {name, detail}), trailing));
  auto face = On(ground, words);
  return look.Compact ? face : AtLeast(0, OptionHeight, face);
}

float OptionWidth(const OptionLook& look) { return OptionFace(look)->MinSize().width; }

float OptionNameWidth(const std::vector<std::string>& names) {
  float widest = 0;
  for (const auto& n : names) widest = std::max(widest, Text(n, "type.body", "text.primary")->MinSize().width);
  return widest;
}

toolkit::Object OptionHeading(std::string_view words) {
  return Pad("group", "hairline", "related", "hairline", Caption(words));
}

float OptionInset() { return theme::StepOf("related"); }

std::string CutToWidth(std::string_view words, std::string_view rung, float width) {
  const float size = theme::TypeSize(rung);
  auto measure = [size](std::string_view s) { return toolkit::MeasureText(s, size, {}).width; };
  const float whole = measure(words);
  if (whole <= width) return std::string(words);
  // Where each character (a whole cluster; an invalid byte is one) ends.
  const std::vector<size_t> ends = toolkit::ClusterEnds(words);
  const long count = static_cast<long>(ends.size());
  // Cuts at the byte where a cluster ends, so no character is split; keeping 0 gives the bare
  // ellipsis.
  auto prefix = [&](long kept) { return std::string(words.substr(0, kept > 0 ? ends[kept - 1] : 0)) + "\u2026"; };
  // A first guess by proportion: 20 characters measuring 200 in a width of 75 start at 7. The
  // loops below then correct it by measuring, down while the prefix is too wide and up while one
  // more character fits.
  long kept = whole > 0 ? static_cast<long>(static_cast<double>(count) * width / whole) : 0;
  // A negative width would give a negative guess.
  kept = std::clamp(kept, 0L, count);
  while (kept > 0 && measure(prefix(kept)) > width) --kept;
  while (kept < count && measure(prefix(kept + 1)) <= width) ++kept;
  if (kept == 0 && measure("\u2026") > width) return {};
  return prefix(kept);
}

toolkit::Object PanelGround() {
  auto r = Bordered("bg.surface", "line.quiet", PanelRadius);
  r->shadow = PanelShadow();
  return r;
}

}  // namespace vesk::paint
