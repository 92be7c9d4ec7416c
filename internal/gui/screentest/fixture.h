// A GoogleTest fixture over the headless window with the window's look, for
// the tests of screens drawn without a display:
//
//   class ShellTest : public screentest::OnHeadless {
//    public:
//     void SetUp() override { Open({800, 600}); }
//   };
//
// The builders and the controls take it from the toolkit theme, below them.
// For test programs only.
#pragma once

#include "internal/gui/toolkittheme/headless_test_util.h"

namespace vesk::screentest {

using OnHeadless = toolkittheme::testing::OnHeadless;

}  // namespace vesk::screentest
