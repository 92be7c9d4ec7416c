/*
 * Works on path text alone, with "/" as the only separator, and never looks at the disk. Clean
 * does the real work in one pass, using its output as a stack that ".." pops; Join and Dir cut or
 * paste text and hand it to Clean, while Base only trims.
 */
#include "internal/adapter/store/path.h"

namespace vesk::store {

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  const size_t n = path.size();
  std::string out;
  out.reserve(n);
  size_t r = 0;
  size_t dotdot = 0;  // where ".." may no longer back up
  if (rooted) {
    out.push_back('/');
    r = 1;
    dotdot = 1;
  }
  while (r < n) {
    if (path[r] == '/') {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || path[r + 1] == '/')) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || path[r + 2] == '/')) {
      // Reading path[r + 1] was in range, since a dot at the very end was taken by the branch
      // before.
      r += 2;
      if (out.size() > dotdot) {
        size_t w = out.size() - 1;
        while (w > dotdot && out[w] != '/') --w;
        // For "a/b/.." out is "a/b", w stops at 1 and "a" remains.
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out.push_back('/');
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out.push_back('/');
      for (; r < n && path[r] != '/'; ++r) out.push_back(path[r]);
    }
  }
  if (out.empty()) return ".";
  return out;
}

std::string Join(std::string_view a, std::string_view b) {
  if (!a.empty()) {
    std::string both(a);
    both.push_back('/');
    both.append(b);
    return Clean(both);
  }
  if (!b.empty()) return Clean(b);
  return {};
}

std::string Dir(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The slash stays in the cut, so "/a" gives "/" and not the "." of an empty path.
  return Clean(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

std::string Base(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (path.empty()) return "/";
  return std::string(path);
}

}  // namespace vesk::store
