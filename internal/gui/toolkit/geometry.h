// Plain values the toolkit measures and draws with. Positions and sizes are in
// toolkit units (device pixels divided by the canvas scale) unless a name says
// pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vesk::toolkit {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0;
  float height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const Rect&) const = default;

  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
  Rect Inset(float by) const { return {x + by, y + by, std::max(0.f, width - 2 * by), std::max(0.f, height - 2 * by)}; }
  Rect Intersect(const Rect& o) const {
    const float l = std::max(x, o.x), t = std::max(y, o.y);
    const float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
};

// Red, green, blue and alpha, 8 bits each, not premultiplied.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Color&) const = default;
};

// A picture in pixels: rows top to bottom, 4 bytes a pixel, red, green, blue,
// alpha, premultiplied by alpha.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace vesk::toolkit
