#include "internal/gui/parts/editor.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "internal/gui/paint/control.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/gutter.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/text/text.h"

namespace vesk::parts {
namespace {

using toolkit::KeyEvent;
using toolkit::Modifier;
using toolkit::ModShift;
using toolkit::Object;

constexpr std::array<std::string_view, 8> modifierKeys{"LeftShift", "RightShift", "LeftAlt",   "RightAlt",
                                                         "LeftControl", "RightControl", "LeftSuper", "RightSuper"};

// Two presses this close (in each direction) make a double tap a word pick.
constexpr float NearPresses = 2;

Modifier ModifierOfKey(std::string_view key) {
  if (key == "LeftShift" || key == "RightShift") return toolkit::ModShift;
  if (key == "LeftControl" || key == "RightControl") return toolkit::ModControl;
  if (key == "LeftAlt" || key == "RightAlt") return toolkit::ModAlt;
  if (key == "LeftSuper" || key == "RightSuper") return toolkit::ModSuper;
  return toolkit::ModNone;
}

}  // namespace

// The band shows only without a selection, and a selection may start or end
// without the caret moving: the gutter is drawn again when that happens.
struct selectionWatch {
  Editor& e;
  bool had;
  explicit selectionWatch(Editor& e) : e(e), had(e.Selection().has_value()) {}
  ~selectionWatch() {
    if (e.Selection().has_value() != had && e.Gutter()) e.Gutter()->redraw();
  }
};

class editorRenderer : public toolkit::WrappingRenderer {
 public:
  editorRenderer(Editor& editor, std::unique_ptr<Wheeled> wheeled)
      : toolkit::WrappingRenderer(std::move(wheeled)), editor_(editor) {
    wheeled_ = static_cast<Wheeled*>(&Inner());
    follow();
  }
  void Layout(toolkit::Size size) override {
    Inner().Layout(size);
    if (editor_.hints_) {
      editor_.hints_->holder->Move({0, 0});
      editor_.hints_->holder->Resize(size);
    }
    follow();
    editor_.rowsMoved();
  }
  std::vector<Object> Objects() const override {
    auto now = Inner().Objects();
    follow();
    if (!editor_.hints_) return now;
    const Object holder = editor_.hints_->holder;
    const bool same = kept_.size() == now.size() + 1 && std::equal(now.begin(), now.end(), kept_.begin()) &&
                      kept_.back() == holder;
    if (!same) {
      kept_ = std::move(now);
      kept_.push_back(holder);
    }
    return kept_;
  }

 private:
  void follow() const { editor_.followArea(wheeled_->Layer()->Area()); }

  Editor& editor_;
  Wheeled* wheeled_ = nullptr;
  mutable std::vector<Object> kept_;
};

bool isModifierKey(std::string_view key) {
  return std::find(modifierKeys.begin(), modifierKeys.end(), key) != modifierKeys.end();
}

std::string_view withoutComment(std::string_view line) {
  char quote = 0;
  bool escaped = false;
  char previous = ' ';
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (escaped) {
      escaped = false;
    } else if (quote != 0) {
      if (quote == '"' && c == '\\') {
        escaped = true;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#' && (previous == ' ' || previous == '\t')) {
      return line.substr(0, i);
    }
    previous = c;
  }
  return line;
}

int indentAfter(std::string_view line) {
  std::size_t column = 0;
  while (column < line.size() && line[column] == ' ') ++column;
  std::string_view kept = withoutComment(line);
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
  if (kept.empty() || kept.back() != ':') return static_cast<int>(column);
  while (column + 1 < line.size() && line[column] == '-' && line[column + 1] == ' ') {
    ++column;
    while (column < line.size() && line[column] == ' ') ++column;
  }
  return static_cast<int>(column) + 2;
}

// ---- The line map -------------------------------------------------------------

void lineMap::build(const std::string& from) {
  text = from;
  starts.assign(1, 0);
  bytes.assign(1, 0);
  std::size_t place = 0;
  for (std::size_t b = 0; b < from.size();) {
    const unsigned char c = static_cast<unsigned char>(from[b]);
    if (c < 0x80) {
      ++b;
    } else {
      b += static_cast<std::size_t>(text::DecodeRune(from, b).len);
    }
    ++place;
    if (c == '\n') {
      starts.push_back(place);
      bytes.push_back(b);
    }
  }
  total = place;
}

std::size_t lineMap::lineOf(std::size_t place) const {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), place) - starts.begin());
}

