// The file-system calls a file set makes, behind one interface so that tests
// can make any single call fail.
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk::store {

// Whether the process a claim names is still running.
enum class Standing {
  Running,  // it is, or it cannot be told (another machine, an unreadable claim)
  Gone,     // it ended, or its number now belongs to a later process
};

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

  // The first bytes of a small file, at most most.
  virtual std::expected<std::string, std::error_code> ReadSmall(const std::string& path, size_t most);
  // Keeps other runs of this program from judging a folder's claims while
  // one does; released by Unlock or by the process's end.
  virtual std::expected<int, std::error_code> Lock(const std::string& dir);
  virtual void Unlock(int held);

  // This process as a claim records it: its machine, its number and when it
  // started, so that a later process under the same number is told apart.
  virtual std::string Holder();
  // What became of the process a recorded Holder names.
  virtual Standing StandingOf(std::string_view holder);
};

// The holder a claim records, as Disk::Holder writes it: "host NAME" and
// "process NUMBER START" lines; other lines are passed over. hosted is false
// when no host line was found.
struct Recorded {
  bool hosted = false;
  std::string host;
  std::string pid;  // digits only, else empty
  std::string start;
};
Recorded ReadHolder(std::string_view claim);
// The holder's lines as Disk::Holder writes them on every system, and as
// ReadHolder reads them back.
std::string HolderText(std::string_view host, std::string_view pid, std::string_view start);

// The real file system, or the one Install put in its place.
Disk& System();
// From now on System gives disk, which must outlive its use, or the real
// file system again for null; for trying a run against a file system that
// misbehaves on purpose.
void Install(Disk* disk);

// A rename that never replaces, for file systems without an atomic one:
// a hard link under the new name, then the old name removed.
std::error_code LinkInstead(const std::string& from, const std::string& to);

// Fills size bytes from the system's random source; false when it fails.
bool RandomBytes(void* into, size_t size);

}  // namespace vesk::store
