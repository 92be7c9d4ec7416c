/*
 * Orders the places where a fallback face may be found, then answers which of those faces can draw
 * a given character. FaceChoices works from the table's text alone and opens no file. The finder
 * walks its list, reads a file with FreeType when it first meets it, and keeps the faces whose
 * character map holds the character. Between questions it holds the table, a choice list for each
 * mix of bold, italic and monospace, and the faces of each file by path. None of these is
 * refreshed, so a font installed later is not seen by a finder that has already read its table.
 */
#include "internal/gui/toolkit/fontlink.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace vesk::toolkit {
namespace {

// The most faces one pass names, as the fontconfig finder does.
constexpr std::size_t kAnswers = 4;

// Folds the ASCII letters whatever the locale, so the bytes of a UTF-8 sequence pass unchanged;
// letters beyond ASCII have to match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Registry names are compared as Windows compares them, without case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits at spaces and drops the empty pieces between two in a row. The words are views into the
// text given, which has to outlive them.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t end = std::min(s.find(' ', at), s.size());
    if (end > at) out.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Whole words are compared, so "Semilight" does not count as "Light", and each form wanted has to
// be in the list.
bool HasWord(std::string_view name, std::initializer_list<std::string_view> words) {
  for (auto w : Words(name)) {
    for (auto want : words) {
      if (SameName(w, want)) return true;
    }
  }
  return false;
}

// The value's name without the kind of font after it: "Arial (TrueType)".
std::string_view WithoutKind(std::string_view value) {
  value = Trim(value);
  if (!value.empty() && value.back() == ')') {
    // The last bracket is the one cut, so an earlier one stays: "A (B) (TrueType)" gives "A (B)".
    if (auto open = value.rfind(" ("); open != std::string_view::npos) value = value.substr(0, open);
  }
  return Trim(value);
}

// How far an installed font's name is from the wished look: each of bold,
// italic and fixed width it has or lacks against the wish, and any other
// weight or width, counts one.
int Distance(std::string_view name, const FaceWish& wish) {
  const bool bold = HasWord(name, {"Bold", "Semibold", "SemiBold", "Demibold"});
  const bool italic = HasWord(name, {"Italic", "Oblique"});
  const bool mono = HasWord(name, {"Mono", "Consolas", "Courier"});
  const bool other = HasWord(name, {"Light", "Thin", "Black", "Heavy", "Semilight", "ExtraLight", "Medium",
                                    "Condensed", "Narrow"});
  // The sum runs from 0 to 4. For a bold wish "Arial Bold" gives 0, "Arial" 1, and "Segoe UI
  // Light" 2: one for lacking bold, one for its weight.
  return (bold != wish.bold) + (italic != wish.italic) + (mono != wish.monospace) + other;
}

// Windows paths are told by their text, since std::filesystem on another system would take "C:\x"
// for a relative name.
bool Absolute(std::string_view file) {
  if (file.size() >= 2 && file[1] == ':') return true;  // a drive: "C:\..."
  return !file.empty() && (file[0] == '\\' || file[0] == '/');
}

struct FaceInfo {
  int index = 0;
  std::string family, style;
  bool colour = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // the character map, as closed ranges
  bool Has(char32_t cp) const {
    // Finds the first range that starts after the character; the one before it is the sole range
    // that can hold it. This needs the ranges sorted and apart, which Scan sees to. With 20-7E and
    // A0-FF, 80 lands on the second range, and the first ends too early, so the answer is no.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const auto& r) { return c < r.first; });
    return it != ranges.begin() && cp <= std::prev(it)->second;
  }
  bool Is(std::string_view name) const {
    // A registry name may carry the style: "Segoe UI Bold" matches the family "Segoe UI" with the
    // style "Bold". The bare family name matches that family in whatever style the file holds.
    return SameName(name, family) || SameName(name, family + " " + style);
  }
};

// Candidates fills the caches without a lock, so calls on one finder must not overlap.
class TableFinder : public FallbackFinder {
 public:
  explicit TableFinder(std::function<FontTable()> read) : read_(std::move(read)) {}
  ~TableFinder() override {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  std::vector<FaceFile> Candidates(char32_t cp, const FaceWish& wish) override {
    if (!table_) table_ = read_();
    // Three flags make an index from 0 to 7, the size of choices_; bold and monospace give 1 + 4 =
    // 5. Colour is left out because FaceChoices does not look at it.
    const unsigned bits = (wish.bold ? 1u : 0u) | (wish.italic ? 2u : 0u) | (wish.monospace ? 4u : 0u);
    std::optional<std::vector<FaceChoice>>& choices = choices_[bits];
    if (!choices) choices = FaceChoices(*table_, wish);
    std::vector<FaceFile> out;
    // The colour pass puts its faces in front, and the second pass skips those already there. Each
    // pass has its own count, so a colour wish can bring up to twice kAnswers.
    if (wish.colour) Take(cp, *choices, true, out);
    Take(cp, *choices, false, out);
    return out;
  }

 private:
  void Take(char32_t cp, const std::vector<FaceChoice>& choices, bool colour, std::vector<FaceFile>& out) {
    std::size_t taken = 0;
    for (const auto& choice : choices) {
      const std::vector<FaceInfo>& faces = Scan(choice.path);
      // The family narrows the search when some face of the file bears it. A name that fits none
      // of them, or an empty one, leaves the whole file open to the search.
      const bool named = !choice.family.empty() &&
                         std::any_of(faces.begin(), faces.end(), [&](const FaceInfo& f) { return f.Is(choice.family); });
      for (const FaceInfo& f : faces) {
        if (named && !f.Is(choice.family)) continue;
        if ((colour && !f.colour) || !f.Has(cp)) continue;
        FaceFile face{choice.path, f.index};
        // Several choices can lead to one face, say a link and an installed font; a repeat is not
        // counted towards the limit.
        if (std::find(out.begin(), out.end(), face) != out.end()) continue;
        out.push_back(std::move(face));
        if (++taken == kAnswers) return;
      }
    }
  }

  // The faces of a file that the text engine can draw with, read once.
  const std::vector<FaceInfo>& Scan(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    // The entry is made before the file is opened, so a file that cannot be read leaves an empty
    // list and is not tried again. References into the map stay good as it grows.
    std::vector<FaceInfo>& faces = files_[path];
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return faces;
    }
    // The true number of faces is known once the first is open. One that fails to open ends the
    // loop, and those found before it are kept.
    long count = 1;
    for (long i = 0; i < count; ++i) {
      FT_Face ft = nullptr;
      if (FT_New_Face(library_, path.c_str(), i, &ft) != 0) break;
      count = ft->num_faces;
      // Bitmap faces of one size are for the system's old dialogs; colour
      // pictures in strikes are what emoji faces hold.
      if (ft->charmap != nullptr && (FT_IS_SCALABLE(ft) || (ft->num_fixed_sizes > 0 && FT_HAS_COLOR(ft)))) {
        FaceInfo info;
        info.index = static_cast<int>(i);
        info.family = ft->family_name != nullptr ? ft->family_name : "";
        info.style = ft->style_name != nullptr ? ft->style_name : "";
        info.colour = FT_HAS_COLOR(ft);
        FT_UInt glyph = 0;
        // FreeType gives the mapped codes in rising order and ends with glyph 0. Neighbours
        // therefore join into one range, 41, 42, 43 becoming 41-43, and the list comes out sorted
        // as Has needs it.
        for (FT_ULong c = FT_Get_First_Char(ft, &glyph); glyph != 0; c = FT_Get_Next_Char(ft, c, &glyph)) {
          const auto cp = static_cast<char32_t>(c);
          if (!info.ranges.empty() && info.ranges.back().second + 1 == cp) {
            info.ranges.back().second = cp;
          } else {
            info.ranges.emplace_back(cp, cp);
          }
        }
        faces.push_back(std::move(info));
      }
      FT_Done_Face(ft);
    }
    return faces;
  }

