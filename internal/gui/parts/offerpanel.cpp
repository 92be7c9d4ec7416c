/*
 * Shows choices as a scrolling column of tappable rows and works out where a floating panel fits
 * beside an anchor. The constructor makes blank rows, then redraw gives each its face and tap
 * action. A face holds a copy of what it shows, so a change to the current row or to a cut detail
 * appears only after redraw runs for that row. The owner asks for a width and height, cuts the
 * details to the width, and steers with move and pick; reveal works only once the panel has a
 * size.
 */
#include "internal/gui/parts/offerpanel.h"

#include <algorithm>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/option.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::Object;
using toolkit::Size;

constexpr float Gap = 4;          // between rows: the "hairline" step
constexpr float Tallest = 470;    // the most a floating panel is high

// Draws the widget as one object: the body fills it, and the body's least size is the widget's.
class BodyRenderer : public toolkit::WidgetRenderer {
 public:
  explicit BodyRenderer(Object body) : body_(std::move(body)) {}
  void Layout(Size size) override {
    body_->Move({0, 0});
    body_->Resize(size);
  }
  Size MinSize() const override { return body_->MinSize(); }
  void Refresh() override { body_->Refresh(); }
  std::vector<Object> Objects() const override { return {body_}; }

 private:
  Object body_;
};

}  // namespace

offerPanel::offerPanel(std::vector<Choice> choices, std::function<void(const std::string&)> pick,
                       std::function<void()> dismiss)
    : on_pick_(std::move(pick)), on_close_(std::move(dismiss)) {
  std::vector<std::string> names;
  for (const auto& c : choices) names.push_back(c.Value);
  name_width_ = paint::OptionNameWidth(names);
  list_ = toolkit::NewWithoutLayout({});
  std::vector<Object> items;
  // The rows start with an empty face and no action; redraw can bind them only once current_ is
  // set, so the first row is drawn as current.
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) items.push_back(paint::Space(0, Gap));
    rows_.push_back({choices[i], choices[i].Detail, nullptr});
    auto tap = NewTapRow([](bool) { return paint::Space(0, 0); }, nullptr);
    rows_.back().tap = tap;
    items.push_back(tap);
  }
  current_ = rows_.empty() ? -1 : 0;
  for (size_t i = 0; i < rows_.size(); ++i) redraw(i);
  list_ = toolkit::NewVBox(std::move(items));
  scroll_ = NewRowScroll(list_);
  scroll_->SetDirection(toolkit::ScrollDirection::Vertical);
  const float tight = theme::StepOf("tight");
  body_ = toolkit::NewStack({paint::PanelGround(), toolkit::NewPadded(tight, tight, tight, tight, scroll_)});
  // Measured once, while the details are still whole, so that later cuts do not narrow the width
  // asked for.
  natural_ = body_->MinSize().width;
}

void offerPanel::redraw(size_t i) {
  const std::weak_ptr<TapRow> weak = rows_[i].tap;
  paint::OptionLook look{.Name = rows_[i].full.Value,
                         .Detail = rows_[i].drawn,
                         .Note = rows_[i].full.Note,
                         .NameWidth = name_width_,
                         .Current = static_cast<int>(i) == current_,
                         .Compact = true};
  rows_[i].tap->Rebind(
      [look, weak](bool hovered) {
        auto l = look;
        l.Hovered = hovered;
        return paint::OptionFace(l);
      },
      [this, i] { pick(static_cast<int>(i)); });
}

// Both rows are redrawn because each face keeps its own copy of the current mark. Without rows
// current_ is -1, and a step of +1 gives 0, which is already past the end.
void offerPanel::move(int step) {
  const int next = current_ + step;
  if (next < 0 || next >= static_cast<int>(rows_.size())) return;
  const int before = current_;
  current_ = next;
  if (before >= 0) redraw(static_cast<size_t>(before));
  redraw(static_cast<size_t>(current_));
  reveal();
}

void offerPanel::pick(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  // The actions may drop this panel; keep what they need.
  const std::string value = rows_[static_cast<size_t>(index)].full.Value;
  const auto close = on_close_;
  if (on_pick_) on_pick_(value);
  if (close) close();
}

