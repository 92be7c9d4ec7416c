/*
 * Converts between premultiplied bitmaps in memory and the straight-alpha colours a PNG stores,
 * using libpng's simplified png_image calls. Writing divides the alpha out of a copy before
 * encoding; reading decodes to 8-bit RGBA and multiplies it in. Failures come back as IO faults
 * carrying libpng's message.
 */
#include "internal/gui/toolkit/png.h"

#include <png.h>

#include <cstring>

namespace vesk::toolkit {
namespace {

fault::Error PngFault(const std::string& what, const std::string& path, const char* why) {
  return fault::New(fault::Kind::IO, what + " " + path + ": " + (why && *why ? why : "unknown PNG failure"));
}

}  // namespace

fault::Status WritePng(const std::string& path, const Bitmap& bitmap) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> straight(bitmap.pixels);
  for (size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    // Zero alpha would divide by zero, and full alpha leaves the colours as they are.
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. The cap holds a
    // colour greater than its alpha to 255.
    for (int c = 0; c < 3; ++c) straight[i + c] = static_cast<std::uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, straight.data(), 0, nullptr)) {
    auto err = PngFault("cannot write", path, image.message);
    png_image_free(&image);
    return fault::Fail(std::move(err));
  }
  return {};
}

fault::Result<Bitmap> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    auto err = PngFault("cannot read", path, image.message);
    png_image_free(&image);
    return fault::Fail(std::move(err));
  }
  // Must precede PNG_IMAGE_SIZE, which works out the buffer's bytes from this format.
  image.format = PNG_FORMAT_RGBA;
  Bitmap out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    auto err = PngFault("cannot read", path, image.message);
    png_image_free(&image);
    return fault::Fail(std::move(err));
  }
  for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    // Rounds to nearest: 128 at alpha 128 gives 16511 / 255 = 64. Zero alpha clears the colour.
    for (int c = 0; c < 3; ++c) out.pixels[i + c] = static_cast<std::uint8_t>((out.pixels[i + c] * a + 127) / 255);
  }
  return out;
}

}  // namespace vesk::toolkit
