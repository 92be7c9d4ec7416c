// The painter: anti-aliased shapes, images and text on OpenGL 2.1 (GLSL 1.20),
// gathered into batches and drawn in order. Coordinates are toolkit units from
// the top-left corner of the window's content; the canvas scale turns them into
// device pixels. Used on the drawing thread with the window's context current.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/glload/glload.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/svg.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::toolkit {

// A rectangle's look. The stroke is centred on the edge; a radius is held to
// half the shorter side, so a large one gives a pill or a circle.
struct RectStyle {
  Color fill{0, 0, 0, 0};
  Color stroke{0, 0, 0, 0};
  float stroke_width = 0;
  float radius = 0;
};

// A box shadow: the box moved by the offset, grown by the spread on every
// side and blurred by the blur radius.
struct BoxShadow {
  Color color{0, 0, 0, 255};
  float blur = 0;
  float spread = 0;
  Point offset;
};

class Painter {
 public:
  static fault::Result<std::unique_ptr<Painter>> Create(TextEngine& text,
                                                        const glload::Resolver& resolve = glload::GLProcAddress);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Starts a frame over the whole content, cleared to the colour.
  void Begin(int pixel_width, int pixel_height, float scale, Color clear);
  // Draws what is gathered; the frame can be read back until the buffers swap.
  void End();

  void DrawRect(const Rect& rect, const RectStyle& style);
  // The shadow of a box with that corner radius, drawn under whatever follows.
  void DrawShadow(const Rect& box, float radius, const BoxShadow& shadow);
  // A straight line of a width with round ends.
  void DrawLine(Point from, Point to, float width, Color color);
  // An SVG image scaled to fit the rectangle, keeping its proportions. Drawn
  // images are kept by resource name and pixel size.
  fault::Status DrawImage(const Rect& rect, const SvgResource& image);
  // A bitmap stretched over the rectangle, kept by name.
  void DrawBitmap(const Rect& rect, const std::string& name, const Bitmap& bitmap);
  // One line of text whose line box starts at top_left. A character no face
  // has shows as its code-point notation in the notation's ink (fully
  // transparent: the text's colour), faded as the text is.
  fault::Status DrawText(Point top_left, std::string_view text, const Face& face, float size, Color color,
                         Color notation = {0, 0, 0, 0});

  // Drawing after this is cut to the rectangle, within any region already set.
  void PushClip(const Rect& rect);
  void PopClip();

  // The frame as drawn, top row first.
  fault::Result<Bitmap> ReadFrame();

  float scale() const { return scale_; }
  // How many drawn images (SVG resources and bitmaps) are kept for reuse.
  std::size_t KeptImages() const { return images_.size(); }

 private:
  struct Texture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
  };
  struct AtlasPage {
    unsigned id = 0;
    int shelf_x = 0;
    int shelf_y = 0;
    int shelf_h = 0;
  };
  struct CachedGlyph {
    int page = -1;  // -1: nothing to draw
    bool colour = false;  // page of colour_pages_
    int x = 0, y = 0, w = 0, h = 0, left = 0, top = 0;
  };
  using GlyphKey = std::tuple<const Face*, int, unsigned, int>;

  Painter(TextEngine& text, glload::Functions gl) : text_(text), gl_(gl) {}
  fault::Status Build();
  void Quad(const float pos[8], const float local[8], const float shape[4], const float fill[4],
            const float stroke[4], float mode);
  void Use(unsigned texture);
  void Flush();
  void ApplyClip();
  const Texture& Upload(const std::string& key, const Bitmap& bitmap);
  fault::Result<CachedGlyph> Glyph(const Face& face, int size64, unsigned index, int shift);

  TextEngine& text_;
  glload::Functions gl_;
  unsigned program_ = 0;
  unsigned buffer_ = 0;
  int view_uniform_ = -1;
  int tex_uniform_ = -1;
  unsigned white_ = 0;
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1;
  unsigned bound_ = 0;
  std::vector<float> vertices_;
  std::vector<Rect> clips_;  // device pixels
  std::map<std::string, Texture> images_;
  std::vector<AtlasPage> pages_;         // coverage
  std::vector<AtlasPage> colour_pages_;  // premultiplied RGBA
  std::map<GlyphKey, CachedGlyph> glyphs_;
};

// Reads the frame back and writes it as a PNG file.
fault::Status Screenshot(Painter& painter, const std::string& path);

}  // namespace vesk::toolkit
