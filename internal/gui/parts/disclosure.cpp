/*
 * Joins a header button and a body in one column and toggles the body's visibility. That
 * visibility is the only record of open or closed: a tap, Open and Close go through Set, which
 * compares against it, flips it, updates the chevron and lays the window out again.
 */
#include "internal/gui/parts/disclosure.h"

#include "internal/gui/parts/faced.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

const char* Chevron(bool open) { return open ? "chevron-up" : "chevron-down"; }

// The header's own action reaches the parts without the disclosure, which
// the screen may or may not keep.
void Set(Button& header, const toolkit::Object& body, toolkit::Container& column, bool open) {
  if (body->Visible() == open) return;
  if (open) {
    body->Show();
  } else {
    body->Hide();
  }
  header.ShowIcon(Chevron(open));
  column.Relayout();
  column.Refresh();
  RelayoutWindowOf(column);
}

}  // namespace

Disclosure::Disclosure(std::string title, toolkit::Object body) : body_(std::move(body)) {
  header_ = NewButton(std::move(title), nullptr);
  header_->Leading = true;
  header_->Plain = true;
  body_->Hide();
  header_->Icon = Chevron(body_->Visible());
  column_ = toolkit::NewVBox({header_, body_});
  Button* header = header_.get();
  std::weak_ptr<toolkit::Container> column = column_;
  toolkit::Object b = body_;
  // The closure lives in the header, so the raw pointer is good whenever it runs. The column holds
  // the header, so a shared pointer back to it would be a cycle.
  header_->OnTapped = [header, b, column] {
    if (auto c = column.lock()) Set(*header, b, *c, !b->Visible());
  };
}

std::shared_ptr<Disclosure> NewDisclosure(std::string title, toolkit::Object body) {
  return std::make_shared<Disclosure>(std::move(title), std::move(body));
}

void Disclosure::Open() { Set(*header_, body_, *column_, true); }
void Disclosure::Close() { Set(*header_, body_, *column_, false); }

}  // namespace vesk::parts
