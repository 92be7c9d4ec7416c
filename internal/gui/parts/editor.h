// The recipe editor: the toolkit's multi-line entry in monospace with word
// wrapping and the keyboard rules of a YAML text (Tab types two spaces,
// Shift+Tab outdents, Return keeps and deepens the indentation, Escape then
// Tab leaves), a gutter of line numbers, problem marks and the caret line's
// band, and a panel of completion offers at the caret. Places are counted in
// characters (code points); lines are numbered from 1. Drawing thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/parts/panel.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class Editor;
class lineMarks;

// The eight modifier keys, which pass to the entry without ending an Escape.
bool isModifierKey(std::string_view key);

// The indentation a new line gets after the line it follows: the line's own,
// and two more after a line that ends with ":" (past any list dashes),
// comments not counted.
int indentAfter(std::string_view line);
// The line before its comment: a "#" that starts the line or follows a space
// or a tab, outside quotes.
std::string_view withoutComment(std::string_view line);

// Where each line of a text begins, in characters and in bytes.
struct lineMap {
  std::string text;
  std::vector<std::size_t> starts{0};
  std::vector<std::size_t> bytes{0};
  std::size_t total = 0;  // characters

  void build(const std::string& from);
  std::size_t count() const { return starts.size(); }
  // The line of a place, from 1.
  std::size_t lineOf(std::size_t place) const;
  bool beginsLine(std::size_t place) const;
  // Where a line (from 1) ends: its line feed's place, or the text's end.
  std::size_t lineEnd(std::size_t line) const;
  std::size_t byteOf(std::size_t place) const;
  std::string_view between(std::size_t from, std::size_t to) const;
  // The character at a place; 0 past the end.
  char32_t at(std::size_t place) const;
};

struct viewRow {
  float top = 0;
  std::size_t line = 0;
};
struct span {
  float top = 0;
  float bottom = 0;
  bool shown = false;
};
struct lineView {
  std::vector<viewRow> rows;
  float height = 0;
  std::size_t current = 0;
  span band;
};

// A completion offer: the choice shown, the text written in place of its
// value when not empty, and whether to ask again once it is taken.
struct Offer {
  Choice choice;
  std::string Writes;
  bool More = false;
};
// The offers at a place; a taken offer replaces the characters [From, To).
struct Completion {
  long From = 0;
  long To = 0;
  std::vector<Offer> Offers;
};
using Completer = std::function<Completion(const std::string& text, std::size_t caret)>;

// The editor's completion state.
struct suggestions {
  Completer ask;
  Completion shown;
  std::shared_ptr<Picker> panel;
  std::shared_ptr<toolkit::Container> holder;
  bool writing = false;
};

class Editor : public toolkit::Entry {
 public:
  // Use NewEditor.
  explicit Editor(std::function<void(const std::string&)> changed);
  ~Editor() override;

  // The editor on its grounds with its gutter; made once.
  toolkit::Object Framed();
  // Closes the suggestions and replaces the whole text; the change is
  // reported, the undo history starts afresh and the caret stands at the
  // start of the text, in view at the top.
  void SetText(std::string text);
  // Run by Control+S; none leaves Control+S to the entry.
  std::function<void()> OnSave;

  // Problem marks and lines.
  void MarkLines(const std::vector<std::size_t>& lines);
  std::vector<std::size_t> Marked() const;
  std::size_t LineOfCaret();
  void GoToLine(long line);
  const std::shared_ptr<lineMarks>& Gutter() const { return marks_; }

  // Completion.
  void Suggest(Completer ask);
  void SuggestHere();
  std::vector<std::string> Suggested() const;
  const std::shared_ptr<Picker>& Panel() const;

  // Toolkit hooks.
  bool AcceptsTab() const override { return true; }
  void TypedKey(const toolkit::KeyEvent& e) override;
  void TypedRune(char32_t r) override;
  bool TypedShortcut(const toolkit::Shortcut& s) override;
  void KeyDown(const toolkit::KeyEvent& e) override;
  void KeyUp(const toolkit::KeyEvent& e) override;
  void MouseDown(const toolkit::MouseEvent& e) override;
  void DoubleTapped(const toolkit::PointEvent& e) override;
  void FocusGained() override;
  void FocusLost() override;
  void Disable() override;
  void Enable() override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

  // Used by the gutter and the suggestions.
  void caretTo(std::size_t place);
  void endSelection();
  void toAnEnd(bool last);
  toolkit::Modifier held(toolkit::Modifier reported = toolkit::ModNone) const;
  void rowsMoved();
  bool keyboard() const { return keyboard_; }
  std::size_t Length();
  const lineMap& lines();
  const std::set<std::size_t>& problems() const { return problems_; }
  std::shared_ptr<toolkit::Scroll> area() const { return area_.lock(); }
  void followArea(const std::shared_ptr<toolkit::Scroll>& now);

  std::function<void(bool)> onFocus;
  std::function<void(bool)> onDisable;

 private:
  friend class editorRenderer;

  void tab(toolkit::Modifier reported);
  void outdent(toolkit::Modifier reported);
  void indentNewLine();
  void typeSpaces(int n);
  void leave(bool back);

  // Completion inside.
  bool suggestKey(const toolkit::KeyEvent& e);
  void typedRuneHint(char32_t r);
  void again();
  void closeSuggestions();
  void placeSuggestions();
  void show(const Completion& asked, bool typed);
  void take(const std::string& value);
  void replace(long from, long to, const std::string& text);
  std::optional<toolkit::Rect> wordAnchor(long from);

  std::weak_ptr<toolkit::CanvasObject> dressed_;
  bool leaving_ = false;
  bool shift_down_ = false;
  toolkit::Modifier down_ = toolkit::ModNone;  // modifiers whose keys are down, as seen here
  std::shared_ptr<lineMarks> marks_;
  std::weak_ptr<toolkit::Scroll> area_;
  lineMap lines_;
  std::set<std::size_t> problems_;
  bool keyboard_ = false;
  std::unique_ptr<suggestions> hints_;
  std::optional<toolkit::Point> pressed_before_, pressed_last_;
};

std::shared_ptr<Editor> NewEditor(std::function<void(const std::string&)> changed);

// Whether a typed character opens the suggestions, the character before it
// being `before`.
bool opensByTyping(char32_t typed, char32_t before);

}  // namespace vesk::parts
