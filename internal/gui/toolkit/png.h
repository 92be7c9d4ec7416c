// PNG files of bitmaps: the screenshot's format and the reference pictures'.
#pragma once

#include <string>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"

namespace vesk::toolkit {

// Writes the bitmap as an 8-bit RGBA PNG (alpha taken out of the colours again).
fault::Status WritePng(const std::string& path, const Bitmap& bitmap);

// Reads any PNG as a premultiplied RGBA bitmap.
fault::Result<Bitmap> ReadPng(const std::string& path);

}  // namespace vesk::toolkit
