// The faces of the window's controls. A control does not draw itself: on
// every refresh (a change of pointer, keyboard, value or confirmation, never
// per frame) it describes its state in a look record and asks for a complete
// new face. Faces are pure functions of the look: each call makes new objects
// from the design tokens and keeps nothing.
//
// Shared measures: a button, chooser or field face is at least 34 high; the
// corners of buttons, choosers, fields and option grounds are 6, of a check
// box and the inner focus ring 4, of a floating panel 10; an edged shape sits
// inset by 1 in its cell; icons are 15.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::paint {

inline constexpr float StandingHeight = 34;  // the least height of a button, chooser or field face
inline constexpr float ControlRadius = 6;
inline constexpr float CheckRadius = 4;
inline constexpr float PanelRadius = 10;
inline constexpr float InlineIcon = 15;

// One state of a button. Icon is an icon name, empty for none. Filled: the
// one primary action of a screen. Width: least width, 0 for none. Leading:
// icon and label at the left. Plain: no edge at rest. Current: a plain button
// naming the place the person is at.
struct ButtonLook {
  std::string Label{};
  std::string Icon{};
  bool Filled = false;
  float Width = 0;
  bool Leading = false;
  bool Plain = false;
  bool Current = false;
  bool Focused = false;
  bool Disabled = false;
  bool Hovered = false;
  bool Pressed = false;
  bool operator==(const ButtonLook&) const = default;
};

// One state of a chooser: the chosen value, or the placeholder when Unchosen.
struct ChooserLook {
  std::string Value{};
  float Width = 0;
  bool Unchosen = false;
  bool Focused = false;
  bool Disabled = false;
  bool Hovered = false;
  bool Pressed = false;
  bool operator==(const ChooserLook&) const = default;
};

// One state of a text field's ground; comparable, so a field keys its face by it.
struct FieldLook {
  bool Focused = false;
  bool Hovered = false;
  bool Disabled = false;
  bool Invalid = false;
  bool operator==(const FieldLook&) const = default;
};

// A ground token (empty for none) and the edge drawn with it.
struct Ground {
  std::string_view token;
  std::string_view edge;
  bool operator==(const Ground&) const = default;
};

// Pressed: "bg.pressed" edged "border.pressed"; else hovered: "bg.hover"
// edged "border.control"; else no ground, edged "border.control".
Ground PointerGround(bool hovered, bool pressed);
// "fill.pressed", "fill.hover" or "fill.primary"; the ink on it is "text.on-fill".
std::string_view FilledGround(bool hovered, bool pressed);
// "bg.current-pressed", "bg.current-hover" or "bg.current".
std::string_view CurrentGround(bool hovered, bool pressed);
// A plain "bg.control" fill of radius 6 with no edge.
toolkit::Object DisabledGround();

toolkit::Object ButtonFace(const ButtonLook& look);
toolkit::Object ChooserFace(const ChooserLook& look);
// The resting chooser face's least width for the widest value (the first of
// equal widths), not rounded.
float ChooserWidth(const std::vector<std::string>& values);
// A one-line field showing the value in monospace at the rung, at least
// `width` by 34: what a field of that content measures.
toolkit::Object FieldFace(std::string_view value, std::string_view rung, float width);
// FieldFace of the sample at "type.body" with no least width, rounded up.
float FieldWidth(std::string_view sample);
// The ground and edge of a text field, drawn under the toolkit's entry.
toolkit::Object FieldGround(const FieldLook& look);

// How many faces have been built since the program started: lets a
// control's tests see that drawing alone builds none.
std::uint64_t FacesBuilt();

}  // namespace vesk::paint
