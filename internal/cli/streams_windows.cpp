// The standard streams on Windows: writing the bytes as they are, and
// whether standard error is a terminal.
#include <io.h>
#include <windows.h>

#include <cstring>

#include "internal/adapter/winapi/winapi.h"
#include "internal/cli/channels.h"
#include "internal/cli/cli.h"

namespace vesk::cli {

// Straight to the handle, so that a reader that went away is a broken pipe
// as elsewhere, not the C library's "invalid argument".
fault::Status FileWriter::Write(std::string_view bytes) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (h == INVALID_HANDLE_VALUE) return fault::Fail(fault::Plain(std::strerror(EBADF)));
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD wrote = 0;
    if (!WriteFile(h, bytes.data(), want, &wrote, nullptr)) {
      return fault::Fail(fault::Plain(std::strerror(winapi::Errno(GetLastError()))));
    }
    bytes.remove_prefix(wrote);
  }
  return {};
}

// A character device, as elsewhere (NUL and the serial ports are ones too),
// except a console that cannot take the colour codes.
bool isTerminal(int fd) {
  if (fd < 0) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) {
    // The codes are shown as text unless the console's terminal mode is on.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  return GetFileType(h) == FILE_TYPE_CHAR;
}

}  // namespace vesk::cli
