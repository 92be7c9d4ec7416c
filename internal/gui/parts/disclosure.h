// A section that opens: a plain header button with the title and a chevron,
// and a body beneath it shown only while open. Closed when made.
#pragma once

#include <memory>
#include <string>

#include "internal/gui/parts/button.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class Disclosure {
 public:
  // Use NewDisclosure.
  Disclosure(std::string title, toolkit::Object body);

  toolkit::Object OnScreen() const { return column_; }
  // Nothing when the body already shows (or is already hidden).
  void Open();
  void Close();
  bool IsOpen() const { return body_->Visible(); }
  const std::shared_ptr<Button>& Header() const { return header_; }

 private:
  std::shared_ptr<Button> header_;
  toolkit::Object body_;
  std::shared_ptr<toolkit::Container> column_;
};

std::shared_ptr<Disclosure> NewDisclosure(std::string title, toolkit::Object body);

}  // namespace vesk::parts
