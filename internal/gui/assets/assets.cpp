/*
 * Looks up embedded fonts and icons by name in the generated tables and gives out views of their
 * bytes without copying. Font and Icon report a missing name as a failure, while MustFont and
 * MustIcon call them and end the program on that failure.
 */
#include "internal/gui/assets/assets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/gui/assets/index.h"
#include "internal/text/text.h"

namespace vesk::assets {
namespace {

// A plain search from the front for an exact, case-sensitive match; null when there is none. The
// pointer leads into the table itself.
const index::Entry* Find(std::span<const index::Entry> rows, std::string_view name) {
  for (const auto& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

fault::Error Missing(std::string_view what, std::string_view path, std::string_view name) {
  // The reading failure is worded as a file system would, naming the path.
  auto reading = fault::Plain("open " + std::string(path) + ": file does not exist");
  // The path sits in the inner failure and the quoted name in the outer one, so the text shows
  // both.
  return fault::Wrap(fault::Kind::Runtime, std::move(reading),
                     "embedded " + std::string(what) + " " + text::Quote(name) + " is missing");
}

[[noreturn]] void Stop(const fault::Error& err) {
  std::fprintf(stderr, "internal defect: %s\n", err.Text().c_str());
  std::abort();
}

}  // namespace

fault::Result<std::span<const std::uint8_t>> Font(std::string_view name) {
  const auto* row = Find(index::Fonts(), name);
  if (row == nullptr) return fault::Fail(Missing("font", "fonts/" + std::string(name), name));
  return std::span<const std::uint8_t>(row->data, row->size);
}

fault::Result<std::string_view> Icon(std::string_view name) {
  const auto* row = Find(index::Icons(), name);
  if (row == nullptr) {
    return fault::Fail(Missing("icon", "icons/" + std::string(name) + ".svg", name));
  }
  // The length comes from the table, so callers must not count on a closing zero byte.
  return std::string_view(reinterpret_cast<const char*>(row->data), row->size);
}

std::span<const std::uint8_t> MustFont(std::string_view name) {
  auto bytes = Font(name);
  if (!bytes) Stop(bytes.error());
  return *bytes;
}

std::string_view MustIcon(std::string_view name) {
  auto svg = Icon(name);
  if (!svg) Stop(svg.error());
  return *svg;
}

std::vector<std::string_view> FontNames() {
  std::vector<std::string_view> names;
  for (const auto& row : index::Fonts()) names.push_back(row.name);
  return names;
}

std::vector<std::string_view> IconNames() {
  std::vector<std::string_view> names;
  for (const auto& row : index::Icons()) names.push_back(row.name);
  return names;
}

}  // namespace vesk::assets
