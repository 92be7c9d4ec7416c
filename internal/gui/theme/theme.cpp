/*
 * Holds the look's constant tables and answers requests for a step, a text size or a colour by
 * name. Callers come in through the four lookups at the end, which search hash indexes copied from
 * the tables the first time each is needed. A colour takes two hops, from token name to shade name
 * to channel values, so a shade can be retuned without touching the code that asks for the token.
 * The tables refer to each other by plain strings that the compiler does not match up; a wrong
 * name surfaces only at lookup, as a fallback value or an empty result.
 */
#include "internal/gui/theme/theme.h"

#include <string_view>
#include <unordered_map>

namespace vesk::theme {

// The row count is part of the type and is repeated in the header, so adding a row means changing
// both. A count left too large compiles, and leaves a blank row that is indexed under an empty
// name. The row "tight" must stay, because StepOf falls back on it.
const std::array<Space, 6> Scale = {{
    {"hairline", 4, "inside a single control, between an icon and its label"},
    {"tight", 8, "between parts of one thing, such as a label and the field it names"},
    {"related", 12, "between rows of a list"},
    {"group", 16, "between groups of controls"},
    {"section", 24, "the margin of the window, and between sections of a screen"},
    {"major", 32, "between the parts of a screen that are read separately"},
}};

// "type.body" must keep its name, because TypeSize fetches it for names it cannot find.
const std::array<TextStep, 5> TypeScale = {{
    {"type.title", 21, "the name of the screen a person is looking at"},
    {"type.value", 16, "a generated value or a command, read character by character"},
    {"type.section", 14, "the heading of one part of a screen"},
    {"type.body", 13, "a sentence, a label, and the text inside a control"},
    {"type.label", 11, "the name of a field, a caption, and a group heading"},
}};

// Written out by hand rather than derived from TypeScale, so renaming or moving a rung there has
// to be repeated here.
const std::array<std::string_view, 5> TypeNames = {"type.title", "type.value", "type.section", "type.body",
                                                   "type.label"};

// Runs from dark to light, with each channel rising at every step. Several tokens can share one
// shade: neutral.6 paints both bg.pressed and line.quiet, so changing it moves a ground and an
// edge together. "neutral.12" is also the colour Bright looks up by name.
const std::array<Shade, 12> Neutral = {{
    {"neutral.1", 0x1b, 0x1e, 0x23, "the window itself"},
    {"neutral.2", 0x24, 0x28, 0x2d, "a ground set apart from the window: a card, the sidebar, a band of chrome"},
    {"neutral.3", 0x2b, 0x2f, 0x35, "the inside of a control at rest, and every other row of a list"},
    {"neutral.4", 0x30, 0x34, 0x3a, "one step louder than a control at rest"},
    {"neutral.5", 0x35, 0x3a, 0x41, "the row under the pointer"},
    {"neutral.6", 0x3d, 0x42, 0x49, "the quiet line between rows and around a card"},
    {"neutral.7", 0x48, 0x4e, 0x56, "one step louder than the quiet line"},
    {"neutral.8", 0x57, 0x5e, 0x66, "the loudest shade that is still an edge rather than a mark"},
    {"neutral.9", 0x66, 0x6d, 0x75, "a filled shape carrying no text of its own"},
    {"neutral.10", 0x7d, 0x84, 0x8d, "the edge of a control"},
    {"neutral.11", 0xac, 0xb4, 0xbd, "text read second"},
    {"neutral.12", 0xeb, 0xef, 0xf4, "text read first"},
}};

// accent.11 serves five tokens: mark.current, mark.focus, ink.icon, text.accent and text.caption.
// A change to it has to satisfy the thresholds and grounds of all five, the highest being 4.5 for
// the two text roles.
const std::array<Shade, 12> Accent = {{
    {"accent.1", 0x1a, 0x21, 0x2b, "the window, tinted, for a screen that is entirely about one action"},
    {"accent.2", 0x21, 0x2a, 0x39, "a ground set apart, tinted: the header of a table"},
    {"accent.3", 0x25, 0x33, 0x48, "the inside of a chosen control at rest, and the sidebar item of the open screen"},
    {"accent.4", 0x27, 0x39, 0x53, "that ground under the pointer"},
    {"accent.5", 0x29, 0x3f, 0x5f, "that ground while pressed"},
    {"accent.6", 0x2a, 0x47, 0x71, "the quiet edge of a chosen control"},
    {"accent.7", 0x30, 0x55, 0x8c, "one step louder, and the line under a section heading"},
    {"accent.8", 0x33, 0x6b, 0xbc, "the edge of the field a search is typed into"},
    {"accent.9", 0x29, 0x71, 0xd5, "the fill of the one action a screen is for"},
    {"accent.10", 0x3f, 0x85, 0xec, "that fill under the pointer"},
    {"accent.11", 0x72, 0xab, 0xff, "the accent where it has to be read: an icon, a prompt, a caption, the mark on the current item"},
    {"accent.12", 0xda, 0xe8, 0xfe, "text on a tinted ground"},
}};

const std::array<Shade, 3> Semantic = {{
    {"semantic.success", 0x3d, 0xa7, 0x66, "a value inside the range it belongs to"},
    {"semantic.warning", 0xe8, 0xa3, 0x3d, "something to look at before trusting it"},
    {"semantic.danger", 0xee, 0x62, 0x6d, "a refusal, and a value outside what the schema allows"},
}};

const Shade White = {"white", 0xff, 0xff, 0xff, "the label on the accent fill, which the neutral ladder cannot carry"};

namespace {
// These lists hold token names, not shade names, and come before Tokens because its On spans point
// into them. They live as long as the program, so a span stays valid in any copy of a token.
// Painting a role on a new ground means adding that ground to the role's list, or the pairing goes
// undeclared.
constexpr std::string_view kBgSelection[] = {"bg.window", "bg.surface", "bg.control"};
constexpr std::string_view kLineQuiet[] = {"bg.window", "bg.surface"};
constexpr std::string_view kLineSection[] = {"bg.window", "bg.surface"};
// bg.pressed is left out because this edge falls below 3.0 there; border.pressed takes over on
// that ground.
constexpr std::string_view kBorderControl[] = {"bg.window", "bg.surface", "bg.control", "bg.hover"};
constexpr std::string_view kBorderPressed[] = {"bg.pressed"};
constexpr std::string_view kFillPrimary[] = {"bg.surface"};
constexpr std::string_view kFillHover[] = {"fill.primary"};
constexpr std::string_view kFillPressed[] = {"fill.primary"};
constexpr std::string_view kMarkCurrent[] = {"bg.surface", "bg.current", "bg.control", "bg.hover", "bg.pressed"};
constexpr std::string_view kMarkActive[] = {"border.control", "bg.control", "bg.surface"};
constexpr std::string_view kMarkFocus[] = {"border.control", "line.quiet", "bg.window", "bg.surface", "bg.control", "bg.hover", "fill.primary", "fill.hover", "bg.current", "bg.current-hover", "bg.current-pressed"};
constexpr std::string_view kInkIcon[] = {"bg.window", "bg.surface", "bg.control", "bg.current", "bg.current-hover", "bg.current-pressed", "bg.hover", "bg.pressed"};
constexpr std::string_view kInkDanger[] = {"bg.control", "bg.hover"};
// The tight pairing here is bg.selection, where this text measures about 4.58 against 4.5. The
// selection ground itself needs 2.5 against bg.control and measures about 2.54, so its shade has
// little room either way.
constexpr std::string_view kTextPrimary[] = {"bg.window", "bg.surface", "bg.control", "bg.current", "bg.current-hover", "bg.current-pressed", "bg.hover", "bg.pressed", "bg.selection"};
constexpr std::string_view kTextSecondary[] = {"bg.window", "bg.surface", "bg.control", "bg.current", "bg.hover", "bg.pressed", "bg.header"};
constexpr std::string_view kTextAccent[] = {"bg.window", "bg.surface", "bg.current", "bg.hover"};
constexpr std::string_view kTextCaption[] = {"bg.window", "bg.surface"};
constexpr std::string_view kTextOnFill[] = {"fill.primary", "fill.hover", "fill.pressed"};
constexpr std::string_view kTextOnMark[] = {"mark.current"};
constexpr std::string_view kStateSuccess[] = {"bg.window", "bg.surface"};
constexpr std::string_view kStateWarning[] = {"bg.window", "bg.surface"};
constexpr std::string_view kStateDanger[] = {"bg.window", "bg.surface"};
}  // namespace

// The fields of a row are token name, shade name, least contrast, the grounds it is measured on,
// and purpose. The second must match a Name in Neutral, Accent, Semantic or White, or Ink paints
// the token in the fallback colour. A threshold above zero goes with a non-empty list of grounds.
const std::array<Token, 31> Tokens = {{
    {"bg.window", "neutral.1", 0, {},
     "the window's own ground, against which everything else is measured"},
    {"bg.surface", "neutral.2", 0, {},
     "a card, the sidebar and a band of chrome, set apart from the window by one step rather than by a shadow"},
    {"bg.control", "neutral.3", 0, {},
     "the inside of a field or a chooser, and every other row of a list"},
    {"bg.current", "accent.3", 0, {},
     "the sidebar item of the open screen, the chosen option of a panel, the recipe line the caret is on"},
    {"bg.current-hover", "accent.4", 0, {},
     "that sidebar item with the pointer on it"},
    {"bg.current-pressed", "accent.5", 0, {},
     "that item held down"},
    {"bg.hover", "neutral.5", 0, {},
     "the row under the pointer, and the ground of any control the pointer is over"},
    {"bg.pressed", "neutral.6", 0, {},
     "the ground of a control being pressed"},
    {"bg.selection", "accent.8", 2.5, kBgSelection,
     "the ground under selected text, and under the row or cell a list has marked"},
    {"bg.header", "accent.2", 0, {},
     "the header row of a table"},
    {"line.quiet", "neutral.6", 1.4, kLineQuiet,
     "the line between two rows and the edge of a card"},
    {"line.section", "accent.7", 1.4, kLineSection,
     "the line running from a section heading to the far edge"},
    {"border.control", "neutral.10", 3.0, kBorderControl,
     "the edge that marks a shape as a control; every control draws it"},
    {"border.pressed", "neutral.11", 3.0, kBorderPressed,
     "the edge of a control being pressed, brighter because the resting edge measures only 2.68 on the pressed ground"},
    {"fill.primary", "accent.9", 3.0, kFillPrimary,
     "the fill of the one action a screen is for, the only thing that carries hierarchy"},
    {"fill.hover", "accent.7", 1.5, kFillHover,
     "that fill while the pointer is on it"},
    {"fill.pressed", "accent.6", 1.5, kFillPressed,
     "that fill while pressed"},
    {"mark.current", "accent.11", 3.0, kMarkCurrent,
     "the bar beside the sidebar item of the open screen, and the tick in a ticked check box"},
    {"mark.active", "neutral.12", 3.0, kMarkActive,
     "what the toolkit paints on a stock control that is chosen or holds the keyboard"},
    {"mark.focus", "accent.11", 1.5, kMarkFocus,
     "the edge of the control that holds the keyboard, the same on every control"},
    {"ink.icon", "accent.11", 3.0, kInkIcon,
     "the icon on a quiet button and on a sidebar item"},
    {"ink.danger", "semantic.danger", 3.0, kInkDanger,
     "the mark beside the number of a recipe line that has a problem"},
    {"text.primary", "neutral.12", 4.5, kTextPrimary,
     "values, labels and every word read first"},
    {"text.secondary", "neutral.11", 4.5, kTextSecondary,
     "the name above a field and the sentence explaining a value"},
    {"text.accent", "accent.11", 4.5, kTextAccent,
     "the prompt of a command line, the icon heading a card or a notice, the name of the chosen kind"},
    {"text.caption", "accent.11", 4.5, kTextCaption,
     "a caption over a group: the headings of the sidebar column, the name of a fact on a card"},
    {"text.on-fill", "white", 4.5, kTextOnFill,
     "the label on the accent fill"},
    {"text.on-mark", "neutral.1", 4.5, kTextOnMark,
     "the label and icon on a light accent ground, the flood the toolkit paints on a focused control"},
    {"state.success", "semantic.success", 4.5, kStateSuccess,
     "a safe harbour, and a value inside the range it belongs to"},
    {"state.warning", "semantic.warning", 4.5, kStateWarning,
     "something to look at before trusting it"},
    {"state.danger", "semantic.danger", 4.5, kStateDanger,
     "a refusal, and a value outside what the schema allows"},
}};

namespace {

// Keys are views of the names, which is sound because the names are string literals that outlive
// the map. Values are copies of the rows.
template <class Row>
using Index = std::unordered_map<std::string_view, Row>;

template <class Row, class Table>
void Enter(Index<Row>& index, const Table& table) {
  // emplace keeps the row already present, so of two rows with the same name the later one is
  // silently dropped.
  for (const auto& row : table) index.emplace(row.Name, row);
}

const Index<Space>& Steps() {
  // Built on the first call and never changed afterwards; the language makes that first
  // construction safe when threads race for it. The tables are constant-initialised, so a lookup
  // made while other globals are still being set up finds them filled.
  static const Index<Space> index = [] {
    Index<Space> i;
    Enter(i, Scale);
    return i;
  }();
  return index;
}

const Index<TextStep>& Rungs() {
  static const Index<TextStep> index = [] {
    Index<TextStep> i;
    Enter(i, TypeScale);
    return i;
  }();
  return index;
}

// All shades share one map, so a token can name any of them without saying which ladder it comes
// from. Names must therefore be unique across the ladders, which their prefixes ensure.
const Index<Shade>& Shades() {
  static const Index<Shade> index = [] {
    Index<Shade> i;
    Enter(i, Neutral);
    Enter(i, Accent);
    Enter(i, Semantic);
    // White is a single shade outside the ladders, so it is entered by hand; without this line
    // text.on-fill would come out as neutral.12.
    i.emplace(White.Name, White);
    return i;
  }();
  return index;
}

const Index<Token>& TokenIndex() {
  static const Index<Token> index = [] {
    Index<Token> i;
    Enter(i, Tokens);
    return i;
  }();
  return index;
}

// Text read first: what a misspelt name shows as.
RGBA Bright() { return Shades().at("neutral.12").NRGBA(); }

}  // namespace

float StepOf(std::string_view name) {
  const auto it = Steps().find(name);
  // The fallback uses at, which throws if "tight" is missing from Scale, so renaming that row
  // turns a harmless misspelling into an exception.
  return it != Steps().end() ? it->second.Step : Steps().at("tight").Step;
}

float TypeSize(std::string_view name) {
  const auto it = Rungs().find(name);
  return it != Rungs().end() ? it->second.Size : Rungs().at("type.body").Size;
}

// Ink("border.control") finds the token, follows its shade neutral.10 and returns 125, 132, 141
// with alpha 255. The bright colour covers a miss at either hop: an unknown token, or a token
// whose shade does not exist. A shade name passed directly, such as "neutral.6", is not a token
// and also comes back bright.
RGBA Ink(std::string_view token) {
  const auto t = TokenIndex().find(token);
  if (t == TokenIndex().end()) return Bright();
  const auto s = Shades().find(t->second.Shade);
  return s != Shades().end() ? s->second.NRGBA() : Bright();
}

// Reports a miss as an empty result instead of substituting a default, so a caller can tell a
// wrong name from a real token. The token is returned as a copy, while its names and On list still
// refer to the constant data here.
std::optional<Token> TokenOf(std::string_view name) {
  const auto it = TokenIndex().find(name);
  if (it == TokenIndex().end()) return std::nullopt;
  return it->second;
}

}  // namespace vesk::theme
