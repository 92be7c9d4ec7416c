/*
 * Measures, lays out, shapes and rasterizes UTF-8 text through FreeType and ICU, with HarfBuzz
 * where it is compiled in. Plain code points take a quick path, one cached glyph at a time from
 * GlyphOf. The first code point that is not plain sends the whole text to Shape, or to ShapedWidth
 * when just its width is wanted; both keep results at a size of 1 and scale them afterwards. A
 * character the face lacks comes from a fallback face, else it is spelt out as <U+XXXX>. Const
 * methods fill these caches without a lock, so an engine serves one thread at a time.
 */
#include "internal/gui/toolkit/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#if VESK_TOOLKIT_HARFBUZZ
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

// FT_Error_String gives null when FreeType was built without its messages, so the number is put in
// regardless and the words are added when there are some.
fault::Error FreeTypeFault(const std::string& what, FT_Error code) {
  const char* why = FT_Error_String(code);
  return fault::New(fault::Kind::Runtime,
                    what + ": FreeType error " + std::to_string(code) + (why ? std::string(" (") + why + ")" : ""));
}

// What a fallback for this face should look like.
FaceWish WishOf(FT_Face ft) {
  FaceWish wish;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  // The OS/2 weight decides where that table exists, so a semi-bold face of 600 counts as bold
  // even if its style flag is unset. The flag is asked when the table is missing.
  wish.bold = os2 != nullptr ? os2->usWeightClass >= 600 : (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  wish.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  wish.monospace = FT_IS_FIXED_WIDTH(ft) != 0;
  return wish;
}

// Emoji that show as pictures unless asked otherwise want a colour face.
bool ShowsAsPicture(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION); }

// Key into ranges_: the four flags of the wish sit from bit 32 up and the block of 256 code points
// sits below. A bold monospace wish (1 + 4 = 5) for U+4E2D gives 0x50000004E, the same key as for
// U+4E00 to U+4EFF, so neighbours share one list of faces.
std::uint64_t RangeKey(const FaceWish& w, char32_t cp) {
  const unsigned bits = (w.bold ? 1u : 0u) | (w.italic ? 2u : 0u) | (w.monospace ? 4u : 0u) | (w.colour ? 8u : 0u);
  return (static_cast<std::uint64_t>(bits) << 32) | (cp >> 8);
}

// Whether a code point lays out as a glyph of its own, left to right, with
// nothing to join or to sit on: most of what is not a right-to-left script,
// a mark, a joiner or a part of an emoji sequence.
[[gnu::noinline]] bool PlainLookedUp(char32_t cp);

// The scripts most values are in answered in line, since every character a
// line is measured by passes here.
inline bool PlainCodePoint(char32_t cp) {
  // ASCII and Latin leave at this first test. The combining marks from U+0300 to U+036F fail the
  // next one, because they lie below 0x370.
  if (cp < 0x300) return true;
  // Greek, Cyrillic and Armenian but their marks: no lookup.
  if (cp < 0x590) return cp >= 0x370 && !(cp >= 0x483 && cp <= 0x489);
  return PlainLookedUp(cp);
}

bool PlainLookedUp(char32_t cp) {
  // The unified ideographs and the Hangul syllables: no lookup.
  if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3)) return true;
  // These classes ask for reordering or stacking, which a left-to-right sum of advances cannot
  // give. The isolates are among them, so a name wrapped by Isolated is no longer plain and takes
  // the shaped path.
  switch (u_charDirection(static_cast<UChar32>(cp))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_DIR_NON_SPACING_MARK:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
      return false;
    default:
      break;
  }
  // Catches what the direction lets through: joiners, spacing marks, conjoining jamo and the
  // regional indicators. U+1F1E6, for one, is left to right but must pair with its neighbour to
  // make a flag, so it is not plain.
  const int gcb = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK);
  if (gcb != U_GCB_OTHER && gcb != U_GCB_LV && gcb != U_GCB_LVT) return false;
  // Scripts that join with no mark between their letters.
  return !((cp >= 0x1800 && cp < 0x18B0) || (cp >= 0xA840 && cp < 0xA880));
}

// A text decoded once for the bidi and break iterators: its code points,
// where each begins in bytes and in UTF-16 units, and the code point of each
// unit.
struct Decoded {
  std::vector<char32_t> cps;
  std::vector<std::uint32_t> byte;  // one more than cps: the end
  std::vector<UChar> u16;
  std::vector<std::uint32_t> unit;  // one more than cps: the end
  std::vector<std::uint32_t> cp_of;  // per UTF-16 unit
};

// Offsets are kept in 32 bits, so a text must stay under 4 GiB. For "a" followed by U+1F600 the
// result is byte {0, 1, 5}, unit {0, 1, 3} and cp_of {0, 1, 1, 2}.
Decoded Decode(std::string_view text) {
  Decoded d;
  d.cps.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto r = vesk::text::DecodeRune(text, i);
    const auto n = static_cast<std::uint32_t>(d.cps.size());
    d.cps.push_back(r.cp);
    d.byte.push_back(static_cast<std::uint32_t>(i));
    d.unit.push_back(static_cast<std::uint32_t>(d.u16.size()));
    if (r.cp >= 0x10000) {
      // The surrogate pair, with the subtraction of 0x10000 folded into the constant 0xD7C0.
      // U+1F600 gives 0xD7C0 + 0x7D = 0xD83D here and 0xDC00 | 0x200 = 0xDE00 below.
      d.u16.push_back(static_cast<UChar>(0xD7C0 + (r.cp >> 10)));
      d.u16.push_back(static_cast<UChar>(0xDC00 | (r.cp & 0x3FF)));
      d.cp_of.push_back(n);
      d.cp_of.push_back(n);
    } else {
      d.u16.push_back(static_cast<UChar>(r.cp));
      d.cp_of.push_back(n);
    }
    i += static_cast<std::size_t>(r.len);
  }
  // The end entries let a caller take the last item's length as a difference. cp_of gets one too,
  // since ICU reports ends one past the last unit and these are looked up like other positions.
  d.byte.push_back(static_cast<std::uint32_t>(text.size()));
  d.unit.push_back(static_cast<std::uint32_t>(d.u16.size()));
  d.cp_of.push_back(static_cast<std::uint32_t>(d.cps.size()));
  return d;
}

