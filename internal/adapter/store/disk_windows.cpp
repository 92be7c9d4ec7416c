// The Windows form of the file-system calls. Windows knows only a read-only
// attribute: a file reports 0444 when it carries it and 0666 otherwise, and
// setting a mode without the owner's write bit sets the attribute.
#include "internal/adapter/store/disk.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <functional>

#include "internal/adapter/winapi/winapi.h"

namespace vesk::store {

namespace {

constexpr mode_t typeMask = 0170000;
constexpr mode_t typeDir = 0040000;
constexpr mode_t typeFile = 0100000;
constexpr mode_t typeLink = 0120000;

std::error_code Done(BOOL ok) { return ok ? std::error_code() : winapi::Last(); }

mode_t ModeOf(DWORD attributes, bool followed) {
  mode_t type = typeFile;
  if (!followed && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    type = typeLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    type = typeDir;
  }
  const mode_t perm = (attributes & FILE_ATTRIBUTE_READONLY) != 0 && type != typeDir ? 0444 : 0666;
  return type | perm;
}

HANDLE Held(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::string HostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return winapi::Narrow(std::wstring_view(name, size));
}

// When the process started, as the system counts time: with its number it
// names one process for good. Empty when no such process runs, "?" when one
// runs that this account may not look at.
std::string StartOf(DWORD pid) {
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER ? std::string() : std::string("?");
  FILETIME created{}, ended{}, kernel{}, user{};
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  const BOOL ok = GetProcessTimes(h, &created, &ended, &kernel, &user);
  CloseHandle(h);
  if (!ok || !running) return {};
  const unsigned long long at = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return std::to_string(at);
}

}  // namespace

bool Info::Dir() const { return (mode & typeMask) == typeDir; }
bool Info::Link() const { return (mode & typeMask) == typeLink; }

std::expected<Info, std::error_code> Disk::Stat(const std::string& path) {
  // Opened, so that a link is followed to what it names.
  const HANDLE h = CreateFileW(winapi::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(winapi::Last());
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  const std::error_code ec = ok ? std::error_code() : winapi::Last();
  CloseHandle(h);
  if (ec) return std::unexpected(ec);
  return Info{ModeOf(info.dwFileAttributes, true)};
}

std::expected<Info, std::error_code> Disk::Lstat(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(winapi::Wide(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::unexpected(winapi::Last());
  }
  return Info{ModeOf(data.dwFileAttributes, false)};
}

std::expected<std::string, std::error_code> Disk::Readlink(const std::string&) {
  // Links are resolved by the system where a file is opened; the lexical
  // walk of Resolve does not apply to Windows paths.
  return std::unexpected(std::make_error_code(std::errc::function_not_supported));
}

std::error_code Disk::Mkdir(const std::string& path, mode_t) {
  return Done(CreateDirectoryW(winapi::Wide(path).c_str(), nullptr));
}

std::expected<int, std::error_code> Disk::CreateNew(const std::string& path, mode_t mode) {
  // CREATE_NEW refuses any name already there, a link included, so nothing
  // is ever written through one.
  const DWORD attributes = (mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const HANDLE h = CreateFileW(winapi::Wide(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(winapi::Last());
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return std::unexpected(std::make_error_code(std::errc::too_many_files_open));
  }
  return fd;
}

std::error_code Disk::Write(int fd, std::string_view bytes) {
  const HANDLE h = Held(fd);
  while (!bytes.empty()) {
    const DWORD want = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD wrote = 0;
    if (!WriteFile(h, bytes.data(), want, &wrote, nullptr)) return winapi::Last();
    bytes.remove_prefix(wrote);
  }
  return {};
}

std::error_code Disk::Sync(int fd) { return Done(FlushFileBuffers(Held(fd))); }

std::error_code Disk::Chmod(int fd, mode_t mode) {
  FILE_BASIC_INFO info{};
  const HANDLE h = Held(fd);
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return winapi::Last();
  DWORD attributes = info.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
  if ((mode & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return Done(SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info));
}

std::error_code Disk::Close(int fd) {
  // The handle is released whatever the result, as on other systems.
  if (_close(fd) == 0) return {};
  return {errno, std::generic_category()};
}

std::error_code Disk::Rename(const std::string& from, const std::string& to) {
  // Written through: the move is on the disk when the call returns.
  return Done(MoveFileExW(winapi::Wide(from).c_str(), winapi::Wide(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

std::error_code Disk::RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses a name already taken.
  return Done(MoveFileExW(winapi::Wide(from).c_str(), winapi::Wide(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

std::error_code Disk::Remove(const std::string& path) { return Done(DeleteFileW(winapi::Wide(path).c_str())); }

std::error_code Disk::SyncDir(const std::string&) {
  // A folder's entries cannot be flushed on their own on Windows; every move
  // above is written through instead.
  return {};
}

std::expected<std::string, std::error_code> Disk::ReadSmall(const std::string& path, size_t most) {
  const HANDLE h = CreateFileW(winapi::Wide(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(winapi::Last());
  std::string out(most, '\0');
  DWORD got = 0;
  const BOOL ok = ReadFile(h, out.data(), static_cast<DWORD>(most), &got, nullptr);
  const std::error_code ec = ok ? std::error_code() : winapi::Last();
  CloseHandle(h);
  if (ec) return std::unexpected(ec);
  out.resize(got);
  return out;
}

std::expected<int, std::error_code> Disk::Lock(const std::string& dir) {
  // A folder cannot be locked like a file here; a mutex named after it
  // serves the runs of this machine, and the system frees it when its
  // holder ends.
  std::wstring name = L"Local\\vesk-claims-" + std::to_wstring(std::hash<std::string>{}(dir));
  const HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
  if (m == nullptr) return std::unexpected(winapi::Last());
  const DWORD waited = WaitForSingleObject(m, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const std::error_code ec = winapi::Last();
    CloseHandle(m);
    return std::unexpected(ec);
  }
  return static_cast<int>(reinterpret_cast<intptr_t>(m));
}

void Disk::Unlock(int held) {
  const HANDLE m = reinterpret_cast<HANDLE>(static_cast<intptr_t>(held));
  ReleaseMutex(m);
  CloseHandle(m);
}

std::string Disk::Holder() {
  const DWORD pid = GetCurrentProcessId();
  return HolderText(HostName(), std::to_string(pid), StartOf(pid));
}

Standing Disk::StandingOf(std::string_view holder) {
  const Recorded r = ReadHolder(holder);
  if (!r.hosted || r.host != HostName() || r.pid.empty()) return Standing::Running;
  const std::string& start = r.start;
  const std::string& pid = r.pid;
  const std::string theirs = StartOf(static_cast<DWORD>(std::stoull(pid)));
  return theirs == start || theirs == "?" ? Standing::Running : Standing::Gone;
}

std::error_code LinkInstead(const std::string& from, const std::string& to) {
  if (!CreateHardLinkW(winapi::Wide(to).c_str(), winapi::Wide(from).c_str(), nullptr)) return winapi::Last();
  if (!DeleteFileW(winapi::Wide(from).c_str())) {
    const std::error_code ec = winapi::Last();
    DeleteFileW(winapi::Wide(to).c_str());
    return ec;
  }
  return {};
}

bool RandomBytes(void* into, size_t size) {
  return BCryptGenRandom(nullptr, static_cast<PUCHAR>(into), static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace vesk::store
