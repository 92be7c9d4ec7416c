// Input as the canvas hands it to objects: pointer events, wheel turns, keys
// by name, held modifiers and shortcuts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/gui/toolkit/geometry.h"

namespace vesk::toolkit {

// Held modifier keys, a bit set.
enum Modifier : std::uint8_t {
  ModNone = 0,
  ModShift = 1,
  ModControl = 2,
  ModAlt = 4,
  ModSuper = 8,
};
inline Modifier operator|(Modifier a, Modifier b) { return static_cast<Modifier>(unsigned(a) | unsigned(b)); }

enum MouseButton : std::uint8_t {
  ButtonNone = 0,
  ButtonPrimary = 1,
  ButtonSecondary = 2,
  ButtonTertiary = 4,
};

// Keys go by name; these are the names the window's controls test for.
using KeyName = std::string;
inline constexpr std::string_view KeyReturn = "Return";
inline constexpr std::string_view KeyEnter = "KP_Enter";
inline constexpr std::string_view KeyEscape = "Escape";
inline constexpr std::string_view KeyTab = "Tab";
inline constexpr std::string_view KeySpace = "Space";
inline constexpr std::string_view KeyBackspace = "BackSpace";
inline constexpr std::string_view KeyDelete = "Delete";
inline constexpr std::string_view KeyInsert = "Insert";
inline constexpr std::string_view KeyUp = "Up";
inline constexpr std::string_view KeyDown = "Down";
inline constexpr std::string_view KeyLeft = "Left";
inline constexpr std::string_view KeyRight = "Right";
inline constexpr std::string_view KeyPageUp = "Prior";
inline constexpr std::string_view KeyPageDown = "Next";
inline constexpr std::string_view KeyHome = "Home";
inline constexpr std::string_view KeyEnd = "End";
inline constexpr std::string_view KeyLeftShift = "LeftShift";
inline constexpr std::string_view KeyRightShift = "RightShift";
inline constexpr std::string_view KeyLeftControl = "LeftControl";
inline constexpr std::string_view KeyRightControl = "RightControl";
inline constexpr std::string_view KeyLeftAlt = "LeftAlt";
inline constexpr std::string_view KeyRightAlt = "RightAlt";
inline constexpr std::string_view KeyLeftSuper = "LeftSuper";
inline constexpr std::string_view KeyRightSuper = "RightSuper";

// Whether the key is one of the eight modifier keys.
bool IsModifierKey(std::string_view key);

// Distance the view moves for one notch of the wheel.
inline constexpr float ScrollNotch = 25;

struct PointEvent {
  Point position;           // relative to the object that receives it
  Point absolute_position;  // in the window's content
};

struct MouseEvent {
  Point position;
  Point absolute_position;
  MouseButton button = ButtonNone;
  Modifier modifiers = ModNone;
};

struct ScrollEvent {
  Point position;
  Point absolute_position;
  // Positive dy: the wheel turned away from the person (the view goes up).
  float dx = 0;
  float dy = 0;
};

struct KeyEvent {
  KeyName name;
  Modifier modifiers = ModNone;
};

// A key with modifiers that something may act on as a command.
struct Shortcut {
  KeyName key;
  Modifier modifiers = ModNone;
  bool operator==(const Shortcut&) const = default;
  // "Control+K", "Control+Shift+Z", ...
  std::string Name() const;
};

}  // namespace vesk::toolkit
