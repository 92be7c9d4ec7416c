#include "internal/gui/toolkit/svg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nanosvg.h"
#include "nanosvgrast.h"

namespace vesk::toolkit {
namespace {

void ReplaceAll(std::string& in, std::string_view what, std::string_view with) {
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + with.size())) {
    in.replace(at, what.size(), with);
  }
}

struct ImageFree {
  void operator()(NSVGimage* image) const { nsvgDelete(image); }
};
// Rasterizers are lent out one per drawing and kept for the next: their edge
// and point buffers grow once and are reused for every later image. A pool
// rather than one per thread: a thread's own object with a destructor is
// torn down after its storage on Windows' threads, and jobs come and go on
// threads of their own.
class Lent {
 public:
  Lent() {
    {
      std::lock_guard lock(mu());
      if (!idle().empty()) {
        r_ = idle().back();
        idle().pop_back();
        return;
      }
    }
    r_ = nsvgCreateRasterizer();
  }
  ~Lent() {
    if (r_ == nullptr) return;
    std::lock_guard lock(mu());
    idle().push_back(r_);
  }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  NSVGrasterizer* get() const { return r_; }

 private:
  // Never freed: kept for the program's life.
  static std::mutex& mu() {
    static auto* m = new std::mutex;
    return *m;
  }
  static std::vector<NSVGrasterizer*>& idle() {
    static auto* v = new std::vector<NSVGrasterizer*>;
    return *v;
  }
  NSVGrasterizer* r_ = nullptr;
};

}  // namespace

SvgResource TintedIcon(std::string_view name, std::string_view svg, Color ink, float stroke, float size) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", ink.r, ink.g, ink.b);
  char width[40];
  std::snprintf(width, sizeof width, "stroke-width=\"%.2f\"", stroke);
  std::string text(svg);
  ReplaceAll(text, "currentColor", std::string("#") + hex);
  ReplaceAll(text, "stroke-width=\"2\"", width);
  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.0f", size);
  return {std::string(name) + "-" + hex + "-" + rounded + ".svg", std::move(text)};
}

fault::Result<Bitmap> RasterizeSvg(std::string_view name, std::string_view svg, int width, int height) {
  if (width <= 0 || height <= 0) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) + " asked for at " +
                                                            std::to_string(width) + " by " +
                                                            std::to_string(height) + " pixels"));
  }
  // The parser writes into its input, which must end in a zero.
  std::string text(svg);
  std::unique_ptr<NSVGimage, ImageFree> image(nsvgParse(text.data(), "px", 96.f));
  if (image == nullptr || !(image->width > 0) || !(image->height > 0)) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) +
                                                            " cannot be read: not an SVG document with a size"));
  }
  const Lent lent;
  NSVGrasterizer* r = lent.get();
  if (r == nullptr) return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) + " cannot be drawn: out of memory"));
  const float scale = std::min(width / image->width, height / image->height);
  const float tx = (width - image->width * scale) / 2.f, ty = (height - image->height * scale) / 2.f;
  Bitmap out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  nsvgRasterize(r, image.get(), tx, ty, scale, out.pixels.data(), width, height, width * 4);
  // nanosvg gives straight alpha; bitmaps are premultiplied.
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) out.pixels[i + c] = static_cast<std::uint8_t>((out.pixels[i + c] * a + 127) / 255);
  }
  return out;
}

}  // namespace vesk::toolkit
