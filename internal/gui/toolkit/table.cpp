#include "internal/gui/toolkit/table.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

Color Named(std::string_view name) { return CurrentTheme().ColorOf(name, Variant::Dark); }

// The header row's place: what scrolls sideways out of it is cut off.
class Clipped : public Container {
 public:
  bool Clips() const override { return true; }
};

}  // namespace

// What the inner scroll area moves: as large as every row and column, holding
// only the cells of the rows in view.
class TableBody : public CanvasObject {
 public:
  explicit TableBody(Table& table) : table_(table) {}
  Size MinSize() const override {
    const auto [rows, cols] = table_.Dimensions();
    const float wide = table_.ColumnX(cols);
    float high = table_.RowHeight() * static_cast<float>(std::max(0, rows));
    // Columns wider than the view bring the sideways bar along the bottom:
    // room under the last row keeps it off that row's text.
    if (wide > table_.scroll_->GetSize().width) high += CurrentTheme().SizeOf(SizeScrollBarSmall);
    return {wide, high};
  }
  void Resize(Size to) override {
    CanvasObject::Resize(to);
    table_.PlaceCells(false);
  }
  std::vector<Object> Children() const override {
    std::vector<Object> out{table_.selected_mark_, table_.hover_mark_};
    for (const auto& [row, cells] : table_.rows_) out.insert(out.end(), cells.begin(), cells.end());
    out.push_back(table_.highlight_mark_);
    return out;
  }

 private:
  Table& table_;
};

class TableRenderer : public WidgetRenderer {
 public:
  explicit TableRenderer(Table& t) : table_(t) {}
  void Layout(Size size) override { table_.PlaceViews(size); }
  Size MinSize() const override {
    const Size s = table_.scroll_->MinSize();
    return {s.width, s.height + table_.HeaderHeight()};
  }
  void Refresh() override {}
  std::vector<Object> Objects() const override {
    if (table_.HeaderRowShown()) return {table_.header_, table_.scroll_};
    return {table_.scroll_};
  }
  bool Clips() const override { return true; }

 private:
  Table& table_;
};

Table::Table(Length length, Create create, Update update)
    : length_(std::move(length)),
      create_(std::move(create)),
      update_(std::move(update)),
      body_(std::make_shared<TableBody>(*this)),
      scroll_(std::make_shared<Scroll>(body_, ScrollDirection::Both)),
      header_(std::make_shared<Clipped>()),
      selected_mark_(std::make_shared<Rectangle>()),
      highlight_mark_(std::make_shared<Rectangle>()),
      hover_mark_(std::make_shared<Rectangle>()) {
  for (auto& m : {selected_mark_, highlight_mark_, hover_mark_}) m->Hide();
  scroll_->on_scrolled = [this](Point) {
    PlaceCells(false);
    PlaceHeader();
  };
  // The view stops only at a row's top: no part of a row shows under the
  // header.
  scroll_->step = [this] { return RowHeight(); };
}

Table::~Table() {
  scroll_->on_scrolled = nullptr;
  scroll_->step = nullptr;
}

std::unique_ptr<WidgetRenderer> Table::CreateRenderer() { return std::make_unique<TableRenderer>(*this); }

float Table::BarRoom(float width) const {
  return ColumnX(Dimensions().second) > width ? CurrentTheme().SizeOf(SizeScrollBarSmall) : 0;
}

void Table::PlaceViews(Size size) {
  const float head = HeaderHeight();
  header_->Move({0, 0});
  header_->Resize({size.width, head});
  float high = std::max(0.f, size.height - head);
  // The view is whole rows, with the sideways bar's own room under them when
  // it shows, so no row is ever cut at the lower edge; what is left over
  // stays empty below.
  const float rh = RowHeight(), bar = BarRoom(size.width);
  if (rh > 0) {
    const float whole = std::floor((high - bar) / rh + 1e-3f);
    if (whole >= 1) high = whole * rh + bar;
  }
  scroll_->Move({0, head});
  scroll_->Resize({size.width, high});
  // A view that grew or shrank while the rows kept their size shows other
  // rows: they are placed now, not at the next scroll.
  PlaceCells(false);
  PlaceHeader();
}

void Table::ShowHeaderRow(Create create, Update update) {
  create_header_ = std::move(create);
  update_header_ = std::move(update);
  header_cells_.clear();
  header_->RemoveAll();
  header_height_ = 0;
  if (HasRenderer()) Resize(GetSize());
}

