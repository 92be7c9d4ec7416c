// A GoogleTest fixture over the headless window with the window's look, for
// the tests of controls and screens drawn without a display:
//
//   class CheckTest : public screentest::OnHeadless {
//    public:
//     void SetUp() override { Open({800, 600}); }
//   };
//
// For test programs only.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "internal/gui/screentest/screentest.h"

namespace vesk::screentest {

class OnHeadless : public ::testing::Test {
 public:
  // Opens the window of that size; a failure fails the test, and from SetUp
  // leaves its body unrun.
  void Open(toolkit::Size size) {
    auto made = Headless(size);
    ASSERT_TRUE(made) << made.error().Text();
    h = std::move(*made);
  }
  void TearDown() override {
    if (h.window) h.window->SetContent(nullptr);
    h = {};
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }

  toolkit::Headless h;
};

}  // namespace vesk::screentest
