#include "internal/gui/toolkit/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

fault::Error FreeTypeFault(const std::string& what, FT_Error code) {
  const char* why = FT_Error_String(code);
  return fault::New(fault::Kind::Runtime,
                    what + ": FreeType error " + std::to_string(code) + (why ? std::string(" (") + why + ")" : ""));
}

// What a fallback for this face should look like.
FaceWish WishOf(FT_Face ft) {
  FaceWish wish;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  wish.bold = os2 != nullptr ? os2->usWeightClass >= 600 : (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  wish.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  wish.monospace = FT_IS_FIXED_WIDTH(ft) != 0;
  return wish;
}

// Emoji that show as pictures unless asked otherwise want a colour face.
bool ShowsAsPicture(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION); }

std::uint64_t RangeKey(const FaceWish& w, char32_t cp) {
  const unsigned bits = (w.bold ? 1u : 0u) | (w.italic ? 2u : 0u) | (w.monospace ? 4u : 0u) | (w.colour ? 8u : 0u);
  return (static_cast<std::uint64_t>(bits) << 32) | (cp >> 8);
}

class NoFinder : public FallbackFinder {
 public:
  std::vector<FaceFile> Candidates(char32_t, const FaceWish&) override { return {}; }
};

class FileFinder : public FallbackFinder {
 public:
  explicit FileFinder(std::vector<FaceFile> files) : files_(std::move(files)) {}
  std::vector<FaceFile> Candidates(char32_t, const FaceWish&) override { return files_; }

 private:
  std::vector<FaceFile> files_;
};

}  // namespace

std::unique_ptr<FallbackFinder> NoFallbacks() { return std::make_unique<NoFinder>(); }

std::unique_ptr<FallbackFinder> FileFallbacks(std::vector<FaceFile> files) {
  return std::make_unique<FileFinder>(std::move(files));
}

std::string CodePointNotation(char32_t cp) {
  char out[16];
  std::snprintf(out, sizeof out, "<U+%04X>", static_cast<unsigned>(cp));
  return out;
}

bool Face::Has(char32_t cp) const { return FT_Get_Char_Index(ft_, cp) != 0; }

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
  for (auto& [name, face] : system_faces_) {
    if (face) FT_Done_Face(face->ft_);
  }
  if (library_) FT_Done_FreeType(library_);
}

void TextEngine::SetFallbacks(std::unique_ptr<FallbackFinder> finder) {
  finder_ = std::move(finder);
  ranges_.clear();
  // Characters already looked up may now come from elsewhere.
  for (auto& [name, face] : faces_) {
    face->glyphs_.clear();
    face->ascii_known_.fill(false);
  }
  for (auto& [name, face] : system_faces_) {
    if (!face) continue;
    face->glyphs_.clear();
    face->ascii_known_.fill(false);
  }
}

const Face* TextEngine::OpenSystemFace(const FaceFile& file) const {
  const std::string key = file.path + "#" + std::to_string(file.index);
  if (auto it = system_faces_.find(key); it != system_faces_.end()) return it->second.get();
  std::unique_ptr<Face>& kept = system_faces_[key];
  FT_Face ft = nullptr;
  if (FT_New_Face(library_, file.path.c_str(), file.index, &ft) != 0) return nullptr;
  auto face = std::make_unique<Face>();
  face->name_ = key;
  face->ft_ = ft;
  if (FT_IS_SCALABLE(ft) && ft->units_per_EM > 0) {
    face->units_per_em_ = ft->units_per_EM;
    face->ascender_ = ft->ascender;
    face->descender_ = -static_cast<float>(ft->descender);
  } else if (ft->num_fixed_sizes > 0) {
    // Pictures at fixed sizes (colour emoji): the largest strike, scaled
    // down to the line's size when drawn.
    int best = 0;
    for (int i = 1; i < ft->num_fixed_sizes; ++i) {
      if (ft->available_sizes[i].y_ppem > ft->available_sizes[best].y_ppem) best = i;
    }
    if (FT_Select_Size(ft, best) != 0 || ft->available_sizes[best].y_ppem <= 0) {
      FT_Done_Face(ft);
      return nullptr;
    }
    face->strike_ = best;
    face->strike_ppem_ = static_cast<float>(ft->available_sizes[best].y_ppem) / 64;
    face->units_per_em_ = face->strike_ppem_;
  } else {
    FT_Done_Face(ft);
    return nullptr;
  }
  face->wish_ = WishOf(ft);
  face->colour_ = FT_HAS_COLOR(ft);
  kept = std::move(face);
  return kept.get();
}

