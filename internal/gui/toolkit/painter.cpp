/*
 * Draws shapes, pictures and text with a single OpenGL shader. Drawing calls convert toolkit units
 * to device pixels and append quads to a shared vertex list, which Flush sends in one draw when
 * the texture or the clip changes, or when the frame ends or is read back. Pictures and glyphs
 * become textures on first use and are found again by key. A frame starts with Begin, which resets
 * the list, the clips and the noted texture, and closes with End. The GL context must be current
 * for all of it, destruction included.
 */
#include "internal/gui/toolkit/painter.h"

#include <algorithm>
#include <cmath>

#include "internal/gui/toolkit/png.h"

namespace vesk::toolkit {
namespace {

// Side of a square glyph page in texels. With the clear texel kept on either side, a glyph wider
// or higher than 1022 gets no place on a page.
constexpr int kAtlasSize = 1024;
constexpr int kShifts = 4;          // places of a glyph within one pixel
// Position 2, local 2, shape 4, fill 4, stroke 4 and mode 1 make 17. The order of inserts in Quad
// and the sizes in Flush have to agree with this.
constexpr int kFloatsPerVertex = 17;

// Modes of the one shader; each quad says which it is.
constexpr float kModeRect = 0, kModeShadow = 1, kModeImage = 2, kModeGlyph = 3, kModeLine = 4;

// Positions come in device pixels from the top left; y is turned over because OpenGL's clip space
// points up. In a view 800 wide, x 200 becomes 200 / 800 * 2 - 1 = -0.5. Shape, fill, stroke and
// mode are equal at all corners of a quad, so interpolation leaves them as they are.
const char* const kVertexShader = R"(#version 120
attribute vec2 a_pos;
attribute vec2 a_local;
attribute vec4 a_shape;
attribute vec4 a_fill;
attribute vec4 a_stroke;
attribute float a_mode;
uniform vec2 u_view;
varying vec2 v_local;
varying vec4 v_shape;
varying vec4 v_fill;
varying vec4 v_stroke;
varying float v_mode;
void main() {
  v_local = a_local;
  v_shape = a_shape;
  v_fill = a_fill;
  v_stroke = a_stroke;
  v_mode = a_mode;
  gl_Position = vec4(a_pos.x / u_view.x * 2.0 - 1.0, 1.0 - a_pos.y / u_view.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are signed distance fields in device pixels, covered over one pixel
// for the anti-aliased edge. The shadow is the blurred rounded box in closed
// form along x and sampled along y.
const char* const kFragmentShader = R"(#version 120
uniform sampler2D u_tex;
varying vec2 v_local;
varying vec4 v_shape;
varying vec4 v_fill;
varying vec4 v_stroke;
varying float v_mode;

float roundBox(vec2 p, vec2 half_size, float r) {
  vec2 q = abs(p) - half_size + r;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}

vec2 erf2(vec2 x) {
  vec2 s = sign(x);
  vec2 a = abs(x);
  x = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
  x *= x;
  return s - s / (x * x);
}

float gaussian(float x, float sigma) {
  return exp(-(x * x) / (2.0 * sigma * sigma)) / (2.50662827 * sigma);
}

float shadowRow(float x, float y, float sigma, float corner, vec2 half_size) {
  float delta = min(half_size.y - corner - abs(y), 0.0);
  float curved = half_size.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
  vec2 integral = 0.5 + 0.5 * erf2((x + vec2(-curved, curved)) * (0.70710678 / sigma));
  return integral.y - integral.x;
}

float shadow(vec2 p, vec2 half_size, float corner, float sigma) {
  float low = p.y - half_size.y;
  float high = p.y + half_size.y;
  float start = clamp(-3.0 * sigma, low, high);
  float end = clamp(3.0 * sigma, low, high);
  float step = (end - start) / 4.0;
  float y = start + step * 0.5;
  float value = 0.0;
  for (int i = 0; i < 4; i++) {
    value += shadowRow(p.x, p.y - y, sigma, corner, half_size) * gaussian(y, sigma) * step;
    y += step;
  }
  return value;
}

void main() {
  vec4 color;
  if (v_mode < 0.5) {
    float d = roundBox(v_local, v_shape.xy, v_shape.z);
    float fill = clamp(0.5 - d, 0.0, 1.0);
    float edge = v_shape.w > 0.0 ? clamp(0.5 - (abs(d) - 0.5 * v_shape.w), 0.0, 1.0) : 0.0;
    vec4 stroke = v_stroke * edge;
    color = stroke + v_fill * fill * (1.0 - stroke.a);
  } else if (v_mode < 1.5) {
    color = v_fill * shadow(v_local, v_shape.xy, v_shape.z, v_shape.w);
  } else if (v_mode < 2.5) {
    color = texture2D(u_tex, v_local) * v_fill.a;
  } else if (v_mode < 3.5) {
    color = v_fill * texture2D(u_tex, v_local).a;
  } else {
    vec2 pa = v_local - v_shape.xy;
    vec2 ba = v_shape.zw - v_shape.xy;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    float d = length(pa - ba * h) - v_stroke.x;
    color = v_fill * clamp(0.5 - d, 0.0, 1.0);
  }
  gl_FragColor = color;
}
)";

// Scales the channels by alpha, as the blend function set in Begin expects: full red at alpha 128
// gives about 0.5 for both red and alpha. The shader can then fade a colour by multiplying all
// four numbers by the coverage.
void Premultiplied(Color c, float out[4]) {
  const float a = c.a / 255.f;
  out[0] = c.r / 255.f * a;
  out[1] = c.g / 255.f * a;
  out[2] = c.b / 255.f * a;
  out[3] = a;
}

fault::Error GLFault(std::string message) { return fault::New(fault::Kind::Runtime, std::move(message)); }

}  // namespace

fault::Result<std::unique_ptr<Painter>> Painter::Create(TextEngine& text, const glload::Resolver& resolve) {
  auto gl = glload::Load(resolve);
  if (!gl) return fault::Fail(gl.error());
  // The painter exists before Build runs, so when a step fails its destructor releases the GL
  // objects made up to then.
  std::unique_ptr<Painter> painter(new Painter(text, *gl));
  if (auto built = painter->Build(); !built) return fault::Fail(built.error());
  return painter;
}

fault::Status Painter::Build() {
  auto compile = [&](GLenum kind, const char* source) -> fault::Result<GLuint> {
    GLuint shader = gl_.CreateShader(kind);
    gl_.ShaderSource(shader, 1, &source, nullptr);
    gl_.CompileShader(shader);
    GLint ok = 0;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl_.GetShaderInfoLog(shader, sizeof log, nullptr, log);
      gl_.DeleteShader(shader);
      return fault::Fail(GLFault(std::string("the painter's shader does not compile: ") + log));
    }
    return shader;
  };
  auto vs = compile(GL_VERTEX_SHADER, kVertexShader);
  if (!vs) return fault::Fail(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!fs) {
    gl_.DeleteShader(*vs);
    return fault::Fail(fs.error());
  }
  program_ = gl_.CreateProgram();
  gl_.AttachShader(program_, *vs);
  gl_.AttachShader(program_, *fs);
  const char* names[] = {"a_pos", "a_local", "a_shape", "a_fill", "a_stroke", "a_mode"};
  // Locations must be bound before linking to take effect. Flush relies on them being 0 to 5 in
  // this order.
  for (GLuint i = 0; i < 6; ++i) gl_.BindAttribLocation(program_, i, names[i]);
  gl_.LinkProgram(program_);
  // A shader still attached is only marked for deletion; OpenGL frees it once the program no
  // longer holds it.
  gl_.DeleteShader(*vs);
  gl_.DeleteShader(*fs);
  GLint linked = 0;
  gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(program_, sizeof log, nullptr, log);
    return fault::Fail(GLFault(std::string("the painter's shaders do not link: ") + log));
  }
  view_uniform_ = gl_.GetUniformLocation(program_, "u_view");
  tex_uniform_ = gl_.GetUniformLocation(program_, "u_tex");
  gl_.GenBuffers(1, &buffer_);
  // Shapes that sample nothing still bind a texture; one white pixel will do.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl_.GenTextures(1, &white_);
  gl_.BindTexture(GL_TEXTURE_2D, white_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // OpenGL keeps an error until it is asked for, so one check covers the calls above. It would
  // also report an error left behind by earlier code in the same context.
  if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
    return fault::Fail(GLFault("the painter cannot start: OpenGL error " + std::to_string(e)));
  }
  return {};
}

