/*
 * Turns the state changes of an entry into a choice among ready-made grounds. FieldEntry's
 * overrides let the toolkit's entry act where needed and then call hooks, which stay empty until
 * fieldWith dresses the field. Those hooks record one flag each in a shared groundLook, whose
 * show() swaps the visible ground. Noted adds a separate hook that recolours the note from the
 * entry's own state.
 */
#include "internal/gui/parts/field.h"

#include <typeinfo>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

// The flags stand in the order focused, hovered, disabled, invalid. The resting look must stay
// first, because textGrounds takes the first ground as the one showing. A look missing here has no
// ground to switch to.
const std::array<paint::FieldLook, 9> textLooks{{
    {false, false, false, false},
    {false, true, false, false},
    {true, false, false, false},
    {true, true, false, false},
    {false, false, true, false},
    {false, false, false, true},
    {false, true, false, true},
    {true, false, false, true},
    {true, true, false, true},
}};

toolkit::Object groundLook::GroundOf(const paint::FieldLook& l) const {
  for (const auto& [k, g] : each) {
    if (k == l) return g;
  }
  return nullptr;
}

void groundLook::show() {
  // Disabled asks for the plain disabled look whatever else is set, so a focused, refused and
  // disabled field still finds one of the nine.
  const paint::FieldLook want = look.Disabled ? paint::FieldLook{.Disabled = true}
                                              : paint::FieldLook{look.Focused, look.Hovered, false, look.Invalid};
  auto ground = GroundOf(want);
  // A look with no ground leaves the present one standing, and an unchanged look returns early
  // without a refresh.
  if (!ground || ground == current) return;
  if (current) current->Hide();
  ground->Show();
  current = ground;
  ground->Refresh();
}

void groundLook::focus(bool here) {
  look.Focused = here;
  show();
}
void groundLook::hover(bool here) {
  look.Hovered = here;
  show();
}
// The other flags are left as they are and still follow events meanwhile, so enabling shows the
// field's present state at once.
void groundLook::disable(bool off) {
  look.Disabled = off;
  show();
}
void groundLook::refuse(bool bad) {
  look.Invalid = bad;
  show();
}

TextGrounds textGrounds(bool disabled, bool invalid) {
  TextGrounds out;
  out.look = std::make_shared<groundLook>();
  for (const auto& l : textLooks) {
    auto g = paint::FieldGround(l);
    if (l != paint::FieldLook{}) g->Hide();
    // The list searched by look and the list put on the stack share the same objects, so showing
    // or hiding one here changes what the stack draws.
    out.look->each.emplace_back(l, g);
    out.grounds.push_back(g);
  }
  // show() hides `current`, so it has to name the one visible ground before the starting state is
  // applied; otherwise the resting ground would stay visible beside the new one.
  out.look->current = out.grounds.front();
  out.look->look = {.Disabled = disabled, .Invalid = invalid};
  out.look->show();
  return out;
}

std::unique_ptr<toolkit::WidgetRenderer> withoutEdge(std::unique_ptr<toolkit::WidgetRenderer> renderer) {
  for (const auto& o : renderer->Objects()) {
    // The exact type is compared, so a class derived from Rectangle stays visible. Only the
    // objects the renderer lists at this moment are looked at, not their children.
    if (o && typeid(*o) == typeid(toolkit::Rectangle)) o->Hide();
  }
  return renderer;
}

FieldEntry::FieldEntry() : toolkit::Entry(false) {}

std::shared_ptr<FieldEntry> NewFieldEntry() { return std::make_shared<FieldEntry>(); }

void FieldEntry::FocusGained() {
  Entry::FocusGained();
  if (onFocus) onFocus(true);
}

void FieldEntry::FocusLost() {
  Entry::FocusLost();
  if (onFocus) onFocus(false);
}

void FieldEntry::MouseIn(const toolkit::MouseEvent&) {
  if (onHover) onHover(true);
}

