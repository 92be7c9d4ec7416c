/*
 * Lists the states a control can be shown in, with sets of them for the different kinds of
 * control, and puts a live control into one of them. apply() checks by dynamic cast that the
 * control supports the state, then sends it the matching event; false means that it does not, or
 * that the state is unknown.
 */
#include "internal/gui/catalogue/catalogue.h"

namespace vesk::catalogue {

const std::array<std::string_view, stateCount> stateNames{
    "catalogue.state.rest", "catalogue.state.pointer", "catalogue.state.pressed", "catalogue.state.focus",
    "catalogue.state.disabled",
};

const stateSet pressable{rest, pointer, pressed, focus, disabled};
const stateSet typeable{rest, pointer, focus, disabled};
const stateSet writable{rest, focus, disabled};
const stateSet focusable{rest, focus};
const stateSet hoverable{rest, pointer};
const stateSet still{rest};

bool apply(int s, const Object& control) {
  switch (s) {
    case rest:
      return true;
    case pointer: {
      auto h = std::dynamic_pointer_cast<toolkit::Hoverable>(control);
      if (!h) return false;
      h->MouseIn({});
      return true;
    }
    case pressed: {
      auto m = std::dynamic_pointer_cast<toolkit::Mouseable>(control);
      // A press needs the pointer on the control first, so a control that is not Hoverable gets no
      // MouseDown.
      if (!m || !catalogue::apply(pointer, control)) return false;
      m->MouseDown({});
      return true;
    }
    case focus: {
      auto f = std::dynamic_pointer_cast<toolkit::Focusable>(control);
      if (!f) return false;
      f->FocusGained();
      return true;
    }
    case disabled: {
      auto d = std::dynamic_pointer_cast<toolkit::Disableable>(control);
      if (!d) return false;
      d->Disable();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vesk::catalogue