Painter::~Painter() {
  for (auto& [key, t] : images_) gl_.DeleteTextures(1, &t.id);
  for (auto& p : pages_) gl_.DeleteTextures(1, &p.id);
  for (auto& p : colour_pages_) gl_.DeleteTextures(1, &p.id);
  if (white_) gl_.DeleteTextures(1, &white_);
  if (buffer_) gl_.DeleteBuffers(1, &buffer_);
  if (program_) gl_.DeleteProgram(program_);
}

void Painter::Begin(int pixel_width, int pixel_height, float scale, Color clear) {
  // At least one pixel each way, because the vertex shader divides by the view size.
  width_ = std::max(1, pixel_width);
  height_ = std::max(1, pixel_height);
  scale_ = scale > 0 ? scale : 1;
  vertices_.clear();
  clips_.clear();
  // Only a note of the texture the next batch will sample; Flush does the binding.
  bound_ = white_;
  gl_.Viewport(0, 0, width_, height_);
  // The scissor limits glClear too, so a clip left from the frame before would keep part of it
  // from being cleared.
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.ClearColor(clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, clear.a / 255.f);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Glyph coverage has one byte per texel and rows of any width. At the default alignment of 4, a
  // glyph 5 wide would be read as if its rows were 8 bytes long.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
}

