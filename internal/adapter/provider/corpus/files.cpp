#include "internal/adapter/provider/corpus/files.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace vesk::corpus::files {

// Generated with the tree (see CMakeLists.txt): the table, sorted by path.
extern const File kTree[];
extern const size_t kTreeSize;

namespace {

std::atomic<size_t> reads{0};

// A relative slash path with empty and "." steps dropped and each ".." taking
// away the step before it; nothing when a ".." would leave the tree.
std::optional<std::string> Clean(std::string_view path) {
  std::vector<std::string_view> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view step = path.substr(start, end - start);
    if (step == "..") {
      if (steps.empty()) return std::nullopt;
      steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : steps) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

}  // namespace

std::span<const File> All() { return {kTree, kTreeSize}; }

std::optional<std::string_view> Read(std::string_view path) {
  reads.fetch_add(1, std::memory_order_relaxed);
  const auto clean = Clean(path);
  if (!clean) return std::nullopt;
  const auto tree = All();
  auto it = std::lower_bound(tree.begin(), tree.end(), std::string_view(*clean),
                             [](const File& f, std::string_view p) { return f.path < p; });
  if (it == tree.end() || it->path != *clean) return std::nullopt;
  return *it->data;
}

size_t Reads() { return reads.load(std::memory_order_relaxed); }

}  // namespace vesk::corpus::files
