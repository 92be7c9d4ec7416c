// The renderer the window's own controls share: a holder (a stack whose one
// child is the control's present face) that the control fills again on every
// refresh.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

class FacedRenderer : public toolkit::WidgetRenderer {
 public:
  // `draw` makes a complete new face; it is called at once and on every refresh.
  explicit FacedRenderer(std::function<toolkit::Object()> draw) : draw_(std::move(draw)) { Refresh(); }

  void Layout(toolkit::Size size) override {
    if (holder_->Position().x != 0 || holder_->Position().y != 0) holder_->Move({0, 0});
    holder_->Resize(size);
  }
  toolkit::Size MinSize() const override { return holder_->MinSize(); }
  void Refresh() override {
    auto face = draw_();
    if (holder_) {
      holder_->SetObjects({std::move(face)});
    } else {
      holder_ = toolkit::NewStack({std::move(face)});
    }
  }
  std::vector<toolkit::Object> Objects() const override { return {holder_}; }
  void Destroy() override {}

  // The face now shown.
  const toolkit::Object& Face() const { return holder_->Objects().front(); }

 private:
  std::function<toolkit::Object()> draw_;
  std::shared_ptr<toolkit::Container> holder_;
};

// Lays the window that holds the object out again after a least size inside
// it changed (a body shown or hidden); nothing when no window holds it.
inline void RelayoutWindowOf(const toolkit::CanvasObject& o) {
  if (auto* app = toolkit::CurrentApp()) {
    if (auto* canvas = app->GetDriver().CanvasForObject(o)) canvas->Resize(canvas->GetSize());
  }
}

}  // namespace vesk::parts
