// A screen drawn in the real window: the toolkit's GLFW driver with the
// window's look, on the display the environment gives (xvfb-run on Linux),
// read back as a picture. Each screen's test draws its main states, saves them
// beside its tests (testdata/*.png, after a person has looked at them) and
// compares later runs with them:
//
//   auto shooter = screentest::Shooter::Open({1200, 760});
//   (*shooter)->Show(view.Content());
//   auto picture = (*shooter)->Take();
//   std::string off = screentest::LikeReference(*picture, "testdata/opening.png",
//                                               "VESK_QUICK_SHOT_WRITE", "vesk-quick-actual.png");
//
// LikeReference writes this run's picture where the named environment
// variable points (to make or renew the reference) and allows for the edges
// renderers round differently (picture.h). Only one Shooter may be open at a
// time.
#pragma once

#include <memory>

#include "internal/gui/picture/picture.h"

namespace vesk::screentest {

class Shooter : public picture::Shooter {
 public:
  // Opens a window of that size with the window's look, showing nothing, with
  // settings kept in a temporary folder of its own. Fails without a display.
  static fault::Result<std::unique_ptr<Shooter>> Open(toolkit::Size size);

 private:
  Shooter() = default;
};

using picture::Allowed;
using picture::Differing;
using picture::LikeReference;
using picture::LikeReferenceWriting;
using picture::OfThisSystem;
using picture::Save;
using picture::Stack;
using picture::Tolerance;

}  // namespace vesk::screentest
