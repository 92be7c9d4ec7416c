// For the window's picture tests: a drawn sheet compared with the reference
// picture a person has looked at, allowing for the edges renderers round
// differently. Used by test programs only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/png.h"

namespace vesk::paint::testing {

// Pictures of one width stacked top to bottom.
inline toolkit::Bitmap Stack(const std::vector<toolkit::Bitmap>& parts) {
  toolkit::Bitmap out{parts.front().width, 0, {}};
  for (const auto& p : parts) {
    out.height += p.height;
    out.pixels.insert(out.pixels.end(), p.pixels.begin(), p.pixels.end());
  }
  return out;
}

// Pixels with some channel off by more than the tolerance.
inline long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance) {
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    if (worst > tolerance) ++n;
  }
  return n;
}

// Writes the sheet where the environment variable names a file, then
// compares it with the reference: at most one pixel in 20000 may differ by
// more than 24 in a channel. A failing run's sheet is kept in the temporary
// folder under `kept`.
inline void ExpectLikeReference(const toolkit::Bitmap& sheet, const std::string& reference_path,
                                const char* write_variable, const std::string& kept) {
  if (const char* out = std::getenv(write_variable)) {
    ASSERT_TRUE(toolkit::WritePng(out, sheet));
  }
  auto reference = toolkit::ReadPng(reference_path);
  ASSERT_TRUE(reference) << reference.error().Text();
  ASSERT_EQ(reference->width, sheet.width);
  ASSERT_EQ(reference->height, sheet.height);
  const long differ = Differing(sheet, *reference, 24);
  const long allowed = static_cast<long>(sheet.width) * sheet.height / 20000;
  std::cout << differ << " pixels differ from the reference; " << allowed << " may\n";
  if (differ > allowed) {
    const auto path = (std::filesystem::temp_directory_path() / kept).string();
    (void)toolkit::WritePng(path, sheet);
    ADD_FAILURE() << differ << " pixels differ (at most " << allowed << " may); this run's sheet is in " << path;
  }
}

}  // namespace vesk::paint::testing