std::int32_t TextEngine::NotationAdvance(const Face& face, char32_t cp) const {
  std::int32_t units = 0;
  for (char c : CodePointNotation(cp)) {
    const unsigned index = FT_Get_Char_Index(face.ft_, static_cast<unsigned char>(c));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face.ft_, index, FT_LOAD_NO_SCALE, &advance) == 0) units += static_cast<std::int32_t>(advance);
  }
  return units;
}

// The glyph of a code point the face lacks: from the first face of the system
// that has it, its advance brought to this face's units; else the notation.
Face::Glyph TextEngine::Resolve(const Face& face, char32_t cp) const {
  Face::Glyph g;
  g.by = &face;
  if (finder_ != nullptr && face.strike_ < 0) {
    FaceWish wish = face.wish_;
    wish.colour = ShowsAsPicture(cp);
    std::vector<const Face*>& known = ranges_[RangeKey(wish, cp)];
    const Face* found = nullptr;
    for (const Face* f : known) {
      if (f->Has(cp)) {
        found = f;
        break;
      }
    }
    if (found == nullptr) {
      for (const FaceFile& file : finder_->Candidates(cp, wish)) {
        const Face* f = OpenSystemFace(file);
        if (f == nullptr || f == &face) continue;
        if (std::find(known.begin(), known.end(), f) == known.end()) known.push_back(f);
        if (found == nullptr && f->Has(cp)) found = f;
      }
    }
    if (found != nullptr) {
      g.by = found;
      g.index = FT_Get_Char_Index(found->ft_, cp);
      float em = 0;
      if (found->strike_ >= 0) {
        if (FT_Load_Glyph(found->ft_, g.index, FT_LOAD_COLOR) == 0) {
          em = static_cast<float>(found->ft_->glyph->advance.x) / 64 / found->strike_ppem_;
        }
      } else {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(found->ft_, g.index, FT_LOAD_NO_SCALE, &advance) == 0) {
          em = static_cast<float>(advance) / found->units_per_em_;
        }
      }
      g.advance = static_cast<std::int32_t>(std::lround(em * face.units_per_em_));
      return g;
    }
  }
  g.notation = true;
  g.advance = NotationAdvance(face, cp);
  return g;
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
  face->wish_ = WishOf(ft);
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
  Face::Glyph g;
  g.index = FT_Get_Char_Index(face.ft_, cp);
  g.by = &face;
  if (g.index == 0) {
    g = Resolve(face, cp);
  } else {
    FT_Fixed advance = 0;
    // Unscaled and unhinted, so widths add up exactly at every size.
    if (FT_Get_Advance(face.ft_, g.index, FT_LOAD_NO_SCALE, &advance) == 0) {
      g.advance = static_cast<std::int32_t>(advance);
    }
  }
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
    out.push_back({g.index, static_cast<float>(units) * scale, g.notation ? nullptr : g.by});
    units += g.advance;
  }
  return out;
}

std::vector<DrawnGlyph> TextEngine::Drawn(std::string_view text, const Face& face, float size) const {
  std::vector<DrawnGlyph> out;
  out.reserve(text.size());
  std::int64_t units = 0;
  const float scale = size / face.units_per_em_;
  for (size_t i = 0; i < text.size();) {
    const auto rune = vesk::text::DecodeRune(text, i);
    i += rune.len;
    const auto& g = GlyphOf(face, rune.cp);
    if (!g.notation) {
      out.push_back({g.by, g.index, static_cast<float>(units) * scale, false});
    } else {
      std::int64_t at = units;
      for (char c : CodePointNotation(rune.cp)) {
        const auto& letter = GlyphOf(face, static_cast<unsigned char>(c));
        if (!letter.notation) out.push_back({letter.by, letter.index, static_cast<float>(at) * scale, true});
        at += letter.advance;
      }
    }
    units += g.advance;
  }
  return out;
}