// The grapheme clusters' starts, in code points, and the end.
std::vector<std::uint32_t> GraphemeStarts(const Decoded& d) {
  // Opened once per thread and kept, as opening an iterator is costly. It points into the caller's
  // UTF-16 text after setText, so it must be given a new text before each use.
  thread_local UBreakIterator* it = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    return U_SUCCESS(status) ? b : nullptr;
  }();
  std::vector<std::uint32_t> out;
  const auto n = static_cast<std::uint32_t>(d.cps.size());
  UErrorCode status = U_ZERO_ERROR;
  if (it != nullptr) ubrk_setText(it, d.u16.data(), static_cast<int32_t>(d.u16.size()), &status);
  if (it == nullptr || U_FAILURE(status)) {
    // Without a working iterator each code point is a cluster of its own, with the end still
    // included, so callers need no second case.
    for (std::uint32_t i = 0; i <= n; ++i) out.push_back(i);
    return out;
  }
  for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) {
    // Both halves of a surrogate pair map to one code point, and the comparison below keeps the
    // starts strictly rising.
    const std::uint32_t cp = d.cp_of[static_cast<std::size_t>(b)];
    if (out.empty() || out.back() < cp) out.push_back(cp);
  }
  // The result begins with 0 and ends with n. An empty text gives the single entry 0, so the size
  // less one is the number of clusters and cannot wrap below zero.
  if (out.empty() || out.front() != 0) out.insert(out.begin(), 0);
  if (out.back() != n) out.push_back(n);
  // An invalid byte read as U+FFFD next to a mark is still a cluster of its own.
  return out;
}

// The isolates the window puts around a name in a sentence of its own: they
// order the line and are nothing to see.
bool Isolate(char32_t cp) { return cp >= 0x2066 && cp <= 0x2069; }

// Joiners, variation selectors, tags and the keycap mark steer how a cluster is drawn. A face need
// not map them to be fit for the cluster, so ClusterFace does not ask for them.
bool Ignorable(char32_t cp) {
  return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0000 && cp <= 0xE0FFF) ||
         cp == 0x20E3;
}

// A cluster that wants a colour face: an emoji shown as a picture, asked to
// be one (U+FE0F), a flag, or one with a skin tone.
bool WantsPicture(const char32_t* cps, std::size_t n) {
  // Needs at least one code point. U+2764 alone is no picture, but U+2764 U+FE0F is one.
  bool picture = ShowsAsPicture(cps[0]) || (cps[0] >= 0x1F1E6 && cps[0] <= 0x1F1FF);
  for (std::size_t i = 1; i < n; ++i) {
    if (cps[i] == 0xFE0F || (cps[i] >= 0x1F3FB && cps[i] <= 0x1F3FF)) picture = true;
    // The request for text style wins over whatever was found before it: U+1F600 U+FE0E is drawn
    // as text although U+1F600 alone is a picture.
    if (cps[i] == 0xFE0E) return false;
  }
  return picture;
}

// With no candidates FindFace finds nothing, so characters the face lacks are spelt out as
// notations.
class NoFinder : public FallbackFinder {
 public:
  std::vector<FaceFile> Candidates(char32_t, const FaceWish&) override { return {}; }
};

// Offers the same files for whatever is asked, in the given order. Coverage is tested afterwards
// by FindFace, which takes the first face that has the character, so the order of the files is
// their priority.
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

// At least four hex digits: U+41 gives <U+0041>. The longest code point, <U+10FFFF>, takes 10
// characters and the closing zero, which fits the buffer.
std::string CodePointNotation(char32_t cp) {
  char out[16];
  std::snprintf(out, sizeof out, "<U+%04X>", static_cast<unsigned>(cp));
  return out;
}

// Index 0 is FreeType's answer for a character the face does not map.
bool Face::Has(char32_t cp) const { return FT_Get_Char_Index(ft_, cp) != 0; }

// True when the text can be laid out one glyph per code point from left to right; an empty text is
// plain. It ends at the first code point that is not, and relies on DecodeRune giving a length of
// at least 1 to move on.
bool PlainText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Asked of every piece of text a frame draws.
    i = vesk::text::SkipASCIIWords(text, i);
    if (i == text.size()) break;
    // The skip may stop at an ASCII byte, which is plain by itself and needs no decoding.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const auto r = vesk::text::DecodeRune(text, i);
    if (!PlainCodePoint(r.cp)) return false;
    i += static_cast<std::size_t>(r.len);
  }
  return true;
}

// Wraps a name that is not plain in U+2068 and U+2069, so its direction cannot reorder the
// sentence around it. The result is then 6 bytes longer, so offsets into the name do not hold for
// it.
std::string Isolated(std::string_view name) {
  if (PlainText(name)) return std::string(name);
  return "\u2068" + std::string(name) + "\u2069";
}

// Names are wrapped one by one before they are joined, which leaves the separators outside the
// isolates and keeps the list in its order.
std::string IsolatedList(std::span<const std::string> names) {
  std::vector<std::string> shown;
  shown.reserve(names.size());
  for (const auto& n : names) shown.push_back(Isolated(n));
  return fault::Listed(shown);
}

// Byte offsets where a caret may stand after each cluster; an empty text has none. "a" with U+00E9
// gives {1, 3}, while "e" with the mark U+0301 is one cluster and gives {3}.
std::vector<std::size_t> ClusterEnds(std::string_view text) {
  std::vector<std::size_t> out;
  if (PlainText(text)) {
    for (std::size_t i = 0; i < text.size();) {
      i += static_cast<std::size_t>(vesk::text::DecodeRune(text, i).len);
      out.push_back(i);
    }
    return out;
  }
  const Decoded d = Decode(text);
  const auto starts = GraphemeStarts(d);
  for (std::size_t g = 1; g < starts.size(); ++g) out.push_back(d.byte[starts[g]]);
  return out;
}

// Runs come in the order they are seen from left to right, with offsets in bytes of the text. A
// Hebrew word of two letters, a space and "ab" gives {5, 7, false} and then {0, 5, true}. An empty
// text gives one empty run, and a failure in ICU gives the whole text as one left-to-right run.
std::vector<DirectionRun> VisualRuns(std::string_view text) {
  if (PlainText(text)) return {{0, text.size(), false}};
  thread_local UBiDi* bidi = ubidi_open();
  const Decoded d = Decode(text);
  UErrorCode status = U_ZERO_ERROR;
  if (bidi != nullptr) {
    ubidi_setPara(bidi, d.u16.data(), static_cast<int32_t>(d.u16.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  }
  const int32_t count = bidi != nullptr && U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : -1;
  if (count < 0 || U_FAILURE(status)) return {{0, text.size(), false}};
  std::vector<DirectionRun> out;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &start, &length);
    const auto a = static_cast<std::size_t>(start), b = static_cast<std::size_t>(start + length);
    // ICU counts in UTF-16 units, so each end goes from unit to code point to byte. When b is the
    // end of the text, the extra entries of both tables answer it.
    out.push_back({d.byte[d.cp_of[a]], d.byte[d.cp_of[b]], dir == UBIDI_RTL});
  }
  return out;
}

// Lines shaped lately and what shaping them takes.
struct TextEngine::Shaped {
  // Positions are in ems, so one entry serves a line at whatever size it is drawn; callers
  // multiply by the size.
  std::vector<DrawnGlyph> glyphs;     // at a size of 1
  std::vector<TextCluster> clusters;  // at a size of 1
  std::vector<bool> notation;         // per cluster: spelt out
  // Also in ems: 2.5 is 40 at a size of 16.
  float width = 0;
  bool rtl = false;
};

