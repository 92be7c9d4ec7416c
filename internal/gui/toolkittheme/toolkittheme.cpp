/*
 * Answers the toolkit's requests for colours, fonts, icons and sizes by searching small tables in
 * a set order, and passes on to the default theme what they do not settle. The tables are
 * function-local statics, filled on first use and not changed after, so the answers share them
 * without a lock. The fonts are read once, when the look is built, and handed out by file name
 * from then on. Names are matched whole and the first match wins, so the order of the searches is
 * part of the result.
 */
#include "internal/gui/toolkittheme/toolkittheme.h"

#include <array>
#include <utility>

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkittheme/ink.h"
#include "internal/gui/theme/theme.h"

namespace vesk::toolkittheme {
namespace {

// The font map's keys are views of these literals, which live as long as the program. A face that
// Font picks must be listed here.
constexpr std::array<std::string_view, 6> kFaces = {
    "IBMPlexSans-Regular.ttf",  "IBMPlexSans-Italic.ttf",  "IBMPlexSans-SemiBold.ttf",
    "IBMPlexSans-SemiBoldItalic.ttf", "IBMPlexMono-Regular.ttf", "IBMPlexMono-SemiBold.ttf",
};

// The pointer leads into the given rows, so it is good only while they stay unchanged; null when
// no row has the name.
template <class Row>
const Row* Find(const std::vector<Row>& rows, std::string_view name) {
  for (const auto& r : rows) {
    if (r.colour == name) return &r;
  }
  return nullptr;
}

struct Stepped {
  std::string_view size;
  std::string_view step;
};
const std::vector<Stepped>& StepFor() {
  static const std::vector<Stepped> rows = {{"innerPadding", "hairline"}, {"lineSpacing", "hairline"}};
  return rows;
}

struct Fixed {
  std::string_view size;
  float answer;
};
// Built at the first call and not at program start, since the "text" row asks the theme for its
// size.
const std::vector<Fixed>& FixedSizes() {
  static const std::vector<Fixed> rows = {
      {"text", theme::TypeSize("type.body")},
      {"padding", 0},
      {"separator", 1},
      {"inputBorder", 2},
      {"scrollBarSmall", 3},
      {"scrollBarRadius", 3},
      {"scrollBar", 6},
      {"inputRadius", 6},
      {"selectionRadius", 6},
  };
  return rows;
}

}  // namespace

const std::vector<Painted>& TokenFor() {
  static const std::vector<Painted> rows = {
      {"background", "bg.window"},          {"foreground", "text.primary"},
      {"foregroundOnError", "text.primary"}, {"disabled", "text.secondary"},
      {"placeholder", "text.secondary"},    {"error", "state.danger"},
      {"success", "state.success"},         {"warning", "state.warning"},
      {"inputBackground", "bg.control"},    {"inputBorder", "border.control"},
      {"separator", "line.quiet"},          {"hover", "bg.hover"},
      {"selection", "bg.selection"},        {"headerBackground", "bg.header"},
      {"menuBackground", "bg.surface"},     {"overlayBackground", "bg.surface"},
      {"button", "bg.control"},             {"primary", "mark.active"},
      {"focus", "mark.current"},
  };
  return rows;
}

const std::vector<Unpainted>& UnpaintedColours() {
  static const std::vector<Unpainted> rows = {
      {"shadow", "the shadow of the toolkit, along what scrolls and under its dialogs"},
  };
  return rows;
}

Visual::Visual() {
  for (auto name : kFaces) faces_.emplace(name, toolkit::FontResource{std::string(name), assets::MustFont(name)});
}

toolkit::Color Visual::ColorOf(std::string_view name, toolkit::Variant) const {
  // Must come before the fallback below, which turns a fully transparent answer into the text
  // colour and would make the shadow visible.
  if (Find(UnpaintedColours(), name) != nullptr) return {0, 0, 0, 0};
  if (const auto* row = Find(TokenFor(), name)) return Ink(row->token);
  if (theme::TokenOf(name)) return Ink(name);
  const toolkit::Color fallback = toolkit::DefaultTheme()->ColorOf(name, toolkit::Variant::Dark);
  // Only an alpha of 0 is replaced; a see-through colour such as ffffff66 passes as it is.
  return fallback.a > 0 ? fallback : Ink("text.primary");
}

toolkit::FontResource Visual::Font(toolkit::TextStyle style) const {
  // Asked first, so a symbol style goes to the toolkit even when it is also bold or monospace.
  if (style.symbol) return toolkit::DefaultTheme()->Font(style);
  std::string_view face = "IBMPlexSans-Regular.ttf";
  // The combined styles are tested before the single ones; bold italic text would otherwise stop
  // at the plain semibold face.
  if (style.monospace && style.bold) {
    face = "IBMPlexMono-SemiBold.ttf";
  } else if (style.monospace) {
    face = "IBMPlexMono-Regular.ttf";
  } else if (style.bold && style.italic) {
    face = "IBMPlexSans-SemiBoldItalic.ttf";
  } else if (style.bold) {
    face = "IBMPlexSans-SemiBold.ttf";
  } else if (style.italic) {
    face = "IBMPlexSans-Italic.ttf";
  }
  // Throws for a face that the constructor did not load, so each name above has to match an entry
  // of kFaces letter for letter.
  return faces_.at(face);
}

toolkit::SvgResource Visual::Icon(std::string_view name) const {
  if (name == toolkit::IconArrowDropUp) return IconResource("chevron-up", "text.secondary", 15);
  if (name == toolkit::IconArrowDropDown) return IconResource("chevron-down", "text.secondary", 15);
  return toolkit::DefaultTheme()->Icon(name);
}

float Visual::SizeOf(std::string_view name) const {
  for (auto rung : theme::TypeNames) {
    if (rung == name) return theme::TypeSize(rung);
  }
  for (const auto& row : StepFor()) {
    if (row.size == name) return theme::StepOf(row.step);
  }
  for (const auto& row : FixedSizes()) {
    if (row.size == name) return row.answer;
  }
  return toolkit::DefaultTheme()->SizeOf(name);
}

std::shared_ptr<const Visual> NewVisual() { return std::make_shared<const Visual>(); }

}  // namespace vesk::toolkittheme