  std::function<FontTable()> read_;
  std::optional<FontTable> table_;
  std::array<std::optional<std::vector<FaceChoice>>, 8> choices_;
  std::map<std::string, std::vector<FaceInfo>> files_;
  FT_Library library_ = nullptr;
};

}  // namespace

LinkEntry ParseLinkEntry(std::string_view entry) {
  LinkEntry out;
  // Without a comma the whole entry is the file and the face stays empty.
  const std::size_t comma = entry.find(',');
  out.file = std::string(Trim(entry.substr(0, comma)));
  if (comma != std::string_view::npos) {
    std::string_view rest = entry.substr(comma + 1);
    // What follows the face are its scale factors.
    out.face = std::string(Trim(rest.substr(0, rest.find(','))));
  }
  return out;
}

std::vector<std::string> FontValueFamilies(std::string_view value) {
  std::string_view names = WithoutKind(value);
  std::vector<std::string> out;
  if (names.empty() || names.front() == '@') return out;
  while (true) {
    const std::size_t amp = names.find('&');
    // An empty piece adds nothing, so "A & & B" gives two names. The last piece has no "&" after
    // it and ends the loop once it is added.
    if (auto name = Trim(names.substr(0, amp)); !name.empty()) out.emplace_back(name);
    if (amp == std::string_view::npos) break;
    names.remove_prefix(amp + 1);
  }
  return out;
}

