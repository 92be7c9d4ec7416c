// A headless application with the window's theme, and the drawing of one
// object on a recording, for the builders' and faces' tests.
#pragma once

#include <gtest/gtest.h>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/headless_test_util.h"

namespace vesk::paint::testing {

class WithApp : public toolkittheme::testing::OnHeadless {
 protected:
  void SetUp() override { Open({800, 600}); }

  // The object as the only content of the window at that size, drawn once;
  // the window's own ground is left out.
  std::vector<toolkit::RecordingSurface::Op> Draw(const toolkit::Object& o, toolkit::Size size) {
    h.window->SetContent(o);
    h.window->Resize(size);
    toolkit::RecordingSurface s;
    EXPECT_TRUE(h.window->Draw(s));
    if (!s.ops.empty()) s.ops.erase(s.ops.begin());
    return s.ops;
  }
  // The object laid out at a size, without drawing.
  static void Lay(const toolkit::Object& o, toolkit::Size size) {
    o->Move({0, 0});
    o->Resize(size);
  }
};

// Where an object lies inside another it is drawn in, if it is inside.
inline std::optional<toolkit::Point> Within(const toolkit::Object& root, const toolkit::CanvasObject& target,
                                            toolkit::Point at = {}) {
  if (root.get() == &target) return at;
  for (const auto& c : root->Children()) {
    const toolkit::Point p{at.x + c->Position().x, at.y + c->Position().y};
    if (auto found = Within(c, target, p)) return found;
  }
  return std::nullopt;
}

}  // namespace vesk::paint::testing
