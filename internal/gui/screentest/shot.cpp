/*
 * Opens the screenshot window with the visual theme; if opening fails, the caller gets the error
 * and no shooter.
 */
#include "internal/gui/screentest/shot.h"

#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::screentest {

fault::Result<std::unique_ptr<Shooter>> Shooter::Open(toolkit::Size size) {
  // Plain new, since std::make_unique cannot reach the private constructor.
  std::unique_ptr<Shooter> s(new Shooter());
  if (auto opened = s->open(size, toolkittheme::NewVisual()); !opened) return fault::Fail(opened.error());
  return s;
}

}  // namespace vesk::screentest
