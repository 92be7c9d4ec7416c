// A long list shown by building only the rows in view: rows are made on
// demand, never more than have been in view at one time, and reused as the
// view moves; a row is bound to a position of the list only when the position
// it shows changes. Rows are 42 high while the list is longer than the view
// and grow up to 64 to fill a view that has room. The view stops only at a
// row's top and shows whole rows only: the room left under the last whole
// one is empty ground. Rows wider than the view scroll sideways (Shift and
// the wheel, Left and Right). While the list holds the keyboard one row is
// current, drawn as the pointer's row is: Up, Down, Prior, Next, Home and End
// move it and bring it into view, and Return, Space or Ctrl+C tap it as a
// click does. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/gui/parts/keyscroll.h"

namespace vesk::parts {

inline constexpr float RowLeast = 42;
inline constexpr float RowMost = 64;

class ScrolledRows : public KeyScroll, public toolkit::Shortcutable {
 public:
  using Build = std::function<Object()>;
  using Bind = std::function<void(const Object& row, int index)>;

  // Use NewScrolledRows.
  ScrolledRows(Object ground, float pad, Build build);
  ~ScrolledRows() override;

  // Shows count rows as wide as width asks, each filled by bind: every row
  // is bound again, the ground shows only while there are rows, and the view
  // goes to the top.
  void Hold(int count, float width, Bind bind);

  void Resize(toolkit::Size to) override;
  // A notch that moves a whole view moves the whole rows in view; a notch
  // sideways moves as far as one down would move a list that wide.
  void Scrolled(const toolkit::ScrollEvent& e) override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedKey(const toolkit::KeyEvent& e) override;
  bool TypedShortcut(const toolkit::Shortcut& s) override;
  // Sizes, binds, places and shows the rows in view and hides the others.
  void Place();

  int Count() const { return count_; }
  // The rows made so far, and the position each shows (-1 for none).
  const std::vector<Object>& Built() const { return built_; }
  const std::vector<int>& Shows() const { return shows_; }
  const Object& Ground() const { return ground_; }
  // The row the keyboard is on; -1 while the list does not hold it.
  int Current() const { return focused_ ? current_ : -1; }
  float RowHeight() const;
  // Where the view's right edge lies from a row's right end (less than 0
  // while the rows run on past it), and the padding between a row and the
  // view's edge at rest: what a row's face needs to show something at that
  // edge. Rows in view are drawn again when it changes.
  float EdgePastRows() const;
  float Gutter() const { return pad_; }
  // The whole rows the view shows under its padding, one at least.
  float WholeRows() const;

 private:
  friend class RowsInView;
  void BuildUpTo(int wanted);
  toolkit::Size BodyMinSize() const;
  // Makes the row current and moves the view the least that shows it whole.
  void MakeCurrent(int index);
  // Taps the current row as a click would; false when there is none.
  bool TapCurrent();
  // The whole rows in view at the view's height.
  int RowsInViewNow() const;
  // The first row seen whole at the view's offset.
  int FirstWholeRow() const;

  std::shared_ptr<toolkit::Container> body_;
  Object ground_;
  float pad_;
  Build build_;
  int count_ = 0;
  float width_ = 0;
  Bind bind_;
  std::vector<Object> built_;
  std::vector<int> shows_;
  bool placing_ = false;
  bool focused_ = false;
  int current_ = 0;
  float edge_ = 0;  // EdgePastRows as the rows in view were last drawn
};

// An empty list padded by the named spacing step ("tight" for a name the
// tokens lack), whose rows `build` makes.
std::shared_ptr<ScrolledRows> NewScrolledRows(Object ground, std::string_view padding, ScrolledRows::Build build);

}  // namespace vesk::parts
