// The text entry, single-line or multi-line. Places in the text (the caret,
// the selection, row starts) are counted in code points, an invalid UTF-8
// byte counting as one. Text in mixed directions is drawn in visual order:
// the caret stands where its place is drawn, Left and Right move it through
// the row as it is seen, Home and End to the row's ends in the text's order,
// and it steps, deletes and is placed over whole clusters (a letter with its
// marks, a flag, an emoji sequence). Rows are visual rows: a line wrapped at the view's
// width takes several. The layout is kept per line and per row, so an edit
// lays out again only the rows from the edited one to the end of its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/richtext.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::toolkit {

class EntryContent;

class Entry : public DisableableWidget,
              public Focusable,
              public Keyable,
              public TabAcceptor,
              public Shortcutable,
              public Mouseable,
              public Hoverable,
              public DoubleTappable {
 public:
  explicit Entry(bool multi_line = false);
  ~Entry() override;

  bool MultiLine() const { return multi_line_; }

  const std::string& Text() const { return text_; }
  // Replaces the whole text: the selection ends, the caret stays where it
  // was as far as the new text reaches, the undo history starts afresh and
  // on_changed is told.
  void SetText(std::string text);
  const std::string& PlaceHolder() const { return placeholder_; }
  void SetPlaceHolder(std::string words);

  // Told the whole text after every change, a set text included.
  std::function<void(const std::string&)> on_changed;
  // Told whenever the caret's place, row or column changed.
  std::function<void()> on_caret_moved;

  // Wrapping at the view's width; multi-line entries only. Rows break at
  // words either way, inside a word only when it is wider than a row.
  void SetWrapping(Wrapping wrapping);
  Wrapping GetWrapping() const { return wrapping_; }
  // The body face by default; monospace for code.
  void SetTextStyle(TextStyle style);
  const TextStyle& GetTextStyle() const { return style_; }
  // Whether Tab is typed into the text (true) or moves the keyboard on.
  bool tab_typed = false;

  // The inner scroll area and its directions.
  const std::shared_ptr<Scroll>& ScrollArea() const { return scroll_; }
  void SetScrollDirection(ScrollDirection direction);

  // The caret as a place in the text and as a visual row and column.
  std::size_t CaretOffset() const { return caret_; }
  int CaretRow() const;
  int CaretColumn() const;
  // Programmatic moves end the selection; both are clamped to the text.
  void SetCaretOffset(std::size_t place);
  void SetCaret(int row, int column);
  // The caret's top-left in the scroll area's content.
  Point CaretPosition() const;
  float RowHeight() const;

  // Visual rows: how many, the place each begins at, the row of a place (the
  // last row that begins at or before it).
  int RowCount() const;
  std::size_t RowStart(int row) const;
  int RowOf(std::size_t place) const;
  // The place nearest to a point given in the entry's own coordinates.
  std::size_t OffsetAt(Point in_entry) const;

  // The selection, from its lower to its upper place; none when empty.
  std::optional<std::pair<std::size_t, std::size_t>> Selection() const;
  std::string SelectedText() const;
  void SelectAll();
  // Selects the places from `from` to `to`, the caret at `to`; both are
  // clamped to the text.
  void Select(std::size_t from, std::size_t to);

  // The standard shortcuts: Control with C, X, V, A, Z, Shift+Z and Y, and
  // Control with Home and End. With a clipboard given, copy, cut and paste
  // use it in place of the system clipboard. False: not a shortcut of the
  // entry, or the entry is disabled.
  bool RunShortcut(const Shortcut& s, Clipboard* clipboard);
  void Copy(Clipboard& to) const;
  void Cut(Clipboard& to);
  // Inserts the clipboard's text at the caret as one step of the undo
  // history; a single-line entry turns line breaks into spaces.
  void Paste(const Clipboard& from);
  void Undo();
  void Redo();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < history_.size(); }

  // The entry's menu, opened by the secondary button: Cut, Copy, Paste,
  // Select all, Undo, Redo in the desktop's language.
  void ShowMenu(Point absolute);

  // Toolkit hooks.
  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
  void Enable() override;
  void Disable() override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedRune(char32_t r) override;
  void TypedKey(const KeyEvent& e) override;
  void KeyDown(const KeyEvent& e) override;
  void KeyUp(const KeyEvent& e) override;
  bool AcceptsTab() const override { return tab_typed; }
  bool TypedShortcut(const Shortcut& s) override { return RunShortcut(s, nullptr); }
  void MouseDown(const MouseEvent& e) override;
  void MouseUp(const MouseEvent& e) override;
  void MouseIn(const MouseEvent&) override {}
  void MouseMoved(const MouseEvent& e) override;
  void MouseOut() override {}
  void DoubleTapped(const PointEvent& e) override;

  bool Focused() const { return focused_; }

 private:
  friend class EntryContent;
  friend class EntryRenderer;

  // One visual row of a line, relative to the line's start.
  struct Row {
    std::uint32_t cp = 0;
    std::uint32_t byte = 0;
    float width = 0;
  };
  struct Line {
    std::uint32_t bytes = 0;  // without its line feed
    std::uint32_t cps = 0;
    float width = 0;          // of its widest row
    std::vector<Row> rows;    // empty: not laid out
  };
  struct Step {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    std::size_t inserted_cps = 0;
    std::size_t caret_before = 0;
    std::size_t caret_after = 0;
    bool typing = false;  // a run of typed characters, grown by the next one
  };
  // What the layout was made for; a change lays every line out again.
  struct Measure {
    const Face* face = nullptr;
    TextEngine* engine = nullptr;
    float size = 0;
    float wrap = 0;  // 0: no wrapping
    bool operator==(const Measure&) const = default;
  };

  // Layout.
  Measure Current() const;
  void Sync() const;
  void WrapLine(Line& line, std::string_view text, std::size_t from_row) const;
  float Width(std::string_view text) const;
  std::size_t LineOf(std::size_t place) const;
  std::size_t RowInLine(const Line& line, std::size_t rel_cp) const;
  std::size_t ByteOf(std::size_t place) const;
  std::size_t TotalCps() const;
  std::string_view LineText(std::size_t line) const;
  std::string_view RowText(int row, std::size_t* line_out = nullptr, std::size_t* row_in_line = nullptr) const;
  int RowLimit(int row) const;
  float ColumnX(int row, int column) const;
  // A row's clusters where it is not plain text; false for a plain one.
  bool RowClusters(int row, LineClusters& out) const;
  // The stretches of a row that the places from a to b cover, from the left.
  std::vector<std::pair<float, float>> Covered(int row, std::size_t a, std::size_t b) const;
  // The next place after (or before) place that is a whole cluster away.
  std::size_t ClusterStep(std::size_t place, bool forward) const;
  // Where Left or Right takes the caret in a row that is not plain text, as
  // the row is seen; none in a plain row.
  std::optional<std::size_t> VisualStep(bool right) const;
  float ContentWidth() const;
  static std::vector<Line> Split(std::string_view from_text);
  void RebuildLines(std::string_view from_text) const;

  // Editing.
  void Replace(std::size_t from, std::size_t to, std::string_view with, bool typing);
  void ApplyReplace(std::size_t from, std::size_t to, std::string_view with);
  void DeleteSelection();
  void Changed();
  void MoveTo(std::size_t place, bool by_user);
  void NotifyCaret();
  void Reveal();
  std::string Between(std::size_t from, std::size_t to) const;
  void CloseMenu();

  bool multi_line_;
  std::string text_;
  std::string placeholder_;
  Wrapping wrapping_ = Wrapping::Off;
  TextStyle style_;
  std::shared_ptr<EntryContent> content_;
  std::shared_ptr<Scroll> scroll_;

  std::size_t caret_ = 0;
  std::optional<std::size_t> anchor_;  // the selection's other end
  bool selecting_ = false;             // Shift is down
  bool pressing_ = false;              // the primary button is down in the text
  bool focused_ = false;
  bool typing_open_ = false;          // the last step is a run of typing the next character may join
  struct Reported {
    std::size_t place = 0;
    int row = 0;
    int column = 0;
    bool operator==(const Reported&) const = default;
  } reported_;

  std::vector<Step> history_;
  std::size_t done_ = 0;  // steps of history_ in effect

  std::weak_ptr<CanvasObject> menu_;

  // The layout cache: lines, and the absolute starts of each, valid below
  // valid_.
  mutable std::vector<Line> lines_;
  mutable std::vector<std::size_t> line_byte_, line_cp_, line_row_;
  mutable std::size_t valid_ = 0;
  mutable Measure measure_;
  mutable float widest_ = 0;
  mutable bool widest_stale_ = true;
};

// The entry's menu: an overlay over the whole canvas with a box of words at
// the pointer. A tap on a word runs it; a tap elsewhere or Escape closes it.
class EntryMenu : public Widget, public Tappable, public Focusable {
 public:
  struct Item {
    std::string word;
    std::function<void()> action;
  };
  EntryMenu(Point at, std::vector<Item> items);

  std::vector<std::string> Words() const;
  // Where an item's row lies on the canvas.
  Rect ItemBounds(std::size_t i) const;

  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
  void Tapped(const PointEvent& e) override;
  void FocusGained() override {}
  void FocusLost() override {}
  void TypedRune(char32_t) override {}
  void TypedKey(const KeyEvent& e) override;

 private:
  void Close();
  Point at_;
  std::vector<Item> items_;
};

}  // namespace vesk::toolkit