struct TextEngine::Shaper {
  UBiDi* bidi = nullptr;
#if VESK_TOOLKIT_HARFBUZZ
  hb_buffer_t* buffer = nullptr;
#endif
  // Keyed by the bytes of the face's address followed by the text, so an entry means something
  // just as long as that face is open.
  std::unordered_map<std::string, Shaped> lines;
  std::size_t bytes = 0;  // of the lines' texts
  // A null face is kept as well: it records that the cluster has to be spelt out, and saves asking
  // the finder again.
  std::unordered_map<std::string, const Face*> cluster_faces;
  // Words measured lately, by face and text, and what measuring takes.
  std::unordered_map<std::string, float> words;
  // Working storage reused from call to call to spare allocations. WordWidth holds its key here
  // from look-up to insertion, so nothing it calls in between may write to it.
  std::string key;
  Shaped scratch;
  std::vector<Stretch> stretches;
  struct Point {
    std::uint32_t byte;
    const Face* by;
    int script;
  };
  std::vector<Point> points;
  Shaper() {
    bidi = ubidi_open();
#if VESK_TOOLKIT_HARFBUZZ
    buffer = hb_buffer_create();
#endif
  }
  ~Shaper() {
    if (bidi) ubidi_close(bidi);
#if VESK_TOOLKIT_HARFBUZZ
    hb_buffer_destroy(buffer);
#endif
  }
  // Drops whatever could name a face or a width that came from the former fallbacks. The bidi
  // object, the buffer and the working storage hold no such answers and stay.
  void Forget() {
    lines.clear();
    bytes = 0;
    cluster_faces.clear();
    words.clear();
  }
};

TextEngine::TextEngine() : shaper_(std::make_unique<Shaper>()) {}

fault::Result<std::unique_ptr<TextEngine>> TextEngine::Create() {
  std::unique_ptr<TextEngine> engine(new TextEngine());
  if (FT_Error e = FT_Init_FreeType(&engine->library_)) {
    // The destructor runs on this engine too, and must not close a library that did not open.
    engine->library_ = nullptr;
    return fault::Fail(FreeTypeFault("the text engine cannot start", e));
  }
  return engine;
}

TextEngine::~TextEngine() {
  shaper_.reset();
#if VESK_TOOLKIT_HARFBUZZ
  // The order matters: HarfBuzz fonts hold a reference to their FreeType face, so they go first,
  // then the faces, and last the library that owns them.
  for (auto& [name, face] : faces_) hb_font_destroy(face->hb_);
  for (auto& [name, face] : system_faces_) {
    // A null entry stands for a file that could not be opened.
    if (face) hb_font_destroy(face->hb_);
  }
#endif
  for (auto& [name, face] : faces_) FT_Done_Face(face->ft_);
  for (auto& [name, face] : system_faces_) {
    if (face) FT_Done_Face(face->ft_);
  }
  if (library_) FT_Done_FreeType(library_);
}

