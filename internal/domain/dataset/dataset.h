// The records that carry rows from the engine that makes them to the writers
// that store them, the interface every table writer offers, and the small
// vocabulary of output forms, dialects, encodings and delimiters the writers
// accept. Nothing here reads or writes files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::dataset {

inline constexpr int64_t NoParent = -1;

// Which parent row owns which child rows. Copies share the running totals,
// which never change once built.
class Ownership {
 public:
  Ownership() = default;

  // The child rows covered.
  int64_t Rows() const { return rows_; }
  // The parent row that owns a child row; NoParent for a row outside 0 to Rows() - 1.
  int64_t ParentOf(int64_t row) const;
  // The same ownership covering only the first rows (clamped into 0 to Rows()).
  Ownership Cut(int64_t rows) const;

 private:
  friend Ownership OwnershipOf(std::span<const int64_t> shares);

  // ends[i]: the children of parent rows 0 to i together.
  std::shared_ptr<const std::vector<int64_t>> ends_;
  int64_t rows_ = 0;
};

// From the number of children of each parent row, in parent order. A negative
// count owns no rows: the running totals must never fall, or the search breaks.
Ownership OwnershipOf(std::span<const int64_t> shares);

// The header of one entity's table.
struct Table {
  std::string Entity;
  std::vector<std::string> Columns;
  int64_t Rows = 0;
  std::string Parent;  // empty for a table without a parent
  dataset::Ownership Ownership;
};

// One row on its way to the writers.
struct Record {
  std::vector<std::string> Values;
  std::vector<bool> Absent;  // parallel to Values; may be shorter or empty
  int64_t Parent = NoParent;

  // Absent at the column; false outside the list.
  bool AbsentAt(int64_t column) const {
    return column >= 0 && static_cast<uint64_t>(column) < Absent.size() && Absent[static_cast<size_t>(column)];
  }
};

// A table writer. For every table in plan order: Begin once, Write for each of
// its records in row order, End once; after the last table, Finish once. Any
// failure ends the run.
class Sink;

// Makes, on a thread of its own, the text a sink's Write would add for a
// record of one table. One maker per thread.
class RecordText {
 public:
  virtual ~RecordText() = default;
  virtual void Append(std::string& out, const Record& record) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual fault::Status Begin(const Table& table) = 0;
  virtual fault::Status End(const Table& table) = 0;
  virtual fault::Status Finish() = 0;
  virtual fault::Status Write(const Record& record) = 0;

  // For the table begun last: a maker of the text Write gives its records,
  // when that text depends on the record alone (its parent row included,
  // the parents' tables being ended); null otherwise, and every record then
  // goes through Write.
  virtual std::unique_ptr<RecordText> Texts() { return nullptr; }
  // With a maker: whether the writer keeps something of each record (a
  // parent's key, for its children). When it does, every record whose text
  // it is given is also handed to Keep, in row order with those given to
  // Write.
  virtual bool Keeps() { return false; }
  virtual void Keep(const Record& record);
  // The next count records of that table, as texts its makers made, in
  // row order; records given to Write may come between.
  virtual fault::Status WriteTexts(std::string_view texts, int64_t count);
};

// Told of each record written, on the writing thread; readers on other
// threads must be tolerated by the implementation (an atomic count, say).
class Counter {
 public:
  virtual ~Counter() = default;
  virtual void Wrote() = 0;
};

// A counting wrapper around sink; the counter must outlive it.
std::shared_ptr<Sink> Counted(std::shared_ptr<Sink> sink, Counter& counter);

// When the watcher is a Counter, the sink wrapped so that each successful
// Write is counted; otherwise (a null watcher included) the sink itself. The
// runs pass their stop control here, so only a control that counts is told.
template <class Watcher>
std::shared_ptr<Sink> CountedBy(std::shared_ptr<Sink> sink, Watcher* watcher) {
  if (watcher == nullptr) return sink;
  if constexpr (std::is_base_of_v<Counter, Watcher>) {
    return Counted(std::move(sink), *watcher);
  } else if constexpr (std::is_polymorphic_v<Watcher>) {
    if (auto* counter = dynamic_cast<Counter*>(watcher)) return Counted(std::move(sink), *counter);
  }
  return sink;
}

// Values sampled from one column of a file handed in.
struct Sample {
  std::string Field;
  std::vector<std::string> Values;  // non-blank values, in file order
  std::vector<int64_t> Rows;        // parallel to Values; the first record after the header is 1
  int64_t NonEmpty = 0;
  int64_t Empty = 0;  // empty or white space only
};

// "csv", "json", "sql".
std::vector<std::string> Forms();
// "postgresql", "mysql", "sqlserver", "sqlite".
std::vector<std::string> Dialects();

// Empty, "utf-8" or "utf8", in any case.
bool UsableEncoding(std::string_view name);

// The delimiter's code point when the text is exactly one code point (an
// invalid byte counting as one) and not NUL, LF, CR, the double quote or
// U+FFFD; nothing otherwise.
std::optional<char32_t> UsableSeparator(std::string_view given);

}  // namespace vesk::dataset
