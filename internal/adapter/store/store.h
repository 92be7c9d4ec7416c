// The files of one run, written all or nothing, and the replacement of one
// whole file in one step.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/store/disk.h"
#include "internal/fault/fault.h"

namespace vesk::store {

// Marks the failure that refuses an output file already in the folder.
inline constexpr fault::Mark ErrTaken{"a file of the run is already there"};

// Marks the failure of a write that met a full disk, a used-up disk quota or
// the limit on the size of a file.
inline constexpr fault::Mark ErrFull{"the disk or the file size limit is full"};

// The disk, the account's quota or the file size limit is full.
bool Full(std::error_code ec);
// message + the reason err is full, with what to try, marked with ErrFull.
fault::Error Filled(std::error_code ec, std::string message);
// The failure marked with ErrFull among err and its causes, else err: a
// full disk is told as itself whatever wrapped it on the way up.
fault::Error Surfaced(const fault::Error& err);

// Permission bits of a claim marker and of a file Replace creates new.
inline constexpr mode_t newFileMode = 0644;
inline constexpr mode_t newDirMode = 0755;

// One output file under its temporary name.
class File {
 public:
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Straight to the temporary file, no buffering of its own.
  fault::Result<size_t> Write(std::string_view bytes);
  // Flushes to the disk and closes once; later calls give the same result.
  fault::Status Close();
  // The temporary path, not the final name.
  const std::string& Name() const { return name_; }

 private:
  friend class Set;
  File(Disk& disk, int fd, std::string name, std::string final)
      : disk_(&disk), held_(fd), name_(std::move(name)), final_(std::move(final)) {}
  // Closes without flushing, for files about to be thrown away.
  void Abandon();

  Disk* disk_;
  int held_;
  std::string name_;
  std::string final_;  // what failures name: the file the user asked for
  mode_t mode_ = 0600;  // taken on closing
  bool closed_ = false;
  fault::Status failed_;
};

// The files one run writes into one folder. Owned by the run that made it and
// used by one thread; the owner calls Discard on every way out on which it
// has not committed.
class Set {
 public:
  Set(Set&&) = default;
  Set& operator=(Set&&) = default;

  // name is a bare file name. The file lives under a temporary name beside
  // its final one until Commit.
  fault::Result<std::shared_ptr<File>> Create(std::string_view name);
  // Every file closed, then moved into place; what was moved is put back when
  // a move fails.
  fault::Status Commit();
  // Temporary files and claim markers removed. Never fails.
  void Discard();
  // The final paths whose claims a run that no longer exists had left, and
  // whose working files this set removed before taking them.
  const std::vector<std::string>& Tidied() const { return tidied_; }

 private:
  friend Set New(std::string dir, bool overwrite, Disk& disk);
  Set(std::string dir, bool overwrite, Disk& disk) : dir_(std::move(dir)), overwrite_(overwrite), disk_(&disk) {}

  struct Placed {
    std::string temporary;  // empty when the new file never moved
    std::string earlier;    // empty when nothing was set aside
    std::string final;
  };

  // The open marker, to be closed by the caller; -1 when none is made.
  fault::Result<int> Claim(std::string_view name, const std::string& final);
  std::expected<int, std::error_code> TakeOver(std::string_view name, const std::string& marker);
  void Release(const std::string& marker);
  fault::Result<std::string> SetAside(const std::string& final);
  std::string PutBack(const std::vector<Placed>& moved);

  std::string dir_;
  bool overwrite_;
  Disk* disk_;
  std::map<std::string, std::string> pending_;  // temporary path -> final path
  std::set<std::string> destined_;
  std::set<std::string> reserved_;
  std::vector<std::shared_ptr<File>> open_;
  std::vector<std::string> tidied_;
};

Set New(std::string dir, bool overwrite);
Set New(std::string dir, bool overwrite, Disk& disk);

// The names one set would take, refused as Create refuses them (the name
// check and a name taken twice) without touching the disk, so that a run can
// say beforehand what it would refuse.
class Names {
 public:
  fault::Status Take(std::string_view name);

 private:
  std::set<std::string, std::less<>> taken_;
};

// Replaces the file at final (a link is kept: the file it points to is
// replaced), carrying its permission bits over; either the earlier file is
// untouched or it has been replaced whole.
fault::Status Replace(const std::string& final, std::string_view data);
fault::Status Replace(const std::string& final, std::string_view data, Disk& disk);

// The names, in the order given, under which something other than a folder
// is already in dir.
std::vector<std::string> FilesThere(const std::string& dir, std::span<const std::string> names);

// base when dir is empty, dir when it is rooted, else base joined with dir.
std::string Under(std::string_view base, std::string_view dir);
// Absolute, or carrying a drive letter with its colon, or beginning with a
// slash or a backslash. The Windows forms are recognised on every platform.
bool Rooted(std::string_view path);

// The path with every symbolic link resolved, kept relative when it was.
std::expected<std::string, std::error_code> Resolve(std::string_view path, Disk& disk);

}  // namespace vesk::store