std::string FontPath(std::string_view file, std::string_view folder) {
  if (Absolute(file) || folder.empty()) return std::string(file);
  // The folder's own separator: "\" on Windows, "/" in a folder of this system.
  const char sep = folder.find('\\') == std::string_view::npos && folder.find('/') != std::string_view::npos ? '/' : '\\';
  std::string out(folder);
  if (out.back() != '\\' && out.back() != '/') out += sep;
  return out.append(file);
}

std::vector<FaceChoice> FaceChoices(const FontTable& table, const FaceWish& wish) {
  std::vector<FaceChoice> out;
  auto add = [&](FaceChoice c) {
    // A place met again keeps its earlier, better rank. Two are the same when both path and family
    // have the same text, case included.
    if (c.path.empty() || std::find(out.begin(), out.end(), c) != out.end()) return;
    out.push_back(std::move(c));
  };
  // The interface's own faces, whose links are what Windows draws such a
  // character with.
  static const std::vector<std::string_view> sans = {"Segoe UI", "Tahoma", "Microsoft Sans Serif"};
  std::vector<std::string_view> own = sans;
  if (wish.monospace) own.insert(own.begin(), {"Consolas", "Courier New"});
  std::vector<std::string_view> kinds;
  if (wish.bold && wish.italic) kinds.push_back(" Bold Italic");
  if (wish.bold) kinds.push_back(" Bold");
  if (wish.italic) kinds.push_back(" Italic");
  kinds.push_back("");
  // One face is gone through in each of its kinds before the next. For a bold wish the order is
  // "Segoe UI Bold" and its links, "Segoe UI" and its links, then "Tahoma Bold".
  for (auto face : own) {
    for (auto kind : kinds) {
      const std::string name = std::string(face) + std::string(kind);
      for (const auto& [value, file] : table.fonts) {
        for (const auto& family : FontValueFamilies(value)) {
          if (SameName(family, name)) add({FontPath(file, table.folder), family});
        }
      }
      for (const auto& [linked, entries] : table.links) {
        // Links are followed one step: the list of a linked face is used just when that face is
        // itself one of the interface's.
        if (!SameName(linked, name)) continue;
        for (const auto& e : entries) {
          LinkEntry link = ParseLinkEntry(e);
          add({FontPath(link.file, table.folder), link.face});
        }
      }
    }
  }
  // Then every installed font, the nearest to the wished look first; of
  // those alike, in the order of their names.
  std::vector<std::pair<std::string_view, std::string_view>> installed;
  for (const auto& [value, file] : table.fonts) {
    if (!FontValueFamilies(value).empty()) installed.emplace_back(WithoutKind(value), file);
  }
  // Names are compared when the distances are equal, and two values of the same name keep their
  // registry order.
  std::stable_sort(installed.begin(), installed.end(), [&](const auto& a, const auto& b) {
    const int da = Distance(a.first, wish), db = Distance(b.first, wish);
    return da != db ? da < db : a.first < b.first;
  });
  for (const auto& [name, file] : installed) {
    for (const auto& family : FontValueFamilies(name)) add({FontPath(file, table.folder), family});
  }
  return out;
}

std::unique_ptr<FallbackFinder> TableFallbacks(std::function<FontTable()> read) {
  return std::make_unique<TableFinder>(std::move(read));
}

}  // namespace vesk::toolkit
