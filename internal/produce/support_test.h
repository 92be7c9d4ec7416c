// What the produce tests share: temporary folders, folder snapshots, halts
// and recipes read from YAML text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::produce::fixture {

namespace fs = std::filesystem;

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vesk-produce-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// Every entry of the folder, hidden ones included, by name with its bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files[e.path().filename().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "<folder>";
  }
  return files;
}

inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Snapshot(dir)) names.push_back(name);
  return names;
}

class NeverHalt final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// Stops once it has been asked `after` times; counts records as the window's
// stop control does.
class CountingStop final : public generate::Halt, public dataset::Counter {
 public:
  explicit CountingStop(int64_t after = -1) : after_(after) {}
  fault::Status Stopped() override {
    if (after_ >= 0 && asked >= after_) return fault::Fail(fault::New(fault::Kind::Interrupted, "stopped by the test"));
    ++asked;
    return {};
  }
  void Wrote() override { ++wrote; }
  int64_t asked = 0;
  std::atomic<int64_t> wrote{0};

 private:
  int64_t after_;
};

// The recipe of a text that must read without a problem.
inline recipe::Recipe Read(std::string_view yaml) {
  recipeyaml::Result r = recipeyaml::Decode(yaml);
  for (const auto& p : r.Problems) ADD_FAILURE() << p.Where << ": " << p.What;
  return r.Recipe;
}

// Customers and their orders, keyed, with a csv output by default.
inline std::string ShopYAML(std::string_view output = "output:\n  format: csv\n") {
  std::string y =
      "version: \"0.1\"\n"
      "seed: shop\n"
      "entities:\n"
      "  customer:\n"
      "    count: 20\n"
      "    primary_key: id\n"
      "    fields:\n"
      "      id: {type: integer, unique: true}\n"
      "      name: {values: [Ada, Bo, \"Cy, Jr.\"]}\n"
      "      since: {type: date}\n"
      "  order:\n"
      "    belongs_to: {customer: \"0-3\"}\n"
      "    fields:\n"
      "      total: {type: decimal}\n"
      "      status: {values: [new, \"paid, late\", \"said \\\"no\\\"\"]}\n";
  y += output;
  return y;
}

}  // namespace vesk::produce::fixture
