// The versions this build speaks, and how a version claimed by a document
// compares with one of them.
#pragma once

#include <string>
#include <string_view>

namespace vesk::version {

struct Set {
  std::string Tool;      // "tool"
  std::string Catalog;   // "catalog"
  std::string Manifest;  // "manifest_format"
  std::string Recipe;    // "recipe_schema"
};

Set Current();

enum class Reading : int {
  AsWritten = 0,
  Earlier = 1,
  Later = 2,
  Unreadable = 3,
};

// How a document that claims `claimed` reads for a build that speaks `speaks`.
Reading Compatibility(std::string_view speaks, std::string_view claimed);

}  // namespace vesk::version
