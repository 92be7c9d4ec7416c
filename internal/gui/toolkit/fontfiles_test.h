// The embedded faces written out as files, for tests of finders that take
// faces by their paths; the folder is the test's own, and goes at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "internal/gui/assets/assets.h"

namespace vesk::toolkit {

class EmbeddedFontFiles {
 public:
  explicit EmbeddedFontFiles(const std::string& tag)
      : folder_(std::filesystem::temp_directory_path() / (tag + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    for (auto name : assets::FontNames()) {
      auto bytes = *assets::Font(name);
      std::ofstream(folder_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  ~EmbeddedFontFiles() { std::filesystem::remove_all(folder_); }
  EmbeddedFontFiles(const EmbeddedFontFiles&) = delete;
  EmbeddedFontFiles& operator=(const EmbeddedFontFiles&) = delete;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace vesk::toolkit
