// The file-system calls a file set makes, behind one interface so that tests
// can make any single call fail.
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk::store {

struct Info {
  mode_t mode = 0;  // type and permission bits as the system reports them
  bool Dir() const;
  bool Link() const;
  mode_t Perm() const { return mode & 0777; }
};

class Disk {
 public:
  virtual ~Disk() = default;

  virtual std::expected<Info, std::error_code> Stat(const std::string& path);   // follows links
  virtual std::expected<Info, std::error_code> Lstat(const std::string& path);  // does not
  virtual std::expected<std::string, std::error_code> Readlink(const std::string& path);
  virtual std::error_code Mkdir(const std::string& path, mode_t mode);

  // Creates a file that must not exist yet, never through a link, for
  // writing only. Gives the descriptor.
  virtual std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode);
  // Writes every byte or fails.
  virtual std::error_code Write(int fd, std::string_view bytes);
  virtual std::error_code Sync(int fd);
  virtual std::error_code Chmod(int fd, mode_t mode);
  // The descriptor is released whatever the result.
  virtual std::error_code Close(int fd);

  // Replaces whatever is at to.
  virtual std::error_code Rename(const std::string& from, const std::string& to);
  // Refuses with file_exists when something is at to.
  virtual std::error_code RenameNoReplace(const std::string& from, const std::string& to);
  virtual std::error_code Remove(const std::string& path);
  // Makes the folder's entries (renames, creations) durable.
  virtual std::error_code SyncDir(const std::string& path);
};

// The real file system.
Disk& System();

// A rename that never replaces, for file systems without an atomic one:
// a hard link under the new name, then the old name removed.
std::error_code LinkInstead(const std::string& from, const std::string& to);

// Fills size bytes from the system's random source; false when it fails.
bool RandomBytes(void* into, size_t size);

}  // namespace vesk::store
