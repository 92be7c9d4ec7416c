// For the end-to-end tests under wine: waits for the next process of the
// named program file to start, then for its end, and prints its exit code.
// Wine's server kills a process with SIGKILL when it has not left a moment
// after its last thread ended, which a busy machine can delay: the wait
// status that wine64 leaves then says nothing of the code the program ended
// with, and the tests read it here instead.
//
//   vesk_exit_watch.exe vesk-gui.exe
//     watching           once the processes already running are known
//     started <pid>      once the program's process is open
//     ended <code>       once it has ended
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <set>

namespace {

// The processes of that program file running now.
std::set<DWORD> running(const wchar_t* image) {
  std::set<DWORD> found;
  HANDLE all = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (bool more = ::Process32FirstW(all, &e); more; more = ::Process32NextW(all, &e)) {
    if (::_wcsicmp(e.szExeFile, image) == 0) found.insert(e.th32ProcessID);
  }
  ::CloseHandle(all);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_exit_watch.exe <program file name>\n");
    return 2;
  }
  const std::set<DWORD> before = running(argv[1]);
  std::printf("watching\n");
  std::fflush(stdout);
  for (;;) {
    for (DWORD pid : running(argv[1])) {
      if (before.count(pid) != 0) continue;
      HANDLE p = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
      if (p == nullptr) continue;
      std::printf("started %lu\n", static_cast<unsigned long>(pid));
      std::fflush(stdout);
      ::WaitForSingleObject(p, INFINITE);
      DWORD code = 0;
      const bool known = ::GetExitCodeProcess(p, &code) != 0;
      ::CloseHandle(p);
      if (!known) {
        std::printf("ended unknown\n");
      } else {
        std::printf("ended %lu\n", static_cast<unsigned long>(code));
      }
      std::fflush(stdout);
      return 0;
    }
    ::Sleep(20);
  }
}
