/*
 * Carries out the Disk calls on Linux and turns a failed system call's errno into a
 * std::error_code. CreateNew hands out a descriptor that Write, Sync and Chmod work on until Close
 * releases it; Lock likewise hands out one that Unlock takes back. Holder and StandingOf meet in
 * StartOf: one records this process's start text, the other rebuilds such a text from /proc and
 * compares. No state is kept here between calls beyond those open descriptors.
 */
#include "internal/adapter/store/disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vesk::store {

namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }

// Reads errno, so it must be given the result directly, with no other call in between that could
// change errno.
std::error_code Done(int rc) { return rc == 0 ? std::error_code() : Errno(); }

std::expected<Info, std::error_code> StatOf(int rc, const struct stat& st) {
  if (rc != 0) return std::unexpected(Errno());
  return Info{st.st_mode};
}

// The first line of a small system file, empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The boot, the process's start in clock ticks since that boot, and the
// process-number space it lives in: with the number, they name one process
// for good.
std::string StartOf(const std::string& pid) {
  const std::string stat = FirstLine("/proc/" + pid + "/stat");
  // The command name in parentheses may hold spaces; the fields after it do not.
  const size_t close = stat.rfind(')');
  // Also the way out when the process has no readable stat file, since FirstLine then gives an
  // empty line.
  if (close == std::string::npos) return {};
  // For "12 (a b) S 1 ..." the rest is " S 1 ...", so the first field read is S, field 3.
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  // starttime is field 22; field 3 is the first after the name.
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) {
      const std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
      char ns[64] = {};
      const ssize_t n = ::readlink(("/proc/" + pid + "/ns/pid").c_str(), ns, sizeof ns - 1);
      return boot + "/" + field + "/" + (n > 0 ? std::string(ns, static_cast<size_t>(n)) : std::string());
    }
  }
  return {};
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

bool Info::Dir() const { return S_ISDIR(mode); }
// True only for an Info from Lstat, since Stat reports what the link leads to.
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
  // readlink cuts a long target without saying so, so a full buffer counts as possibly cut. A
  // target of exactly 256 bytes fills the first buffer and is read again with 512.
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
  // The process's umask still clears bits from mode; Chmod on the descriptor is not subject to it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(Errno());
  return fd;
}

std::error_code Disk::Write(int fd, std::string_view bytes) {
  // A write may take only part: if 4 of 10 bytes go out, the next round offers the other 6. After
  // an error, the bytes already written stay in the file.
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
  // These three codes can mean that the kernel or file system lacks the no-replace flag, so the
  // link form is tried. Others, such as EEXIST for a taken name, go back unchanged.
  const int err = errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) return LinkInstead(from, to);
  return {err, std::generic_category()};
}

std::error_code Disk::Remove(const std::string& path) { return Done(::unlink(path.c_str())); }

std::error_code Disk::SyncDir(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  // The result is taken before close, which may overwrite errno.
  std::error_code ec = Done(::fsync(fd));
  ::close(fd);
  return ec;
}

std::expected<std::string, std::error_code> Disk::ReadSmall(const std::string& path, size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Errno());
  // The whole limit is allocated before reading, so most sets the memory used. A longer file is
  // cut at most without an error.
  std::string out(most, '\0');
  size_t got = 0;
  while (got < most) {
    const ssize_t n = ::read(fd, out.data() + got, most - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::error_code ec = Errno();
      ::close(fd);
      return std::unexpected(ec);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

std::expected<int, std::error_code> Disk::Lock(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Errno());
  // Waits without a time limit. The lock belongs to this open of the folder, so a second Lock on
  // it within the same process also waits until the first is released.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const std::error_code ec = Errno();
    ::close(fd);
    return std::unexpected(ec);
  }
  return fd;
}

void Disk::Unlock(int held) { ::close(held); }

std::string Disk::Holder() {
  const std::string pid = std::to_string(::getpid());
  return HolderText(HostName(), pid, StartOf(pid));
}

Standing Disk::StandingOf(std::string_view holder) {
  const Recorded r = ReadHolder(holder);
  const std::string& pid = r.pid;
  const std::string& start = r.start;
  // Only a claim made on this machine can be judged here.
  if (!r.hosted || r.host != HostName() || pid.empty()) {
    return Standing::Running;
  }
  const std::string now = StartOf(std::to_string(::getpid()));
  const size_t bootEnd = start.find('/');
  const size_t nsFrom = start.rfind('/');
  // The start text reads BOOT/TICKS/SPACE. With fewer than two slashes the parts cannot be told
  // apart, and an undecidable claim counts as running.
  if (bootEnd == std::string::npos || nsFrom == bootEnd || now.empty()) return Standing::Running;
  // Made before the machine last started: nothing of that time runs now.
  if (start.substr(0, bootEnd) != now.substr(0, now.find('/'))) return Standing::Gone;
  // A process in another number space cannot be looked up by its number here.
  if (start.substr(nsFrom) != now.substr(now.rfind('/'))) return Standing::Running;
  const std::string theirs = StartOf(pid);
  // No start could be read from /proc, so signal 0, which delivers nothing, asks whether the
  // number exists. Only ESRCH proves it gone; EPERM means a process is there.
  if (theirs.empty()) {
    long n = 0;
    try {
      // The digits may still exceed a long, which makes stol throw.
      n = std::stol(pid);
    } catch (const std::exception&) {
      return Standing::Running;
    }
    return ::kill(static_cast<pid_t>(n), 0) != 0 && errno == ESRCH ? Standing::Gone : Standing::Running;
  }
  return theirs == start ? Standing::Running : Standing::Gone;
}

std::error_code LinkInstead(const std::string& from, const std::string& to) {
  // link fails with EEXIST when the new name is taken, which is what keeps this from replacing.
  // Until the unlink below, both names lead to the same file.
  if (::link(from.c_str(), to.c_str()) != 0) return Errno();
  if (::unlink(from.c_str()) != 0) {
    // Saved before the new name is taken back, as that unlink may change errno.
    const std::error_code ec = Errno();
    ::unlink(to.c_str());
    return ec;
  }
  return {};
}

bool RandomBytes(void* into, size_t size) {
  // A short count is a failure too, so true means the whole buffer was filled.
  return ::getrandom(into, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace vesk::store
