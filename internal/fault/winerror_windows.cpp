/*
 * One switch folds groups of Windows error codes into single errno values. Detail is lost on the
 * way, so the Windows code cannot be recovered from the result.
 */
#include "internal/fault/winerror.h"

#include <windows.h>

#include <cerrno>

namespace vesk::fault {

int Errno(uint32_t error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    // A file held or locked by another process gives the same value as a refused permission.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_BAD_PIPE:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    // Whatever has no case above, 0 included, becomes EIO, so the result is never 0 and cannot
    // tell success from failure.
    default:
      return EIO;
  }
}

}  // namespace vesk::fault