std::pair<int, int> Table::Dimensions() const {
  if (!length_) return {0, 0};
  const auto [rows, cols] = length_();
  return {std::max(0, rows), std::max(0, cols)};
}

void Table::Measure() const {
  if (row_height_ >= 0 || !create_) return;
  auto cell = create_();
  const Size least = cell ? cell->MinSize() : Size{};
  row_height_ = least.height + 2 * inset_y_;
  default_width_ = least.width + 2 * inset_x_;
}

float Table::RowHeight() const {
  Measure();
  return std::max(0.f, row_height_);
}

void Table::SetCellInset(float vertical, float horizontal) {
  inset_y_ = std::max(0.f, vertical);
  inset_x_ = std::max(0.f, horizontal);
  row_height_ = -1;
  header_cells_.clear();
  if (create_header_) header_->RemoveAll();
  header_height_ = 0;
  if (!HasRenderer()) return;
  Resize(GetSize());
  Refresh();
}

void Table::SetSelectionGround(std::string_view color) {
  selection_ground_ = std::string(color);
  MarkCells();
  RequestRedraw();
}

void Table::SetColumnWidth(int col, float width) {
  widths_[col] = width;
  if (HasRenderer()) {
    scroll_->Refit();
    // The columns may now fit, or no longer fit, beside the sideways bar's room.
    PlaceViews(GetSize());
    PlaceCells(true);
  }
}

float Table::ColumnWidth(int col) const {
  const auto it = widths_.find(col);
  if (it != widths_.end()) return it->second;
  Measure();
  return default_width_;
}

float Table::ColumnX(int col) const {
  float x = 0;
  for (int c = 0; c < col; ++c) x += ColumnWidth(c);
  return x;
}

float Table::HeaderHeight() const {
  if (!create_header_) return 0;
  const_cast<Table*>(this)->PlaceHeader();
  return header_height_;
}

void Table::PlaceHeader() {
  if (!create_header_) return;
  const int cols = Dimensions().second;
  if (static_cast<int>(header_cells_.size()) != cols) {
    while (static_cast<int>(header_cells_.size()) < cols) header_cells_.push_back(create_header_());
    header_cells_.resize(static_cast<std::size_t>(cols));
    header_->SetObjects(header_cells_);
    header_height_ = 0;
    for (int c = 0; c < cols; ++c) {
      if (update_header_) update_header_({-1, c}, header_cells_[static_cast<std::size_t>(c)]);
      header_height_ =
          std::max(header_height_, header_cells_[static_cast<std::size_t>(c)]->MinSize().height + 2 * inset_y_);
    }
  }
  const float off = scroll_->Offset().x;
  for (int c = 0; c < cols; ++c) {
    auto& cell = header_cells_[static_cast<std::size_t>(c)];
    cell->Move({ColumnX(c) - off + inset_x_, inset_y_});
    cell->Resize({std::max(0.f, ColumnWidth(c) - 2 * inset_x_), std::max(0.f, header_height_ - 2 * inset_y_)});
  }
}

