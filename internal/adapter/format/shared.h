// What the dataset writers share: the file maker and its files, the buffer
// over one file, the CSV line writer, the record of parent keys, and the
// checks of encoding, delimiter and parent column.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/csv/csv.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::format {

// Dataset files are written in pieces of 1 MiB: a few hundred writes for a
// file of hundreds of megabytes.
inline constexpr size_t kBuffer = size_t{1} << 20;

// One output file.
class WriteCloser {
 public:
  virtual ~WriteCloser() = default;
  virtual fault::Status Close() = 0;
  virtual fault::Result<size_t> Write(std::string_view bytes) = 0;
};

// Where writers create their files; name is a plain file name.
class Files {
 public:
  virtual ~Files() = default;
  virtual fault::Result<std::shared_ptr<WriteCloser>> Create(std::string_view name) = 0;
};

// The whole of bytes into the file; a short count is a failure.
fault::Status WriteAll(WriteCloser& file, std::string_view bytes);

// A buffer of kBuffer bytes over one file. Appending never fails: the first
// failure of the file is kept and shows at Flush.
class buffered {
 public:
  explicit buffered(std::shared_ptr<WriteCloser> file) : file_(std::move(file)) { out_.reserve(kBuffer + kBuffer / 8); }

  // Append to text(), then call spill().
  std::string& text() { return out_; }
  void spill() {
    if (out_.size() >= kBuffer) drain();
  }
  void append(std::string_view s) {
    out_ += s;
    spill();
  }
  void spaces(size_t n) { out_.append(n, ' '); }
  fault::Status flush();
  WriteCloser& file() { return *file_; }

 private:
  void drain();

  std::shared_ptr<WriteCloser> file_;
  std::string out_;
  fault::Status status_;
};

// One CSV file being written, with the dataset quoting rule.
class lines {
 public:
  lines(std::shared_ptr<WriteCloser> file, char32_t delimiter);

  fault::Status write(std::span<const std::string> fields);
  fault::Status write(std::span<const std::string_view> fields);
  fault::Status writeMade(std::string_view records);
  fault::Status flush() { return buffered_.Flush(); }
  WriteCloser& file() { return *file_; }

 private:
  std::shared_ptr<WriteCloser> file_;
  csv::Writer buffered_;
};

// Flush, then close; either failure as "cannot write the dataset". A failed
// flush leaves the file open for its file set to throw away.
fault::Status finish(buffered& buffer, WriteCloser& file);
fault::Status finish(lines& buffer, WriteCloser& file);

// Empty, "utf-8" or "utf8" in any case; a "CONFIG" failure otherwise.
fault::Status usableEncoding(std::string_view encoding);
// "," for an empty text, the text for one usable code point, a "CONFIG"
// failure worded with `from` otherwise.
fault::Result<std::string> usableDelimiter(std::string_view given, std::string_view from);
// The recipe entity the table is of, or a "RUNTIME" failure.
fault::Result<const recipe::Entity*> entityOf(const recipe::Recipe& rec, const dataset::Table& table);
// The parent column's name, empty for a table without parent.
fault::Result<std::string> parentColumn(const recipe::Entity& entity, const dataset::Table& planned);

// The key texts and counts of parent records, taken as the records are
// written, for the parent column of their children.
class keys {
 public:
  keys() = default;
  explicit keys(const recipe::Recipe& rec);  // newKeys
  keys(const keys&) = delete;
  keys& operator=(const keys&) = delete;
  keys(keys&&) = default;
  keys& operator=(keys&&) = default;

  void record(const recipe::Entity& entity, const dataset::Table& planned, std::span<const std::string> values);
  bool holds(std::string_view entity, int64_t row) const;
  // Whether records of the entity are kept for children.
  bool tracks(std::string_view entity) const { return find(entity) != nullptr; }
  // The parent column's text for a child whose parent row is row: the key
  // text, else the row position, else empty when that row was not written.
  std::string_view of(std::string_view entity, int64_t row);
  // The same without touching the keys, so threads may ask it at once while
  // no record is taken: a row position is written into scratch.
  std::string_view textOf(std::string_view entity, int64_t row, std::string& scratch) const;

 private:
  struct parent {
    int64_t counted = 0;
    bool keyed = false;
    std::vector<std::string> kept;
  };
  parent* find(std::string_view entity);
  const parent* find(std::string_view entity) const;

  std::map<std::string, parent, std::less<>> parents_;
  // The last entity record() saw, so that a table's records need no lookup.
  std::string seen_;
  bool seenValid_ = false;
  parent* seenSlot_ = nullptr;  // null for an entity that is nobody's parent
  std::vector<size_t> seenColumns_;  // positions of the key's columns; npos for none
  std::string key_;
  std::string number_;
};

}  // namespace vesk::format