void Painter::End() {
  Flush();
  // Waits until the drawing has been carried out; bringing the frame to the screen is left to the
  // caller.
  gl_.Finish();
}

void Painter::Use(unsigned texture) {
  if (texture == bound_) return;
  // One draw samples one texture, so the quads gathered for the old one must go out before the
  // note changes. Alternating between textures therefore costs a draw each time.
  Flush();
  bound_ = texture;
}

void Painter::Quad(const float pos[8], const float local[8], const float shape[4], const float fill[4],
                   const float stroke[4], float mode) {
  // The corners run round the quad and are split into triangles 0-1-2 and 0-2-3. That adds six
  // vertices, or 102 floats, to the list; nothing reaches OpenGL until Flush.
  static constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};
  for (int c : kCorners) {
    vertices_.insert(vertices_.end(), {pos[2 * c], pos[2 * c + 1], local[2 * c], local[2 * c + 1]});
    vertices_.insert(vertices_.end(), shape, shape + 4);
    vertices_.insert(vertices_.end(), fill, fill + 4);
    vertices_.insert(vertices_.end(), stroke, stroke + 4);
    vertices_.push_back(mode);
  }
}

void Painter::Flush() {
  if (vertices_.empty()) return;
  gl_.UseProgram(program_);
  gl_.Uniform2f(view_uniform_, static_cast<float>(width_), static_cast<float>(height_));
  gl_.Uniform1i(tex_uniform_, 0);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, bound_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[6] = {2, 2, 4, 4, 4, 1};
  size_t offset = 0;
  for (GLuint i = 0; i < 6; ++i) {
    gl_.EnableVertexAttribArray(i);
    // With a buffer bound, the last argument is a byte offset into it rather than an address. The
    // offsets come to 0, 8, 16, 32, 48 and 64, in a stride of 68.
    gl_.VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    offset += sizes[i] * sizeof(float);
  }
  gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
  for (GLuint i = 0; i < 6; ++i) gl_.DisableVertexAttribArray(i);
  vertices_.clear();
}