bool lineMap::beginsLine(std::size_t place) const {
  return place == 0 || std::binary_search(starts.begin(), starts.end(), place);
}

std::size_t lineMap::lineEnd(std::size_t line) const {
  return line < starts.size() ? starts[line] - 1 : total;
}

std::size_t lineMap::byteOf(std::size_t place) const {
  place = std::min(place, total);
  const std::size_t line = lineOf(place);
  const std::string_view rest = std::string_view(text).substr(bytes[line - 1]);
  return bytes[line - 1] + text::PrefixBytes(rest, place - starts[line - 1]);
}

std::string_view lineMap::between(std::size_t from, std::size_t to) const {
  const std::size_t a = byteOf(from), b = byteOf(std::max(from, to));
  return std::string_view(text).substr(a, b - a);
}

char32_t lineMap::at(std::size_t place) const {
  const std::size_t b = byteOf(place);
  if (b >= text.size()) return 0;
  return text::DecodeRune(text, b).cp;
}

// ---- The editor ---------------------------------------------------------------

Editor::Editor(std::function<void(const std::string&)> changed) : toolkit::Entry(true) {
  SetWrapping(toolkit::Wrapping::Word);
  SetTextStyle({.monospace = true});
  // Lines below an edit move without the caret moving: the gutter follows
  // every change too.
  on_changed = [this, changed = std::move(changed)](const std::string& text) {
    if (changed) changed(text);
    if (marks_) marks_->redraw();
  };
  on_caret_moved = [this] { rowsMoved(); };
}

std::shared_ptr<Editor> NewEditor(std::function<void(const std::string&)> changed) {
  return std::make_shared<Editor>(std::move(changed));
}

const lineMap& Editor::lines() {
  if (lines_.text != Text()) lines_.build(Text());
  return lines_;
}

std::size_t Editor::Length() { return lines().total; }

void Editor::SetText(std::string text) {
  closeSuggestions();
  toolkit::Entry::SetText(std::move(text));
  // A whole new text is read from its beginning: the caret and the view of
  // the text it replaced mean nothing in it.
  SetCaretOffset(0);
  ScrollArea()->ScrollToOffset({0, 0});
}

Modifier Editor::held(Modifier reported) const {
  Modifier out = static_cast<Modifier>(reported | down_);
  if (shift_down_) out = out | ModShift;
  return out;
}

void Editor::TypedKey(const KeyEvent& e) {
  const selectionWatch watch(*this);
  if (e.name.empty() || Disabled()) return;
  if (hints_ && hints_->panel && suggestKey(e)) return;
  if (e.name == toolkit::KeyTab) {
    tab(e.modifiers);
    return;
  }
  if (e.name == toolkit::KeyEscape) {
    leaving_ = true;
    return;
  }
  if (isModifierKey(e.name)) {
    toolkit::Entry::TypedKey(e);
    return;
  }
  leaving_ = false;
  if (e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) {
    toolkit::Entry::TypedKey(e);
    indentNewLine();
    return;
  }
  toolkit::Entry::TypedKey(e);
  again();
}

void Editor::tab(Modifier reported) {
  const Modifier mods = held(reported);
  if ((mods & ~ModShift) != 0) return;
  const bool shift = (mods & ModShift) != 0;
  if (leaving_) {
    leaving_ = false;
    leave(shift);
  } else if (shift) {
    outdent(reported);
  } else {
    typeSpaces(2);
  }
}

void Editor::leave(bool back) {
  toolkit::App* app = toolkit::CurrentApp();
  if (app == nullptr) return;
  toolkit::Canvas* canvas = app->GetDriver().CanvasForObject(*this);
  if (canvas == nullptr) return;
  if (back) {
    canvas->FocusPrevious();
  } else {
    canvas->FocusNext();
  }
}

void Editor::typeSpaces(int n) {
  for (int i = 0; i < n; ++i) toolkit::Entry::TypedRune(' ');
}

