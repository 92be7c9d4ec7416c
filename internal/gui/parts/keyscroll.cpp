/*
 * Moves a vertical scroll area from key presses and decides whether Tab may stop at it. TypedKey
 * first serves areas that have a line callback, then works out distances from the theme and the
 * view's height, rounded to whole steps where the area has a step.
 */
#include "internal/gui/parts/keyscroll.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/input.h"

namespace vesk::parts {

KeyScroll::KeyScroll(Object content, float ring_radius)
    : Scroll(std::move(content), toolkit::ScrollDirection::Vertical), ring_(ring_radius) {}

std::shared_ptr<KeyScroll> KeyScroll::StopOnlyWhenItScrolls() {
  only_when_full_ = true;
  // Needs the object to be owned by a shared_ptr already, and returns that same owner so the call
  // can be chained.
  return std::static_pointer_cast<KeyScroll>(shared_from_this());
}

bool KeyScroll::Overflows() const { return Content() && Content()->MinSize().height > GetSize().height; }

// Worked out from the present sizes at each call, so a resize or new content changes the answer
// without any notice.
bool KeyScroll::Disabled() const { return off_ || (only_when_full_ && !Overflows()); }

// With lines set, only Home and End reach the code below the first block.
void KeyScroll::TypedKey(const toolkit::KeyEvent& e) {
  // An area of text moves by its lines and by pages of whole lines.
  if (lines) {
    if (e.name == toolkit::KeyUp || e.name == toolkit::KeyDown) {
      Line(e.name == toolkit::KeyUp ? -1 : 1);
      return;
    }
    if (e.name == toolkit::KeyPageUp || e.name == toolkit::KeyPageDown) {
      Page(1, e.name == toolkit::KeyPageUp ? -1 : 1);
      return;
    }
  }
  float step = theme::StepOf("major");
  const float height = GetSize().height;
  // A view no taller than the step pages by its full height, so the distance never turns zero or
  // negative.
  float page = height - step > 0 ? height - step : height;
  // An area that stops only at its lines moves by whole lines, and by one
  // at least, so a short view still pages.
  if (const float line = this->step ? this->step() : 0; line > 0) {
    // The small addition keeps a quotient such as 2.9999 from being floored to 2. With a line of
    // 24, a page of 100 becomes 96 and one of 10 becomes 24.
    const auto lines = [line](float d) { return std::max(1.f, std::floor(d / line + 1e-3f)) * line; };
    step = std::max(1.f, std::round(step / line)) * line;
    page = lines(page);
  }
  const toolkit::Point at = Offset();
  if (e.name == toolkit::KeyUp) {
    To({at.x, at.y - step});
  } else if (e.name == toolkit::KeyDown) {
    To({at.x, at.y + step});
  } else if (e.name == toolkit::KeyPageUp) {
    To({at.x, at.y - page});
  } else if (e.name == toolkit::KeyPageDown) {
    To({at.x, at.y + page});
  } else if (e.name == toolkit::KeyHome) {
    To({0, 0});
  } else if (e.name == toolkit::KeyEnd) {
    ScrollToBottom();
  }
}

std::shared_ptr<KeyScroll> NewKeyScroll(Object content) { return std::make_shared<KeyScroll>(std::move(content)); }

}  // namespace vesk::parts