// System faces already opened stay open, so pointers to them remain good. What is emptied is which
// face was chosen for a character, and references from GlyphOf or Shape must not be kept across
// this call.
void TextEngine::SetFallbacks(std::unique_ptr<FallbackFinder> finder) {
  finder_ = std::move(finder);
  ranges_.clear();
  shaper_->Forget();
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
  // The empty entry is made before the file is tried, so each failing return below leaves a null
  // behind and that file is not opened again.
  std::unique_ptr<Face>& kept = system_faces_[key];
  FT_Face ft = nullptr;
  if (FT_New_Face(library_, file.path.c_str(), file.index, &ft) != 0) return nullptr;
  auto face = std::make_unique<Face>();
  face->name_ = key;
  face->ft_ = ft;
  if (FT_IS_SCALABLE(ft) && ft->units_per_EM > 0) {
    face->units_per_em_ = ft->units_per_EM;
    face->ascender_ = ft->ascender;
    // FreeType gives the descender as negative below the baseline; it is kept as a positive depth
    // so Metrics can add it.
    face->descender_ = -static_cast<float>(ft->descender);
  } else if (ft->num_fixed_sizes > 0) {
    // Pictures at fixed sizes (colour emoji): the largest strike, scaled
    // down to the line's size when drawn.
    int best = 0;
    // On equal sizes the earlier strike is kept.
    for (int i = 1; i < ft->num_fixed_sizes; ++i) {
      if (ft->available_sizes[i].y_ppem > ft->available_sizes[best].y_ppem) best = i;
    }
    if (FT_Select_Size(ft, best) != 0 || ft->available_sizes[best].y_ppem <= 0) {
      FT_Done_Face(ft);
      return nullptr;
    }
    face->strike_ = best;
    // y_ppem is in 64ths of a pixel: 8192 is a strike of 128 pixels per em. The strike selected
    // here stays selected, and the loading of glyphs elsewhere relies on that.
    face->strike_ppem_ = static_cast<float>(ft->available_sizes[best].y_ppem) / 64;
    // One unit of such a face is one pixel of its strike, so the divisions by units_per_em_ hold
    // for it too.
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

// Width of the notation in the face's units: in a face where each letter advances 600, <U+4E2D>
// takes 8 * 600 = 4800. It asks FreeType directly because GlyphOf would resolve a missing "<" to a
// notation of its own and come back here without end.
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
const Face* TextEngine::FindFace(const Face& face, char32_t cp, bool colour) const {
  // A face of fixed pictures is itself a fallback and gets none of its own.
  if (finder_ == nullptr || face.strike_ >= 0) return nullptr;
  FaceWish wish = face.wish_;
  wish.colour = colour;
  // Faces already offered for this wish and block are tried before the finder is asked. The colour
  // flag is part of the key, so faces for pictures and for text are kept in separate lists.
  std::vector<const Face*>& known = ranges_[RangeKey(wish, cp)];
  for (const Face* f : known) {
    if (f->Has(cp)) return f;
  }
  const Face* found = nullptr;
  for (const FaceFile& file : finder_->Candidates(cp, wish)) {
    const Face* f = OpenSystemFace(file);
    if (f == nullptr || f == &face) continue;
    // Candidates are remembered even after one has matched, so a neighbouring character that the
    // match lacks may be found without asking again. The result is still the first that has this
    // character, in the finder's order.
    if (std::find(known.begin(), known.end(), f) == known.end()) known.push_back(f);
    if (found == nullptr && f->Has(cp)) found = f;
  }
  return found;
}

// Called by GlyphOf for a character the face does not map. The advance goes through ems, because
// the face found may count in other units: 1024 of 2048 units is 0.5 em, or 500 in a face of 1000.
Face::Glyph TextEngine::Resolve(const Face& face, char32_t cp) const {
  Face::Glyph g;
  g.by = &face;
  {
    const Face* found = FindFace(face, cp, ShowsAsPicture(cp));
    if (found != nullptr) {
      g.by = found;
      g.index = FT_Get_Char_Index(found->ft_, cp);
      float em = 0;
      if (found->strike_ >= 0) {
        if (FT_Load_Glyph(found->ft_, g.index, FT_LOAD_COLOR) == 0) {
          // The loaded advance is in 64ths of a pixel of the strike: 10240 / 64 / 128 gives 1.25
          // em. If loading fails the advance stays 0.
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
  // Faces are known by name, so a second font under the same name gets the face of the first and
  // its bytes are not read.
  if (auto it = faces_.find(font.name); it != faces_.end()) return it->second.get();
  FT_Face ft = nullptr;
  // FreeType reads from this memory for as long as the face is open and makes no copy, so the
  // font's bytes must outlive the engine.
  if (FT_Error e = FT_New_Memory_Face(library_, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &ft)) {
    return fault::Fail(FreeTypeFault("font " + font.name + " cannot be read", e));
  }
  // Layout divides by the units per em, so a face without an outline scale is refused here rather
  // than tested for later.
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
  // No line gap is added. With 1000 units per em, an ascender of 800 and a depth of 200, a size of
  // 16 gives 12.8 + 3.2 = 16.
  m.line_height = (face.ascender_ + face.descender_) * scale;
  return m;
}

// ASCII is kept in an array and the rest in a map, both filled on first use. The advance is in the
// face's units even when the glyph comes from another face, so sums over a line need no
// conversion.
const Face::Glyph& TextEngine::GlyphOf(const Face& face, char32_t cp) const {
  if (cp < 128 && face.ascii_known_[cp]) return face.ascii_[cp];
  auto it = face.glyphs_.find(cp);
  if (it != face.glyphs_.end()) return it->second;
  Face::Glyph g;
  g.index = FT_Get_Char_Index(face.ft_, cp);
  g.by = &face;
  if (g.index == 0) {
    // The index in the answer belongs to the face in by, which need not be the one asked.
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

// Adds up whole units and scales once at the end, so no rounding gathers along the line: advances
// of 500 and 600 at a size of 20 with 1000 units give 1100 * 20 / 1000 = 22. An empty text has no
// width but still a line's height.
Size TextEngine::Measure(std::string_view text, const Face& face, float size) const {
  std::int64_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto rune = vesk::text::DecodeRune(text, i);
    if (rune.cp >= 0x80 && !PlainCodePoint(rune.cp)) {
      // The sum so far is dropped and the whole text measured again, since the character met here
      // may change how earlier ones are drawn.
      return {ShapedWidth(text, face) * size, Metrics(face, size).line_height};
    }
    i += rune.len;
    units += GlyphOf(face, rune.cp).advance;
  }
  return {static_cast<float>(units) * size / face.units_per_em_, Metrics(face, size).line_height};
}

// One entry per code point in the order of the text, for finding places rather than for drawing. A
// null face marks a code point that is spelt out.
std::vector<PlacedGlyph> TextEngine::Layout(std::string_view text, const Face& face, float size) const {
  std::vector<PlacedGlyph> out;
  out.reserve(text.size());
  std::int64_t units = 0;
  const float scale = size / face.units_per_em_;
  for (size_t i = 0; i < text.size();) {
    const auto rune = vesk::text::DecodeRune(text, i);
    if (rune.cp >= 0x80 && !PlainCodePoint(rune.cp)) {
      out.clear();
      const Shaped& shaped = Shape(text, face);
      for (std::size_t g = 0; g < shaped.clusters.size(); ++g) {
        const TextCluster& c = shaped.clusters[g];
        // All code points of a cluster get the cluster's place in text order, and the glyph index
        // is 0: shaping does not keep one glyph for each code point.
        for (std::uint32_t k = 0; k < c.cps; ++k) out.push_back({0, c.pen * size, shaped.notation[g] ? nullptr : &face});
      }
      return out;
    }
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
    if (rune.cp >= 0x80 && !PlainCodePoint(rune.cp)) {
      out.clear();
      // Each glyph is copied before scaling, because the cached line must stay at a size of 1.
      for (DrawnGlyph g : Shape(text, face).glyphs) {
        g.x *= size;
        g.y *= size;
        out.push_back(g);
      }
      return out;
    }
    i += rune.len;
    const auto& g = GlyphOf(face, rune.cp);
    if (!g.notation) {
      out.push_back({g.by, g.index, static_cast<float>(units) * scale, false});
    } else {
      // The letters are placed from a counter of their own, while the line moves on by the advance
      // of the whole notation. A letter the face and its fallbacks lack is left out, but its room
      // is kept.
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

LineClusters TextEngine::Clusters(std::string_view text, const Face& face, float size) const {
  LineClusters out;
  if (PlainText(text)) {
    std::int64_t units = 0;
    const float scale = size / face.units_per_em_;
    std::uint32_t cp = 0;
    for (size_t i = 0; i < text.size(); ++cp) {
      const auto rune = vesk::text::DecodeRune(text, i);
      const auto& g = GlyphOf(face, rune.cp);
      // Both edges come from the running sum of units, so the right edge of one cluster equals the
      // left edge of the next exactly, with no gaps between them.
      const float x0 = static_cast<float>(units) * scale;
      units += g.advance;
      const float x1 = static_cast<float>(units) * scale;
      out.clusters.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(rune.len), cp, 1, x0, x1, x0,
                              false});
      i += static_cast<size_t>(rune.len);
    }
    out.width = static_cast<float>(units) * scale;
    return out;
  }
  const Shaped& shaped = Shape(text, face);
  // A copy, so that scaling the edges leaves the cached line as it is.
  out.clusters = shaped.clusters;
  for (auto& c : out.clusters) {
    c.x0 *= size;
    c.x1 *= size;
    c.pen *= size;
  }
  out.width = shaped.width * size;
  out.rtl = shaped.rtl;
  return out;
}

const Face* TextEngine::ClusterFace(const Face& face, const char32_t* cps, std::size_t n) const {
  // A lone code point that is no picture: the face the quick way finds.
  if (n == 1 && !WantsPicture(cps, 1)) {
    const auto& g = GlyphOf(face, cps[0]);
    return g.notation ? nullptr : g.by;
  }
  std::string key(reinterpret_cast<const char*>(&face), sizeof(&face));
  key.append(reinterpret_cast<const char*>(cps), n * sizeof(char32_t));
  if (auto it = shaper_->cluster_faces.find(key); it != shaper_->cluster_faces.end()) return it->second;
  // Starts at 1, so it speaks of the marks alone; whether the face has the base character must be
  // settled apart, as is done for the other face below.
  auto has_all = [&](const Face* f) {
    for (std::size_t i = 1; i < n; ++i) {
      if (!Ignorable(cps[i]) && !f->Has(cps[i])) return false;
    }
    return true;
  };
  const Face* found = nullptr;
  // A colour face comes first here even if the line's own face has the character. If none is
  // found, the ordinary choice follows.
  if (WantsPicture(cps, n)) found = FindFace(face, cps[0], true);
  if (found == nullptr) {
    const auto& g = GlyphOf(face, cps[0]);
    if (!g.notation) found = g.by;
  }
  // A letter with a mark its face lacks: a face that has both, if any.
  if (found != nullptr && !has_all(found)) {
    for (std::size_t i = 1; i < n; ++i) {
      if (Ignorable(cps[i]) || found->Has(cps[i])) continue;
      // One look-up is enough, since a face fit for the cluster must have the first missing mark
      // too. If the face that comes back lacks the base or another mark, the earlier choice
      // stands.
      const Face* other = FindFace(face, cps[i], false);
      if (other != nullptr && other->Has(cps[0]) && has_all(other)) found = other;
      break;
    }
  }
  shaper_->cluster_faces.emplace(std::move(key), found);
  return found;
}

// Turns a line into placed glyphs and clusters at a size of 1: clusters, then levels, scripts and
// faces, then runs put in visual order and drawn from left to right. The reference lasts until a
// later call finds the cache full and clears it, or until SetFallbacks, so use or copy it before
// shaping again.
const TextEngine::Shaped& TextEngine::Shape(std::string_view text, const Face& face) const {
  std::string key(reinterpret_cast<const char*>(&face), sizeof(&face));
  key.append(text);
  if (auto it = shaper_->lines.find(key); it != shaper_->lines.end()) return it->second;
  // Kept small: a window shows a few hundred lines at once.
  if (shaper_->lines.size() >= 4096 || shaper_->bytes > (4u << 20)) {
    shaper_->lines.clear();
    shaper_->bytes = 0;
  }
  shaper_->bytes += key.size();
  Shaped out;
  const Decoded d = Decode(text);
  const auto starts = GraphemeStarts(d);
  const std::size_t clusters = starts.size() - 1;
  const std::size_t n = d.cps.size();

  // Levels by the bidirectional algorithm, the paragraph's from its first
  // strong character.
  std::vector<UBiDiLevel> level(n, 0);
  if (shaper_->bidi != nullptr && n > 0) {
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(shaper_->bidi, d.u16.data(), static_cast<int32_t>(d.u16.size()), UBIDI_DEFAULT_LTR, nullptr,
                  &status);
    const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(shaper_->bidi, &status) : nullptr;
    if (levels != nullptr && U_SUCCESS(status)) {
      // ICU gives one level per UTF-16 unit; the first unit of a code point speaks for it. If ICU
      // fails, the levels stay 0 and the line reads from left to right.
      for (std::size_t i = 0; i < n; ++i) level[i] = levels[d.unit[i]];
      out.rtl = (ubidi_getParaLevel(shaper_->bidi) & 1) != 0;
    }
  }

  // Runs of clusters of one level, one script and one face.
  struct Run {
    std::size_t from, to;  // clusters
    UBiDiLevel level;
    int script;
    const Face* by;
  };
  std::vector<int> script(clusters, USCRIPT_COMMON);
  std::vector<const Face*> by(clusters, nullptr);
  std::vector<bool> unseen(clusters, false);
  int last = USCRIPT_INVALID_CODE;
  for (std::size_t g = 0; g < clusters; ++g) {
    UErrorCode status = U_ZERO_ERROR;
    int sc = uscript_getScript(static_cast<UChar32>(d.cps[starts[g]]), &status);
    // Digits, spaces and punctuation belong to no one script and take that of the text before
    // them, so they do not cut a run in two.
    if (U_FAILURE(status) || sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED || sc == USCRIPT_UNKNOWN) sc = last;
    script[g] = sc;
    if (sc != USCRIPT_INVALID_CODE) last = sc;
    // Isolates have done their work once the levels are known. They get no face but are told apart
    // from missing characters, or they would be spelt out.
    unseen[g] = starts[g + 1] - starts[g] == 1 && Isolate(d.cps[starts[g]]);
    by[g] = unseen[g] ? nullptr : ClusterFace(face, d.cps.data() + starts[g], starts[g + 1] - starts[g]);
  }
  // Common characters before the first of a script take that script.
  for (std::size_t g = clusters; g-- > 0;) {
    if (script[g] == USCRIPT_INVALID_CODE) script[g] = g + 1 < clusters ? script[g + 1] : USCRIPT_COMMON;
  }
  if (clusters > 0 && script[clusters - 1] == USCRIPT_INVALID_CODE) script[clusters - 1] = USCRIPT_COMMON;
  std::vector<Run> runs;
  for (std::size_t g = 0; g < clusters; ++g) {
    const UBiDiLevel lv = level[starts[g]];
    if (!runs.empty() && runs.back().level == lv && runs.back().script == script[g] && runs.back().by == by[g]) {
      runs.back().to = g + 1;
    } else {
      runs.push_back({g, g + 1, lv, script[g], by[g]});
    }
  }
  // Visual order: from the highest level down to the lowest odd one, each
  // stretch of runs at that level or above reversed.
  UBiDiLevel highest = 0, lowest_odd = UBIDI_MAX_EXPLICIT_LEVEL + 2;
  for (const Run& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level & 1) lowest_odd = std::min(lowest_odd, r.level);
  }
  // Runs A B C D at levels 0 1 2 1: at level 2 C is reversed alone, at level 1 the stretch B C D
  // becomes D C B, and the line reads A D C B. The order of clusters inside a run is left to the
  // drawing below.
  for (int lv = highest; lv >= lowest_odd && lv > 0; --lv) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < lv) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= lv) ++j;
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      i = j;
    }
  }

  out.clusters.resize(clusters);
  out.notation.resize(clusters);
  for (std::size_t g = 0; g < clusters; ++g) {
    out.notation[g] = by[g] == nullptr && !unseen[g];
    TextCluster& c = out.clusters[g];
    c.byte = d.byte[starts[g]];
    c.bytes = d.byte[starts[g + 1]] - c.byte;
    c.cp = starts[g];
    c.cps = starts[g + 1] - starts[g];
    c.rtl = (level[starts[g]] & 1) != 0;
    // Edges begin inside out so the first stretch sets both. A cluster still inside out after its
    // run was given no stretch.
    c.x0 = std::numeric_limits<float>::infinity();
    c.x1 = -std::numeric_limits<float>::infinity();
  }
  // The cluster of a byte of the text.
  auto cluster_at = [&](std::uint32_t byte) {
    // Halves the range while cluster lo begins at or before the byte and hi, if within the line,
    // begins after it. A byte in the middle of a cluster thus finds that cluster.
    std::size_t lo = 0, hi = clusters;
    while (hi - lo > 1) {
      const std::size_t mid = (lo + hi) / 2;
      if (out.clusters[mid].byte <= byte) lo = mid; else hi = mid;
    }
    return lo;
  };
  // A stretch drawn as one (a ligature, a glyph with its marks) shared out
  // among the clusters it stands for, the first in the text's direction.
  auto spread = [&](std::uint32_t from, std::uint32_t to, float x0, float x1, bool rtl) {
    const std::size_t a = cluster_at(from);
    std::size_t b = a + 1;
    while (b < clusters && out.clusters[b].byte < to) ++b;
    // At least one cluster is counted, so the division holds. A ligature from 1.0 to 1.6 over two
    // clusters gives the first 1.0 to 1.3; in a right-to-left run the first gets 1.3 to 1.6.
    const float share = (x1 - x0) / static_cast<float>(b - a);
    for (std::size_t g = a; g < b; ++g) {
      const float k = static_cast<float>(rtl ? b - 1 - g : g - a);
      TextCluster& c = out.clusters[g];
      // Widened rather than set, because a cluster may be drawn by several stretches.
      c.x0 = std::min(c.x0, x0 + k * share);
      c.x1 = std::max(c.x1, x0 + (k + 1) * share);
    }
  };

  float pen = 0;
  for (const Run& run : runs) {
    const bool rtl = (run.level & 1) != 0;
    const float start = pen;
    if (run.by == nullptr) {
      // Written out as notations, in the line's face.
      const float scale = 1 / face.units_per_em_;
      for (std::size_t k = run.from; k < run.to; ++k) {
        // In a right-to-left run the clusters are taken from the last: for clusters 3 to 5 the
        // order is 5, 4, 3. The letters inside a notation still go from left to right.
        const std::size_t g = rtl ? run.to - 1 - (k - run.from) : k;
        const float x0 = pen;
        // An unseen isolate can share a run with missing characters, as neither has a face. It
        // draws nothing and ends with no width.
        for (std::uint32_t i = starts[g]; i < starts[g + 1] && !unseen[g]; ++i) {
          std::int64_t at = 0;
          for (char ch : CodePointNotation(d.cps[i])) {
            const auto& letter = GlyphOf(face, static_cast<unsigned char>(ch));
            if (!letter.notation) {
              out.glyphs.push_back({letter.by, letter.index, pen + static_cast<float>(at) * scale, true, 0});
            }
            at += letter.advance;
          }
          pen += static_cast<float>(at) * scale;
        }
        spread(d.byte[starts[g]], d.byte[starts[g + 1]], x0, pen, rtl);
      }
    } else {
      std::vector<Stretch> stretches;
      // Offsets are given into the whole line, and pen is moved on to the right edge of the run.
      ShapeRun(out, stretches, text, *run.by, d.byte[starts[run.from]], d.byte[starts[run.to]], rtl, run.script, pen);
      for (const Stretch& s : stretches) spread(s.from, s.to, s.x0, s.x1, rtl);
    }
    // Clusters the run drew nothing for stand at its start.
    for (std::size_t g = run.from; g < run.to; ++g) {
      TextCluster& c = out.clusters[g];
      // The start of a right-to-left run is its right edge, hence pen. This also takes the
      // infinities away before widths are summed below.
      if (c.x0 > c.x1) c.x0 = c.x1 = rtl ? pen : start;
    }
  }
  out.width = pen;
  float logical = 0;
  for (TextCluster& c : out.clusters) {
    // The distance in the order of the text, unlike x0, which is the place on screen. Widths of
    // 0.5 and 0.6 give pens 0 and 0.5 in whichever direction the clusters are drawn.
    c.pen = logical;
    logical += c.x1 - c.x0;
  }
  return shaper_->lines.emplace(std::move(key), std::move(out)).first->second;
}

// A line's width as the sum of its words' and spaces': nothing joins across
// a space (a face's kerning pair with a space aside), so each word is shaped
// alone and kept, and a column of values that share their words costs little.
float TextEngine::ShapedWidth(std::string_view text, const Face& face) const {
  const float space = static_cast<float>(GlyphOf(face, ' ').advance) / face.units_per_em_;
  float width = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      width += space;
      ++i;
      continue;
    }
    // Just U+0020 parts words; a tab or another kind of space stays inside one.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    i = end;
    // A word of the face's own glyphs that shaping leaves as they are (digits,
    // most often): its advances, with no look-up.
    std::int64_t units = 0;
    bool quick = true;
    for (std::size_t k = 0; k < word.size() && quick;) {
      const auto r = vesk::text::DecodeRune(word, k);
      k += static_cast<std::size_t>(r.len);
      const auto& g = GlyphOf(face, r.cp);
      // The fraction slash U+2044 is left out because HarfBuzz turns on fraction forms around it
      // by itself, and those are not among the features Unshaped looks at. The glyph must also be
      // the face's own, since Unshaped is asked about this face.
      quick = (r.cp < 0x80 || (PlainCodePoint(r.cp) && r.cp != 0x2044)) && g.by == &face && !g.notation &&
              Unshaped(face, g.index);
      units += g.advance;
    }
    // When the loop above stopped early, units holds part of the word and is not used.
    width += quick ? static_cast<float>(units) / face.units_per_em_ : WordWidth(word, face);
  }
  return width;
}

float TextEngine::WordWidth(std::string_view word, const Face& face) const {
  Shaper& sh = *shaper_;
  std::string& key = sh.key;
  key.assign(reinterpret_cast<const char*>(&face), sizeof(&face));
  key.append(word);
  if (auto it = sh.words.find(key); it != sh.words.end()) return it->second;
  // Cleared whole when full, as the lines are.
  if (sh.words.size() >= 65536) sh.words.clear();
  float width = 0;
  if (!PlainText(word)) {
    width = Shape(word, face).width;
  } else {
    // One glyph a code point: runs of one face and one script, shaped as the
    // whole line shapes them (the face's kerning and ligatures kept).
    auto& points = sh.points;
    points.clear();
    int last = USCRIPT_INVALID_CODE;
    for (std::size_t i = 0; i < word.size();) {
      const auto r = vesk::text::DecodeRune(word, i);
      const auto& g = GlyphOf(face, r.cp);
      UErrorCode status = U_ZERO_ERROR;
      int sc = uscript_getScript(static_cast<UChar32>(r.cp), &status);
      if (U_FAILURE(status) || sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED || sc == USCRIPT_UNKNOWN) sc = last;
      if (sc != USCRIPT_INVALID_CODE) last = sc;
      points.push_back({static_cast<std::uint32_t>(i), g.notation ? nullptr : g.by, sc});
      i += static_cast<std::size_t>(r.len);
    }
    // Goes backwards, so leading digits or signs take the script that follows them. A word with no
    // script of its own becomes common.
    for (std::size_t k = points.size(); k-- > 0;) {
      if (points[k].script == USCRIPT_INVALID_CODE) {
        points[k].script = k + 1 < points.size() ? points[k + 1].script : USCRIPT_COMMON;
      }
    }
    for (std::size_t k = 0; k < points.size();) {
      std::size_t e = k + 1;
      while (e < points.size() && points[e].by == points[k].by && points[e].script == points[k].script) ++e;
      // Runs are cut in bytes of the word, which is how ShapeRun takes them; the last ends with
      // the word.
      const std::size_t from = points[k].byte, to = e < points.size() ? points[e].byte : word.size();
      if (points[k].by == nullptr) {
        for (std::size_t i = from; i < to;) {
          const auto r = vesk::text::DecodeRune(word, i);
          width += static_cast<float>(GlyphOf(face, r.cp).advance) / face.units_per_em_;
          i += static_cast<std::size_t>(r.len);
        }
      } else {
        // ShapeRun appends, so both are emptied first. Its glyphs are thrown away; the distance
        // pen has moved is what counts.
        sh.scratch.glyphs.clear();
        sh.stretches.clear();
        float pen = 0;
        ShapeRun(sh.scratch, sh.stretches, word, *points[k].by, from, to, false, points[k].script, pen);
        width += pen;
      }
      k = e;
    }
  }
  sh.words.emplace(key, width);
  return width;
}

#if VESK_TOOLKIT_HARFBUZZ
void TextEngine::OpenShaping(const Face& by) const {
  if (by.hb_ != nullptr) return;
  // Made on first use and kept with the face. The HarfBuzz face takes its own reference to the
  // FreeType face, so the latter outlives it.
  hb_face_t* hf = hb_ft_face_create_referenced(by.ft_);
  by.hb_upem_ = static_cast<float>(hb_face_get_upem(hf));
  by.hb_ = hb_font_create(hf);
  // The font holds a reference of its own, so this gives up just the one from creation.
  hb_face_destroy(hf);
  // Unscaled, as the quick way measures: positions in the face's units.
  const int upem = static_cast<int>(by.hb_upem_);
  hb_font_set_scale(by.hb_, upem, upem);
  // Advances are read from the font's tables and not through FreeType, so the size Rasterize sets
  // on the same face has no bearing on them.
  hb_ot_font_set_funcs(by.hb_);
}

// Tells whether shaping leaves a glyph and its advance as they are, so that ShapedWidth may sum
// advances. The answers for the whole face are worked out at the first call and kept as one flag
// per glyph.
bool TextEngine::Unshaped(const Face& face, unsigned glyph) const {
  if (!face.unshaped_known_) {
    face.unshaped_known_ = true;
    OpenShaping(face);
    hb_face_t* hf = hb_font_get_face(face.hb_);
    const unsigned count = hb_face_get_glyph_count(hf);
    // Kerning or forms of the older tables: every glyph may change.
    bool older = false;
    for (const hb_tag_t t : {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'),
                             HB_TAG('k', 'e', 'r', 'x'), HB_TAG('t', 'r', 'a', 'k')}) {
      hb_blob_t* blob = hb_face_reference_table(hf, t);
      older = older || hb_blob_get_length(blob) > 0;
      hb_blob_destroy(blob);
    }
    // Any of the tables above settles it: no glyph is then held to be unchanged, and words go
    // through the shaper.
    face.unshaped_.assign(count, !older);
    if (!older) {
      // The features shaping turns on by itself, for any script.
      static const hb_tag_t features[] = {
          HB_TAG('a', 'b', 'v', 'f'), HB_TAG('a', 'b', 'v', 'm'), HB_TAG('a', 'b', 'v', 's'), HB_TAG('a', 'k', 'h', 'n'),
          HB_TAG('b', 'l', 'w', 'f'), HB_TAG('b', 'l', 'w', 'm'), HB_TAG('b', 'l', 'w', 's'), HB_TAG('c', 'a', 'l', 't'),
          HB_TAG('c', 'c', 'm', 'p'), HB_TAG('c', 'f', 'a', 'r'), HB_TAG('c', 'j', 'c', 't'), HB_TAG('c', 'l', 'i', 'g'),
          HB_TAG('c', 'u', 'r', 's'), HB_TAG('d', 'i', 's', 't'), HB_TAG('f', 'i', 'n', '2'), HB_TAG('f', 'i', 'n', '3'),
          HB_TAG('f', 'i', 'n', 'a'), HB_TAG('h', 'a', 'l', 'f'), HB_TAG('h', 'a', 'l', 'n'), HB_TAG('i', 'n', 'i', 't'),
          HB_TAG('i', 's', 'o', 'l'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('l', 'i', 'g', 'a'), HB_TAG('l', 'j', 'm', 'o'),
          HB_TAG('l', 'o', 'c', 'l'), HB_TAG('l', 't', 'r', 'a'), HB_TAG('l', 't', 'r', 'm'), HB_TAG('m', 'a', 'r', 'k'),
          HB_TAG('m', 'e', 'd', '2'), HB_TAG('m', 'e', 'd', 'i'), HB_TAG('m', 'k', 'm', 'k'), HB_TAG('m', 's', 'e', 't'),
          HB_TAG('n', 'u', 'k', 't'), HB_TAG('p', 'r', 'e', 'f'), HB_TAG('p', 'r', 'e', 's'), HB_TAG('p', 's', 't', 'f'),
          HB_TAG('p', 's', 't', 's'), HB_TAG('r', 'a', 'n', 'd'), HB_TAG('r', 'c', 'l', 't'), HB_TAG('r', 'k', 'r', 'f'),
          HB_TAG('r', 'l', 'i', 'g'), HB_TAG('r', 'p', 'h', 'f'), HB_TAG('r', 't', 'l', 'a'), HB_TAG('r', 't', 'l', 'm'),
          HB_TAG('r', 'v', 'r', 'n'), HB_TAG('s', 't', 'c', 'h'), HB_TAG('t', 'j', 'm', 'o'), HB_TAG('v', 'a', 't', 'u'),
          HB_TAG('v', 'j', 'm', 'o'), HB_TAG_NONE};
      hb_set_t* lookups = hb_set_create();
      hb_set_t* touched = hb_set_create();
      for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
        hb_set_clear(lookups);
        // Null for the scripts and the languages means all of them, so the answer holds whatever
        // script a run is later given.
        hb_ot_layout_collect_lookups(hf, table, nullptr, nullptr, features, lookups);
        for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);) {
          // Glyphs that merely stand before or after a match go into the same set as those
          // matched, since their presence can change a neighbour. Glyphs that a lookup produces
          // are not asked for.
          hb_ot_layout_lookup_collect_glyphs(hf, table, l, touched, touched, touched, nullptr);
        }
      }
      for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(touched, &g);) {
        // A lookup may name glyphs beyond the number the face has.
        if (g < count) face.unshaped_[g] = false;
      }
      hb_set_destroy(touched);
      hb_set_destroy(lookups);
    }
  }
  return glyph < face.unshaped_.size() && face.unshaped_[glyph];
}

