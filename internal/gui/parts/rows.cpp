#include "internal/gui/parts/rows.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/parts/taprow.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

using toolkit::Size;

// The layout of the list's body: as large as every row, placing only the
// rows in view.
class RowsInView : public toolkit::Layout {
 public:
  void Arrange(const std::vector<Object>&, Size) override {
    if (list != nullptr) list->Place();
  }
  Size MinSize(const std::vector<Object>&) const override { return list != nullptr ? list->BodyMinSize() : Size{}; }

  ScrolledRows* list = nullptr;
};

namespace {

std::shared_ptr<toolkit::Container> NewBody(Object ground) {
  return std::make_shared<toolkit::Container>(std::make_shared<RowsInView>(), std::vector<Object>{std::move(ground)});
}

}  // namespace

ScrolledRows::ScrolledRows(Object ground, float pad, Build build)
    : KeyScroll(NewBody(ground)), ground_(std::move(ground)), pad_(pad), build_(std::move(build)) {
  body_ = std::static_pointer_cast<toolkit::Container>(Content());
  std::static_pointer_cast<RowsInView>(body_->GetLayout())->list = this;
  // A value wider than the view is reached sideways, never cut.
  SetDirection(toolkit::ScrollDirection::Both);
  ground_->Hide();
  on_scrolled = [this](toolkit::Point) { Place(); };
  // Each stop shows the padding over a row, as the top does, and a page is
  // the whole rows under it.
  step = [this] { return RowHeight(); };
  page = [this] { return WholeRows(); };
}

ScrolledRows::~ScrolledRows() {
  std::static_pointer_cast<RowsInView>(body_->GetLayout())->list = nullptr;
  on_scrolled = nullptr;
  step = nullptr;
  page = nullptr;
}

Size ScrolledRows::BodyMinSize() const {
  return {width_ + 2 * pad_, RowLeast * static_cast<float>(count_) + 2 * pad_};
}

float ScrolledRows::RowHeight() const {
  if (count_ <= 0) return RowLeast;
  // Measured on the view, not the body: the body is lengthened to end on a
  // stop, and that must not make the rows taller.
  return std::clamp((GetSize().height - 2 * pad_) / static_cast<float>(count_), RowLeast, RowMost);
}

float ScrolledRows::EdgePastRows() const { return Offset().x + GetSize().width - (body_->GetSize().width - pad_); }

float ScrolledRows::WholeRows() const {
  const float rh = RowHeight();
  return std::max(1.f, std::floor((GetSize().height - pad_) / rh + 1e-3f)) * rh;
}

void ScrolledRows::Hold(int count, float width, Bind bind) {
  count_ = std::max(0, count);
  width_ = width;
  bind_ = std::move(bind);
  current_ = 0;
  std::fill(shows_.begin(), shows_.end(), -1);
  if (count_ > 0) {
    ground_->Show();
  } else {
    ground_->Hide();
  }
  // One placing at the top, not one at the old offset first.
  placing_ = true;
  Refit();
  To({0, 0});
  placing_ = false;
  Place();
  Refresh();
}

void ScrolledRows::Resize(Size to) {
  KeyScroll::Resize(to);
  Place();
}

void ScrolledRows::Scrolled(const toolkit::ScrollEvent& e) {
  toolkit::ScrollEvent turned = WheelTurned(e, WholeRows());
  turned.dx = e.dx / toolkit::ScrollNotch * NotchDistance(GetSize().width);
  Turn(turned);
}

void ScrolledRows::FocusGained() {
  KeyScroll::FocusGained();
  focused_ = true;
  // The keyboard comes to the first whole row in view when its row has gone.
  const int first = FirstWholeRow();
  const int last = first + RowsInViewNow() - 1;
  if (current_ < first || current_ > last || current_ >= count_) current_ = std::min(first, std::max(0, count_ - 1));
  Place();
}

void ScrolledRows::FocusLost() {
  KeyScroll::FocusLost();
  focused_ = false;
  Place();
}

int ScrolledRows::RowsInViewNow() const {
  return std::max(1, static_cast<int>(std::floor((GetSize().height - pad_) / RowHeight() + 1e-3f)));
}

int ScrolledRows::FirstWholeRow() const {
  return std::max(0, static_cast<int>(std::ceil((Offset().y - pad_) / RowHeight() - 1e-3f)));
}

void ScrolledRows::MakeCurrent(int index) {
  if (count_ <= 0) return;
  current_ = std::clamp(index, 0, count_ - 1);
  const float rh = RowHeight();
  const int first = FirstWholeRow();
  const int shown = RowsInViewNow();
  int top = first;
  if (current_ < first) top = current_;
  if (current_ > first + shown - 1) top = current_ - shown + 1;
  if (top != first) {
    To({Offset().x, static_cast<float>(top) * rh});
  }
  Place();
}

