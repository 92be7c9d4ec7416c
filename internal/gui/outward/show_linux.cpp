/*
 * Shows a folder through the FileManager1 service on a D-Bus bus, and starts a program with the
 * same file address when the bus cannot be had or the call fails. A failure on the bus is dropped,
 * so the one a caller sees is the program's. The calling thread is held until the service answers
 * or the program ends.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>

#include "internal/gui/outward/system.h"
#include "internal/gui/toolkit/app.h"

extern char** environ;

namespace vesk::outward {
namespace {

using namespace std::chrono_literals;

// Starting a file manager by bus activation can take a while.
constexpr auto showTimeout = 15s;

// The program with the address as its one argument, no shell between; its
// exit code 0 is success.
fault::Status startProgram(const std::string& program, const std::string& argument) {
  // argv takes pointers to writable text, so both strings are copied; the null after them ends the
  // list.
  std::string arg0 = program, arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int e = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (e != 0) return fault::Fail(fault::Wrap(fault::Kind::IO, fault::System("start", e), program + " could not be started"));
  int status = 0;
  // A signal can break off the wait with EINTR; without another try the child would be left
  // uncollected.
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
  // Built once, on the first call; the bus itself is opened anew for each folder.
  static const Show show = showThrough(dbus::Bus::Session, "xdg-open");
  return show(path);
}

}  // namespace vesk::outward
