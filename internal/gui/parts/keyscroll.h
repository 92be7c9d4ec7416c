// A vertical scroll area that takes the keyboard: Up and Down move it by the
// "major" step, Prior and Next by a view less that step, Home and End to
// either end (an area with a step moves by its nearest whole steps, at least
// one; an area of lines by a line and by its pages), and a focus ring shows
// while it holds the keyboard. It may ask
// Tab to pass it by while its content fits. Drawing thread only.
#pragma once

#include <memory>

#include "internal/gui/parts/scroll.h"

namespace vesk::parts {

class KeyScroll : public Scroll, public toolkit::Focusable, public toolkit::Disableable {
 public:
  explicit KeyScroll(Object content, float ring_radius = 10);

  // The area with its ring over it; screens place this.
  Object Framed() { return ring_.Framed(shared_from_this()); }
  // Tab passes the area by while its content fits.
  std::shared_ptr<KeyScroll> StopOnlyWhenItScrolls();
  // Whether the content is taller than the area.
  bool Overflows() const;

  // Turned off, or asked to be passed by and the content fits.
  bool Disabled() const override;
  void Disable() override { off_ = true; }
  void Enable() override { off_ = false; }

  void FocusGained() override { ring_.Set(true); }
  void FocusLost() override { ring_.Set(false); }
  void TypedRune(char32_t) override {}
  void TypedKey(const toolkit::KeyEvent& e) override;

  const Ring& FocusRing() const { return ring_; }

 protected:
  // Moves the view there, kept inside the content; on_scrolled is told when
  // it moved.
  void To(toolkit::Point offset) { ScrollToOffset(offset); }

 private:
  Ring ring_;
  bool only_when_full_ = false;
  bool off_ = false;
};

std::shared_ptr<KeyScroll> NewKeyScroll(Object content);

}  // namespace vesk::parts