void Editor::outdent(Modifier reported) {
  // The moves below must not grow a selection: let go of Shift for them.
  toolkit::Entry::KeyUp({std::string(toolkit::KeyLeftShift), toolkit::ModNone});
  struct Rearm {
    Editor& e;
    Modifier reported;
    ~Rearm() {
      if ((e.held(reported) & ModShift) != 0 && !e.Disabled()) {
        e.toolkit::Entry::KeyDown({std::string(toolkit::KeyLeftShift), ModShift});
      }
    }
  } rearm{*this, reported};
  if (Selection()) toolkit::Entry::TypedKey({std::string(toolkit::KeyLeft), toolkit::ModNone});
  const lineMap& m = lines();
  const std::size_t caret = std::min(CaretOffset(), m.total);
  const std::size_t line = m.lineOf(caret);
  const std::size_t start = m.starts[line - 1];
  const std::size_t from = m.bytes[line - 1];
  std::size_t spaces = 0;
  while (spaces < 2 && from + spaces < m.text.size() && m.text[from + spaces] == ' ') ++spaces;
  if (spaces == 0) return;
  caretTo(start);
  for (std::size_t i = 0; i < spaces; ++i) toolkit::Entry::TypedKey({std::string(toolkit::KeyDelete), toolkit::ModNone});
  caretTo(std::max(start, caret >= spaces ? caret - spaces : 0));
}

void Editor::indentNewLine() {
  const lineMap& m = lines();
  const std::size_t caret = std::min(CaretOffset(), m.total);
  if (caret == 0 || m.at(caret - 1) != U'\n') return;
  const std::size_t line = m.lineOf(caret - 1);
  const std::string ended(m.between(m.starts[line - 1], caret - 1));
  typeSpaces(indentAfter(ended));
}

void Editor::TypedRune(char32_t r) {
  leaving_ = false;
  if (r == U'\t') return;
  const Modifier mods = held();
  if (r == U' ' && (mods & toolkit::ModControl) != 0 && (mods & toolkit::ModAlt) == 0) return;
  toolkit::Entry::TypedRune(r);
  typedRuneHint(r);
}

bool Editor::TypedShortcut(const toolkit::Shortcut& s) {
  const selectionWatch watch(*this);
  leaving_ = false;
  const bool control = s.modifiers == toolkit::ModControl;
  if (control && s.key == toolkit::KeySpace) {
    SuggestHere();
    return true;
  }
  if (control && s.key == "S" && OnSave) {
    closeSuggestions();
    const auto save = OnSave;
    save();
    return true;
  }
  if (control && (s.key == toolkit::KeyHome || s.key == toolkit::KeyEnd)) {
    toAnEnd(s.key == toolkit::KeyEnd);
    return true;
  }
  closeSuggestions();
  return toolkit::Entry::RunShortcut(s, nullptr);
}

void Editor::KeyDown(const KeyEvent& e) {
  if (e.name == toolkit::KeyLeftShift || e.name == toolkit::KeyRightShift) shift_down_ = true;
  down_ = static_cast<Modifier>(down_ | ModifierOfKey(e.name));
  if (!Disabled()) toolkit::Entry::KeyDown(e);
}

void Editor::KeyUp(const KeyEvent& e) {
  if (e.name == toolkit::KeyLeftShift || e.name == toolkit::KeyRightShift) shift_down_ = false;
  down_ = static_cast<Modifier>(down_ & ~ModifierOfKey(e.name));
  if (!Disabled()) toolkit::Entry::KeyUp(e);
}

void Editor::MouseDown(const toolkit::MouseEvent& e) {
  const selectionWatch watch(*this);
  leaving_ = false;
  // A press on the open panel is the panel's: its row takes the tap.
  if (const auto& panel = Panel()) {
    const toolkit::Point at = panel->Position();
    const toolkit::Size size = panel->GetSize();
    if (e.position.x >= at.x && e.position.x < at.x + size.width && e.position.y >= at.y &&
        e.position.y < at.y + size.height) {
      return;
    }
  }
  closeSuggestions();
  if (e.button == toolkit::ButtonPrimary) {
    pressed_before_ = pressed_last_;
    pressed_last_ = e.absolute_position;
  }
  toolkit::Entry::MouseDown(e);
}

void Editor::DoubleTapped(const toolkit::PointEvent& e) {
  const selectionWatch watch(*this);
  if (!pressed_before_ || !pressed_last_) return;
  if (std::abs(pressed_before_->x - pressed_last_->x) > NearPresses ||
      std::abs(pressed_before_->y - pressed_last_->y) > NearPresses) {
    return;
  }
  toolkit::Entry::DoubleTapped(e);
}

void Editor::FocusGained() {
  leaving_ = false;
  keyboard_ = true;
  if (onFocus) onFocus(true);
  toolkit::Entry::FocusGained();
  if (marks_) marks_->redraw();
}

