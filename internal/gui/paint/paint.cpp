/*
 * Turns token names into coloured rectangles, and into the wash and shadow used with them.
 * Bordered, Hairline and CardGround start from Fill, so a change there reaches all three, while
 * Outline starts from a rectangle given no fill. Each call makes a new rectangle, so a caller can
 * go on to change it, as PanelGround does with the shadow.
 */
#include "internal/gui/paint/paint.h"

#include "internal/gui/paint/icon.h"
#include "internal/gui/theme/theme.h"

namespace vesk::paint {

std::shared_ptr<toolkit::Rectangle> Fill(std::string_view token, float radius) {
  auto r = std::make_shared<toolkit::Rectangle>(Ink(token));
  r->style.radius = radius;
  return r;
}

std::shared_ptr<toolkit::Rectangle> Bordered(std::string_view fill, std::string_view edge, float radius) {
  auto r = Fill(fill, radius);
  r->style.stroke = Ink(edge);
  r->style.stroke_width = EdgeWidth;
  return r;
}

std::shared_ptr<toolkit::Rectangle> Outline(std::string_view edge, float radius) {
  auto r = std::make_shared<toolkit::Rectangle>();
  r->style.stroke = Ink(edge);
  r->style.stroke_width = EdgeWidth;
  r->style.radius = radius;
  return r;
}

std::shared_ptr<toolkit::Rectangle> Hairline(std::string_view token) {
  auto r = Fill(token, 0);
  r->min_size = {0, 1};
  return r;
}

std::shared_ptr<toolkit::Rectangle> CardGround() { return Fill("bg.surface", 10); }

toolkit::Color Wash(std::string_view token) {
  toolkit::Color c = Ink(token);
  // Overwrites the token's own alpha.
  c.a = theme::BadgeWashAlpha;
  return c;
}

toolkit::BoxShadow PanelShadow() { return {{0, 0, 0, theme::PanelShadowAlpha}, 26, 2, {0, 10}}; }

}  // namespace vesk::paint
