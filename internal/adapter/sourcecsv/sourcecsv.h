// A CSV file handed in to be damaged. It is read twice: the survey checks the
// header, counts the records and samples every column; the second pass reads
// the header again, compares it with the surveyed one and hands the records
// out one at a time. A file that changed between or during the two passes is
// refused, so it is never half damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/corrupt/loop.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/fault/fault.h"

namespace vesk::csv {
struct ParseFault;
}

namespace vesk::sourcecsv {

// Most input bytes one record may take, with the empty lines before it and
// its line end.
inline constexpr int64_t MaxRecordBytes = 1048576;
// Most names a header may have.
inline constexpr size_t MaxColumns = 16384;
// The sample budget of one file, shared evenly by its columns.
inline constexpr int64_t SampleBytes = 16777216;
// Most values sampled per column.
inline constexpr size_t SampleCap = 1000;

// The file changed between the survey and a later reading of it.
inline constexpr fault::Mark ErrChanged{"the file changed since it was surveyed"};

class pass;

// Made by Open; used by one thread at a time. The damage loop's record source.
class File final : public corrupt::Source {
 public:
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes an open pass, dropping a failure to close: call Close to hear it.
  ~File() override;

  // The entity, the header's names and the surveyed record count.
  dataset::Table Table() const override { return table_; }
  // One per column, in header order.
  const std::vector<dataset::Sample>& Samples() const { return samples_; }
  // The first header name began with a UTF-8 byte order mark, in either pass.
  bool HadByteOrderMark() const { return hadByteOrderMark_; }
  // The survey found line ends, quoting or empty lines that the damaged copy,
  // written with line feeds and the dataset quoting, does not keep.
  bool WrittenOtherwise() const { return writtenOtherwise_; }

  // The next record of the second pass, opening that pass when none is open:
  // true with a record, false at the end (the pass is then closed). After a
  // failure no pass is open, and the next call reads the file again.
  fault::Result<bool> Next(dataset::Record& into) override;

  // Closes the open pass, if any; closing again does nothing.
  fault::Status Close();

  // The file's size, time of change and identity, as its status gives them.
  struct Stamp {
    int64_t size = 0, seconds = 0, nanoseconds = 0;
    uint64_t device = 0, node = 0;  // a file put in its place is another node
    bool operator==(const Stamp&) const = default;
  };

  // Whether the file on disk is no longer the one surveyed, going by its
  // stamp: one that cannot be looked at has changed too.
  bool Changed() const;

 private:
  friend fault::Result<File> Open(std::string_view path, char32_t delimiter, corrupt::Halt& stop);
  File(std::string path, char32_t delimiter);

  fault::Result<std::unique_ptr<pass>> openAndReadHeader(std::vector<std::string>& header, Stamp* stamp = nullptr);
  fault::Status survey(corrupt::Halt& stop);
  fault::Status startReading();
  fault::Error changedUnderneath(std::string_view detail);
  fault::Error readFailure(const fault::Error& err, int64_t line, const csv::ParseFault* f) const;
  bool holdsAZeroByte() const;

  std::string path_;
  char32_t delimiter_;
  dataset::Table table_;
  std::vector<dataset::Sample> samples_;
  bool hadByteOrderMark_ = false;
  bool writtenOtherwise_ = false;
  Stamp surveyed_;
  std::unique_ptr<pass> reading_;
  int64_t row_ = 0;
};

// Surveys the file at path with the delimiter (already found usable); the
// halt is asked before each record. No file stays open once it returns.
fault::Result<File> Open(std::string_view path, char32_t delimiter, corrupt::Halt& stop);

// The table name of a path: its last element (after the last slash or
// backslash, a drive name removed), cut before its last point unless that
// point is its first character.
std::string EntityOf(std::string_view path);

}  // namespace vesk::sourcecsv
