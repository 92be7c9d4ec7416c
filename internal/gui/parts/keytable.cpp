#include "internal/gui/parts/keytable.h"

#include <algorithm>

#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

KeyTable::KeyTable(Length length, Create create, Update update, std::function<void(bool)> focus)
    : toolkit::Table(std::move(length), std::move(create), std::move(update)), on_focus(std::move(focus)), ring_(6) {
  // The header row always shows; the screen gives it its own maker and filler.
  ShowHeaderRow([] { return paint::TableCell(); }, nullptr);
  // Rows a bare text line high read as one block; half a "tight" step on each
  // side gives the rows a "tight" gap. The marked cell takes the quiet current
  // ground, on which every ink of a cell (red outcomes too) stays readable.
  const float half = theme::StepOf("tight") / 2;
  SetCellInset(half, half);
  SetSelectionGround("bg.current");
}

std::unique_ptr<toolkit::WidgetRenderer> KeyTable::CreateRenderer() {
  auto wheeled = WithWheel(Table::CreateRenderer());
  // A notch moves the system's lines, and a table's line is one of its rows.
  wheeled->Layer()->line = [this] { return RowHeight(); };
  return wheeled;
}

Object KeyTable::FramedClear() {
  const float e = paint::EdgeWidth;
  return ring_.Framed(toolkit::NewPadded(e, e, e, e, shared_from_this()));
}

void KeyTable::Widths(std::vector<float> widths, int stretch) {
  widths_ = std::move(widths);
  stretch_ = stretch;
  for (std::size_t c = 0; c < widths_.size(); ++c) SetColumnWidth(static_cast<int>(c), widths_[c]);
  if (GetSize().width > 0) Stretch();
}

void KeyTable::GivesWay(int column, float least) {
  yielding_.push_back({column, least});
  if (GetSize().width > 0) Stretch();
}

void KeyTable::Resize(toolkit::Size to) {
  Table::Resize(to);
  Stretch();
}

void KeyTable::Stretch() {
  if (widths_.empty() || stretch_ < 0 || stretch_ >= static_cast<int>(widths_.size())) return;
  const float padding = toolkit::CurrentTheme().SizeOf(toolkit::SizePadding);
  float missing = padding * static_cast<float>(widths_.size()) - GetSize().width;
  for (const float w : widths_) missing += w;
  std::vector<float> now = widths_;
  // Room over goes to the stretching column; room short is taken from the
  // columns that give way, in turn, each down to its least.
  now[static_cast<std::size_t>(stretch_)] += std::max(0.f, -missing);
  for (const auto& [column, least] : yielding_) {
    if (column < 0 || column >= static_cast<int>(widths_.size()) || missing <= 0) continue;
    const float take = std::clamp(missing, 0.f, std::max(0.f, now[static_cast<std::size_t>(column)] - least));
    now[static_cast<std::size_t>(column)] -= take;
    missing -= take;
  }
  for (std::size_t c = 0; c < now.size(); ++c) {
    if (ColumnWidth(static_cast<int>(c)) != now[c]) SetColumnWidth(static_cast<int>(c), now[c]);
  }
}

void KeyTable::FocusGained() {
  ring_.Set(true);
  if (on_focus) on_focus(true);
  Table::FocusGained();
}

void KeyTable::FocusLost() {
  ring_.Set(false);
  if (on_focus) on_focus(false);
  Table::FocusLost();
}

void KeyTable::Pointing(const std::function<void()>& handler) {
  struct PutBack {
    KeyTable& table;
    std::function<void(toolkit::TableCellID)> kept;
    ~PutBack() { table.on_highlighted = std::move(kept); }
  } put_back{*this, std::move(on_highlighted)};
  on_highlighted = nullptr;
  handler();
}

void KeyTable::MouseIn(const toolkit::MouseEvent& e) {
  Pointing([&] { Table::MouseIn(e); });
}

void KeyTable::MouseMoved(const toolkit::MouseEvent& e) {
  Pointing([&] { Table::MouseMoved(e); });
}

void KeyTable::Tapped(const toolkit::PointEvent& e) {
  Pointing([&] { Table::Tapped(e); });
}

std::shared_ptr<KeyTable> NewKeyTable(toolkit::Table::Length length, toolkit::Table::Create create,
                                      toolkit::Table::Update update, std::function<void(bool)> on_focus) {
  return std::make_shared<KeyTable>(std::move(length), std::move(create), std::move(update), std::move(on_focus));
}

}  // namespace vesk::parts