void TextEngine::ShapeRun(Shaped& out, std::vector<Stretch>& stretches, std::string_view text, const Face& by,
                          std::size_t from, std::size_t to, bool rtl, int script, float& pen) const {
  OpenShaping(by);
  hb_buffer_t* buf = shaper_->buffer;
  // This also resets direction, script and language, so they are set again below for each run.
  hb_buffer_clear_contents(buf);
  // The whole text is passed with the run marked inside it, so that letters at the edges of the
  // run can join with what lies beyond. Cluster values then count bytes from the start of the
  // text.
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(from),
                     static_cast<int>(to - from));
  hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // ICU's four-letter name, such as Hebr, is the tag HarfBuzz reads.
  const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
  hb_buffer_set_script(buf, name != nullptr ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON);
  hb_buffer_set_language(buf, hb_language_get_default());
  hb_shape(by.hb_, buf, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  const float unit = by.hb_upem_ > 0 ? 1 / by.hb_upem_ : 0;
  // Where each cluster of the run ends: the next cluster up, in bytes.
  std::vector<std::uint32_t> values(count);
  for (unsigned i = 0; i < count; ++i) values[i] = info[i].cluster;
  // Glyphs come from left to right, so a right-to-left run has falling cluster values. Values 4,
  // 2, 0 with the run ending at 6 sort to 0, 2, 4, and the ends are 2, 4 and 6.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  auto end_of = [&](std::uint32_t c) {
    auto it = std::upper_bound(values.begin(), values.end(), c);
    return it == values.end() ? static_cast<std::uint32_t>(to) : *it;
  };
  for (unsigned i = 0; i < count;) {
    const std::uint32_t c = info[i].cluster;
    const float x0 = pen;
    // Glyphs of one cluster stand together and make one stretch, such as a letter with its marks.
    // Offsets move a single glyph, advances move the pen.
    for (; i < count && info[i].cluster == c; ++i) {
      out.glyphs.push_back({&by, info[i].codepoint, pen + static_cast<float>(pos[i].x_offset) * unit, false,
                            static_cast<float>(pos[i].y_offset) * unit});
      pen += static_cast<float>(pos[i].x_advance) * unit;
    }
    stretches.push_back({c, end_of(c), x0, pen});
  }
}
#else
void TextEngine::OpenShaping(const Face&) const {}
// With no shaper nothing changes a glyph, so plain words of the face's own glyphs are measured by
// their advances.
bool TextEngine::Unshaped(const Face&, unsigned) const { return true; }

