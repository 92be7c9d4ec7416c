// A GoogleTest fixture over the toolkit's headless window with the window's
// look, for the tests of builders, controls and screens drawn without a
// display:
//
//   class CheckTest : public toolkittheme::testing::OnHeadless {
//    public:
//     void SetUp() override { Open({800, 600}); }
//   };
//
// For test programs only.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::toolkittheme::testing {

class OnHeadless : public ::testing::Test {
 public:
  // Opens the window of that size; a failure fails the test, and from SetUp
  // leaves its body unrun.
  void Open(toolkit::Size size) {
    auto made = toolkit::NewHeadless("dev.halvex.vesk", size);
    ASSERT_TRUE(made) << made.error().Text();
    made->app->SetTheme(NewVisual());
    h = std::move(*made);
  }
  void TearDown() override {
    if (h.window) h.window->SetContent(nullptr);
    h = {};
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }

  toolkit::Headless h;
};

}  // namespace vesk::toolkittheme::testing