bool ScrolledRows::TapCurrent() {
  if (!focused_ || current_ < 0 || current_ >= count_) return false;
  for (std::size_t s = 0; s < built_.size(); ++s) {
    if (shows_[s] != current_) continue;
    if (auto tap = std::dynamic_pointer_cast<TapRow>(built_[s]); tap && tap->OnTapped) {
      const auto run = tap->OnTapped;
      run();
      return true;
    }
  }
  return false;
}

void ScrolledRows::TypedKey(const toolkit::KeyEvent& e) {
  const auto& k = e.name;
  if (count_ > 0) {
    const int page = RowsInViewNow();
    if (k == toolkit::KeyUp) return MakeCurrent(current_ - 1);
    if (k == toolkit::KeyDown) return MakeCurrent(current_ + 1);
    if (k == toolkit::KeyPageUp) return MakeCurrent(current_ - page);
    if (k == toolkit::KeyPageDown) return MakeCurrent(current_ + page);
    if (k == toolkit::KeyHome) {
      To({0, Offset().y});
      return MakeCurrent(0);
    }
    if (k == toolkit::KeyEnd) return MakeCurrent(count_ - 1);
    if (k == toolkit::KeyReturn || k == toolkit::KeyEnter || k == toolkit::KeySpace) {
      TapCurrent();
      return;
    }
  }
  const float step = theme::StepOf("major");
  if (k == toolkit::KeyLeft) return To({Offset().x - step, Offset().y});
  if (k == toolkit::KeyRight) return To({Offset().x + step, Offset().y});
  KeyScroll::TypedKey(e);
}

bool ScrolledRows::TypedShortcut(const toolkit::Shortcut& s) {
  if (s.modifiers == toolkit::ModControl && s.key == "C") return TapCurrent();
  return false;
}

void ScrolledRows::BuildUpTo(int wanted) {
  while (static_cast<int>(built_.size()) < wanted) {
    Object row = build_ ? build_() : std::make_shared<toolkit::Rectangle>();
    built_.push_back(row);
    shows_.push_back(-1);
    body_->Add(std::move(row));
  }
}

void ScrolledRows::Place() {
  // Adding a row lays the body out again, which comes back here.
  if (placing_) return;
  placing_ = true;
  const auto hide_all = [this] {
    for (const auto& row : built_) {
      if (row->Visible()) row->Hide();
    }
  };
  const Size body = body_->GetSize();
  if (count_ == 0 || body.height <= 0) {
    hide_all();
    placing_ = false;
    return;
  }
  const float rh = RowHeight();
  ground_->Move({0, 0});
  const float view = GetSize().height;
  // A list longer than its view is ground down to the body's end, so the
  // room under the last whole row is ground at every stop.
  const float rows = static_cast<float>(count_) * rh + 2 * pad_;
  const Size ground{body.width, rows > view ? std::max(rows, body.height) : rows};
  if (ground_->GetSize() != ground) ground_->Resize(ground);

  // Only the rows that lie whole in the view; a view shorter than a row
  // still shows the row at its top.
  int first = 0, last = -1;
  if (view > 0) {
    const float top = Offset().y - pad_;
    first = std::max(0, static_cast<int>(std::ceil(top / rh - 1e-3f)));
    last = std::min(count_ - 1, std::max(first, static_cast<int>(std::floor((top + view) / rh + 1e-3f)) - 1));
  }
  if (last < first) {
    hide_all();
    placing_ = false;
    return;
  }
  BuildUpTo(last - first + 1);
  const float edge = EdgePastRows();
  const bool redraw = edge != edge_;
  edge_ = edge;
  const int slots = static_cast<int>(built_.size());
  const Size row_size{body.width - 2 * pad_, rh};
  for (int i = first; i <= last; ++i) {
    const auto slot = static_cast<std::size_t>(i % slots);
    const Object& row = built_[slot];
    if (shows_[slot] != i) {
      if (bind_) bind_(row, i);
      shows_[slot] = i;
    } else if (redraw) {
      row->Refresh();
    }
    if (row->GetSize() != row_size) row->Resize(row_size);
    if (auto tap = std::dynamic_pointer_cast<TapRow>(row)) tap->SetCurrent(focused_ && i == current_);
    const toolkit::Point at{pad_, static_cast<float>(i) * rh + pad_};
    if (row->Position() != at) row->Move(at);
    if (!row->Visible()) row->Show();
  }
  for (std::size_t s = 0; s < built_.size(); ++s) {
    if ((shows_[s] < first || shows_[s] > last) && built_[s]->Visible()) built_[s]->Hide();
  }
  placing_ = false;
  toolkit::RequestRedraw();
}

std::shared_ptr<ScrolledRows> NewScrolledRows(Object ground, std::string_view padding, ScrolledRows::Build build) {
  return std::make_shared<ScrolledRows>(std::move(ground), theme::StepOf(padding), std::move(build));
}

}  // namespace vesk::parts
