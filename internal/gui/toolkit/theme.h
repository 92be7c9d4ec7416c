// The theme interface: every colour, size, font and icon the toolkit's own
// objects ask for goes by name through it. The default theme answers every
// name the toolkit uses; an application's theme may decide some names and ask
// the default for the rest.
#pragma once

#include <memory>
#include <string_view>

#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/svg.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::toolkit {

enum class Variant { Dark, Light };

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool symbol = false;
  bool operator==(const TextStyle&) const = default;
};

// Colour names.
inline constexpr std::string_view ColorBackground = "background";
inline constexpr std::string_view ColorForeground = "foreground";
inline constexpr std::string_view ColorForegroundOnError = "foregroundOnError";
inline constexpr std::string_view ColorDisabled = "disabled";
inline constexpr std::string_view ColorPlaceholder = "placeholder";
inline constexpr std::string_view ColorError = "error";
inline constexpr std::string_view ColorSuccess = "success";
inline constexpr std::string_view ColorWarning = "warning";
inline constexpr std::string_view ColorInputBackground = "inputBackground";
inline constexpr std::string_view ColorInputBorder = "inputBorder";
inline constexpr std::string_view ColorSeparator = "separator";
inline constexpr std::string_view ColorHover = "hover";
inline constexpr std::string_view ColorSelection = "selection";
inline constexpr std::string_view ColorHeaderBackground = "headerBackground";
inline constexpr std::string_view ColorMenuBackground = "menuBackground";
inline constexpr std::string_view ColorOverlayBackground = "overlayBackground";
inline constexpr std::string_view ColorButton = "button";
inline constexpr std::string_view ColorPrimary = "primary";
inline constexpr std::string_view ColorFocus = "focus";
inline constexpr std::string_view ColorShadow = "shadow";
inline constexpr std::string_view ColorPressed = "pressed";
inline constexpr std::string_view ColorScrollBar = "scrollBar";

// Size names.
inline constexpr std::string_view SizeText = "text";
inline constexpr std::string_view SizeHeadingText = "headingText";
inline constexpr std::string_view SizeSubHeadingText = "subHeadingText";
inline constexpr std::string_view SizeCaptionText = "captionText";
inline constexpr std::string_view SizePadding = "padding";
inline constexpr std::string_view SizeInnerPadding = "innerPadding";
inline constexpr std::string_view SizeLineSpacing = "lineSpacing";
inline constexpr std::string_view SizeSeparator = "separator";
inline constexpr std::string_view SizeInputBorder = "inputBorder";
inline constexpr std::string_view SizeInputRadius = "inputRadius";
inline constexpr std::string_view SizeSelectionRadius = "selectionRadius";
inline constexpr std::string_view SizeScrollBar = "scrollBar";
inline constexpr std::string_view SizeScrollBarSmall = "scrollBarSmall";
inline constexpr std::string_view SizeScrollBarRadius = "scrollBarRadius";
inline constexpr std::string_view SizeInlineIcon = "iconInline";

// Icon names of the default theme.
inline constexpr std::string_view IconArrowDropDown = "arrowDropDown";
inline constexpr std::string_view IconArrowDropUp = "arrowDropUp";

class Theme {
 public:
  virtual ~Theme() = default;
  // Colours are not premultiplied. A name nobody knows is fully transparent.
  virtual Color ColorOf(std::string_view name, Variant variant) const = 0;
  virtual FontResource Font(TextStyle style) const = 0;
  // An icon tinted in the foreground colour; an unknown name gives an empty
  // resource.
  virtual SvgResource Icon(std::string_view name) const = 0;
  // A name nobody knows is 0.
  virtual float SizeOf(std::string_view name) const = 0;
};

// The toolkit's own theme, over the embedded fonts and icons.
std::shared_ptr<const Theme> DefaultTheme();

}  // namespace vesk::toolkit