namespace {

// A picture of a fixed-size strike brought to the line's size: each pixel
// the mean of the source pixels it covers, premultiplied RGBA kept so.
GlyphImage Scaled(const FT_GlyphSlot slot, float factor) {
  const FT_Bitmap& bm = slot->bitmap;
  const int sw = static_cast<int>(bm.width), sh = static_cast<int>(bm.rows);
  GlyphImage out;
  out.colour = true;
  out.width = std::max(1, static_cast<int>(std::lround(sw * factor)));
  out.rows = std::max(1, static_cast<int>(std::lround(sh * factor)));
  out.left = static_cast<int>(std::lround(slot->bitmap_left * factor));
  out.top = static_cast<int>(std::lround(slot->bitmap_top * factor));
  out.coverage.assign(static_cast<size_t>(out.width) * out.rows * 4, 0);
  const float fx = static_cast<float>(sw) / out.width, fy = static_cast<float>(sh) / out.rows;
  for (int y = 0; y < out.rows; ++y) {
    const int y0 = static_cast<int>(y * fy), y1 = std::max(y0 + 1, std::min(sh, static_cast<int>((y + 1) * fy)));
    for (int x = 0; x < out.width; ++x) {
      const int x0 = static_cast<int>(x * fx), x1 = std::max(x0 + 1, std::min(sw, static_cast<int>((x + 1) * fx)));
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch;
        for (int sx = x0; sx < x1; ++sx) {
          const unsigned char* px = row + static_cast<std::ptrdiff_t>(sx) * 4;  // B, G, R, A
          sum[0] += px[2];
          sum[1] += px[1];
          sum[2] += px[0];
          sum[3] += px[3];
        }
      }
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      std::uint8_t* to = out.coverage.data() + (static_cast<size_t>(y) * out.width + x) * 4;
      for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>(sum[c] / n);
    }
  }
  return out;
}

}  // namespace

fault::Result<GlyphImage> TextEngine::Rasterize(const Face& face, unsigned glyph, float size, float shift) {
  auto* mutable_face = const_cast<Face*>(&face);
  const bool strike = face.strike_ >= 0;
  if (!strike && mutable_face->rendered_size_ != size) {
    if (FT_Error e = FT_Set_Char_Size(face.ft_, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72)) {
      return fault::Fail(FreeTypeFault("font " + face.name() + " cannot be sized", e));
    }
    mutable_face->rendered_size_ = size;
  }
  FT_Vector delta{static_cast<FT_Pos>(std::lround(shift * 64)), 0};
  if (!strike) FT_Set_Transform(face.ft_, nullptr, &delta);
  // Light hinting moves outlines only vertically, so the glyph keeps the
  // horizontal place the unhinted layout gave it. Colour only where the face
  // has colour glyphs, so the embedded faces draw as they always have.
  FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
  if (FT_HAS_COLOR(face.ft_)) flags |= FT_LOAD_COLOR;
  const FT_Error e = FT_Load_Glyph(face.ft_, glyph, flags);
  if (!strike) FT_Set_Transform(face.ft_, nullptr, nullptr);
  if (e) return fault::Fail(FreeTypeFault("glyph " + std::to_string(glyph) + " of " + face.name() + " cannot be drawn", e));
  const FT_GlyphSlot slot = face.ft_->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
    if (strike) return Scaled(slot, size / face.strike_ppem_);
    return Scaled(slot, 1);
  }
  GlyphImage out;
  out.width = static_cast<int>(bm.width);
  out.rows = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out.width; ++x) {
        out.coverage[static_cast<size_t>(y) * out.width + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
    } else {
      std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
  }
  return out;
}

}  // namespace vesk::toolkit
