/*
 * Turns Windows error numbers into std::error_code values that callers can compare with std::errc.
 */
#include "internal/adapter/winapi/winapi.h"

#include <windows.h>

#include <cerrno>

namespace vesk::winapi {

std::error_code Code(uint32_t error) {
  const int e = Errno(error);
  // EIO counts as "no portable match" unless the device error itself was given, so the original
  // number is kept.
  if (e == EIO && error != ERROR_IO_DEVICE) return {static_cast<int>(error), std::system_category()};
  return {e, std::generic_category()};
}

std::error_code Last() { return Code(GetLastError()); }

}  // namespace vesk::winapi
