/*
 * Turns a plain multi-line entry into an editor for indented text by taking key, mouse and focus
 * events first and passing on what it does not use. Edits and caret moves go through the entry,
 * whose callbacks then redraw the gutter and move the suggestion panel. Character places, line
 * numbers and byte offsets come from one line map, brought up to date with the text on each
 * request through lines(). Framed adds the gutter and the grounds, and the renderer adds the
 * panel's holder and reports the current scroll area. Modifier keys are tracked here, because Tab
 * and Shift+Tab depend on them.
 */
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

float TextSize() { return toolkit::CurrentTheme().SizeOf(toolkit::SizeText); }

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
  // Made at the top of a handler, it compares again on scope exit, so early returns are covered
  // too.
  explicit selectionWatch(Editor& e) : e(e), had(e.Selection().has_value()) {}
  ~selectionWatch() {
    if (e.Selection().has_value() != had) e.redrawGutter();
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
      editor_.hints_->Holder()->Move({0, 0});
      editor_.hints_->Holder()->Resize(size);
    }
    follow();
    editor_.rowsMoved();
  }
  std::vector<Object> Objects() const override {
    auto now = Inner().Objects();
    follow();
    if (!editor_.hints_) return now;
    const Object holder = editor_.hints_->Holder();
    // The inner objects can change between calls, so the kept list is compared with them and
    // rebuilt only on a difference. The holder goes last, after the entry's own objects.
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

// One pass with a quote state. The start value of previous makes a "#" at index 0 count as a
// comment, and a backslash escapes only inside double quotes. In the line a: "b # c" # d the first
// "#" is inside quotes and stays, while the second follows a space and is cut with what comes
// after it.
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

// The colon is looked for after the comment and the blanks before it are cut. In "  - name:" the
// two spaces give column 2, the dash and its space move it to 4, and the result is 6; "  - name:
// x" stays at 2.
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

// ---- The editor ---------------------------------------------------------------

Editor::Editor(std::function<void(const std::string&)> changed) : toolkit::Entry(true) {
  SetWrapping(toolkit::Wrapping::Word);
  SetTextStyle({.monospace = true});
  // Lines below an edit move without the caret moving: the gutter follows
  // every change too.
  on_changed = [this, changed = std::move(changed)](const std::string& text) {
    if (changed) changed(text);
    redrawGutter();
  };
  on_caret_moved = [this] { rowsMoved(); };
}

std::shared_ptr<Editor> NewEditor(std::function<void(const std::string&)> changed) {
  return std::make_shared<Editor>(std::move(changed));
}

// The reference is to a member that follows the text on every call, so after an edit it describes
// the new text: take the numbers you need before editing.
const lineMap& Editor::lines() {
  lines_.follow(Text());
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

// A modifier counts when either the event reports it or its key was seen going down here, so a Tab
// reported without modifiers while Shift is down still outdents.
Modifier Editor::held(Modifier reported) const {
  Modifier out = static_cast<Modifier>(reported | down_);
  if (shift_down_) out = out | ModShift;
  return out;
}

void Editor::TypedKey(const KeyEvent& e) {
  const selectionWatch watch(*this);
  if (e.name.empty() || Disabled()) return;
  if (hints_ && hints_->key(e, (held(e.modifiers) & ModShift) != 0)) return;
  if (e.name == toolkit::KeyTab) {
    tab(e.modifiers);
    return;
  }
  if (e.name == toolkit::KeyEscape) {
    leaving_ = true;
    return;
  }
  // Modifier keys leave the Escape armed: Escape, then Shift, then Tab must still move the focus
  // back.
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
  if (hints_) hints_->again();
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
  // Calls the entry's own version, so these spaces skip this class's TypedRune and do not reach
  // the suggestions as typing.
  for (int i = 0; i < n; ++i) toolkit::Entry::TypedRune(' ');
}

void Editor::outdent(Modifier reported) {
  // The moves below must not grow a selection: let go of Shift for them.
  toolkit::Entry::KeyUp({std::string(toolkit::KeyLeftShift), toolkit::ModNone});
  // A destructor gives Shift back to the entry on each way out, including the return when there is
  // nothing to remove, if the key is still held and the editor enabled.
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
  // Line starts are kept twice: starts counts characters, for the caret, and bytes counts bytes,
  // for indexing the text. They differ once an earlier character takes more than one byte.
  const std::size_t from = m.bytes[line - 1];
  std::size_t spaces = 0;
  while (spaces < 2 && from + spaces < m.text.size() && m.text[from + spaces] == ' ') ++spaces;
  if (spaces == 0) return;
  caretTo(start);
  for (std::size_t i = 0; i < spaces; ++i) toolkit::Entry::TypedKey({std::string(toolkit::KeyDelete), toolkit::ModNone});
  // The caret stays with its character but does not leave the line: with the start at 10 and two
  // spaces removed, 15 becomes 13 and 11 becomes 10.
  caretTo(std::max(start, caret >= spaces ? caret - spaces : 0));
}

void Editor::indentNewLine() {
  const lineMap& m = lines();
  const std::size_t caret = std::min(CaretOffset(), m.total);
  if (caret == 0 || m.at(caret - 1) != U'\n') return;
  // caret - 1 is the line break itself, which still belongs to the line that ended. Only the text
  // left of the split counts: Return after "  a:" types four spaces.
  const std::size_t line = m.lineOf(caret - 1);
  const std::string ended(m.between(m.starts[line - 1], caret - 1));
  typeSpaces(indentAfter(ended));
}

void Editor::TypedRune(char32_t r) {
  leaving_ = false;
  // Tab is handled as a key in TypedKey, so its character is dropped to avoid a tab in the text.
  if (r == U'\t') return;
  const Modifier mods = held();
  // Control+Space asks for suggestions as a shortcut; its space must not be typed as well. Control
  // with Alt passes, as keyboards can use that pair to produce characters.
  if (r == U' ' && (mods & toolkit::ModControl) != 0 && (mods & toolkit::ModAlt) == 0) return;
  toolkit::Entry::TypedRune(r);
  if (hints_) hints_->typed(r);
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
    // A copy is run, so the callback may replace OnSave without destroying itself mid-call.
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

// Tracking goes on while disabled, so the record of held keys is right when the editor is enabled
// again; only the entry is kept from the event.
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
  // A gap of exactly 2 still passes. Presses at x 100 and 103 do not pick a word, even though the
  // toolkit reported a double tap.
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
  redrawGutter();
}

void Editor::FocusLost() {
  // A press on the open panel would give it the keyboard; the editor keeps
  // it, so typing goes on and the row still takes its tap.
  if (const auto& panel = Panel()) {
    toolkit::App* app = toolkit::CurrentApp();
    toolkit::Canvas* canvas = app ? app->GetDriver().CanvasForObject(*this) : nullptr;
    if (canvas != nullptr && canvas->Focused() == panel) {
      // Returning after this skips the clean-up below, so the held modifiers and the open panel
      // survive the press.
      canvas->Focus(shared_from_this());
      return;
    }
  }
  leaving_ = false;
  // A key let go while another object has the keyboard sends no release here, and would otherwise
  // count as held on return.
  shift_down_ = false;
  down_ = toolkit::ModNone;
  keyboard_ = false;
  closeSuggestions();
  if (onFocus) onFocus(false);
  toolkit::Entry::FocusLost();
  redrawGutter();
}

void Editor::Disable() {
  closeSuggestions();
  toolkit::Entry::Disable();
  if (onDisable) onDisable(true);
  redrawGutter();
}

void Editor::Enable() {
  toolkit::Entry::Enable();
  if (onDisable) onDisable(false);
  redrawGutter();
}

void Editor::caretTo(std::size_t place) { SetCaretOffset(place); }

void Editor::endSelection() {
  // Left is pressed only to drop a selection; without one it would move the caret. Shift is
  // released in the entry first, or Left would change the selection's end instead.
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
  redrawGutter();
  if (hints_) hints_->place();
}

void Editor::followArea(const std::shared_ptr<toolkit::Scroll>& now) {
  // The renderer calls this on each Layout and Objects, so the same area must cost next to
  // nothing. A replaced area loses its callback, which holds a raw pointer to the editor.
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
  // The frame is held weakly: while somebody keeps it the same one is returned, and after that a
  // new one is built around the same marks_.
  if (auto kept = dressed_.lock()) return kept;
  // The editor drives only focus and the disabled state of its grounds.
  auto grounds = textGrounds(Disabled(), false);
  const auto look = grounds.look;
  look->focus(keyboard_);
  onFocus = [look](bool here) { look->focus(here); };
  onDisable = [look](bool off) { look->disable(off); };
  auto self = std::static_pointer_cast<Editor>(shared_from_this());
  if (!marks_) {
    marks_ = newLineMarks(GetTextStyle());
    // The wheel over the numbers moves the text.
    marks_->onWheel = [editor = std::weak_ptr<Editor>(self)](const toolkit::ScrollEvent& e) {
      // The editor owns marks_ and marks_ owns this callback, so a strong pointer would keep both
      // alive for good.
      const auto here = editor.lock();
      if (auto area = here ? here->area() : nullptr) area->Scrolled(WheelTurned(e, area->GetSize().height));
    };
  }
  auto border = toolkit::NewBorder(nullptr, nullptr, marks_->Room(), nullptr, {self});
  marks_->arrangement = border;
  const float tight = theme::StepOf("tight");
  auto padded = toolkit::NewPadded(tight, tight, tight, tight, toolkit::NewStack({marks_, border}));
  std::vector<Object> objects = grounds.grounds;
  objects.push_back(padded);
  auto dressed = toolkit::NewStack(std::move(objects));
  dressed_ = dressed;
  redrawGutter();
  return dressed;
}

// ---- Lines and marks ----------------------------------------------------------

void Editor::MarkLines(const std::vector<std::size_t>& lines) {
  problems_ = std::set<std::size_t>(lines.begin(), lines.end());
  redrawGutter();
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
  // A space is one character and one byte, so both counters can step together; the caret lands on
  // the first character after the indentation.
  while (place < end && b < m.text.size() && m.text[b] == ' ') {
    ++place;
    ++b;
  }
  caretTo(place);
  if (toolkit::App* app = toolkit::CurrentApp()) {
    if (toolkit::Canvas* canvas = app->GetDriver().CanvasForObject(*this)) canvas->Focus(shared_from_this());
  }
}

// ---- The gutter's view ---------------------------------------------------------

span Editor::bandAround(int caret_row, float in_sight, float bottom, float shift, float height) {
  if (Selection()) return {};
  const lineMap& m = lines();
  // A wrapped line covers several rows, and the band covers them all. With the caret on row 4 of a
  // line on rows 3 to 5, first becomes 3 and next 6; at height 20 and shift 0 the band runs from
  // 60 to 120 before it is cut to the view.
  int first = caret_row;
  while (first > 0 && !m.beginsLine(RowStart(first))) --first;
  const int rows = RowCount();
  int next = caret_row + 1;
  while (next < rows && !m.beginsLine(RowStart(next))) ++next;
  span s;
  s.top = std::max(in_sight, static_cast<float>(first) * height + shift);
  s.bottom = std::min(bottom, static_cast<float>(next) * height + shift);
  s.shown = s.bottom > s.top;
  return s;
}

lineView Editor::gutterView() {
  lineView v;
  const lineMap& m = lines();
  v.lines = m.count();
  auto area = this->area();
  if (!area || !area->Content()) return v;
  const std::size_t caret = std::min(CaretOffset(), m.total);
  const float height = toolkit::MeasureText("M", TextSize(), GetTextStyle()).height;
  if (height <= 0) return v;
  v.height = height;
  // The entry lays row k at k times the row height in its content.
  const float row0 = 0;
  const float in_sight = area->Position().y;
  const float bottom = in_sight + area->GetSize().height;
  const float shift = row0 + in_sight - area->Offset().y;
  const int rows = RowCount();
  // A row's number shows only beside its row: none for a row that ends at
  // the view's top or starts at its foot, whatever the rounding.
  constexpr float slack = 0.5f;
  // Starts one row early against rounding and lets the test below drop it. With in_sight 0, offset
  // 50 and height 20, shift is -50 and the loop starts at row 1: that ends at -10 and is skipped,
  // while row 2 runs from -10 to 10 and is kept.
  for (int row = std::max(0, static_cast<int>((in_sight - shift) / height) - 1); row < rows; ++row) {
    const float top = static_cast<float>(row) * height + shift;
    if (top >= bottom - slack) break;
    if (top + height <= in_sight + slack) continue;
    const std::size_t place = RowStart(row);
    if (m.beginsLine(place)) v.rows.push_back({top, m.lineOf(place)});
  }
  if (keyboard_ && !Disabled()) {
    v.current = m.lineOf(caret);
    v.band = bandAround(CaretRow(), in_sight, bottom, shift, height);
  }
  return v;
}

void Editor::redrawGutter() {
  if (marks_) marks_->show(gutterView(), problems_);
}

// ---- Completion ----------------------------------------------------------------

void Editor::Suggest(Completer ask) {
  closeSuggestions();
  completing text;
  text.lines = [this]() -> const lineMap& { return lines(); };
  text.caret = [this] { return CaretOffset(); };
  text.off = [this] { return Disabled(); };
  text.write = [this](long from, long to, const std::string& words) { replace(from, to, words); };
  text.anchor = [this](long from) { return wordAnchor(from); };
  text.room = [this] { return GetSize(); };
  hints_ = std::make_unique<suggestions>(std::move(ask), std::move(text));
  hints_->Holder()->Resize(GetSize());
  Refresh();
}

void Editor::SuggestHere() {
  if (hints_) hints_->here();
}

std::vector<std::string> Editor::Suggested() const { return hints_ ? hints_->Offered() : std::vector<std::string>{}; }

const std::shared_ptr<Picker>& Editor::Panel() const {
  // A reference is returned, so the empty case needs an object that outlives the call.
  static const std::shared_ptr<Picker> none;
  return hints_ ? hints_->Panel() : none;
}

void Editor::closeSuggestions() {
  if (hints_) hints_->close();
}

namespace {

// A clipboard that holds one text and takes none: a taken offer is pasted
// through it, so the system clipboard is neither read nor changed.
class offered : public toolkit::Clipboard {
 public:
  explicit offered(std::string text) : text_(std::move(text)) {}
  std::string Content() const override { return text_; }
  void SetContent(const std::string&) override {}

 private:
  std::string text_;
};

std::size_t Clamp(long place, std::size_t total) {
  return static_cast<std::size_t>(std::clamp<long>(place, 0, static_cast<long>(total)));
}

}  // namespace

void Editor::replace(long from, long to, const std::string& text) {
  endSelection();
  const std::size_t total = Length();
  // Places outside the text are pulled to its ends, -3 to 0 for instance. When b is not past a,
  // nothing is removed and the text goes in at a.
  const std::size_t a = Clamp(from, total), b = Clamp(to, total);
  // The range goes with the paste, so that one undo step takes the whole
  // offer back.
  if (b > a) {
    Select(a, b);
  } else {
    caretTo(a);
  }
  if (!text.empty()) {
    offered clip(text);
    // Goes to the entry directly: this class's TypedShortcut would close the suggestions and has
    // no way to name the clipboard.
    toolkit::Entry::RunShortcut({"V", toolkit::ModControl}, &clip);
  } else if (b > a) {
    toolkit::Entry::TypedKey({std::string(toolkit::KeyDelete), toolkit::ModNone});
  }
}

std::optional<toolkit::Rect> Editor::wordAnchor(long from) {
  auto area = this->area();
  if (!area || !area->Content()) return std::nullopt;
  const toolkit::Point caret = CaretPosition();
  const float height = toolkit::MeasureText("M", TextSize(), GetTextStyle()).height;
  const float top = caret.y + area->Position().y - area->Offset().y;
  const float view_top = area->Position().y, view_bottom = view_top + area->GetSize().height;
  if (top + height <= view_top || top >= view_bottom) return std::nullopt;
  const lineMap& m = lines();
  const std::size_t at = std::min(CaretOffset(), m.total);
  const std::size_t start = std::min(Clamp(from, m.total), at);
  const float word = toolkit::MeasureText(m.between(start, at), TextSize(), GetTextStyle()).width;
  // The word's width is taken back from the caret: 100 less a word of 30 gives 70. A word that
  // wrapped could give a negative place, so 0 is the floor.
  const float left = std::max(0.f, caret.x + area->Position().x - area->Offset().x - word);
  return toolkit::Rect{left, top, 0, height};
}

}  // namespace vesk::parts
