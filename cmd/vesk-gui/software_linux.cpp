// The software renderer's process facilities on systems other than Windows:
// none is shipped, the program's path from /proc, the child by posix_spawn.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cmd/vesk-gui/software.h"

extern char** environ;

namespace vesk::guientry {

// The tests show that for "linux" the shared loader answers NotShipped before it calls setEnv or
// loadLibrary, so this process's environment stays as it was.
fault::Status loadRendererBeside() {
  auto dir = executableDir();
  if (!dir) return fault::Fail(dir.error());
  Loading with;
  with.system = std::string(buildSystem());
  with.setEnv = [](const std::string& name, const std::string& value) -> fault::Status {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return fault::Fail(fault::System("setenv", errno));
    return {};
  };
  // No renderer is delivered for this system, so nothing is ever loaded by path here.
  with.loadLibrary = [](const fs::path& file) -> fault::Status {
    return fault::Fail(fault::New(fault::Kind::Runtime, "cannot load " + file.string()));
  };
  return loadSoftwareRenderer(*dir, with);
}

fault::Result<fs::path> executableDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fault::Fail(fault::System("readlink /proc/self/exe", ec.value()));
  return self.parent_path();
}

fault::Result<int> runToEnd(const fs::path& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment) {
  const std::string path = program.string();
  // posix_spawn wants arrays of char* closed by a null pointer, with the program's path as
  // argv[0]. The pointers borrow from path, args and environment, so none of these may change
  // before the call.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message is built from err and not from
  // errno.
  if (const int err = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()); err != 0) {
    return fault::Fail(fault::System("start " + path, err));
  }
  int status = 0;
  // A signal handled by this process can break off the wait with EINTR. The child has not been
  // collected then, so the wait is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fault::Fail(fault::System("wait", errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal has no exit code. -1 cannot be mistaken for one, as WEXITSTATUS
  // gives 0 to 255.
  return -1;
}

fault::Result<int> startAgain(const std::vector<std::string>& args) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fault::Fail(fault::System("readlink /proc/self/exe", ec.value()));
  return runToEnd(self, args, childEnvironment(environ));
}

}  // namespace vesk::guientry
