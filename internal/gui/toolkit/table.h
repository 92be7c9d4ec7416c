// The table: rows and columns of cells that the owner makes and fills, in an
// inner scroll area, with an optional header row that scrolls sideways with
// it. Cells exist only for the rows in view and are reused as rows come and
// go. A tap selects a cell; the keyboard moves a highlight of its own, told
// apart from the selection, and selects the highlighted cell with Space or
// Return. A double tap on a cell, or Return on the highlighted one, also
// activates it (opens what it names), when the owner listens. The highlight
// moves by a cell with the arrows, by the rows in view with Page Up and Page
// Down, to the row's first and last cell with Home and End, and to the
// table's first and last cell with Control+Home and Control+End.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/gui/toolkit/scroll.h"

namespace vesk::toolkit {

struct TableCellID {
  int row = 0;  // -1 in the header row
  int col = 0;
  bool operator==(const TableCellID&) const = default;
};

class TableBody;

class Table : public Widget, public Focusable, public Tappable, public DoubleTappable, public Hoverable {
 public:
  using Length = std::function<std::pair<int, int>()>;  // rows, columns
  using Create = std::function<Object()>;
  using Update = std::function<void(TableCellID, const Object&)>;

  Table(Length length, Create create, Update update);
  ~Table() override;

  // The header row: shown when set, made and filled by its own actions
  // (filled with row -1).
  void ShowHeaderRow(Create create, Update update);
  bool HeaderRowShown() const { return static_cast<bool>(create_header_); }

  // A column without a width of its own is as wide as a new cell's least width.
  void SetColumnWidth(int col, float width);
  float ColumnWidth(int col) const;
  float RowHeight() const;
  // Room kept around each cell's object inside its row and column, the
  // header's cells too; rows grow by twice the vertical inset. None at first.
  void SetCellInset(float vertical, float horizontal);
  // The theme colour under the selected cell.
  void SetSelectionGround(std::string_view color);

  std::function<void(TableCellID)> on_selected;
  // Told the highlighted cell when the keyboard moves it and when the table
  // gains the keyboard other than by a press of the pointer.
  std::function<void(TableCellID)> on_highlighted;
  // Told after the selection when a cell is tapped twice in a row, or when
  // Return selects the highlighted cell.
  std::function<void(TableCellID)> on_activated;

  void Select(TableCellID id);
  void Unselect();
  std::optional<TableCellID> Selected() const { return selected_; }
  std::optional<TableCellID> Highlighted() const { return highlighted_; }
  std::optional<TableCellID> Hovered() const { return hovered_; }
  // Moves the keyboard's highlight to the cell and scrolls it into view.
  void Highlight(TableCellID id);
  bool Focused() const { return focused_; }

  // How many whole rows the view shows, at least 1: what a page moves.
  int RowsPerPage() const;
  // Scrolls so that the cell is in view.
  void ScrollToCell(TableCellID id);
  const std::shared_ptr<Scroll>& ScrollArea() const { return scroll_; }
  // The cell object now showing a cell, or none while its row is not in view.
  Object CellOf(TableCellID id) const;
  // Every cell object made so far, header cells apart.
  std::size_t CellsMade() const { return made_; }
  // The cell under a point given in the table's own coordinates.
  std::optional<TableCellID> CellAt(Point in_table) const;

  // Fills every cell in view again, after the length or the data changed.
  void Refresh() override;

  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
  void FocusGained() override;
  void FocusLost() override;
  void TypedRune(char32_t r) override;
  void TypedKey(const KeyEvent& e) override;
  void Tapped(const PointEvent& e) override;
  void DoubleTapped(const PointEvent& e) override;
  void MouseIn(const MouseEvent& e) override;
  void MouseMoved(const MouseEvent& e) override;
  void MouseOut() override;

 private:
  friend class TableBody;
  friend class TableRenderer;

  std::pair<int, int> Dimensions() const;
  float HeaderHeight() const;
  float ColumnX(int col) const;
  void Measure() const;
  // The height the sideways bar takes under the rows at that width: none
  // while the columns fit.
  float BarRoom(float width) const;
  // Lays out the header and the view of the rows in the table's size.
  void PlaceViews(Size size);
  // Lays out the cells of the rows in view, making or reusing as needed.
  void PlaceCells(bool refill);
  void PlaceHeader();
  void MarkCells();

  Length length_;
  Create create_;
  Update update_;
  Create create_header_;
  Update update_header_;
  std::map<int, float> widths_;
  mutable float row_height_ = -1;
  mutable float default_width_ = 0;
  mutable float header_height_ = 0;
  float inset_y_ = 0, inset_x_ = 0;
  std::string selection_ground_;

  std::shared_ptr<TableBody> body_;
  std::shared_ptr<Scroll> scroll_;
  std::shared_ptr<Container> header_;
  std::vector<Object> header_cells_;
  std::shared_ptr<Rectangle> selected_mark_, highlight_mark_, hover_mark_;

  // The cells of each row in view, by row; cells let go wait in spare_.
  std::map<int, std::vector<Object>> rows_;
  std::vector<Object> spare_;
  std::size_t made_ = 0;

  std::optional<TableCellID> selected_, highlighted_, hovered_;
  // The cell of the last tap, so that a double tap counts only on one cell.
  std::optional<TableCellID> tapped_;
  bool twice_on_one_ = false;
  bool focused_ = false;
};

}  // namespace vesk::toolkit
