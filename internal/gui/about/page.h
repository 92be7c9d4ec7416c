// The About screen drawn: the band with the purpose and the two save buttons
// at the top, and under it the page of sections in an area that scrolls with
// the wheel and, once it holds the keyboard, with Up, Down, Page Up, Page
// Down, Home and End. Drawing thread only.
#pragma once

#include <memory>

#include "internal/gui/about/about.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::about {

// The page's scroll area: the controls' keyboard scroll area, whose wheel
// moves by the system's lines like every other, that also brings an object
// into its view.
class PageScroll : public parts::KeyScroll {
 public:
  explicit PageScroll(toolkit::Object content);

  // Moves the view so that the object, somewhere in the content, is in it
  // whole (its top first when it is taller than the view).
  void Reveal(const toolkit::CanvasObject& object);
  bool Ringed() const { return FocusRing().On(); }

  void Resize(toolkit::Size to) override;
};

// A button that brings itself into its page's view when the keyboard
// reaches it.
class PageButton : public parts::Button {
 public:
  PageButton(std::string label, std::function<void()> tapped) : parts::Button(std::move(label), std::move(tapped)) {}
  void FocusGained() override;
  std::weak_ptr<PageScroll> page;
};

class Page {
 public:
  explicit Page(std::shared_ptr<Presenter> presenter);

  const std::shared_ptr<Presenter>& Logic() const { return presenter_; }
  toolkit::Object Content() const { return content_; }

  std::shared_ptr<parts::Button> Save;
  std::shared_ptr<parts::Button> Notices;
  // None without a kept store.
  std::shared_ptr<PageButton> Forget;
  std::shared_ptr<toolkit::Label> ForgetLine;
  std::shared_ptr<PageScroll> Scroll;

 private:
  std::shared_ptr<Presenter> presenter_;
  toolkit::Object content_;
};

std::shared_ptr<Page> NewPage(std::shared_ptr<Presenter> presenter);

}  // namespace vesk::about
