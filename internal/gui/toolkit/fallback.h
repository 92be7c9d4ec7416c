// Where the text engine finds faces of the system for characters its own
// faces lack. Each system fills Finder its own way: fontconfig on Linux
// (fallback_fontconfig.cpp), the registry's font links and installed fonts on
// Windows (fallback_windows.cpp, fontlink.h). The engine opens what a finder names, checks that
// the face really has the character, and keeps the answers per range of
// characters, so a finder is asked seldom and may be slow.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vesk::toolkit {

// The look the face should have: that of the embedded face it stands in for.
// colour: the character is an emoji that shows as a picture, so a colour face
// is wanted where one is installed.
struct FaceWish {
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool colour = false;
  bool operator==(const FaceWish&) const = default;
};

// A face in a font file: the file's path and the face's place in it (a
// collection holds several).
struct FaceFile {
  std::string path;
  int index = 0;
  bool operator==(const FaceFile&) const = default;
};

class FallbackFinder {
 public:
  virtual ~FallbackFinder() = default;
  // Faces that may hold the character, best first; empty when the system
  // knows of none.
  virtual std::vector<FaceFile> Candidates(char32_t cp, const FaceWish& wish) = 0;
};

// The system's own finder; on a system without one, a finder that knows no
// face.
std::unique_ptr<FallbackFinder> SystemFallbacks();

// A finder that knows no face: every character the embedded faces lack is
// drawn as its code-point notation.
std::unique_ptr<FallbackFinder> NoFallbacks();

// A finder over the files given, in that order, whatever is installed: the
// engine looks for the character in each.
std::unique_ptr<FallbackFinder> FileFallbacks(std::vector<FaceFile> files);

}  // namespace vesk::toolkit
