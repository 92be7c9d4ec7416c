// Text through FreeType: font faces read from bytes in memory, measuring, and
// glyph pictures for the painter's atlas. Lines are single: breaking text into
// lines is the caller's. A code point the face lacks is drawn from a face of
// the system that has it (fallback.h), at the line's own size and on its
// baseline; where no face has it, as its code-point notation "<U+XXXX>",
// which still counts as one character. Line height and ascent are always the
// line's own face's. An invalid UTF-8 byte reads as U+FFFD.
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
#include "internal/gui/toolkit/fallback.h"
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

class Face;

// One character of a laid-out line: the glyph that draws it, the face it
// comes from (the line's own or a fallback) and the pen position along the
// line where it starts. A notation character has no glyph and no face of its
// own: it is drawn as "<U+XXXX>" in the line's face. Kept small: a line is
// laid out on every wrap and every press.
struct PlacedGlyph {
  unsigned index = 0;
  float x = 0;
  const Face* face = nullptr;
  bool notation() const { return face == nullptr; }
};

// One glyph as it is drawn: a notation is given as the glyphs of its letters,
// marked so that they take the notation's ink.
struct DrawnGlyph {
  const Face* face = nullptr;
  unsigned index = 0;
  float x = 0;
  bool notation = false;
};

// A glyph's picture placed by its offset from the pen position on the
// baseline (left to the right, top upwards): coverage, one byte a pixel, or
// for a colour glyph premultiplied RGBA, four bytes a pixel.
struct GlyphImage {
  int width = 0;
  int rows = 0;
  int left = 0;
  int top = 0;
  bool colour = false;
  std::vector<std::uint8_t> coverage;
};

// "<U+0041>": at least four upper-case hexadecimal digits.
std::string CodePointNotation(char32_t cp);

class TextEngine;

// A loaded face; owned by its engine, valid as long as the engine.
class Face {
 public:
  const std::string& name() const { return name_; }
  // Whether the face itself has a glyph for the code point.
  bool Has(char32_t cp) const;
  // Whether its glyphs are colour pictures, drawn at whole pixels.
  bool Colour() const { return colour_; }

 private:
  friend class TextEngine;
  struct Glyph {
    unsigned index = 0;
    std::int32_t advance = 0;  // units of this face, whichever face draws it
    const Face* by = nullptr;  // the face that draws it
    bool notation = false;
  };

  std::string name_;
  FT_FaceRec_* ft_ = nullptr;
  float units_per_em_ = 1000;
  float ascender_ = 0;   // font units
  float descender_ = 0;  // font units, positive
  float rendered_size_ = 0;
  FaceWish wish_;        // the look a fallback for this face should have
  bool colour_ = false;
  int strike_ = -1;      // a face of fixed-size pictures: the strike drawn from
  float strike_ppem_ = 0;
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

  // Where faces for characters the loaded faces lack are found; none at
  // first. Answers already given are forgotten.
  void SetFallbacks(std::unique_ptr<FallbackFinder> finder);

  FontMetrics Metrics(const Face& face, float size) const;

  // Width: the sum of the advances of the text's glyphs at the size; height:
  // the face's line height at the size, whatever the text.
  Size Measure(std::string_view text, const Face& face, float size) const;

  // One entry per code point of the line, where each starts, from 0.
  std::vector<PlacedGlyph> Layout(std::string_view text, const Face& face, float size) const;
  // The glyphs drawn for the line, notations spelt out.
  std::vector<DrawnGlyph> Drawn(std::string_view text, const Face& face, float size) const;

  // The glyph drawn at a size in pixels, moved right by a fraction of a pixel
  // (0 to 1) so that glyphs keep their exact places along a line.
  fault::Result<GlyphImage> Rasterize(const Face& face, unsigned glyph, float size, float shift);

 private:
  TextEngine() = default;
  const Face::Glyph& GlyphOf(const Face& face, char32_t cp) const;
  Face::Glyph Resolve(const Face& face, char32_t cp) const;
  const Face* OpenSystemFace(const FaceFile& file) const;
  std::int32_t NotationAdvance(const Face& face, char32_t cp) const;

  FT_LibraryRec_* library_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
  std::unique_ptr<FallbackFinder> finder_;
  // Faces of the system, each opened once (null: it could not be read), and
  // the faces found for each range of 256 code points and each wish.
  mutable std::unordered_map<std::string, std::unique_ptr<Face>> system_faces_;
  mutable std::unordered_map<std::uint64_t, std::vector<const Face*>> ranges_;
};

}  // namespace vesk::toolkit