void Editor::FocusLost() {
  // A press on the open panel would give it the keyboard; the editor keeps
  // it, so typing goes on and the row still takes its tap.
  if (const auto& panel = Panel()) {
    toolkit::App* app = toolkit::CurrentApp();
    toolkit::Canvas* canvas = app ? app->GetDriver().CanvasForObject(*this) : nullptr;
    if (canvas != nullptr && canvas->Focused() == panel) {
      canvas->Focus(shared_from_this());
      return;
    }
  }
  leaving_ = false;
  shift_down_ = false;
  down_ = toolkit::ModNone;
  keyboard_ = false;
  closeSuggestions();
  if (onFocus) onFocus(false);
  toolkit::Entry::FocusLost();
  if (marks_) marks_->redraw();
}

void Editor::Disable() {
  closeSuggestions();
  toolkit::Entry::Disable();
  if (onDisable) onDisable(true);
  if (marks_) marks_->redraw();
}

void Editor::Enable() {
  toolkit::Entry::Enable();
  if (onDisable) onDisable(false);
  if (marks_) marks_->redraw();
}

void Editor::caretTo(std::size_t place) { SetCaretOffset(place); }

void Editor::endSelection() {
  if (!Selection()) return;
  if (!Disabled()) toolkit::Entry::KeyUp({std::string(toolkit::KeyLeftShift), toolkit::ModNone});
  toolkit::Entry::TypedKey({std::string(toolkit::KeyLeft), toolkit::ModNone});
}

void Editor::toAnEnd(bool last) {
  closeSuggestions();
  endSelection();
  caretTo(last ? Length() : 0);
}

void Editor::rowsMoved() {
  if (marks_) marks_->redraw();
  placeSuggestions();
}

void Editor::followArea(const std::shared_ptr<toolkit::Scroll>& now) {
  if (!now || now == area_.lock()) return;
  if (auto before = area_.lock()) before->on_scrolled = nullptr;
  area_ = now;
  // The renderer may be made while the editor is still being built, so the
  // area holds the editor itself; the editor lets go when it goes.
  now->on_scrolled = [this](toolkit::Point) { rowsMoved(); };
}

Editor::~Editor() {
  if (auto a = area_.lock()) a->on_scrolled = nullptr;
}

std::unique_ptr<toolkit::WidgetRenderer> Editor::CreateRenderer() {
  return std::make_unique<editorRenderer>(*this, WithWheel(withoutEdge(toolkit::Entry::CreateRenderer())));
}

Object Editor::Framed() {
  if (auto kept = dressed_.lock()) return kept;
  // The editor drives only focus and the disabled state of its grounds.
  auto grounds = textGrounds(Disabled(), false);
  const auto look = grounds.look;
  look->focus(keyboard_);
  onFocus = [look](bool here) { look->focus(here); };
  onDisable = [look](bool off) { look->disable(off); };
  if (!marks_) marks_ = newLineMarks(*this);
  auto self = std::static_pointer_cast<Editor>(shared_from_this());
  auto border = toolkit::NewBorder(nullptr, nullptr, marks_->Room(), nullptr, {self});
  marks_->arrangement = border;
  const float tight = theme::StepOf("tight");
  auto padded = toolkit::NewPadded(tight, tight, tight, tight, toolkit::NewStack({marks_, border}));
  std::vector<Object> objects = grounds.grounds;
  objects.push_back(padded);
  auto dressed = toolkit::NewStack(std::move(objects));
  dressed_ = dressed;
  marks_->redraw();
  return dressed;
}

// ---- Lines and marks ----------------------------------------------------------

void Editor::MarkLines(const std::vector<std::size_t>& lines) {
  problems_ = std::set<std::size_t>(lines.begin(), lines.end());
  if (marks_) marks_->redraw();
}

std::vector<std::size_t> Editor::Marked() const { return {problems_.begin(), problems_.end()}; }

std::size_t Editor::LineOfCaret() {
  const lineMap& m = lines();
  return m.lineOf(std::min(CaretOffset(), m.total));
}

void Editor::GoToLine(long line) {
  const lineMap& m = lines();
  const std::size_t n = static_cast<std::size_t>(std::clamp<long>(line, 1, static_cast<long>(m.count())));
  endSelection();
  std::size_t place = m.starts[n - 1];
  const std::size_t end = m.lineEnd(n);
  std::size_t b = m.bytes[n - 1];
  while (place < end && b < m.text.size() && m.text[b] == ' ') {
    ++place;
    ++b;
  }
  caretTo(place);
  if (toolkit::App* app = toolkit::CurrentApp()) {
    if (toolkit::Canvas* canvas = app->GetDriver().CanvasForObject(*this)) canvas->Focus(shared_from_this());
  }
}

}  // namespace vesk::parts
