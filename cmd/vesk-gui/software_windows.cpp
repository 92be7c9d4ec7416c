// The software renderer's process facilities on Windows: the program's path
// from GetModuleFileNameW, the renderer's DLLs by their full paths, and the
// second start through CreateProcessW.
#include <windows.h>

#include <cstdlib>

#include "cmd/vesk-gui/software.h"
#include "internal/adapter/winapi/winapi.h"

namespace vesk::guientry {
namespace {

// What failed and the system's own words for why, once each.
fault::Error windowsFailure(const std::string& what, DWORD error) {
  // Trailing line breaks and spaces are cut so the text can stand inside a sentence; a closing
  // full stop stays and is left to withoutFullStop.
  std::string says = std::system_category().message(static_cast<int>(error));
  while (!says.empty() && (says.back() == '\n' || says.back() == '\r' || says.back() == ' ')) says.pop_back();
  return fault::New(fault::Kind::IO, what + ": " + says);
}

fault::Result<fs::path> programPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fault::Fail(windowsFailure("GetModuleFileNameW", ::GetLastError()));
    // n leaves out the closing null when the path fits, and equals the buffer's size when it was
    // cut off. So n == size means try again with twice the room: 260, 520, 1040 and so on.
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// This process's environment as UTF-8 entries.
std::vector<std::string> environmentNow() {
  std::vector<std::string> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  // The block is a run of null-terminated strings closed by an empty one, so each step skips a
  // string and its null.
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) entries.push_back(winapi::Narrow(e));
  ::FreeEnvironmentStringsW(block);
  return entries;
}

}  // namespace

fault::Status loadRendererBeside() {
  auto dir = executableDir();
  if (!dir) return fault::Fail(dir.error());
  Loading with;
  with.system = std::string(buildSystem());
  // With this set, a file that is not there is reported by name before anything is set or loaded.
  with.beside = besideThisProgram;
  with.setEnv = [](const std::string& name, const std::string& value) -> fault::Status {
    const std::wstring n = winapi::Wide(name), v = winapi::Wide(value);
    if (!::SetEnvironmentVariableW(n.c_str(), v.c_str())) {
      return fault::Fail(windowsFailure("SetEnvironmentVariableW", ::GetLastError()));
    }
    // The C runtime keeps a copy of its own, and the renderer reads that one.
    if (const errno_t e = ::_wputenv_s(n.c_str(), v.c_str()); e != 0) {
      return fault::Fail(fault::System("_wputenv_s", e));
    }
    return {};
  };
  with.loadLibrary = [](const fs::path& file) -> fault::Status {
    // The module handle is not kept or freed, so the DLL stays in the process until it ends.
    if (::LoadLibraryW(file.c_str()) == nullptr) return fault::Fail(windowsFailure(utf8(file), ::GetLastError()));
    return {};
  };
  return loadSoftwareRenderer(*dir, with);
}

fault::Result<fs::path> executableDir() {
  auto self = programPath();
  if (!self) return fault::Fail(self.error());
  return self->parent_path();
}

// Windows passes a child one string, which the child splits itself. The quoting here follows the
// rules of the C runtime and CommandLineToArgvW, so each argument comes out as it went in.
std::wstring commandLine(const fs::path& program, const std::vector<std::string>& args) {
  std::wstring line;
  const auto quoted = [&line](const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    // An empty argument must be quoted too, or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += arg;
      return;
    }
    // Backslashes count only before a quote: doubled there, and before the
    // closing quote, so they stay what they were.
    line += L'"';
    size_t slashes = 0;
    for (const wchar_t c : arg) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      if (c == L'"') {
        // One backslash before a quote becomes three: two that read as one backslash, and one that
        // makes the quote a plain character.
        line.append(2 * slashes + 1, L'\\');
      } else {
        line.append(slashes, L'\\');
      }
      slashes = 0;
      line += c;
    }
    line.append(2 * slashes, L'\\');
    line += L'"';
  };
  quoted(program.wstring());
  for (const auto& a : args) quoted(winapi::Wide(a));
  return line;
}

fault::Result<int> runToEnd(const fs::path& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment) {
  // Not const, because CreateProcessW may write into the command line it is given.
  std::wstring line = commandLine(program, args);
  std::wstring block;
  for (const auto& e : environment) {
    block += winapi::Wide(e);
    block += L'\0';
  }
  // Each entry already has its own null; this further one marks the end of the block.
  block += L'\0';
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  // This process's standard streams, the parent's console when attached.
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  // TRUE lets the child inherit the standard handles set above, and CREATE_UNICODE_ENVIRONMENT is
  // needed because the block holds wide characters.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                        block.data(), nullptr, &start, &child)) {
    return fault::Fail(windowsFailure("start " + utf8(program), ::GetLastError()));
  }
  ::CloseHandle(child.hThread);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hProcess);
  if (!known) return -1;
  // Codes above the range of int turn negative: 0xC0000005, an access violation, becomes
  // -1073741819.
  return static_cast<int>(code);
}

fault::Result<int> startAgain(const std::vector<std::string>& args) {
  auto self = programPath();
  if (!self) return fault::Fail(self.error());
  // childEnvironment takes a null-terminated array of C strings, the shape environ has on Linux.
  // The pointers borrow from now, which must stay alive and unchanged until the call returns.
  std::vector<const char*> pointers;
  const std::vector<std::string> now = environmentNow();
  for (const auto& e : now) pointers.push_back(e.c_str());
  pointers.push_back(nullptr);
  return runToEnd(*self, args, childEnvironment(pointers.data()));
}

}  // namespace vesk::guientry