float offerPanel::Width(float chooser) const { return std::max(chooser, natural_); }

// Swaps the scroll's least height for the list's full one: a body of 60 with a scroll of 40 and a
// list of 200 gives 220.
float offerPanel::ContentHeight() const {
  return body_->MinSize().height - scroll_->MinSize().height + list_->MinSize().height;
}

// With 16 of chrome, rows of 24 and gaps of 4, a height of 100 leaves room for 84: three rows and
// two gaps reach 80, so the result is 96. Only a row moves the end, so the panel does not stop
// after a gap.
float offerPanel::Fitted(float height) const {
  const float chrome = body_->MinSize().height - scroll_->MinSize().height;
  const float room = height - chrome;
  float total = 0, reached = -1;
  for (const auto& item : list_->Objects()) {
    if (!item->Visible()) continue;
    const float h = item->MinSize().height;
    if (total + h > room) break;
    total += h;
    if (std::dynamic_pointer_cast<TapRow>(item)) reached = total;
  }
  return reached < 0 ? height : reached + chrome;
}

void offerPanel::fitDetails(float width) {
  const float margin = theme::StepOf("tight");
  for (size_t i = 0; i < rows_.size(); ++i) {
    const float bare = paint::OptionWidth(
        {.Name = rows_[i].full.Value, .NameWidth = name_width_, .Compact = true});
    // Cuts from the full detail, not the drawn one, so a wider panel brings text back. The margin
    // must match the padding set in the constructor.
    const std::string cut = paint::CutToWidth(rows_[i].full.Detail, "type.body", width - 2 * margin - bare);
    if (cut == rows_[i].drawn) continue;
    rows_[i].drawn = cut;
    redraw(i);
  }
}

void offerPanel::reveal() {
  if (current_ < 0 || scroll_->GetSize().height <= 0) return;
  const auto& row = rows_[static_cast<size_t>(current_)].tap;
  const float top = row->Position().y, h = row->GetSize().height;
  const float view = scroll_->GetSize().height;
  toolkit::Point to = scroll_->Offset();
  if (top < to.y) {
    to.y = top;
  } else if (top + h > view + to.y) {
    to.y = top + h - view;
  }
  to.x = 0;
  scroll_->ScrollToOffset(to);
}

std::vector<std::string> offerPanel::Values() const {
  std::vector<std::string> out;
  for (const auto& r : rows_) out.push_back(r.full.Value);
  return out;
}

std::unique_ptr<toolkit::WidgetRenderer> offerPanel::CreateRenderer() { return std::make_unique<BodyRenderer>(body_); }

std::shared_ptr<offerPanel> newOfferPanel(std::vector<Choice> choices,
                                               std::function<void(const std::string&)> pick,
                                               std::function<void()> dismiss) {
  return std::make_shared<offerPanel>(std::move(choices), std::move(pick), std::move(dismiss));
}

// With a gap of 4, a room 600 high and a chooser 30 high at y 500, 62 is left below and 492 above;
// a wanted height of 300 goes above, at y 196. If neither side is high enough, the larger is used.
Placed placeNear(Size room, toolkit::Point at, Size chooser, Size wanted, float least) {
  const float gap = theme::StepOf("hairline");
  Placed p;
  p.size.width = std::min(wanted.width, room.width - 2 * gap);
  p.at.x = at.x;
  if (at.x + p.size.width + gap > room.width) p.at.x = std::max(gap, room.width - p.size.width - gap);
  const float h = std::min(wanted.height, Tallest);
  float y = at.y + chooser.height + gap;
  const float below = room.height - y - gap;
  const float above = at.y - 2 * gap;
  if (below >= h || below >= above) {
    p.size.height = std::max(least, std::min(h, below));
  } else {
    p.size.height = std::max(least, std::min(h, above));
    y = at.y - gap - p.size.height;
  }
  // The least height may exceed the space on the chosen side, so the panel is slid back into the
  // room; the outer max lets the top edge win.
  p.at.y = std::max(gap, std::min(y, room.height - p.size.height - gap));
  return p;
}

}  // namespace vesk::parts
