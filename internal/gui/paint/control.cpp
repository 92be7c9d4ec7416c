/*
 * Turns look records into finished faces. The Ground functions map pointer state to token names, a
 * face function picks ground and ink from them, and On lays the padded words over the ground
 * inside AtLeast. The width functions build a real face and measure it, so a change to a face's
 * padding carries over to them. The only state kept is a counter of faces built.
 */
#include "internal/gui/paint/control.h"

#include <atomic>
#include <cmath>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/face_parts.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/theme/theme.h"

namespace vesk::paint {
namespace faces {
namespace {
std::atomic<std::uint64_t> built{0};
}  // namespace

// Relaxed order is enough, as the count guards no other data; the atomic add still loses nothing
// when threads overlap.
void Count() { built.fetch_add(1, std::memory_order_relaxed); }

toolkit::Object Inset(toolkit::Object shape) { return toolkit::NewPadded(1, 1, 1, 1, std::move(shape)); }

toolkit::Object Centred(toolkit::Object object) { return toolkit::NewHBox({Spacer(), Middle(std::move(object)), Spacer()}); }

}  // namespace faces

// Faces built only to be measured count too: ChooserWidth adds one however many values it gets,
// and FieldWidth adds one.
std::uint64_t FacesBuilt() { return faces::built.load(std::memory_order_relaxed); }

// Pressed is asked first because a pressed control is usually hovered as well. The empty token at
// rest lets each face choose its own resting ground.
Ground PointerGround(bool hovered, bool pressed) {
  if (pressed) return {"bg.pressed", "border.pressed"};
  if (hovered) return {"bg.hover", "border.control"};
  return {"", "border.control"};
}

std::string_view FilledGround(bool hovered, bool pressed) {
  if (pressed) return "fill.pressed";
  if (hovered) return "fill.hover";
  return "fill.primary";
}

std::string_view CurrentGround(bool hovered, bool pressed) {
  if (pressed) return "bg.current-pressed";
  if (hovered) return "bg.current-hover";
  return "bg.current";
}

toolkit::Object DisabledGround() { return Fill("bg.control", ControlRadius); }

namespace {

// A plain button shows no edge unless it holds the keyboard.
toolkit::Object PlainGround(const ButtonLook& look, const Ground& pointer) {
  // The token is empty only for a button that is not Current and is neither hovered nor pressed;
  // CurrentGround names a ground in all its states.
  const std::string_view token = look.Current ? CurrentGround(look.Hovered, look.Pressed) : pointer.token;
  if (look.Focused) {
    return faces::Inset(token.empty() ? Outline("mark.focus", ControlRadius)
                                      : Bordered(token, "mark.focus", ControlRadius));
  }
  // The face is still stacked on a ground, so an invisible object takes its place.
  if (token.empty()) return Clear();
  return Fill(token, ControlRadius);
}

toolkit::Object ButtonWords(const ButtonLook& look, std::string_view ink) {
  std::vector<toolkit::Object> row;
  if (!look.Icon.empty()) {
    // An icon has its own ink only on an enabled, unfilled button; otherwise it follows the label.
    const std::string_view icon_ink = look.Filled || look.Disabled ? ink : "ink.icon";
    row.push_back(Middle(Icon(look.Icon, icon_ink, InlineIcon)));
  }
  row.push_back(Middle(look.Filled ? Strong(look.Label, "type.body", ink) : Text(look.Label, "type.body", ink)));
  auto words = Row("tight", std::move(row));
  if (look.Leading) {
    // One spacer after the words holds them at the left; the two below share the spare width and
    // centre them.
    return Pad("hairline", "hairline", "related", "related", toolkit::NewHBox({words, Spacer()}));
  }
  return Pad("hairline", "hairline", "group", "group", toolkit::NewHBox({Spacer(), words, Spacer()}));
}

}  // namespace

toolkit::Object ButtonFace(const ButtonLook& look) {
  faces::Count();
  const Ground pointer = PointerGround(look.Hovered, look.Pressed);
  const std::string_view edge = look.Focused && !look.Disabled ? "mark.focus" : pointer.edge;
  toolkit::Object ground;
  std::string_view ink;
  // The order settles mixed looks: Disabled wins over Filled, and Filled over Plain. Current is
  // read only by PlainGround, so it changes nothing on the other kinds.
  if (look.Disabled) {
    ground = look.Filled ? DisabledGround() : Clear();
    ink = "text.secondary";
  } else if (look.Filled) {
    const std::string_view fill = FilledGround(look.Hovered, look.Pressed);
    ground = look.Focused ? faces::Inset(Bordered(fill, "mark.focus", ControlRadius)) : Fill(fill, ControlRadius);
    ink = "text.on-fill";
  } else if (look.Plain) {
    ground = PlainGround(look, pointer);
    ink = "text.primary";
  } else {
    ground = faces::Inset(pointer.token.empty() ? Outline(edge, ControlRadius)
                                                : Bordered(pointer.token, edge, ControlRadius));
    ink = "text.primary";
  }
  // A Width of 0 leaves the words and their padding to set the width.
  return AtLeast(look.Width, StandingHeight, On(ground, ButtonWords(look, ink)));
}

toolkit::Object ChooserFace(const ChooserLook& look) {
  faces::Count();
  const Ground pointer = PointerGround(look.Hovered, look.Pressed);
  const std::string_view edge = look.Focused && !look.Disabled ? "mark.focus" : pointer.edge;
  toolkit::Object ground;
  std::string_view ink;
  if (look.Disabled) {
    ground = DisabledGround();
    ink = "text.secondary";
  } else {
    // Unlike a button, a chooser at rest has a ground, so the empty token is replaced here.
    ground = faces::Inset(Bordered(pointer.token.empty() ? "bg.control" : pointer.token, edge, ControlRadius));
    ink = look.Unchosen ? "text.secondary" : "text.primary";
  }
  auto arrow = Pad("hairline", "hairline", "tight", "hairline", Middle(Icon("chevron-down", "text.secondary", InlineIcon)));
  auto value = Middle(Text(look.Value, "type.body", ink));
  auto pair = Pad("hairline", "hairline", "related", "tight", Trail(value, arrow));
  return AtLeast(look.Width, StandingHeight, On(ground, pair));
}

// Measures bare text for each value and builds a single face for the winner. With no values the
// widest stays empty, and the result is the width of a chooser showing nothing.
float ChooserWidth(const std::vector<std::string>& values) {
  const float size = theme::TypeSize("type.body");
  std::string widest;
  float most = 0;
  for (const auto& v : values) {
    const float w = toolkit::MeasureText(v, size, {}).width;
    // Strictly greater keeps the first of equal widths.
    if (w > most) {
      most = w;
      widest = v;
    }
  }
  return ChooserFace({.Value = widest})->MinSize().width;
}

toolkit::Object FieldFace(std::string_view value, std::string_view rung, float width) {
  faces::Count();
  auto ground = Bordered("bg.control", "border.control", ControlRadius);
  auto words = Pad("hairline", "hairline", "related", "related", Middle(Mono(value, rung, "text.primary")));
  return AtLeast(width, StandingHeight, On(ground, words));
}

float FieldWidth(std::string_view sample) {
  // Rounding up keeps the sample from being cut by a fraction of a pixel.
  return std::ceil(FieldFace(sample, "type.body", 0)->MinSize().width);
}

toolkit::Object FieldGround(const FieldLook& look) {
  faces::Count();
  // Returning here means a disabled field shows neither the danger edge nor the focus ring, even
  // when its look asks for them.
  if (look.Disabled) return DisabledGround();
  const std::string_view token = look.Hovered ? "bg.hover" : "bg.control";
  if (look.Invalid) {
    auto ground = faces::Inset(Bordered(token, "state.danger", ControlRadius));
    if (!look.Focused) return ground;
    // The inner ring keeps the danger edge visible while showing the keyboard.
    auto ring = toolkit::NewPadded(3, 3, 3, 3, Outline("mark.focus", CheckRadius));
    return On(ground, ring);
  }
  // A valid field has one edge, which changes colour with focus; only an invalid one needs the
  // second ring.
  return faces::Inset(Bordered(token, look.Focused ? "mark.focus" : "border.control", ControlRadius));
}

}  // namespace vesk::paint
