#include "internal/gui/parts/gutter.h"

#include <algorithm>
#include <string>

#include "internal/gui/paint/icon.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::Object;
using toolkit::Point;
using toolkit::Size;

constexpr float MarkSize = 15;

float TextSize() { return toolkit::CurrentTheme().SizeOf(toolkit::SizeText); }

template <class T>
void MoveIfNeeded(T& o, Point to) {
  if (o.Position().x != to.x || o.Position().y != to.y) o.Move(to);
}
template <class T>
void ResizeIfNeeded(T& o, Size to) {
  if (o.GetSize().width != to.width || o.GetSize().height != to.height) o.Resize(to);
}

// Draws the holder cut to the gutter's bounds.
class clipped : public toolkit::WidgetRenderer {
 public:
  clipped(std::shared_ptr<toolkit::Container> holder, std::function<void(float)> laid)
      : holder_(std::move(holder)), laid_(std::move(laid)) {}
  void Layout(Size size) override {
    holder_->Resize(size);
    laid_(size.width);
  }
  Size MinSize() const override { return {}; }
  void Refresh() override { holder_->Refresh(); }
  std::vector<Object> Objects() const override { return {holder_}; }
  void Destroy() override {}
  bool Clips() const override { return true; }

 private:
  std::shared_ptr<toolkit::Container> holder_;
  std::function<void(float)> laid_;
};

}  // namespace

lineMarks::lineMarks(Editor& editor) : editor_(editor) {
  band_ = std::make_shared<toolkit::Rectangle>(paint::Ink("bg.current"));
  band_->Hide();
  holder_ = toolkit::NewWithoutLayout({band_});
  room_ = std::make_shared<toolkit::Rectangle>();
  room_->min_size = {width(), 0};
}

std::shared_ptr<lineMarks> newLineMarks(Editor& editor) { return std::make_shared<lineMarks>(editor); }

int lineMarks::digits() {
  int d = 1;
  for (std::size_t n = editor_.lines().count(); n >= 10; n /= 10) ++d;
  return std::max(d, theme::GutterDigitsAtLeast);
}

float lineMarks::width() {
  const float zero = toolkit::MeasureText("0", TextSize(), editor_.GetTextStyle()).width;
  return static_cast<float>(digits()) * zero + theme::StepOf("hairline") + MarkSize + theme::StepOf("related");
}

span lineMarks::bandAround(int caret_row, float in_sight, float bottom, float shift, float height) {
  if (editor_.Selection()) return {};
  const lineMap& m = editor_.lines();
  int first = caret_row;
  while (first > 0 && !m.beginsLine(editor_.RowStart(first))) --first;
  const int rows = editor_.RowCount();
  int next = caret_row + 1;
  while (next < rows && !m.beginsLine(editor_.RowStart(next))) ++next;
  span s;
  s.top = std::max(in_sight, static_cast<float>(first) * height + shift);
  s.bottom = std::min(bottom, static_cast<float>(next) * height + shift);
  s.shown = s.bottom > s.top;
  return s;
}

lineView lineMarks::view() {
  lineView v;
  auto area = editor_.area();
  if (!area || !area->Content()) return v;
  const lineMap& m = editor_.lines();
  const std::size_t caret = std::min(editor_.CaretOffset(), m.total);
  const float height = toolkit::MeasureText("M", TextSize(), editor_.GetTextStyle()).height;
  if (height <= 0) return v;
  v.height = height;
  // The entry lays row k at k times the row height in its content.
  const float row0 = 0;
  const float in_sight = area->Position().y;
  const float bottom = in_sight + area->GetSize().height;
  const float shift = row0 + in_sight - area->Offset().y;
  const int rows = editor_.RowCount();
  for (int row = std::max(0, static_cast<int>((in_sight - shift) / height) - 1); row < rows; ++row) {
    const float top = static_cast<float>(row) * height + shift;
    if (top >= bottom) break;
    if (top + height <= in_sight) continue;
    const std::size_t place = editor_.RowStart(row);
    if (m.beginsLine(place)) v.rows.push_back({top, m.lineOf(place)});
  }
  if (editor_.keyboard() && !editor_.Disabled()) {
    v.current = m.lineOf(caret);
    v.band = bandAround(editor_.CaretRow(), in_sight, bottom, shift, height);
  }
  return v;
}

std::shared_ptr<toolkit::Text> lineMarks::number(std::size_t n) {
  while (numbers_.size() <= n) {
    auto t = std::make_shared<toolkit::Text>("", paint::Ink("text.secondary"), TextSize());
    t->style.monospace = true;
    numbers_.push_back(std::move(t));
  }
  return numbers_[n];
}

std::shared_ptr<toolkit::Container> lineMarks::mark(std::size_t n) {
  while (marks_.size() <= n) marks_.push_back(toolkit::NewWithoutLayout({paint::Icon("circle-alert", "ink.danger", MarkSize)}));
  return marks_[n];
}

void lineMarks::show(const lineView& v, const std::set<std::size_t>& problems) {
  const float w = width();
  if (room_->min_size.width != w) {
    room_->min_size = {w, 0};
    if (auto a = arrangement.lock()) a->Relayout();
  }
  const float right = w - theme::StepOf("related");
  const float size = TextSize();
  const toolkit::Color primary = paint::Ink("text.primary"), secondary = paint::Ink("text.secondary");
  std::vector<Object> objects{band_};
  std::size_t marked = 0;
  for (std::size_t k = 0; k < v.rows.size(); ++k) {
    const viewRow& row = v.rows[k];
    auto t = number(k);
    std::string words = std::to_string(row.line);
    const toolkit::Color ink = row.line == v.current ? primary : secondary;
    if (t->text != words || t->text_size != size || !(t->color == ink)) {
      t->text = std::move(words);
      t->text_size = size;
      t->color = ink;
      t->Refresh();
    }
    const Size least = t->MinSize();
    ResizeIfNeeded(*t, least);
    MoveIfNeeded(*t, {right - least.width, row.top});
    objects.push_back(t);
    if (problems.count(row.line) != 0) {
      auto mk = mark(marked++);
      ResizeIfNeeded(*mk, {MarkSize, v.height});
      const auto& icon = mk->Objects().front();
      ResizeIfNeeded(*icon, {MarkSize, MarkSize});
      MoveIfNeeded(*icon, {0, (v.height - MarkSize) / 2});
      MoveIfNeeded(*mk, {0, row.top});
      objects.push_back(mk);
    }
  }
  holder_->SetObjects(std::move(objects));
  at_ = v.band;
  placeBand(holder_->GetSize().width);
  holder_->Refresh();
}

void lineMarks::placeBand(float width) {
  if (!at_.shown) {
    if (band_->Visible()) band_->Hide();
    return;
  }
  const float x = room_->min_size.width > 0 ? room_->min_size.width : 1;
  MoveIfNeeded(*band_, {x, at_.top});
  ResizeIfNeeded(*band_, {std::max(0.f, width - x), at_.bottom - at_.top});
  if (!band_->Visible()) band_->Show();
}

void lineMarks::redraw() { show(view(), editor_.problems()); }

span lineMarks::Shown() const {
  span s = at_;
  s.shown = at_.shown && band_->Visible();
  return s;
}

void lineMarks::Scrolled(const toolkit::ScrollEvent& e) {
  if (auto area = editor_.area()) area->Scrolled(WheelTurned(e, area->GetSize().height));
}

std::unique_ptr<toolkit::WidgetRenderer> lineMarks::CreateRenderer() {
  return std::make_unique<clipped>(holder_, [this](float w) { placeBand(w); });
}

}  // namespace vesk::parts
