// Helpers for the Windows forms of the system calls: text between UTF-8 and
// the UTF-16 of the Windows API, and its error codes as the portable ones.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk::winapi {

// UTF-8 to UTF-16; an invalid byte becomes U+FFFD.
std::wstring Wide(std::string_view text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

// A Windows error code (GetLastError) as the portable error it stands for
// where there is one (file_exists, permission_denied, ...), so that callers
// test and word it as on other systems; else the system's own code.
std::error_code Code(uint32_t error);
// Code of GetLastError().
std::error_code Last();
// The errno value that a Windows error code stands for, EIO when none.
int Errno(uint32_t error);

}  // namespace vesk::winapi

#endif
