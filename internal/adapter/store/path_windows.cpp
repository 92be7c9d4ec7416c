// Path text on the Windows rules: "\" and "/" both separate, a drive letter
// with its colon or a network share leads as the volume name, and results are
// written with "\". Lexical only, like the form for other systems.
#include "internal/adapter/store/path.h"

namespace vesk::store {

namespace {

bool Slash(char c) { return c == '\\' || c == '/'; }

// The length of the leading volume name: "C:" or "\\host\share".
size_t VolumeLength(std::string_view path) {
  if (path.size() < 2) return 0;
  const char c = path[0];
  if (path[1] == ':' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 2;
  const size_t l = path.size();
  if (l >= 5 && Slash(path[0]) && Slash(path[1]) && !Slash(path[2]) && path[2] != '.') {
    for (size_t n = 3; n < l - 1; ++n) {
      if (!Slash(path[n])) continue;
      ++n;
      if (Slash(path[n]) || path[n] == '.') break;
      for (; n < l; ++n) {
        if (Slash(path[n])) break;
      }
      return n;
    }
  }
  return 0;
}

std::string Backslashed(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

bool Unc(std::string_view path) { return VolumeLength(path) > 2; }

}  // namespace

std::string Clean(std::string_view given) {
  const size_t volume = VolumeLength(given);
  const std::string_view path = given.substr(volume);
  if (path.empty()) {
    if (volume > 1 && Slash(given[0]) && Slash(given[1])) return Backslashed(std::string(given));
    return std::string(given) + ".";
  }
  const bool rooted = Slash(path[0]);
  const size_t n = path.size();
  std::string out;
  out.reserve(n);
  size_t r = 0;
  size_t dotdot = 0;
  if (rooted) {
    out.push_back('\\');
    r = 1;
    dotdot = 1;
  }
  while (r < n) {
    if (Slash(path[r])) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || Slash(path[r + 1]))) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || Slash(path[r + 2]))) {
      r += 2;
      if (out.size() > dotdot) {
        size_t w = out.size() - 1;
        while (w > dotdot && !Slash(out[w])) --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out.push_back('\\');
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out.push_back('\\');
      for (; r < n && !Slash(path[r]); ++r) out.push_back(path[r]);
    }
  }
  if (out.empty()) out = ".";
  return Backslashed(std::string(given.substr(0, volume)) + out);
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return b.empty() ? std::string() : Clean(b);
  if (b.empty()) return Clean(a);
  // A bare drive stays relative to that drive's current folder.
  if (a.size() == 2 && a[1] == ':') return Clean(std::string(a) + std::string(b));
  const std::string p = Clean(std::string(a) + "\\" + std::string(b));
  if (!Unc(p)) return p;
  // Two names that are not a share must not make one.
  const std::string head = Clean(a);
  if (Unc(head)) return p;
  const std::string tail = Clean(b);
  if (!head.empty() && head.back() == '\\') return head + tail;
  return head + "\\" + tail;
}

std::string Dir(std::string_view path) {
  const size_t volume = VolumeLength(path);
  size_t i = path.size();
  while (i > volume && !Slash(path[i - 1])) --i;
  const std::string dir = Clean(path.substr(volume, i - volume));
  if (dir == "." && volume > 2) return Backslashed(std::string(path.substr(0, volume)));
  return Backslashed(std::string(path.substr(0, volume))) + dir;
}

std::string Base(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && Slash(path.back())) path.remove_suffix(1);
  path.remove_prefix(VolumeLength(path));
  size_t i = path.size();
  while (i > 0 && !Slash(path[i - 1])) --i;
  path.remove_prefix(i);
  if (path.empty()) return "\\";
  return std::string(path);
}

}  // namespace vesk::store
