// Windows error codes as the errno values they stand for, so that a failure
// of a Windows call is worded as on other systems; nothing on other systems.
#pragma once

#ifdef _WIN32

#include <cstdint>

namespace vesk::fault {

// The errno value that a Windows error code (GetLastError) stands for, EIO
// when none.
int Errno(uint32_t error);

}  // namespace vesk::fault

#endif