void Painter::DrawRect(const Rect& rect, const RectStyle& style) {
  if (rect.width <= 0 || rect.height <= 0) return;
  if (style.fill.a == 0 && (style.stroke.a == 0 || style.stroke_width <= 0)) return;
  Use(white_);
  const float s = scale_;
  const float hw = rect.width * s / 2, hh = rect.height * s / 2;
  const float cx = rect.x * s + hw, cy = rect.y * s + hh;
  // A transparent edge counts as no edge, and the shader leaves out the stroke when this is 0.
  const float stroke_w = style.stroke.a > 0 ? std::max(0.f, style.stroke_width * s) : 0;
  // A corner cannot be rounder than half the shorter side: at scale 1, a box 40 by 20 with radius
  // 99 gets 10 and becomes a pill.
  const float radius = std::clamp(style.radius * s, 0.f, std::min(hw, hh));
  // The edge is centred on the outline, so half of it lies outside the box; the extra pixel leaves
  // room for the soft rim.
  const float grow = stroke_w / 2 + 1;
  const float x0 = cx - hw - grow, x1 = cx + hw + grow, y0 = cy - hh - grow, y1 = cy + hh + grow;
  const float pos[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  const float local[8] = {x0 - cx, y0 - cy, x1 - cx, y0 - cy, x1 - cx, y1 - cy, x0 - cx, y1 - cy};
  const float shape[4] = {hw, hh, radius, stroke_w};
  float fill[4], stroke[4];
  Premultiplied(style.fill, fill);
  Premultiplied(style.stroke, stroke);
  Quad(pos, local, shape, fill, stroke, kModeRect);
}

void Painter::DrawShadow(const Rect& box, float radius, const BoxShadow& shadow) {
  if (shadow.color.a == 0) return;
  Use(white_);
  const float s = scale_;
  // A negative spread shrinks the shadow, and one that shrinks it to nothing draws nothing.
  const float hw = std::max(0.f, box.width / 2 + shadow.spread) * s;
  const float hh = std::max(0.f, box.height / 2 + shadow.spread) * s;
  if (hw <= 0 || hh <= 0) return;
  const float cx = (box.x + box.width / 2 + shadow.offset.x) * s;
  const float cy = (box.y + box.height / 2 + shadow.offset.y) * s;
  // A blur radius is two standard deviations, as in a style sheet's shadow.
  const float sigma = std::max(0.5f, shadow.blur * s / 2);
  // The corner grows with the spread, keeping the shadow's outline parallel to the box: radius 6
  // with spread 2 gives 8.
  const float corner = std::clamp((radius + shadow.spread) * s, 0.f, std::min(hw, hh));
  // Beyond three standard deviations the blur is too faint to matter, so the quad ends there. A
  // blur of 8 at scale 1 gives sigma 4 and a margin of 13.
  const float grow = 3 * sigma + 1;
  const float x0 = cx - hw - grow, x1 = cx + hw + grow, y0 = cy - hh - grow, y1 = cy + hh + grow;
  const float pos[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  const float local[8] = {x0 - cx, y0 - cy, x1 - cx, y0 - cy, x1 - cx, y1 - cy, x0 - cx, y1 - cy};
  // The fourth number is sigma here, where DrawRect passes the edge width. Its floor of 0.5 keeps
  // the shader's divisions finite when the blur is 0.
  const float shape[4] = {hw, hh, corner, sigma};
  float fill[4];
  Premultiplied(shadow.color, fill);
  const float none[4] = {0, 0, 0, 0};
  Quad(pos, local, shape, fill, none, kModeShadow);
}

void Painter::DrawLine(Point from, Point to, float width, Color color) {
  if (color.a == 0 || width <= 0) return;
  Use(white_);
  const float s = scale_;
  const float ax = from.x * s, ay = from.y * s, bx = to.x * s, by = to.y * s;
  const float half = width * s / 2;
  float dx = bx - ax, dy = by - ay;
  const float len = std::hypot(dx, dy);
  if (len > 0) {
    dx /= len;
    dy /= len;
  } else {
    // Two equal ends have no direction; with any unit vector the shader draws a round dot.
    dx = 1;
    dy = 0;
  }
  const float g = half + 1;
  // The quad reaches half the width and one pixel past the line on its sides and beyond its ends,
  // which makes room for the round caps.
  const float nx = -dy * g, ny = dx * g, ex = dx * g, ey = dy * g;
  const float pos[8] = {ax - ex + nx, ay - ey + ny, bx + ex + nx, by + ey + ny,
                        bx + ex - nx, by + ey - ny, ax - ex - nx, ay - ey - ny};
  const float shape[4] = {ax, ay, bx, by};
  float fill[4];
  Premultiplied(color, fill);
  // The two end points fill the shape, so half the width travels in the stroke. The positions
  // double as local coordinates because the shader measures the distance to the segment in device
  // pixels.
  const float stroke[4] = {half, 0, 0, 0};
  Quad(pos, pos, shape, fill, stroke, kModeLine);
}

const Painter::Texture& Painter::Upload(const std::string& key, const Bitmap& bitmap) {
  Texture t{0, bitmap.width, bitmap.height};
  gl_.GenTextures(1, &t.id);
  gl_.BindTexture(GL_TEXTURE_2D, t.id);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.pixels.data());
  // Gives back the binding that making the texture took away.
  gl_.BindTexture(GL_TEXTURE_2D, bound_);
  // Callers look the key up first, so no stored texture is written over.
  return images_.insert_or_assign(key, t).first->second;
}

void Painter::DrawBitmap(const Rect& rect, const std::string& name, const Bitmap& bitmap) {
  if (rect.width <= 0 || rect.height <= 0) return;
  // The name alone decides: once it is known, the bitmap passed in is ignored, so a changed
  // picture needs a new name.
  auto it = images_.find(name);
  // An empty bitmap is refused only when there is no texture yet; DrawImage counts on this when it
  // passes Bitmap{}.
  if (it == images_.end() && (bitmap.width <= 0 || bitmap.height <= 0)) return;
  const Texture& t = it != images_.end() ? it->second : Upload(name, bitmap);
  Use(t.id);
  const float s = scale_;
  const float x0 = rect.x * s, y0 = rect.y * s, x1 = rect.Right() * s, y1 = rect.Bottom() * s;
  const float pos[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const float none[4] = {0, 0, 0, 0};
  const float opaque[4] = {1, 1, 1, 1};
  Quad(pos, uv, none, opaque, none, kModeImage);
}

fault::Status Painter::DrawImage(const Rect& rect, const SvgResource& image) {
  const int w = static_cast<int>(std::lround(rect.width * scale_));
  const int h = static_cast<int>(std::lround(rect.height * scale_));
  if (w <= 0 || h <= 0) return {};
  // Each pixel size is rasterized by itself, so a picture is not stretched: "dot" at 24 by 24
  // units and scale 1.5 is kept as "svg:dot@36x36". The content is not in the key, so a name must
  // stand for one picture.
  const std::string key = "svg:" + image.name + "@" + std::to_string(w) + "x" + std::to_string(h);
  if (!images_.contains(key)) {
    auto drawn = RasterizeSvg(image.name, image.content, w, h);
    // A failure is not stored, so the next paint tries again.
    if (!drawn) return fault::Fail(drawn.error());
    Upload(key, *drawn);
  }
  // Snapped to whole pixels, so the picture is shown one to one.
  const float x = std::round(rect.x * scale_) / scale_, y = std::round(rect.y * scale_) / scale_;
  // Dividing by the scale undoes the multiplication in DrawBitmap, leaving a quad of exactly w by
  // h pixels.
  DrawBitmap({x, y, w / scale_, h / scale_}, key, Bitmap{});
  return {};
}

fault::Result<Painter::CachedGlyph> Painter::Glyph(const Face& face, int size64, unsigned index, int shift) {
  // The face is known by its address, so it has to stay alive and in place while its glyphs are
  // cached. Sizes are in 64ths of a pixel: 13.5 becomes 864.
  const GlyphKey key{&face, size64, index, shift};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  auto image = text_.Rasterize(face, index, size64 / 64.f, static_cast<float>(shift) / kShifts);
  if (!image) return fault::Fail(image.error());
  CachedGlyph g;
  g.w = image->width;
  g.h = image->rows;
  g.left = image->left;
  g.top = image->top;
  g.colour = image->colour;
  // A glyph without area, such as a space, or one too big for a page takes no room, but is cached
  // all the same and not rasterized again.
  if (g.w > 0 && g.h > 0 && g.w + 2 <= kAtlasSize && g.h + 2 <= kAtlasSize) {
    // Shelves, with a pixel of clear space around each glyph against bleeding.
    auto fits = [&](AtlasPage& p) {
      // A full shelf is closed and the next begins a texel below its tallest glyph. At shelf_x
      // 1010 a glyph 20 wide would need 1031, so it moves down and starts at 1.
      if (p.shelf_x + g.w + 1 > kAtlasSize) {
        p.shelf_y += p.shelf_h + 1;
        p.shelf_x = 1;
        p.shelf_h = 0;
      }
      return p.shelf_y + g.h + 1 <= kAtlasSize;
    };
    std::vector<AtlasPage>& pages = g.colour ? colour_pages_ : pages_;
    const GLenum format = g.colour ? GL_RGBA : GL_ALPHA;
    // Only the newest page of the glyph's kind is tried; room left on older pages stays unused.
    if (pages.empty() || !fits(pages.back())) {
      AtlasPage page{0, 1, 1, 0};
      gl_.GenTextures(1, &page.id);
      gl_.BindTexture(GL_TEXTURE_2D, page.id);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // Without data the texels would be undefined, and the gaps between glyphs have to be
      // transparent.
      std::vector<std::uint8_t> clear(static_cast<size_t>(kAtlasSize) * kAtlasSize * (g.colour ? 4 : 1), 0);
      gl_.TexImage2D(GL_TEXTURE_2D, 0, format, kAtlasSize, kAtlasSize, 0, format, GL_UNSIGNED_BYTE, clear.data());
      gl_.BindTexture(GL_TEXTURE_2D, bound_);
      pages.push_back(page);
    }
    AtlasPage& p = pages.back();
    g.page = static_cast<int>(pages.size()) - 1;
    g.x = p.shelf_x;
    g.y = p.shelf_y;
    p.shelf_x += g.w + 1;
    p.shelf_h = std::max(p.shelf_h, g.h);
    // Glyphs already gathered keep their places; the new one goes to clear space.
    gl_.BindTexture(GL_TEXTURE_2D, p.id);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, format, GL_UNSIGNED_BYTE, image->coverage.data());
    gl_.BindTexture(GL_TEXTURE_2D, bound_);
  }
  glyphs_.emplace(key, g);
  return g;
}

fault::Status Painter::DrawText(Point top_left, std::string_view text, const Face& face, float size, Color color,
                               Color notation) {
  if (text.empty() || color.a == 0 || size <= 0) return {};
  const float px = size * scale_;
  const int size64 = static_cast<int>(std::lround(px * 64));
  const auto metrics = text_.Metrics(face, px);
  // A baseline on a whole pixel keeps the rows of every glyph in line with the screen's.
  const float baseline = std::round(top_left.y * scale_ + metrics.ascent);
  const float origin = top_left.x * scale_;
  float fill[4], notation_fill[4];
  Premultiplied(color, fill);
  if (notation.a == 0) notation = color;
  notation.a = static_cast<std::uint8_t>(notation.a * color.a / 255);
  Premultiplied(notation, notation_fill);
  // A colour glyph keeps its own colours, faded as the text is.
  const float picture[4] = {1, 1, 1, color.a / 255.f};
  const float none[4] = {0, 0, 0, 0};
  for (const auto& drawn : text_.Drawn(text, face, px)) {
    const float pen = origin + drawn.x;
    float whole = std::floor(pen);
    // Picks the nearest quarter pixel: a pen at 10.3 gives whole 10 and shift 1. At 10.9 the shift
    // comes out as 4, which is the next pixel, so the branch below turns it into whole 11 and
    // shift 0.
    int shift = static_cast<int>(std::lround((pen - whole) * kShifts));
    if (shift == kShifts || drawn.face->Colour()) {
      // A picture cannot move by part of a pixel: it goes to the nearest one.
      whole = std::round(pen);
      shift = 0;
    }
    auto g = Glyph(*drawn.face, size64, drawn.index, shift);
    // Glyphs gathered before the failure stay in the list and are still drawn.
    if (!g) return fault::Fail(g.error());
    if (g->page < 0) continue;
    // Comes after Glyph, which may just have added the page.
    Use(g->colour ? colour_pages_[g->page].id : pages_[g->page].id);
    // The glyph's top counts upwards from the baseline while screen y grows downwards, hence the
    // subtraction.
    const float x0 = whole + g->left, y0 = baseline - g->top - std::round(drawn.y);
    const float x1 = x0 + g->w, y1 = y0 + g->h;
    const float u0 = static_cast<float>(g->x) / kAtlasSize, v0 = static_cast<float>(g->y) / kAtlasSize;
    const float u1 = static_cast<float>(g->x + g->w) / kAtlasSize, v1 = static_cast<float>(g->y + g->h) / kAtlasSize;
    const float pos[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    if (g->colour) {
      Quad(pos, uv, none, picture, none, kModeImage);
    } else {
      Quad(pos, uv, none, drawn.notation ? notation_fill : fill, none, kModeGlyph);
    }
  }
  return {};
}

void Painter::PushClip(const Rect& rect) {
  // Quads gathered so far belong to the old clip and must be drawn before the scissor changes.
  Flush();
  Rect device{rect.x * scale_, rect.y * scale_, rect.width * scale_, rect.height * scale_};
  // Each entry already holds the overlap with those outside it, so an inner clip cannot widen an
  // outer one, and PopClip only has to return to the entry before.
  if (!clips_.empty()) device = device.Intersect(clips_.back());
  clips_.push_back(device);
  ApplyClip();
}

void Painter::PopClip() {
  if (clips_.empty()) return;
  Flush();
  clips_.pop_back();
  ApplyClip();
}

void Painter::ApplyClip() {
  if (clips_.empty()) {
    gl_.Disable(GL_SCISSOR_TEST);
    return;
  }
  const Rect& c = clips_.back();
  // Whole pixels that the region covers at least half of; OpenGL counts rows from the bottom.
  const int x0 = static_cast<int>(std::lround(c.x)), x1 = static_cast<int>(std::lround(c.Right()));
  const int y0 = static_cast<int>(std::lround(c.y)), y1 = static_cast<int>(std::lround(c.Bottom()));
  gl_.Enable(GL_SCISSOR_TEST);
  // In a frame 600 high, a clip from y 100 to 300 starts at row 600 - 300 = 300 and is 200 high.
  // Negative sizes are an OpenGL error, so an empty overlap becomes 0 and hides everything.
  gl_.Scissor(x0, height_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

fault::Result<Bitmap> Painter::ReadFrame() {
  Flush();
  Bitmap out;
  out.width = width_;
  out.height = height_;
  out.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  std::vector<std::uint8_t> rows(out.pixels.size());
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the buffer being drawn, so the call has to come before the buffers are swapped;
  // afterwards its content is undefined.
  gl_.ReadBuffer(GL_BACK);
  gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
    return fault::Fail(GLFault("the frame cannot be read back: OpenGL error " + std::to_string(e)));
  }
  const size_t stride = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    // OpenGL returns the bottom row first, so output row 0 is taken from row height_ - 1.
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * stride), stride,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride));
  }
  return out;
}

fault::Status Screenshot(Painter& painter, const std::string& path) {
  auto frame = painter.ReadFrame();
  // When the frame cannot be read, no file is written.
  if (!frame) return fault::Fail(frame.error());
  return WritePng(path, *frame);
}

}  // namespace vesk::toolkit
