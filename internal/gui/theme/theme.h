// The window's whole visual vocabulary as named data: six spacing steps, five
// type rungs, three ladders of colour shades and the colour tokens that say
// which shade paints which role. Every control and screen asks for a step, a
// rung or a token by name; none uses a literal colour or size. The look is
// dark only. The tables are constant and the name indexes are built once, so
// any thread may read them without a lock.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vesk::theme {

// A spacing step: a gap the program places between objects, in pixels.
struct Space {
  std::string_view Name;
  float Step = 0;
  std::string_view Purpose;
};

// A type rung: a text size the toolkit draws with.
struct TextStep {
  std::string_view Name;
  float Size = 0;
  std::string_view Purpose;
};

// A colour, 8 bits a channel, not premultiplied.
struct RGBA {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t A = 255;
  bool operator==(const RGBA&) const = default;
};

// A named colour; always drawn opaque.
struct Shade {
  std::string_view Name;
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::string_view Job;

  // The shade with alpha 255.
  constexpr RGBA NRGBA() const { return {R, G, B, 255}; }
};

// A colour role. A token whose Threshold is ThresholdGround is a ground; any
// other reaches at least its Threshold as a WCAG 2 contrast ratio against the
// colour of every token named in On. Threshold and On are documentation that
// the tests check; no drawing code reads them.
struct Token {
  std::string_view Name;
  std::string_view Shade;  // the name of a shade
  double Threshold = 0;
  std::span<const std::string_view> On;
  std::string_view Purpose;
};

inline constexpr float SpacingModule = 4;   // every spacing step is a multiple of it
inline constexpr double ThresholdGround = 0;
inline constexpr std::uint8_t BadgeWashAlpha = 36;     // the wash under a pill
inline constexpr std::uint8_t PanelShadowAlpha = 156;  // the black shadow under a floating panel
inline constexpr int WheelLinesDefault = 3;            // lines per wheel notch when the system does not say
inline constexpr std::chrono::milliseconds ConfirmationLeg{750};  // each leg of a button's confirmation
inline constexpr std::chrono::milliseconds SwapPause{1000};       // how long a button shows an arrival
inline constexpr int GutterDigitsAtLeast = 3;  // digits the recipe editor's line numbers are sized for
inline constexpr int AsideFloorLines = 7;      // body lines kept under the take screen's card
inline constexpr std::array<float, 4> EntryColumnWidths{200, 184, 216, 148};  // results entry table, pixels
inline constexpr int EntryStretchColumn = 0;   // the entry table's column that takes extra width
inline constexpr float EntryStretchLeast = 160;  // the least width that column narrows to, pixels
inline constexpr int EntryYieldingColumn = 1;  // the entry table's column that narrows first (Where)
inline constexpr float EntryYieldingLeast = 120;  // the least width that column narrows to, pixels
inline constexpr int EntryRowsAtLeast = 4;     // the least rows of the entry table
inline constexpr int EnvelopeColumns = 3;      // columns of the results screen's run-envelope facts
inline constexpr int UnansweredRunsShown = 100;  // the most runs of unanswered rows named
inline constexpr int CatalogueAreaRows = 4;    // rows of a text area in the catalogue of controls

// The number of entries of EntryColumnWidths.
constexpr int EntryColumns() { return static_cast<int>(EntryColumnWidths.size()); }

// The tables, in their fixed order.
extern const std::array<Space, 6> Scale;
extern const std::array<TextStep, 5> TypeScale;
extern const std::array<std::string_view, 5> TypeNames;  // the rung names, in TypeScale's order
extern const std::array<Shade, 12> Neutral;
extern const std::array<Shade, 12> Accent;
extern const std::array<Shade, 3> Semantic;
extern const Shade White;
extern const std::array<Token, 31> Tokens;

// The step of a spacing step's name; "tight" (8) for a name not in Scale.
float StepOf(std::string_view name);
// The size of a rung's name; "type.body" (13) for a name not in TypeScale.
float TypeSize(std::string_view name);
// The colour of a token's shade with alpha 255; a name that is no token gives
// "neutral.12", so a misspelt token shows bright rather than vanishing.
RGBA Ink(std::string_view token);
// The token of that name, if there is one.
std::optional<Token> TokenOf(std::string_view name);

}  // namespace vesk::theme
