// Forced into every test program of the Windows build: the few POSIX calls the
// tests use to set up their fixtures that mingw-w64's C library lacks.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
// Words that windows.h takes for itself and the code uses as names.
#undef near
#undef far

#ifdef __cplusplus
extern "C++" {
#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>

// Files open in binary, as on every other system.
inline const int veskBinaryFiles = (_fmode = _O_BINARY, 0);

// A fresh folder from a template ending in "XXXXXX", made in place. A
// template under /tmp stays there: under wine that is the Linux /tmp on the
// current drive; elsewhere the folder is made first.
inline char* mkdtemp(char* pattern) {
  const size_t n = strlen(pattern);
  if (n < 6 || strcmp(pattern + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (strncmp(pattern, "/tmp/", 5) == 0) _mkdir("/tmp");
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) pattern[i] = letters[rd() % 36];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

inline int setenv(const char* name, const wchar_t* value, int overwrite);

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  // A fixture's own configuration folder: the toolkit keeps its settings
  // under APPDATA on Windows.
  if (strcmp(name, "XDG_CONFIG_HOME") == 0) _putenv_s("APPDATA", value);
  return _putenv_s(name, value);
}

// A path's own text (wide on Windows), as UTF-8.
inline int setenv(const char* name, const wchar_t* value, int overwrite) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow.data(), n, nullptr, nullptr);
  return setenv(name, narrow.c_str(), overwrite);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
}
#endif
#endif