// Without a shaper: each code point its own glyph, a right-to-left run's
// clusters from the right and its brackets mirrored.
void TextEngine::ShapeRun(Shaped& out, std::vector<Stretch>& stretches, std::string_view text, const Face& by,
                          std::size_t from, std::size_t to, bool rtl, int, float& pen) const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cps;  // byte, length
  for (std::size_t i = from; i < to;) {
    const auto r = vesk::text::DecodeRune(text, i);
    cps.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(r.len)});
    i += static_cast<std::size_t>(r.len);
  }
  // The pen moves to the right in both directions, so the last code point has to be drawn first.
  if (rtl) std::reverse(cps.begin(), cps.end());
  for (const auto& [at, len] : cps) {
    char32_t cp = vesk::text::DecodeRune(text, at).cp;
    if (rtl) cp = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(cp)));
    const unsigned index = FT_Get_Char_Index(by.ft_, cp);
    float em = 0;
    if (by.strike_ >= 0) {
      if (FT_Load_Glyph(by.ft_, index, FT_LOAD_COLOR) == 0) {
        // The same measure as in Resolve: 64ths of a pixel, brought to ems by the size of the
        // strike.
        em = static_cast<float>(by.ft_->glyph->advance.x) / 64 / by.strike_ppem_;
      }
    } else {
      FT_Fixed advance = 0;
      if (FT_Get_Advance(by.ft_, index, FT_LOAD_NO_SCALE, &advance) == 0) {
        em = static_cast<float>(advance) / by.units_per_em_;
      }
    }
    out.glyphs.push_back({&by, index, pen, false, 0});
    // One stretch per code point; a cluster of several is put together again when Shape widens its
    // edges.
    stretches.push_back({at, at + len, pen, pen + em});
    pen += em;
  }
}
#endif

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
  // Source pixels per drawn pixel. A strike of 136 by 128 at a factor of 0.125 becomes 17 by 16,
  // and each drawn pixel is the mean of 8 by 8.
  const float fx = static_cast<float>(sw) / out.width, fy = static_cast<float>(sh) / out.rows;
  for (int y = 0; y < out.rows; ++y) {
    // At least one source row is taken, and likewise one column below, so the count divided by is
    // not 0. When a picture is enlarged, source pixels are repeated.
    const int y0 = static_cast<int>(y * fy), y1 = std::max(y0 + 1, std::min(sh, static_cast<int>((y + 1) * fy)));
    for (int x = 0; x < out.width; ++x) {
      const int x0 = static_cast<int>(x * fx), x1 = std::max(x0 + 1, std::min(sw, static_cast<int>((x + 1) * fx)));
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch;
        for (int sx = x0; sx < x1; ++sx) {
          const unsigned char* px = row + static_cast<std::ptrdiff_t>(sx) * 4;  // B, G, R, A
          // FreeType stores blue first, so the first and third bytes trade places on the way to
          // RGBA.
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

// Draws one glyph at a size in pixels, moved right by a fraction of a pixel. The image copies the
// pixels, since the glyph slot belongs to the face and is overwritten by the next load.
fault::Result<GlyphImage> TextEngine::Rasterize(const Face& face, unsigned glyph, float size, float shift) {
  auto* mutable_face = const_cast<Face*>(&face);
  const bool strike = face.strike_ >= 0;
  if (!strike && mutable_face->rendered_size_ != size) {
    // Sizes are in 64ths of a point, and at 72 dots per inch a point is a pixel: 13.5 becomes 864.
    // The size is noted after success, so a failed one is tried again next time.
    if (FT_Error e = FT_Set_Char_Size(face.ft_, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72)) {
      return fault::Fail(FreeTypeFault("font " + face.name() + " cannot be sized", e));
    }
    mutable_face->rendered_size_ = size;
  }
  // Also in 64ths: a shift of 0.25 is 16. Fixed strikes are bitmaps, which the transform does not
  // move, so they skip it.
  FT_Vector delta{static_cast<FT_Pos>(std::lround(shift * 64)), 0};
  if (!strike) FT_Set_Transform(face.ft_, nullptr, &delta);
  // Light hinting moves outlines only vertically, so the glyph keeps the
  // horizontal place the unhinted layout gave it. Colour only where the face
  // has colour glyphs, so the embedded faces draw as they always have.
  FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
  if (FT_HAS_COLOR(face.ft_)) flags |= FT_LOAD_COLOR;
  const FT_Error e = FT_Load_Glyph(face.ft_, glyph, flags);
  // Put back before the error is looked at, or a failed glyph would leave its shift on a face that
  // others load from.
  if (!strike) FT_Set_Transform(face.ft_, nullptr, nullptr);
  if (e) return fault::Fail(FreeTypeFault("glyph " + std::to_string(glyph) + " of " + face.name() + " cannot be drawn", e));
  const FT_GlyphSlot slot = face.ft_->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
    if (strike) return Scaled(slot, size / face.strike_ppem_);
    // An outline face is already at the right size, so a factor of 1 just reorders the colours.
    return Scaled(slot, 1);
  }
  GlyphImage out;
  out.width = static_cast<int>(bm.width);
  out.rows = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y) {
    // Rows are found by pitch, as FreeType may pad them beyond the width, while the image is
    // packed. A glyph with no pixels, such as a space, gives an empty image and no error.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out.width; ++x) {
        // Eight pixels to a byte, the leftmost in the highest bit: x = 10 reads byte 1 with the
        // mask 0x80 >> 2 = 0x20. Bits become 0 or 255, so the result reads like the grey case.
        out.coverage[static_cast<size_t>(y) * out.width + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
    } else {
      std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
  }
  return out;
}

}  // namespace vesk::toolkit
