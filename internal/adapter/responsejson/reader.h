// Reads the application response record that a user's own test writes, and
// refuses with one failure every file that cannot be compared against a
// manifest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/boundedfile/boundedfile.h"
#include "internal/domain/response/response.h"
#include "internal/fault/fault.h"

namespace vesk::responsejson {

// The most a response file is read with: 48 MiB.
inline constexpr int64_t MaxSize = 48 * 1048576;

// The response format version this build speaks.
inline constexpr std::string_view kSpeaks = "0.2";

// The record in the file at path, checked, or the failure that refuses it.
fault::Result<response::Record> Load(const std::string& path);

// What Stream gives beside the rows.
struct Outline {
  std::string SpecVersion;
  int64_t RowsTotal = 0;
  bool HasRowsTotal = false;
};

// Reads the record at path as Load does, a row at a time: each row goes to
// `each` in the record's order, which may end the reading by giving false.
// Only a regular file that reads strictly as it stands is read this way;
// wherever Load would refuse the file, read it in its lenient way, or word
// something, nothing is given and the caller asks Load, dropping the rows
// handed over. Rows answered twice are the caller's to notice.
std::optional<Outline> Stream(const std::string& path, const std::function<bool(const response::Row&)>& each);

// Three lines that together form a valid record, for help texts; with an
// entity every row names it first.
std::vector<std::string> Example(std::string_view entity);

// The steps of Load, open for tests.
namespace detail {

// The file's bytes under MaxSize, failures worded for path.
fault::Result<std::string> bytesOf(const std::string& path, boundedfile::Input& file);
// The bytes as a checked record, failures worded for path.
fault::Result<response::Record> decode(const std::string& path, std::string_view raw);

}  // namespace detail

}  // namespace vesk::responsejson
