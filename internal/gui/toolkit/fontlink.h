// Fallback faces the way Windows finds them: the faces linked to the
// interface's own face (the registry's FontLink\SystemLink lists), then the
// installed fonts (the registry's Fonts values). The registry is read by
// fallback_windows.cpp into a FontTable; choosing and checking faces from a
// table is here, so that it is the same, and tested, on every system.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/gui/toolkit/fallback.h"

namespace vesk::toolkit {

// What the registry says of the fonts, its texts in UTF-8.
struct FontTable {
  std::string folder;  // the fonts folder, where a bare file name is looked for
  // Installed fonts in registry order: "Arial Bold (TrueType)" -> "arialbd.ttf"
  // (or a full path).
  std::vector<std::pair<std::string, std::string>> fonts;
  // Linked faces: "Segoe UI" -> {"TAHOMA.TTF,Tahoma", "MEIRYO.TTC,Meiryo UI,128,96", ...}.
  std::vector<std::pair<std::string, std::vector<std::string>>> links;
  bool operator==(const FontTable&) const = default;
};

// One entry of a link list: "file[,face[,scale...]]".
struct LinkEntry {
  std::string file;
  std::string face;  // empty: any face of the file
  bool operator==(const LinkEntry&) const = default;
};
LinkEntry ParseLinkEntry(std::string_view entry);

// The families a Fonts value names: "MS Gothic & MS PGothic (TrueType)" ->
// {"MS Gothic", "MS PGothic"}; none for a vertical-writing name ("@...").
std::vector<std::string> FontValueFamilies(std::string_view value);

// A font's file: a full path as it stands, a bare name in the fonts folder.
std::string FontPath(std::string_view file, std::string_view folder);

// A place to look for a face: a file and the family wanted in it (empty: each
// of its faces).
struct FaceChoice {
  std::string path;
  std::string family;
  bool operator==(const FaceChoice&) const = default;
};

// The places to look for a face of that look, best first: for each face the
// interface uses (bold or italic kinds first), that face and its links; then
// every installed font, those of the wished look first.
std::vector<FaceChoice> FaceChoices(const FontTable& table, const FaceWish& wish);

// A finder over the table the reader gives (read on the first question): of
// the faces FaceChoices names, those whose character map has the character; a
// colour face first when colour is wished. Each file is opened once.
std::unique_ptr<FallbackFinder> TableFallbacks(std::function<FontTable()> read);

}  // namespace vesk::toolkit
