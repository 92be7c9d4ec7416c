// Whether standard error is a console, on Windows.
#include <io.h>
#include <windows.h>

#include "internal/cli/cli.h"

namespace vesk::cli {

bool isTerminal(int fd) {
  if (fd < 0) return false;
  // A console, and one that takes the colour codes: the character-device
  // bit of the C library is also set for NUL and the serial ports.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace vesk::cli
