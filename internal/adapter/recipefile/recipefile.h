// Recipe files as the window's editor sees them: text with line feeds only,
// while the file keeps the line ends and byte order mark it was opened with.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "internal/fault/fault.h"

namespace vesk::recipefile {

// How a recipe file is written on disk.
struct Form {
  bool CRLF = false;    // lines end with carriage return and line feed
  bool Marked = false;  // the file begins with the UTF-8 byte order mark
  bool operator==(const Form&) const = default;
};

using Time = std::chrono::sys_time<std::chrono::nanoseconds>;

// The file as it was last read or written. The empty stamp (all zero) stands
// for a file that could not be described after it was written.
struct Stamp {
  int64_t Size = 0;  // bytes on disk
  Time Modified{};
  bool operator==(const Stamp&) const = default;
};

struct Opened {
  std::string Path;  // absolute
  std::string Text;  // without the mark, every CR LF pair turned into LF
  recipefile::Form Form;
  recipefile::Stamp Stamp;
};

// Opens one recipe file, refusing in the recipe reader's words what it would
// refuse before parsing (too large, not UTF-8).
fault::Result<Opened> Read(const std::string& path);

// Saves text in the form given through the atomic single-file replace: on
// failure the earlier file is as it was. Gives the new stamp.
fault::Result<Stamp> Write(const std::string& path, const std::string& text, Form form);

// Whether the file no longer matches since. A file that cannot be described
// (removed, its folder gone) has not changed.
bool Changed(const std::string& path, const Stamp& since);

}  // namespace vesk::recipefile
