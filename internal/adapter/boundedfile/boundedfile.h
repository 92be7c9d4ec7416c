// Whole-file reads of files users hand in, under a limit in bytes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "internal/fault/fault.h"

namespace vesk::boundedfile {

// The file was larger than the limit, or could not be measured beforehand
// and delivered more than the limit.
inline constexpr fault::Mark ErrTooLarge{"the file is longer than the limit it was read under"};
// The file was within the limit when reading started and delivered more.
inline constexpr fault::Mark ErrChangedWhileRead{"the file grew past the limit while it was being read"};

// What the status of an open file says.
struct Facts {
  bool regular = false;  // only a regular file's size is trusted
  int64_t size = 0;
};

// An open file as Read sees it.
class Input {
 public:
  virtual ~Input() = default;
  virtual fault::Result<Facts> Stat() = 0;
  // Up to into.size() bytes; 0 at the end of the file.
  virtual fault::Result<size_t> ReadSome(std::span<char> into) = 0;
};

// An open file descriptor as an Input; the failures to take its status or to
// read are the system's ("read: is a directory"). The caller keeps and
// closes fd.
class Descriptor : public Input {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  fault::Result<Facts> Stat() override;
  fault::Result<size_t> ReadSome(std::span<char> into) override;

 private:
  int fd_;
};

// Opens path for reading, in binary on every system: the descriptor, or -1
// with errno set. The caller closes it.
int OpenRead(const std::string& path);

// fstat of an open descriptor; on Windows a folder opened for reading is
// reported as a folder, which the C library's own fstat does not do.
int Fstat(int fd, struct stat* st);

// Every byte of the open file fd, at most limit of them, or ErrTooLarge,
// ErrChangedWhileRead, or the system's failure to take the status or read.
// Never holds more than limit + 1 bytes. The caller keeps and closes fd.
fault::Result<std::string> Read(int fd, int64_t limit);
fault::Result<std::string> Read(Input& file, int64_t limit);

}  // namespace vesk::boundedfile
