/*
 * Turns a description of the rows in view into placed objects: show sizes the number column from
 * the line count, fills pooled texts and marks, hands them to one container and then sets the
 * band. The rectangle room_ reserves the column's width in an outside arrangement, because the
 * widget itself asks for no room. The band's place is kept in at_, so a later layout can stretch
 * the band to a new width without another show.
 */
#include "internal/gui/parts/gutter.h"

#include <algorithm>
#include <string>

#include "internal/gui/paint/icon.h"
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
  // Zero, so the gutter never forces its surroundings wider; room_ carries the width instead.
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

lineMarks::lineMarks(toolkit::TextStyle style) : style_(style) {
  band_ = std::make_shared<toolkit::Rectangle>(paint::Ink("bg.current"));
  band_->Hide();
  holder_ = toolkit::NewWithoutLayout({band_});
  room_ = std::make_shared<toolkit::Rectangle>();
  room_->min_size = {width(), 0};
}

std::shared_ptr<lineMarks> newLineMarks(toolkit::TextStyle style) { return std::make_shared<lineMarks>(style); }

// Each division by ten that still leaves a digit adds one: 1000 goes through 100 and 10 to 1 and
// gives 4, while 999 stops at 9 and gives 3.
int lineMarks::digits() const {
  int d = 1;
  for (std::size_t n = lines_; n >= 10; n /= 10) ++d;
  return std::max(d, theme::GutterDigitsAtLeast);
}

float lineMarks::width() const {
  const float zero = toolkit::MeasureText("0", TextSize(), style_).width;
  return static_cast<float>(digits()) * zero + theme::StepOf("hairline") + MarkSize + theme::StepOf("related");
}

std::shared_ptr<toolkit::Text> lineMarks::number(std::size_t n) {
  while (numbers_.size() <= n) {
    auto t = std::make_shared<toolkit::Text>("", paint::Ink("text.secondary"), TextSize());
    t->style.monospace = true;
    numbers_.push_back(std::move(t));
  }
  return numbers_[n];
}

// Grows the pool up to index n, so the reference count of a mark never falls to zero when it
// leaves the view.
std::shared_ptr<toolkit::Container> lineMarks::mark(std::size_t n) {
  while (marks_.size() <= n) marks_.push_back(toolkit::NewWithoutLayout({paint::Icon("circle-alert", "ink.danger", MarkSize)}));
  return marks_[n];
}

void lineMarks::show(const lineView& v, const std::set<std::size_t>& problems) {
  lines_ = v.lines;
  const float w = width();
  // The arrangement is laid out again only when the digit count or the text measure changes the
  // width. An expired or unset arrangement is passed over.
  if (room_->min_size.width != w) {
    room_->min_size = {w, 0};
    if (auto a = arrangement.lock()) a->Relayout();
  }
  const float right = w - theme::StepOf("related");
  const float size = TextSize();
  const toolkit::Color primary = paint::Ink("text.primary"), secondary = paint::Ink("text.secondary");
  // The band goes in first so that it is drawn beneath everything after it.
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
    // Measured after the text and size are set, since right alignment needs the new words' width.
    const Size least = t->MinSize();
    ResizeIfNeeded(*t, least);
    MoveIfNeeded(*t, {right - least.width, row.top});
    objects.push_back(t);
    if (problems.count(row.line) != 0) {
      // Marks have their own counter, so problems on the first and sixth rows use marks 0 and 1.
      auto mk = mark(marked++);
      ResizeIfNeeded(*mk, {MarkSize, v.height});
      const auto& icon = mk->Objects().front();
      ResizeIfNeeded(*icon, {MarkSize, MarkSize});
      // Centres the icon in the row: a height of 21 leaves 3 above it.
      MoveIfNeeded(*icon, {0, (v.height - MarkSize) / 2});
      MoveIfNeeded(*mk, {0, row.top});
      objects.push_back(mk);
    }
  }
  holder_->SetObjects(std::move(objects));
  // Must come before placeBand, which reads at_.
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
  // A holder narrower than the room, as before its first layout, gives a band of width 0 rather
  // than a negative one.
  ResizeIfNeeded(*band_, {std::max(0.f, width - x), at_.bottom - at_.top});
  if (!band_->Visible()) band_->Show();
}

span lineMarks::Shown() const {
  span s = at_;
  s.shown = at_.shown && band_->Visible();
  return s;
}

void lineMarks::Scrolled(const toolkit::ScrollEvent& e) {
  if (onWheel) onWheel(e);
}

std::unique_ptr<toolkit::WidgetRenderer> lineMarks::CreateRenderer() {
  // The callback holds a bare this, so the renderer must not be laid out after the widget is gone.
  return std::make_unique<clipped>(holder_, [this](float w) { placeBand(w); });
}

}  // namespace vesk::parts
