// A headless application with the window's theme, for the controls' tests:
// a canvas to place controls on, input made up by the test, a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkittheme/headless_test_util.h"

namespace vesk::parts::testing {

using namespace std::chrono_literals;

class WithApp : public toolkittheme::testing::OnHeadless {
 public:
  void SetUp() override { Open({800, 600}); }

  // The objects top to bottom at their least heights as the window's content.
  void Place(std::vector<toolkit::Object> objects) {
    objects.push_back(toolkit::NewSpacer());
    h.window->SetContent(toolkit::NewVBox(std::move(objects)));
  }
  // Where an object lies on the canvas, and a point in its middle.
  toolkit::Point MiddleOf(const toolkit::CanvasObject& o) {
    auto at = Canvas().AbsolutePositionOf(o);
    EXPECT_TRUE(at.has_value());
    if (!at) return {};
    return {at->x + o.GetSize().width / 2, at->y + o.GetSize().height / 2};
  }
  void Click(const toolkit::CanvasObject& o) {
    const auto p = MiddleOf(o);
    Canvas().PointerMove(p);
    Canvas().PointerDown(p, toolkit::ButtonPrimary, toolkit::ModNone);
    Canvas().PointerUp(p, toolkit::ButtonPrimary, toolkit::ModNone);
  }
  void Key(std::string_view name, toolkit::Modifier mods = toolkit::ModNone) {
    Canvas().KeyPress(std::string(name), mods);
    Canvas().KeyRelease(std::string(name), mods);
  }
  void Advance(toolkit::Duration by) { h.driver->Advance(by); }
  // Moves the clock in small steps, as frames would.
  void Pass(toolkit::Duration total, toolkit::Duration step = 10ms) {
    for (toolkit::Duration t{}; t < total; t += step) Advance(step);
  }
};

}  // namespace vesk::parts::testing
