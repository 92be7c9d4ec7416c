// Shapes in token colours by name (a name that is no token paints as
// "neutral.12"). Corner radii are in pixels; edges are 2 wide.
#pragma once

#include <memory>
#include <string_view>

#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/painter.h"

namespace vesk::paint {

inline constexpr float EdgeWidth = 2;

// A rectangle filled with the token's colour.
std::shared_ptr<toolkit::Rectangle> Fill(std::string_view token, float radius);
// Filled with the first token and edged with the second.
std::shared_ptr<toolkit::Rectangle> Bordered(std::string_view fill, std::string_view edge, float radius);
// Transparent inside, edged with the token.
std::shared_ptr<toolkit::Rectangle> Outline(std::string_view edge, float radius);
// A 1-pixel line as wide as its place (least size 0 by 1).
std::shared_ptr<toolkit::Rectangle> Hairline(std::string_view token);
// The ground of a card: "bg.surface" with corners of 10.
std::shared_ptr<toolkit::Rectangle> CardGround();
// The token's colour at alpha 36 (theme::BadgeWashAlpha): the wash under a pill.
toolkit::Color Wash(std::string_view token);
// The shadow under a floating panel: black at alpha 156, blur 26, spread 2, 10 down.
toolkit::BoxShadow PanelShadow();

}  // namespace vesk::paint
