#include "internal/gui/outward/system.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "internal/adapter/store/store.h"
#include "internal/gui/toolkit/app.h"

extern char** environ;

namespace vesk::outward {
namespace {

using namespace std::chrono_literals;

// Starting a file manager by bus activation can take a while.
constexpr auto showTimeout = 15s;

std::string parentOf(const std::string& path) {
  std::filesystem::path p(path);
  return p.has_relative_path() ? p.parent_path().string() : p.string();
}

// The program with the address as its one argument, no shell between; its
// exit code 0 is success.
fault::Status startProgram(const std::string& program, const std::string& argument) {
  std::string arg0 = program, arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int e = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (e != 0) return fault::Fail(fault::Wrap(fault::Kind::IO, fault::System("start", e), program + " could not be started"));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fault::Fail(fault::System(program, errno));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "a signal";
    return fault::Fail(fault::New(fault::Kind::IO, program + " did not open the folder: it ended with " + how));
  }
  return {};
}

}  // namespace

fault::Status folderAt(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fault::Fail(NoFolder());
  }
  const int e = errno;
  if (e == ENOENT) return fault::Fail(NoFolder());
  if (underAFile(path)) return fault::Fail(NoFolder());
  return fault::Fail(fault::System("stat", e));
}

bool underAFile(const std::string& path) {
  std::string at = parentOf(path);
  for (;;) {
    struct stat st{};
    if (::stat(at.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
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

Show showThrough(std::function<fault::Result<std::unique_ptr<dbus::Bus>>()> connect, std::string program) {
  return [connect = std::move(connect), program = std::move(program)](const std::string& path) -> fault::Status {
    const std::string uri = toolkit::FileURI(path);
    if (auto bus = connect()) {
      const std::vector<std::string> uris{uri};
      auto shown = (*bus)->Call({"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                 "org.freedesktop.FileManager1"},
                                "ShowFolders", [&](dbus::Out& out) { out.Strings(uris).String(""); }, showTimeout);
      if (shown) return {};
    }
    return startProgram(program, uri);
  };
}

fault::Status ShowInFileManager(const std::string& path) {
  static const Show show = showThrough(dbus::Bus::Session, "xdg-open");
  return show(path);
}

}  // namespace vesk::outward
