// The embedded tree of list files. Its table is generated at build time from
// lists/ (see embed.cmake); tests read it to check the tree against the files.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vesk::corpus::files {

struct File {
  std::string_view path;        // slash path inside the tree, "en-US/last-names.txt"
  const std::string_view* data; // the file's bytes; a pointer keeps the table constant-initialised
};

// Every file of the tree, sorted by path.
std::span<const File> All();

// The bytes of the file at a slash path of the tree, after cleaning it of
// empty, "." and ".." steps; nothing for a missing file, a folder or a path
// that climbs out of the tree.
std::optional<std::string_view> Read(std::string_view path);

// How many times Read has been called, so tests can tell a cached answer from
// a fresh read.
size_t Reads();

}  // namespace vesk::corpus::files
