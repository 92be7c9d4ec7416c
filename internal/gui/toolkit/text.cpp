#include "internal/gui/toolkit/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>

#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

fault::Error FreeTypeFault(const std::string& what, FT_Error code) {
  const char* why = FT_Error_String(code);
  return fault::New(fault::Kind::Runtime,
                    what + ": FreeType error " + std::to_string(code) + (why ? std::string(" (") + why + ")" : ""));
}

}  // namespace

fault::Result<std::unique_ptr<TextEngine>> TextEngine::Create() {
  std::unique_ptr<TextEngine> engine(new TextEngine());
  if (FT_Error e = FT_Init_FreeType(&engine->library_)) {
    engine->library_ = nullptr;
    return fault::Fail(FreeTypeFault("the text engine cannot start", e));
  }
  return engine;
}

TextEngine::~TextEngine() {
  for (auto& [name, face] : faces_) FT_Done_Face(face->ft_);
  if (library_) FT_Done_FreeType(library_);
}

fault::Result<const Face*> TextEngine::Load(const FontResource& font) {
  if (auto it = faces_.find(font.name); it != faces_.end()) return it->second.get();
  FT_Face ft = nullptr;
  if (FT_Error e = FT_New_Memory_Face(library_, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &ft)) {
    return fault::Fail(FreeTypeFault("font " + font.name + " cannot be read", e));
  }
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
    FT_Done_Face(ft);
    return fault::Fail(fault::New(fault::Kind::Runtime, "font " + font.name + " is not a scalable font"));
  }
  auto face = std::make_unique<Face>();
  face->name_ = font.name;
  face->ft_ = ft;
  face->units_per_em_ = ft->units_per_EM;
  face->ascender_ = ft->ascender;
  face->descender_ = -static_cast<float>(ft->descender);
  const Face* kept = face.get();
  faces_.emplace(font.name, std::move(face));
  return kept;
}

FontMetrics TextEngine::Metrics(const Face& face, float size) const {
  const float scale = size / face.units_per_em_;
  FontMetrics m;
  m.ascent = face.ascender_ * scale;
  m.descent = face.descender_ * scale;
  m.line_height = (face.ascender_ + face.descender_) * scale;
  return m;
}

const Face::Glyph& TextEngine::GlyphOf(const Face& face, char32_t cp) const {
  if (cp < 128 && face.ascii_known_[cp]) return face.ascii_[cp];
  auto it = face.glyphs_.find(cp);
  if (it != face.glyphs_.end()) return it->second;
  Face::Glyph g{FT_Get_Char_Index(face.ft_, cp), 0};
  FT_Fixed advance = 0;
  // Unscaled and unhinted, so widths add up exactly at every size.
  if (FT_Get_Advance(face.ft_, g.index, FT_LOAD_NO_SCALE, &advance) == 0) g.advance = static_cast<std::int32_t>(advance);
  if (cp < 128) {
    face.ascii_[cp] = g;
    face.ascii_known_[cp] = true;
    return face.ascii_[cp];
  }
  return face.glyphs_.emplace(cp, g).first->second;
}

Size TextEngine::Measure(std::string_view text, const Face& face, float size) const {
  std::int64_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto rune = vesk::text::DecodeRune(text, i);
    i += rune.len;
    units += GlyphOf(face, rune.cp).advance;
  }
  return {static_cast<float>(units) * size / face.units_per_em_, Metrics(face, size).line_height};
}

std::vector<PlacedGlyph> TextEngine::Layout(std::string_view text, const Face& face, float size) const {
  std::vector<PlacedGlyph> out;
  out.reserve(text.size());
  std::int64_t units = 0;
  const float scale = size / face.units_per_em_;
  for (size_t i = 0; i < text.size();) {
    const auto rune = vesk::text::DecodeRune(text, i);
    i += rune.len;
    const auto& g = GlyphOf(face, rune.cp);
    out.push_back({g.index, static_cast<float>(units) * scale});
    units += g.advance;
  }
  return out;
}

fault::Result<GlyphImage> TextEngine::Rasterize(const Face& face, unsigned glyph, float size, float shift) {
  auto* mutable_face = const_cast<Face*>(&face);
  if (mutable_face->rendered_size_ != size) {
    if (FT_Error e = FT_Set_Char_Size(face.ft_, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72)) {
      return fault::Fail(FreeTypeFault("font " + face.name() + " cannot be sized", e));
    }
    mutable_face->rendered_size_ = size;
  }
  FT_Vector delta{static_cast<FT_Pos>(std::lround(shift * 64)), 0};
  FT_Set_Transform(face.ft_, nullptr, &delta);
  // Light hinting moves outlines only vertically, so the glyph keeps the
  // horizontal place the unhinted layout gave it.
  const FT_Error e = FT_Load_Glyph(face.ft_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
  FT_Set_Transform(face.ft_, nullptr, nullptr);
  if (e) return fault::Fail(FreeTypeFault("glyph " + std::to_string(glyph) + " of " + face.name() + " cannot be drawn", e));
  const FT_GlyphSlot slot = face.ft_->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  GlyphImage out;
  out.width = static_cast<int>(bm.width);
  out.rows = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

}  // namespace vesk::toolkit