void Table::PlaceCells(bool refill) {
  const auto [rows, cols] = Dimensions();
  const float rh = RowHeight();
  const Size view = scroll_->GetSize();
  const Point off = scroll_->Offset();
  // No row shows in the sideways bar's room.
  const float seen = view.height - BarRoom(view.width);
  int first = 0, last = -1;
  if (rh > 0 && seen > 0 && rows > 0 && cols > 0) {
    first = std::max(0, static_cast<int>(std::floor(off.y / rh)));
    last = std::min(rows - 1, static_cast<int>(std::ceil((off.y + seen) / rh - 1e-3f)) - 1);
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first < first || it->first > last || static_cast<int>(it->second.size()) != cols) {
      for (auto& cell : it->second) spare_.push_back(std::move(cell));
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  for (int r = first; r <= last; ++r) {
    auto& cells = rows_[r];
    const bool fresh = cells.empty();
    for (int c = 0; fresh && c < cols; ++c) {
      if (!spare_.empty()) {
        cells.push_back(std::move(spare_.back()));
        spare_.pop_back();
      } else {
        cells.push_back(create_ ? create_() : std::make_shared<Rectangle>());
        ++made_;
      }
    }
    for (int c = 0; c < cols; ++c) {
      auto& cell = cells[static_cast<std::size_t>(c)];
      cell->Move({ColumnX(c) + inset_x_, static_cast<float>(r) * rh + inset_y_});
      cell->Resize({std::max(0.f, ColumnWidth(c) - 2 * inset_x_), std::max(0.f, rh - 2 * inset_y_)});
      if ((fresh || refill) && update_) update_({r, c}, cell);
    }
  }
  MarkCells();
  RequestRedraw();
}

void Table::MarkCells() {
  const auto [rows, cols] = Dimensions();
  const float rh = RowHeight();
  const Size view = scroll_->GetSize();
  const auto mark = [&](const std::shared_ptr<Rectangle>& m, const std::optional<TableCellID>& id, bool shown,
                        std::string_view color) {
    // A row out of view has no mark: one below the last whole row would show
    // in the sideways bar's room.
    if (!shown || !id || id->row < 0 || id->row >= rows || id->col < 0 || id->col >= cols || !rows_.count(id->row)) {
      m->Hide();
      return;
    }
    // The keyboard's mark lies over the cells, so it is an outline that
    // leaves the cell's text readable; the grounds lie under them.
    if (m == highlight_mark_) {
      m->style.fill = Color{0, 0, 0, 0};
      m->style.stroke = Named(color);
      m->style.stroke_width = 2;
    } else {
      m->style.fill = Named(color);
    }
    m->style.radius = CurrentTheme().SizeOf(SizeSelectionRadius);
    float width = ColumnWidth(id->col);
    // The ring ends short of the vertical bar, even widened under the
    // pointer, so the bar over the last column stays readable.
    if (m == highlight_mark_ && RowHeight() * static_cast<float>(rows) + BarRoom(view.width) > view.height + 0.01f) {
      const float clear = scroll_->Offset().x + view.width - CurrentTheme().SizeOf(SizeScrollBar);
      width = std::max(0.f, std::min(width, clear - ColumnX(id->col)));
    }
    m->Move({ColumnX(id->col), static_cast<float>(id->row) * rh});
    m->Resize({width, rh});
    m->Show();
  };
  mark(selected_mark_, selected_, true, selection_ground_.empty() ? ColorSelection : selection_ground_);
  mark(hover_mark_, hovered_, true, ColorHover);
  mark(highlight_mark_, highlighted_, focused_, ColorFocus);
}

void Table::Refresh() {
  if (!HasRenderer()) return;
  if (create_header_) {
    for (int c = 0; c < static_cast<int>(header_cells_.size()); ++c) {
      if (update_header_) update_header_({-1, c}, header_cells_[static_cast<std::size_t>(c)]);
    }
  }
  scroll_->Refit();
  PlaceCells(true);
  PlaceHeader();
}

Object Table::CellOf(TableCellID id) const {
  const auto it = rows_.find(id.row);
  if (it == rows_.end() || id.col < 0 || id.col >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<std::size_t>(id.col)];
}

std::optional<TableCellID> Table::CellAt(Point in_table) const {
  const auto [rows, cols] = Dimensions();
  const float rh = RowHeight();
  const Point off = scroll_->Offset();
  const float y = in_table.y - HeaderHeight();
  if (y < 0 || rh <= 0 || in_table.x < 0) return std::nullopt;
  const int row = static_cast<int>(std::floor((y + off.y) / rh));
  const float x = in_table.x + off.x;
  for (int c = 0; c < cols; ++c) {
    if (x >= ColumnX(c) && x < ColumnX(c + 1)) {
      if (row >= rows) return std::nullopt;
      return TableCellID{row, c};
    }
  }
  return std::nullopt;
}

void Table::Select(TableCellID id) {
  selected_ = id;
  MarkCells();
  RequestRedraw();
  if (on_selected) on_selected(id);
}

void Table::Unselect() {
  selected_.reset();
  MarkCells();
  RequestRedraw();
}

void Table::ScrollToCell(TableCellID id) {
  const Size view = scroll_->GetSize();
  Point off = scroll_->Offset();
  const float rh = RowHeight();
  const float top = static_cast<float>(id.row) * rh, left = ColumnX(id.col);
  // A view not yet laid out, or smaller than the cell, keeps the cell's top
  // (left) edge in sight rather than scrolling it away.
  if (top < off.y) off.y = top;
  // Brought up from below, the cell is the last whole row in view.
  if (view.height >= rh && top + rh > off.y + view.height) off.y = StepsInto(top + rh - view.height, rh) * rh;
  if (left < off.x) off.x = left;
  const float cw = ColumnWidth(id.col);
  if (view.width >= cw && left + cw > off.x + view.width) off.x = left + cw - view.width;
  scroll_->ScrollToOffset(off);
}

int Table::RowsPerPage() const {
  const float rh = RowHeight();
  const float view = scroll_->GetSize().height;
  if (rh <= 0 || view <= 0) return 1;
  return std::max(1, static_cast<int>(std::floor(view / rh)));
}

void Table::Highlight(TableCellID id) {
  highlighted_ = id;
  ScrollToCell(id);
  MarkCells();
  RequestRedraw();
  if (on_highlighted) on_highlighted(id);
}

void Table::FocusGained() {
  focused_ = true;
  Canvas* canvas = CurrentApp() ? CurrentApp()->GetDriver().CanvasForObject(*this) : nullptr;
  const bool by_pointer = canvas != nullptr && canvas->FocusingByPointer();
  const auto [rows, cols] = Dimensions();
  if (!by_pointer && rows > 0 && cols > 0) {
    Highlight(highlighted_.value_or(TableCellID{0, 0}));
  } else {
    MarkCells();
    RequestRedraw();
  }
}

void Table::FocusLost() {
  focused_ = false;
  MarkCells();
  RequestRedraw();
}

void Table::TypedRune(char32_t r) {
  if (r == ' ' && highlighted_) Select(*highlighted_);
}

void Table::TypedKey(const KeyEvent& e) {
  const auto [rows, cols] = Dimensions();
  if (rows == 0 || cols == 0) return;
  if ((e.name == KeyReturn || e.name == KeyEnter) && highlighted_) {
    const TableCellID at = *highlighted_;
    if (at.row >= rows || at.col >= cols) return;
    Select(at);
    if (on_activated) on_activated(at);
    return;
  }
  TableCellID at = highlighted_.value_or(TableCellID{0, 0});
  if (e.name == KeyUp) {
    at.row = std::max(0, at.row - 1);
  } else if (e.name == KeyDown) {
    at.row = std::min(rows - 1, at.row + 1);
  } else if (e.name == KeyLeft) {
    at.col = std::max(0, at.col - 1);
  } else if (e.name == KeyRight) {
    at.col = std::min(cols - 1, at.col + 1);
  } else if (e.name == KeyPageUp) {
    at.row = std::max(0, at.row - RowsPerPage());
  } else if (e.name == KeyPageDown) {
    at.row = std::min(rows - 1, at.row + RowsPerPage());
  } else if (e.name == KeyHome) {
    // As in every table: Home and End keep to the row, with Control they go
    // to the table's first and last cell.
    if (e.modifiers & ModControl) at.row = 0;
    at.col = 0;
  } else if (e.name == KeyEnd) {
    if (e.modifiers & ModControl) at.row = rows - 1;
    at.col = cols - 1;
  } else {
    return;
  }
  // A key that names the cell already highlighted still shows it: the view
  // may have left it (the wheel, a smaller window).
  if (highlighted_ != at) {
    Highlight(at);
  } else {
    ScrollToCell(at);
  }
}

void Table::Tapped(const PointEvent& e) {
  const auto cell = CellAt(e.position);
  if (!cell) return;
  highlighted_ = cell;  // quietly: the highlight follows the pointer's choice
  twice_on_one_ = tapped_ == cell;
  tapped_ = cell;
  Select(*cell);
}

void Table::DoubleTapped(const PointEvent& e) {
  const auto cell = CellAt(e.position);
  // The first tap may have changed what the table shows (a folder entered).
  const bool same = twice_on_one_ && cell == tapped_;
  tapped_.reset();
  if (same && cell && on_activated) on_activated(*cell);
}

void Table::MouseIn(const MouseEvent& e) { MouseMoved(e); }

void Table::MouseMoved(const MouseEvent& e) {
  const auto cell = CellAt(e.position);
  if (cell == hovered_) return;
  hovered_ = cell;
  MarkCells();
  RequestRedraw();
}

void Table::MouseOut() {
  hovered_.reset();
  MarkCells();
  RequestRedraw();
}

}  // namespace vesk::toolkit
