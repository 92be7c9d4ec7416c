#include "internal/adapter/boundedfile/boundedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>

#include "internal/adapter/winapi/winapi.h"
#endif

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vesk::boundedfile {

namespace {

// Growth step for a file whose size is not known beforehand.
constexpr size_t firstRoom = 512;

}  // namespace

int OpenRead(const std::string& path) {
#ifdef _WIN32
  // The path is UTF-8; the wide call takes it whatever the code page.
  const HANDLE h = CreateFileW(winapi::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = winapi::Errno(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
#else
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
#endif
}

int Fstat(int fd, struct stat* st) {
#ifdef _WIN32
  // As on other systems, and not the C library's parameter check.
  if (fd < 0 || _get_osfhandle(fd) == -1) {
    errno = EBADF;
    return -1;
  }
#endif
  if (::fstat(fd, st) != 0) return -1;
#ifdef _WIN32
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    st->st_mode = static_cast<decltype(st->st_mode)>((st->st_mode & ~S_IFMT) | S_IFDIR);
    st->st_size = 0;
  }
#endif
  return 0;
}

fault::Result<Facts> Descriptor::Stat() {
  struct stat st {};
  if (Fstat(fd_, &st) != 0) return fault::Fail(fault::System("stat", errno));
  return Facts{S_ISREG(st.st_mode), static_cast<int64_t>(st.st_size)};
}

fault::Result<size_t> Descriptor::ReadSome(std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n >= 0) return static_cast<size_t>(n);
#ifdef _WIN32
    // A folder opens on Windows, and reading it fails as it does elsewhere.
    struct stat st {};
    if (Fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
#endif
    if (errno != EINTR) return fault::Fail(fault::System("read", errno));
  }
}

fault::Result<std::string> Read(int fd, int64_t limit) {
  Descriptor file(fd);
  return Read(file, limit);
}

fault::Result<std::string> Read(Input& file, int64_t limit) {
  auto facts = file.Stat();
  if (!facts) return fault::Fail(facts.error());
  if (facts->regular && facts->size > limit) return fault::Fail(fault::Plain(std::string(ErrTooLarge.name)).Marked(ErrTooLarge));
  const bool trusted = facts->regular && facts->size >= 0 && facts->size <= limit;

  // No more than limit + 1 bytes are ever taken: the one past the limit is
  // enough to tell that the file is longer.
  const uint64_t most = limit < 0 ? 0
                        : limit == std::numeric_limits<int64_t>::max()
                            ? static_cast<uint64_t>(limit)
                            : static_cast<uint64_t>(limit) + 1;
  std::string buf;
  // A file that does not change fits and shows its end in the spare byte.
  if (trusted) buf.resize(static_cast<size_t>(facts->size) + 1);
  size_t got = 0;
  while (got < most) {
    if (got == buf.size()) {
      const uint64_t grown = std::max<uint64_t>(firstRoom, static_cast<uint64_t>(buf.size()) * 2);
      buf.resize(static_cast<size_t>(std::min(grown, most)));
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size() - got, most - got));
    auto n = file.ReadSome(std::span<char>(buf.data() + got, want));
    if (!n) return fault::Fail(n.error());
    if (*n == 0) break;
    got += *n;
  }
  if (limit >= 0 && got <= static_cast<uint64_t>(limit)) {
    buf.resize(got);
    return buf;
  }
  if (trusted) return fault::Fail(fault::Plain(std::string(ErrChangedWhileRead.name)).Marked(ErrChangedWhileRead));
  return fault::Fail(fault::Plain(std::string(ErrTooLarge.name)).Marked(ErrTooLarge));
}

}  // namespace vesk::boundedfile
