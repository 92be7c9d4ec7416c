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

#include "internal/gui/parts/gutter.h"
#include "internal/gui/parts/linemap.h"
#include "internal/gui/parts/panel.h"
#include "internal/gui/parts/suggestions.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// The eight modifier keys, which pass to the entry without ending an Escape.
bool isModifierKey(std::string_view key);

// The indentation a new line gets after the line it follows: the line's own,
// and two more after a line that ends with ":" (past any list dashes),
// comments not counted.
int indentAfter(std::string_view line);
// The line before its comment: a "#" that starts the line or follows a space
// or a tab, outside quotes.
std::string_view withoutComment(std::string_view line);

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

  // The text's length in characters, its lines, and the scroll area the
  // text moves in (none until it is drawn).
  std::size_t Length();
  const lineMap& lines();
  std::shared_ptr<toolkit::Scroll> area() const { return area_.lock(); }

  std::function<void(bool)> onFocus;
  std::function<void(bool)> onDisable;

 private:
  friend class editorRenderer;
  friend struct selectionWatch;

  void caretTo(std::size_t place);
  void endSelection();
  void toAnEnd(bool last);
  toolkit::Modifier held(toolkit::Modifier reported = toolkit::ModNone) const;
  void rowsMoved();
  void followArea(const std::shared_ptr<toolkit::Scroll>& now);

  // The gutter's view of the rows in view, and the gutter drawn from it.
  lineView gutterView();
  span bandAround(int caret_row, float in_sight, float bottom, float shift, float height);
  void redrawGutter();

  void tab(toolkit::Modifier reported);
  void outdent(toolkit::Modifier reported);
  void indentNewLine();
  void typeSpaces(int n);
  void leave(bool back);

  // What the suggestions are given of the text.
  void closeSuggestions();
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

}  // namespace vesk::parts
