#include "internal/gui/paint/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "internal/gui/assets/assets.h"
#include "internal/gui/theme/theme.h"

namespace vesk::paint {
namespace {

void ReplaceAll(std::string& in, std::string_view what, std::string_view with) {
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + with.size())) {
    in.replace(at, what.size(), with);
  }
}

}  // namespace

toolkit::Color Ink(std::string_view token) {
  const theme::RGBA c = theme::Ink(token);
  return {c.R, c.G, c.B, c.A};
}

float StrokeFor(float size) {
  if (size <= 0) return 2.6f;
  return std::clamp(33.6f / size, 1.6f, 2.6f);
}

toolkit::SvgResource IconResource(std::string_view name, std::string_view token, float size) {
  const toolkit::Color c = Ink(token);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", c.r, c.g, c.b);
  char stroke[40];
  std::snprintf(stroke, sizeof stroke, "stroke-width=\"%.2f\"", StrokeFor(size));
  std::string text(assets::MustIcon(name));
  ReplaceAll(text, "currentColor", std::string("#") + hex);
  ReplaceAll(text, "stroke-width=\"2\"", stroke);
  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.0f", size);
  return {std::string(name) + "-" + hex + "-" + rounded + ".svg", std::move(text)};
}

std::shared_ptr<toolkit::Image> Icon(std::string_view name, std::string_view token, float size) {
  auto image = std::make_shared<toolkit::Image>(IconResource(name, token, size));
  image->min_size = {size, size};
  return image;
}

}  // namespace vesk::paint
