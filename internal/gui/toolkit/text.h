// Text through FreeType: font faces read from bytes in memory, measuring, and
// glyph pictures for the painter's atlas. Lines are single: breaking text into
// lines is the caller's. A code point the face lacks takes the face's missing
// glyph; an invalid UTF-8 byte reads as U+FFFD.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/geometry.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace vesk::toolkit {

// A font file by name. The bytes must outlive every engine that loads them
// (the embedded files do).
struct FontResource {
  std::string name;
  std::span<const std::uint8_t> bytes;
};

// Vertical measures of a face at a size: ascent above the baseline, descent
// below it (positive), and the line height, their sum.
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float line_height = 0;
};

// One glyph of a laid-out line: the face's glyph index and the pen position
// along the line where it starts.
struct PlacedGlyph {
  unsigned index = 0;
  float x = 0;
};

// A glyph's coverage, one byte a pixel, placed by its offset from the pen
// position on the baseline (left to the right, top upwards).
struct GlyphImage {
  int width = 0;
  int rows = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

class TextEngine;

// A loaded face; owned by its engine, valid as long as the engine.
class Face {
 public:
  const std::string& name() const { return name_; }

 private:
  friend class TextEngine;
  struct Glyph {
    unsigned index;
    std::int32_t advance;  // font units
  };

  std::string name_;
  FT_FaceRec_* ft_ = nullptr;
  float units_per_em_ = 1000;
  float ascender_ = 0;   // font units
  float descender_ = 0;  // font units, positive
  float rendered_size_ = 0;
  // ASCII is looked up in a table, everything else in the map.
  mutable std::array<Glyph, 128> ascii_{};
  mutable std::array<bool, 128> ascii_known_{};
  mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// Used on the drawing thread only.
class TextEngine {
 public:
  static fault::Result<std::unique_ptr<TextEngine>> Create();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // The face of that resource, read on first use and kept under its name.
  fault::Result<const Face*> Load(const FontResource& font);

  FontMetrics Metrics(const Face& face, float size) const;

  // Width: the sum of the advances of the text's glyphs at the size; height:
  // the face's line height at the size, whatever the text.
  Size Measure(std::string_view text, const Face& face, float size) const;

  // The glyphs of one line and where each starts, from 0.
  std::vector<PlacedGlyph> Layout(std::string_view text, const Face& face, float size) const;

  // The glyph drawn at a size in pixels, moved right by a fraction of a pixel
  // (0 to 1) so that glyphs keep their exact places along a line.
  fault::Result<GlyphImage> Rasterize(const Face& face, unsigned glyph, float size, float shift);

 private:
  TextEngine() = default;
  const Face::Glyph& GlyphOf(const Face& face, char32_t cp) const;

  FT_LibraryRec_* library_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
};

}  // namespace vesk::toolkit
