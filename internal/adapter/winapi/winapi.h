// Helpers for the Windows forms of the system calls: text between UTF-8 and
// the UTF-16 of the Windows API, and its error codes as the portable ones.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "internal/fault/winerror.h"
#include "internal/text/wide.h"

namespace vesk::winapi {

// UTF-8 to UTF-16 and back (an invalid byte or a lone surrogate becomes
// U+FFFD), and a Windows error code as its errno value: kept with the text
// and the failures, which the window's toolkit uses too.
using text::Narrow;
using text::Wide;
using fault::Errno;

// A Windows error code (GetLastError) as the portable error it stands for
// where there is one (file_exists, permission_denied, ...), so that callers
// test and word it as on other systems; else the system's own code.
std::error_code Code(uint32_t error);
// Code of GetLastError().
std::error_code Last();

}  // namespace vesk::winapi

#endif
