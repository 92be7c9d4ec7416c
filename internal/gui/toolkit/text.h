// Text through FreeType: font faces read from bytes in memory, measuring, and
// glyph pictures for the painter's atlas. Lines are single: breaking text into
// lines is the caller's. A code point the face lacks is drawn from a face of
// the system that has it (fallback.h), at the line's own size and on its
// baseline; where no face has it, as its code-point notation "<U+XXXX>",
// which still counts as one character. Line height and ascent are always the
// line's own face's. An invalid UTF-8 byte reads as U+FFFD.
//
// A line that is not plain (PlainText) is laid out in visual order by the
// Unicode bidirectional algorithm, its direction that of its first strong
// character (left to right without one), and shaped by HarfBuzz run by run,
// each grapheme cluster from the first face that has it: joined Arabic,
// marks on their base, conjuncts, flags and emoji sequences.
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
struct hb_font_t;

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
  float y = 0;  // raised above the baseline by this much (a mark on its base)
};

// One grapheme cluster of a laid-out line (a letter with its marks, a flag,
// an emoji sequence), in the order of the text: where it is in the text, in
// bytes and in code points, and where it is drawn, from x0 to x1. rtl: it
// stands in a right-to-left run, so its start is at x1. pen: the sum of the
// widths of the clusters before it in the text's order.
struct TextCluster {
  std::uint32_t byte = 0;
  std::uint32_t bytes = 0;
  std::uint32_t cp = 0;
  std::uint32_t cps = 0;
  float x0 = 0;
  float x1 = 0;
  float pen = 0;
  bool rtl = false;
  float Leading() const { return rtl ? x1 : x0; }
  float Trailing() const { return rtl ? x0 : x1; }
};

struct LineClusters {
  std::vector<TextCluster> clusters;
  float width = 0;
  bool rtl = false;  // the line's own direction
};

// Whether the text is laid out one glyph a code point, left to right, each
// code point a cluster of its own: no right-to-left or joining script, no
// mark, no emoji sequence. Such text takes the quick way.
bool PlainText(std::string_view text);

// A name or value set among the window's own words, isolated (U+2068 ..
// U+2069) when it is not plain: the sentence keeps its own direction, the
// name its order inside. Window text only, never what is copied or written.
std::string Isolated(std::string_view name);

// Names listed among the window's words ("a", "a and b", "a, b and c", as
// fault::Listed), each one Isolated, so a Hebrew or Arabic name does not
// turn the sentence around.
std::string IsolatedList(std::span<const std::string> names);

// Where each grapheme cluster of the text ends, in bytes (an invalid byte is
// a cluster): the places a line may be cut or broken at.
std::vector<std::size_t> ClusterEnds(std::string_view text);

// A stretch of a line at one level of the bidirectional algorithm: its
// bytes in the text and its direction.
struct DirectionRun {
  std::size_t from = 0;
  std::size_t to = 0;
  bool rtl = false;
};

// The line's stretches from the left, the whole line one paragraph whose
// direction is its first strong character's: for text whose pieces are drawn
// one by one (each in its own look) but read as one line.
std::vector<DirectionRun> VisualRuns(std::string_view text);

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
  mutable hb_font_t* hb_ = nullptr;  // made on the first line shaped with it
  mutable float hb_upem_ = 0;
  // By glyph: whether no lookup that shaping applies touches it, so a word of
  // such glyphs is as wide as its advances (known once asked).
  mutable std::vector<bool> unshaped_;
  mutable bool unshaped_known_ = false;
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

  // One entry per code point of the line, where each starts, from 0, in the
  // text's order (a shaped line: where its cluster starts, by pen).
  std::vector<PlacedGlyph> Layout(std::string_view text, const Face& face, float size) const;
  // The glyphs drawn for the line, notations spelt out, from the left.
  std::vector<DrawnGlyph> Drawn(std::string_view text, const Face& face, float size) const;
  // The line's grapheme clusters and where each is drawn.
  LineClusters Clusters(std::string_view text, const Face& face, float size) const;

  // The glyph drawn at a size in pixels, moved right by a fraction of a pixel
  // (0 to 1) so that glyphs keep their exact places along a line.
  fault::Result<GlyphImage> Rasterize(const Face& face, unsigned glyph, float size, float shift);

 private:
  TextEngine();
  struct Shaped;
  struct Shaper;
  const Face::Glyph& GlyphOf(const Face& face, char32_t cp) const;
  Face::Glyph Resolve(const Face& face, char32_t cp) const;
  const Face* FindFace(const Face& face, char32_t cp, bool colour) const;
  const Face* ClusterFace(const Face& face, const char32_t* cps, std::size_t n) const;
  const Shaped& Shape(std::string_view text, const Face& face) const;
  float ShapedWidth(std::string_view text, const Face& face) const;
  float WordWidth(std::string_view word, const Face& face) const;
  void OpenShaping(const Face& face) const;
  bool Unshaped(const Face& face, unsigned glyph) const;
  // A stretch of a line's bytes drawn as one, from x0 to x1.
  struct Stretch {
    std::uint32_t from = 0, to = 0;
    float x0 = 0, x1 = 0;
  };
  void ShapeRun(Shaped& out, std::vector<Stretch>& stretches, std::string_view text, const Face& by,
                std::size_t from, std::size_t to, bool rtl, int script, float& pen) const;
  const Face* OpenSystemFace(const FaceFile& file) const;
  std::int32_t NotationAdvance(const Face& face, char32_t cp) const;

  FT_LibraryRec_* library_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
  std::unique_ptr<FallbackFinder> finder_;
  // Faces of the system, each opened once (null: it could not be read), and
  // the faces found for each range of 256 code points and each wish.
  mutable std::unordered_map<std::string, std::unique_ptr<Face>> system_faces_;
  mutable std::unordered_map<std::uint64_t, std::vector<const Face*>> ranges_;
  // Lines shaped lately, by face and text, and the bidi and break state.
  std::unique_ptr<Shaper> shaper_;
};

}  // namespace vesk::toolkit
