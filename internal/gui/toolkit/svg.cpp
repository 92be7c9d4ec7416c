#include "internal/gui/toolkit/svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace vesk::toolkit {

fault::Result<Bitmap> RasterizeSvg(std::string_view name, std::string_view svg, int width, int height) {
  if (width <= 0 || height <= 0) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) + " asked for at " +
                                                            std::to_string(width) + " by " +
                                                            std::to_string(height) + " pixels"));
  }
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    std::string why = error ? error->message : "not an SVG document";
    if (error) g_error_free(error);
    return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) + " cannot be read: " + why));
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    std::string why = error ? error->message : "drawing failed";
    if (error) g_error_free(error);
    cairo_surface_destroy(surface);
    return fault::Fail(fault::New(fault::Kind::Runtime, "image " + std::string(name) + " cannot be drawn: " + why));
  }
  cairo_surface_flush(surface);
  Bitmap out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Cairo keeps each pixel as one native-endian 32-bit ARGB word, premultiplied.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      std::uint8_t* o = &out.pixels[(static_cast<size_t>(y) * width + x) * 4];
      o[0] = static_cast<std::uint8_t>(p >> 16);
      o[1] = static_cast<std::uint8_t>(p >> 8);
      o[2] = static_cast<std::uint8_t>(p);
      o[3] = static_cast<std::uint8_t>(p >> 24);
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace vesk::toolkit
