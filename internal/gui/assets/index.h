// The generated table of embedded files; only assets.cpp reads it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vesk::assets::index {

struct Entry {
  std::string_view name;
  const unsigned char* data;
  std::size_t size;
};

const std::span<const Entry> Fonts();
const std::span<const Entry> Icons();

}  // namespace vesk::assets::index
