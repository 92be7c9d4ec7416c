// The window's one-line text field: the toolkit's entry with its own ground
// and edge taken away, standing on a stack of grounds drawn by the program,
// one for each state, exactly one visible at a time. A note line may stand
// under it, in the danger colour while the field is refused. Bounded limits
// what an entry takes: typing past a limit is cut back silently, a paste
// that breaks one is refused whole with a reason. Places and lengths are
// counted in characters (code points).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/gui/paint/control.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// The nine looks grounds are built for: the eight of focused, hovered and
// invalid with disabled off, and disabled alone.
extern const std::array<paint::FieldLook, 9> textLooks;

// The ground switch of one dressed field or editor.
class groundLook {
 public:
  paint::FieldLook look;
  toolkit::Object current;
  std::vector<std::pair<paint::FieldLook, toolkit::Object>> each;

  // Shows the ground of the recorded look (disabled masks the others).
  void show();
  void focus(bool here);
  void hover(bool here);
  void disable(bool off);
  void refuse(bool bad);
  // The ground of a look, or none.
  toolkit::Object GroundOf(const paint::FieldLook& l) const;
};

struct TextGrounds {
  std::vector<toolkit::Object> grounds;  // in textLooks order
  std::shared_ptr<groundLook> look;
};
TextGrounds textGrounds(bool disabled, bool invalid);

// The same renderer with every plain rectangle among its objects hidden:
// the toolkit's own background and edge are never drawn.
std::unique_ptr<toolkit::WidgetRenderer> withoutEdge(std::unique_ptr<toolkit::WidgetRenderer> renderer);

class FieldEntry : public toolkit::Entry {
 public:
  // Use NewFieldEntry.
  FieldEntry();

  void SetInvalid(bool wrong);
  bool Invalid() const { return invalid_; }

  void FocusGained() override;
  void FocusLost() override;
  void MouseIn(const toolkit::MouseEvent& e) override;
  void MouseMoved(const toolkit::MouseEvent& e) override;
  void MouseOut() override;
  void Disable() override;
  void Enable() override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

  // The ground switch once dressed, else none.
  const std::shared_ptr<groundLook>& Grounds() const { return grounds_; }

 private:
  friend toolkit::Object fieldWith(const std::shared_ptr<FieldEntry>& entry, toolkit::Object shown,
                                   toolkit::Object leading);
  friend toolkit::Object Noted(const std::shared_ptr<FieldEntry>& entry, std::string words);

  std::function<void(bool)> onFocus;
  std::function<void(bool)> onHover;
  std::function<void(bool)> onDisable;
  std::function<void(bool)> onInvalid;
  std::function<void()> onNoted;
  bool invalid_ = false;
  // Weak: the dressed field holds the entry.
  std::weak_ptr<toolkit::CanvasObject> dressed_;
  std::shared_ptr<groundLook> grounds_;
};

std::shared_ptr<FieldEntry> NewFieldEntry();
// The field on its grounds.
toolkit::Object Field(const std::shared_ptr<FieldEntry>& entry);
// The field dressed once: `shown` stands on the grounds (the entry, or a
// control that holds it), with `leading` (may be none) at its left. A later
// call gives the same object and ignores its arguments.
toolkit::Object fieldWith(const std::shared_ptr<FieldEntry>& entry, toolkit::Object shown, toolkit::Object leading);
// The dressed field at least 34 high with a note under it, in "state.danger"
// while the field is refused and enabled, else "text.secondary".
toolkit::Object Noted(const std::shared_ptr<FieldEntry>& entry, std::string words);
// Any control with a fixed "text.secondary" note under it.
toolkit::Object WithNote(toolkit::Object control, std::string words);

enum PasteRefusal : int {
  PasteTaken = 0,    // nothing refused
  PasteForeign = 1,  // the paste holds a character the field does not take
  PasteTooLong = 2,  // the text would be longer than the field's limit
};

using Takes = std::function<bool(char32_t)>;

// From now on the entry takes at most `longest` characters (0 or less: no
// limit) that pass `takes` (none: every character). It wraps the change
// callback the entry has now; apply it once.
void Bounded(toolkit::Entry& entry, int longest, Takes takes, std::function<void(PasteRefusal)> refused);
// Tells a paste (two or more characters arrived) from typing: the text to
// keep and why a paste was refused.
std::pair<std::string, PasteRefusal> pasted(std::string_view held, std::string_view typed, int longest,
                                            const Takes& takes);
// The characters `takes` lets through, at most `longest` of them.
std::string bound(std::string_view text, int longest, const Takes& takes);

bool Digits(char32_t c);           // "0" to "9"
bool DigitsAndDashes(char32_t c);  // "0" to "9" and "-"

}  // namespace vesk::parts
