#include "internal/gui/outward/system.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "internal/adapter/store/store.h"
#ifdef _WIN32
#include "internal/adapter/winapi/winapi.h"
#endif

namespace vesk::outward {
namespace {

// Paths are UTF-8 text; the file system's own form is wide on Windows.
std::filesystem::path pathOf(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string textOf(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::string parentOf(const std::string& path) {
  const std::filesystem::path p = pathOf(path);
  return p.has_relative_path() ? textOf(p.parent_path()) : textOf(p);
}

// 0 with whether the path holds a folder, or the errno of the look-up.
int lookUp(const std::string& path, bool& folder) {
#ifdef _WIN32
  struct _stat64 st{};
  if (::_wstat64(winapi::Wide(path).c_str(), &st) != 0) return errno;
  folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
#else
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return errno;
  folder = S_ISDIR(st.st_mode);
#endif
  return 0;
}

}  // namespace

fault::Status folderAt(const std::string& path) {
  bool folder = false;
  const int e = lookUp(path, folder);
  if (e == 0) {
    if (folder) return {};
    return fault::Fail(NoFolder());
  }
  if (e == ENOENT) return fault::Fail(NoFolder());
  if (underAFile(path)) return fault::Fail(NoFolder());
  return fault::Fail(fault::System("stat", e));
}

bool underAFile(const std::string& path) {
  std::string at = parentOf(path);
  for (;;) {
    bool folder = false;
    if (lookUp(at, folder) == 0) return !folder;
    const std::string up = parentOf(at);
    if (up == at || up.empty()) return false;
    at = up;
  }
}

std::vector<std::string> SystemFileManager::FilesThere(const std::string& dir, const std::vector<std::string>& names) {
  return store::FilesThere(dir, names);
}

bool SystemFileManager::HasFolder(const std::string& dir) {
  auto there = folderAt(dir);
  return there || !fault::Is(there.error(), ErrNoFolder);
}

fault::Status SystemFileManager::ShowFolder(const std::string& dir) {
  // A look-up failure of another kind (access refused) is still handed over:
  // the file manager may be allowed what this program is not.
  if (auto there = folderAt(dir); !there && fault::Is(there.error(), ErrNoFolder)) return there;
  return show_(dir);
}

std::shared_ptr<FileManager> NewFileManager(Show show) { return std::make_shared<SystemFileManager>(std::move(show)); }


}  // namespace vesk::outward