// The entry still drags its selection; hovering itself changes nothing.
void FieldEntry::MouseMoved(const toolkit::MouseEvent& e) { Entry::MouseMoved(e); }

void FieldEntry::MouseOut() {
  if (onHover) onHover(false);
}

void FieldEntry::Disable() {
  // The entry changes first, because the note's hook reads Disabled() to choose its colour.
  Entry::Disable();
  if (onDisable) onDisable(true);
  if (onNoted) onNoted();
}

void FieldEntry::Enable() {
  Entry::Enable();
  if (onDisable) onDisable(false);
  if (onNoted) onNoted();
}

void FieldEntry::SetInvalid(bool wrong) {
  // Setting the same value again calls no hook and so causes no redraw.
  if (wrong == invalid_) return;
  invalid_ = wrong;
  if (onInvalid) onInvalid(wrong);
  if (onNoted) onNoted();
}

std::unique_ptr<toolkit::WidgetRenderer> FieldEntry::CreateRenderer() {
  return withoutEdge(Entry::CreateRenderer());
}

toolkit::Object fieldWith(const std::shared_ptr<FieldEntry>& entry, toolkit::Object shown, toolkit::Object leading) {
  // The entry holds its dressed form weakly, so the same stack comes back only while someone keeps
  // it. After that a new one is built and its hooks replace the old.
  if (auto kept = entry->dressed_.lock()) return kept;
  entry->SetScrollDirection(toolkit::ScrollDirection::Vertical);
  auto made = textGrounds(entry->Disabled(), entry->invalid_);
  auto look = made.look;
  // The entry owns the switch, which keeps the raw pointer in the hooks below valid as long as
  // they can be called.
  entry->grounds_ = look;
  // The hooks live in the entry, which the grounds do not hold: no cycle.
  groundLook* g = look.get();
  entry->onHover = [g](bool here) { g->hover(here); };
  entry->onDisable = [g](bool off) { g->disable(off); };
  entry->onFocus = [g](bool here) { g->focus(here); };
  entry->onInvalid = [g](bool bad) { g->refuse(bad); };
  toolkit::Object typed = shown;
  if (leading) typed = toolkit::NewBorder(nullptr, nullptr, leading, nullptr, {shown});
  // Room at both sides, and the line in the middle of the ground's height,
  // where the field's measured face (paint::FieldFace) has it too.
  const float tight = theme::StepOf("tight");
  typed = toolkit::NewPadded(0, 0, tight, tight, paint::Middle(typed));
  auto objects = made.grounds;
  // Added last so that the text stands over the grounds.
  objects.push_back(typed);
  auto stack = toolkit::NewStack(std::move(objects));
  entry->dressed_ = stack;
  return stack;
}

toolkit::Object Field(const std::shared_ptr<FieldEntry>& entry) { return fieldWith(entry, entry, nullptr); }

toolkit::Object Noted(const std::shared_ptr<FieldEntry>& entry, std::string words) {
  auto note = paint::Text(words, "type.label", "text.secondary");
  FieldEntry* e = entry.get();
  std::weak_ptr<toolkit::Text> weak = note;
  // The hook is stored in the entry itself, so a plain pointer to it is enough, and the weak one
  // lets the note go when its layout does. An entry has a single such hook: a second Noted takes
  // it over from the first note.
  entry->onNoted = [e, weak] {
    auto n = weak.lock();
    if (!n) return;
    n->color = paint::Ink((e->Invalid() && !e->Disabled() ? "state.danger" : "text.secondary"));
    n->Refresh();
  };
  // Run once now, so a field already refused starts with the danger colour.
  entry->onNoted();
  return paint::Column("hairline", {Standing(Field(entry)), note});
}

toolkit::Object WithNote(toolkit::Object control, std::string words) {
  return paint::Column("hairline", {std::move(control), paint::Text(words, "type.label", "text.secondary")});
}

}  // namespace vesk::parts
