#include "internal/adapter/store/disk.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vesk::store {

namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }

std::error_code Done(int rc) { return rc == 0 ? std::error_code() : Errno(); }

std::expected<Info, std::error_code> StatOf(int rc, const struct stat& st) {
  if (rc != 0) return std::unexpected(Errno());
  return Info{st.st_mode};
}

}  // namespace

bool Info::Dir() const { return S_ISDIR(mode); }
bool Info::Link() const { return S_ISLNK(mode); }

std::expected<Info, std::error_code> Disk::Stat(const std::string& path) {
  struct stat st {};
  const int rc = ::stat(path.c_str(), &st);
  return StatOf(rc, st);
}

std::expected<Info, std::error_code> Disk::Lstat(const std::string& path) {
  struct stat st {};
  const int rc = ::lstat(path.c_str(), &st);
  return StatOf(rc, st);
}

std::expected<std::string, std::error_code> Disk::Readlink(const std::string& path) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::unexpected(Errno());
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::error_code Disk::Mkdir(const std::string& path, mode_t mode) { return Done(::mkdir(path.c_str(), mode)); }

std::expected<int, std::error_code> Disk::CreateNew(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(Errno());
  return fd;
}

std::error_code Disk::Write(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::error_code Disk::Sync(int fd) { return Done(::fsync(fd)); }

std::error_code Disk::Chmod(int fd, mode_t mode) { return Done(::fchmod(fd, mode)); }

std::error_code Disk::Close(int fd) {
  // On Linux the descriptor is gone even when close reports a failure, so
  // it is never retried.
  return Done(::close(fd));
}

std::error_code Disk::Rename(const std::string& from, const std::string& to) {
  return Done(::rename(from.c_str(), to.c_str()));
}

std::error_code Disk::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int err = errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) return LinkInstead(from, to);
  return {err, std::generic_category()};
}

std::error_code Disk::Remove(const std::string& path) { return Done(::unlink(path.c_str())); }

std::error_code Disk::SyncDir(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  std::error_code ec = Done(::fsync(fd));
  ::close(fd);
  return ec;
}

Disk& System() {
  static Disk disk;
  return disk;
}

std::error_code LinkInstead(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return Errno();
  if (::unlink(from.c_str()) != 0) {
    const std::error_code ec = Errno();
    ::unlink(to.c_str());
    return ec;
  }
  return {};
}

bool RandomBytes(void* into, size_t size) {
  return ::getrandom(into, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace vesk::store
