/*
 * Turns the embedded SVG text into the application's icon resource and into one bitmap for each
 * entry of Sizes, and hands both over in SetOn.
 */
#include "internal/gui/appicon/appicon.h"

#include <string>
#include <string_view>

namespace vesk::appicon {
namespace embedded {
extern const std::string_view svg;
}  // namespace embedded

toolkit::SvgResource Resource() { return {"lentils.svg", std::string(embedded::svg)}; }

fault::Result<std::vector<toolkit::Bitmap>> Pictures() {
  std::vector<toolkit::Bitmap> out;
  for (int size : Sizes) {
    auto picture = toolkit::RasterizeSvg("lentils.svg", embedded::svg, size, size);
    if (!picture) return fault::Fail(picture.error());
    out.push_back(std::move(*picture));
  }
  return out;
}

fault::Status SetOn(toolkit::App& app, toolkit::AppWindow& window) {
  // Drawn before anything is set, so a failed size leaves both application and window unchanged.
  auto pictures = Pictures();
  if (!pictures) return fault::Fail(pictures.error());
  app.SetIcon(Resource());
  window.SetIcon(*pictures);
  return {};
}

}  // namespace vesk::appicon
