// The catalogue of controls: the window's second face, started with
// "-catalogue". A sidebar of ten pages, one for each family of controls;
// each page shows its controls in every variant and in every state they can
// be seen in, each cell a live control of its own driven into its state once
// when the page is built. Every action in it does nothing. Drawing thread
// only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/screens/screens.h"
#include "internal/gui/shell/shell.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::catalogue {

using screens::Samples;
using toolkit::Object;

// The states a control is shown in.
enum state : int {
  rest = 0,      // nothing done
  pointer = 1,   // the pointer came in
  pressed = 2,   // the pointer came in, then a button went down
  focus = 3,     // the keyboard came to it
  disabled = 4,  // out of reach
};
inline constexpr int stateCount = 5;
// The key of each state's name, indexed by the state.
extern const std::array<std::string_view, stateCount> stateNames;

// Puts the control into the state, telling it directly (neither the
// window's pointer tracking nor its focus manager learns of it); false when
// the control cannot take that state.
bool apply(int s, const Object& control);

// The sets of states a kind of control is shown in, in rising order.
using stateSet = std::vector<int>;
extern const stateSet pressable, typeable, writable, focusable, hoverable, still;

// What a builder gives: the control, whose abilities the states ask for; the
// object placed on the page (the control, or it dressed); and anything else
// the page must keep alive for it (the owner of a control that is not itself
// a canvas object).
struct built {
  Object control;
  Object placed;
  std::shared_ptr<void> owner;
};
using builder = std::function<built(const i18n::Catalogue& text, const Samples& samples)>;

struct variant {
  std::string name;  // the key of its name
  bool alone = false;  // on its own, the states down the page
  bool fills = false;  // on its own, the whole width of its row
  builder build;
};

struct control {
  std::string kind;  // the control type it shows, as "Button"
  std::string name;  // the key of its section heading
  const stateSet* states = &still;
  std::vector<variant> variants;
};

enum Page : int {
  PageButtons = 0,
  PageChoosers = 1,
  PageChecks = 2,
  PageText = 3,
  PageLines = 4,
  PageLists = 5,
  PageValues = 6,
  PageAreas = 7,
  PageCommands = 8,
  PageQuestions = 9,
};
inline constexpr int PageCount = 10;

// The register: each page's controls, made anew on each call.
std::vector<control> buttons();
std::vector<control> choosers();
std::vector<control> checks();
std::vector<control> texts();
std::vector<control> editors();
std::vector<control> lists();
std::vector<control> values();
std::vector<control> areas();
std::vector<control> commands();
std::vector<control> questions();
// The controls of a page (from 0); none outside the pages.
std::vector<control> controlsOf(int page);

// A page's scrolling area: Up, Down, Page Up, Page Down, Home, End and the
// wheel move it; it keeps what the page's controls need alive.
class pageArea : public parts::KeyScroll {
 public:
  explicit pageArea(Object content) : KeyScroll(std::move(content)) {}
  std::vector<std::shared_ptr<void>> kept;
};

// The page of those controls, one section each, in its scrolling area; the
// one failure is a control listed in a state it cannot take.
fault::Result<std::shared_ptr<pageArea>> page(const i18n::Catalogue& text, const Samples& samples,
                                              const std::vector<control>& controls);

// The catalogue's frame, opened on its first page. brand is the window's
// (name and version, no links); its phrase becomes "catalogue.promise".
fault::Result<std::shared_ptr<shell::Shell>> Frame(const i18n::Catalogue& text, shell::Brand brand,
                                                   const Samples& samples);

}  // namespace vesk::catalogue
