/*
 * Answers theme lookups by name with colours, sizes, icons and fonts. Colours, sizes and icon file
 * names come from three constant tables, while font bytes and SVG text are fetched from the
 * embedded assets on request. A name missing from a table gives a neutral value instead of an
 * error: a transparent colour, size 0 or an empty icon. The theme object has no fields of its own,
 * so one shared instance serves every caller.
 */
#include "internal/gui/toolkit/theme.h"

#include <cstdio>
#include <map>
#include <string>

#include "internal/gui/assets/assets.h"

namespace vesk::toolkit {
namespace {

// The table rows fill this by position, dark first, so swapping the fields would silently swap the
// two variants.
struct Pair {
  Color dark;
  Color light;
};

const std::map<std::string, Pair, std::less<>>& Colors() {
  // Built on the first call and kept until exit. The transparent comparator std::less<> lets find
  // take a string_view without building a std::string.
  static const std::map<std::string, Pair, std::less<>> table = {
      {"background", {{23, 23, 24, 255}, {255, 255, 255, 255}}},
      {"foreground", {{243, 243, 243, 255}, {23, 23, 24, 255}}},
      {"foregroundOnError", {{23, 23, 24, 255}, {255, 255, 255, 255}}},
      {"foregroundOnPrimary", {{23, 23, 24, 255}, {255, 255, 255, 255}}},
      {"disabled", {{57, 57, 58, 255}, {227, 227, 227, 255}}},
      {"disabledButton", {{40, 41, 46, 255}, {229, 229, 229, 255}}},
      {"placeholder", {{178, 178, 178, 255}, {136, 136, 136, 255}}},
      {"error", {{244, 67, 54, 255}, {244, 67, 54, 255}}},
      {"success", {{67, 244, 54, 255}, {67, 244, 54, 255}}},
      {"warning", {{255, 152, 0, 255}, {255, 152, 0, 255}}},
      {"inputBackground", {{32, 32, 35, 255}, {243, 243, 243, 255}}},
      {"inputBorder", {{57, 57, 58, 255}, {227, 227, 227, 255}}},
      {"separator", {{0, 0, 0, 255}, {227, 227, 227, 255}}},
      {"hover", {{255, 255, 255, 15}, {0, 0, 0, 15}}},
      {"pressed", {{255, 255, 255, 102}, {0, 0, 0, 25}}},
      {"selection", {{0, 108, 255, 64}, {0, 108, 255, 64}}},
      {"headerBackground", {{27, 27, 27, 255}, {245, 245, 245, 255}}},
      {"menuBackground", {{40, 41, 46, 255}, {245, 245, 245, 255}}},
      {"overlayBackground", {{24, 29, 37, 255}, {255, 255, 255, 255}}},
      {"button", {{40, 41, 46, 255}, {245, 245, 245, 255}}},
      {"primary", {{41, 111, 246, 255}, {41, 111, 246, 255}}},
      {"focus", {{41, 111, 246, 127}, {41, 111, 246, 127}}},
      {"hyperlink", {{41, 111, 246, 255}, {41, 111, 246, 255}}},
      {"scrollBar", {{255, 255, 255, 153}, {0, 0, 0, 153}}},
      {"shadow", {{0, 0, 0, 102}, {0, 0, 0, 51}}},
  };
  return table;
}

const std::map<std::string, float, std::less<>>& Sizes() {
  static const std::map<std::string, float, std::less<>> table = {
      {"text", 14},          {"headingText", 24},    {"subHeadingText", 18}, {"captionText", 11},
      {"padding", 4},        {"innerPadding", 8},    {"lineSpacing", 4},     {"separator", 1},
      {"inputBorder", 1},    {"inputRadius", 5},     {"selectionRadius", 3}, {"scrollBar", 12},
      {"scrollBarSmall", 3}, {"scrollBarRadius", 3}, {"iconInline", 20},
  };
  return table;
}

const std::map<std::string, std::string, std::less<>>& Icons() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"arrowDropDown", "chevron-down"}, {"arrowDropUp", "chevron-up"}, {"cancel", "x"},
      {"confirm", "check"},              {"search", "search"},          {"info", "info"},
      {"warning", "triangle-alert"},     {"error", "circle-alert"},     {"contentCopy", "copy"},
      {"folderOpen", "folder-open"},     {"mediaPlay", "play"},         {"viewRefresh", "refresh-cw"},
  };
  return table;
}

FontResource Embedded(const char* name) {
  auto bytes = assets::Font(name);
  // An asset that isn't found still yields a resource with the requested name, but with an empty
  // span of bytes.
  return {name, bytes ? *bytes : std::span<const std::uint8_t>{}};
}

class Default : public Theme {
 public:
  Color ColorOf(std::string_view name, Variant variant) const override {
    const auto it = Colors().find(name);
    // Zero alpha makes an unknown name invisible rather than black.
    if (it == Colors().end()) return {0, 0, 0, 0};
    return variant == Variant::Dark ? it->second.dark : it->second.light;
  }

  FontResource Font(TextStyle style) const override {
    // Monospace is tested first and ignores italic: monospace, bold and italic together give
    // IBMPlexMono-SemiBold. Below, the bold italic pair must come before the single tests, or bold
    // alone would catch it.
    if (style.monospace) return Embedded(style.bold ? "IBMPlexMono-SemiBold.ttf" : "IBMPlexMono-Regular.ttf");
    if (style.bold && style.italic) return Embedded("IBMPlexSans-SemiBoldItalic.ttf");
    if (style.bold) return Embedded("IBMPlexSans-SemiBold.ttf");
    if (style.italic) return Embedded("IBMPlexSans-Italic.ttf");
    return Embedded("IBMPlexSans-Regular.ttf");
  }

  SvgResource Icon(std::string_view name) const override {
    const auto it = Icons().find(name);
    if (it == Icons().end()) return {};
    auto svg = assets::Icon(it->second);
    if (!svg) return {};
    const Color c = ColorOf("foreground", Variant::Dark);
    // Room for "#", six hex digits and the terminating zero; 243, 243, 243 becomes "#f3f3f3".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    std::string text(*svg);
    // 12 is the length of "currentColor". The search resumes where the replacement was put, which
    // can't match again, so the loop ends.
    for (size_t at = text.find("currentColor"); at != std::string::npos; at = text.find("currentColor", at)) {
      text.replace(at, 12, hex);
    }
    // The name carries the tint without its "#": "arrowDropDown" gives
    // "default-chevron-down-f3f3f3.svg".
    return {"default-" + it->second + "-" + std::string(hex + 1) + ".svg", std::move(text)};
  }

  float SizeOf(std::string_view name) const override {
    const auto it = Sizes().find(name);
    return it == Sizes().end() ? 0 : it->second;
  }
};

}  // namespace

std::shared_ptr<const Theme> DefaultTheme() {
  static const auto theme = std::make_shared<const Default>();
  return theme;
}

}  // namespace vesk::toolkit
