// Damaging a CSV file handed in: Open surveys it and infers its columns,
// Plan says what a run would do without writing anything, and Corrupt
// damages it into a copy beside the expectation manifest and its export, all
// in one file set that is committed at the end or discarded. The file handed
// in is only read.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/infer/infer.h"
#include "internal/adapter/sourcecsv/sourcecsv.h"
#include "internal/adapter/values/values.h"
#include "internal/app/corrupt/loop.h"
#include "internal/app/corrupt/orders.h"
#include "internal/damage/damage.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/fault/fault.h"
#include "internal/take/settings.h"

namespace vesk::take {

// The front ends name at most this many columns, and as many relations, one
// by one, then say how many more there are.
inline constexpr int64_t ColumnsListed = 50;

// How the damaged copy is written, whatever the source's own form.
inline constexpr std::string_view WrittenAs =
    "the output is written as UTF-8 with newline line endings and this tool's quoting, whatever the source used, and "
    "a line with nothing on it is not a record so it does not come back";

// What a run would do; a plain value.
struct Plan {
  damage::Planned Planned;
  corrupt::Expected Expected;
  std::vector<std::string> Writes;  // the copy, the manifest, the export when asked for
  std::string Out;
};

// What a run did; a plain value.
struct Result {
  std::vector<std::string> Written;  // in the order of Plan's Writes, without the folder
  std::string Out;
  damage::Counts Counts;
  std::vector<damage::Oversize> Oversized;
  std::vector<std::string> Tidied;  // files a dead run had left claimed, see store::Set::Tidied
};

// A file handed in, surveyed and inferred. It holds no open file between
// calls, so one Opened serves any number of plans and runs, each reading the
// file again and checking that it has not changed since the survey.
class Opened {
 public:
  Opened(Opened&&) = default;
  Opened& operator=(Opened&&) = default;

  dataset::Table Table() const { return file.Table(); }
  const infer::Schema& Shape() const { return shape; }
  bool HadByteOrderMark() const { return file.HadByteOrderMark(); }
  // The source's line ends, quoting or empty lines differ from the copy's (WrittenAs).
  bool WrittenOtherwise() const { return file.WrittenOtherwise(); }
  std::vector<std::string> NotInferred() const { return infer::NotInferred(); }
  fault::Status Close() { return file.Close(); }
  // Whether the file on disk is no longer the one surveyed.
  bool Changed() const { return file.Changed(); }

  // The names of settings.ExcludeFields that name no column of the file, in
  // the order given. A name and a column are the same when their Unicode
  // normal forms C are: a person cannot tell the two forms apart.
  std::vector<std::string> Unmatched(const Settings& settings) const;

  // Nothing is created and the source is not read again.
  fault::Result<take::Plan> Plan(const Settings& settings, const catalog::Catalog& described) const;
  // The halt is asked before each record; when it also counts records it is
  // told of each one written. On any failure nothing of the run is left.
  fault::Result<take::Result> Corrupt(const Settings& settings, const catalog::Catalog& described, corrupt::Halt& stop,
                                      std::chrono::system_clock::time_point at);

 private:
  friend fault::Result<Opened> Open(std::string_view path, const Settings& settings, corrupt::Halt& stop);
  Opened(sourcecsv::File f, infer::Schema s, values::Source v, std::string p)
      : file(std::move(f)), shape(std::move(s)), from(std::move(v)), path(std::move(p)) {}

  fault::Result<take::Result> written(const Settings& settings, const catalog::Catalog& described, corrupt::Halt& stop,
                                      std::chrono::system_clock::time_point at);
  // The settings' policy with each excluded name written as the column it
  // names is written in the file.
  recipe::Policy policyOf(const Settings& settings) const;
  manifest::Run envelope(const Settings& settings, int64_t mutated, std::chrono::system_clock::time_point at) const;

  sourcecsv::File file;
  infer::Schema shape;
  values::Source from;
  std::string path;
};

// Checks the delimiter (the rest of the settings are the caller's to check),
// surveys the file and infers its columns, asking the halt as it goes.
fault::Result<Opened> Open(std::string_view path, const Settings& settings, corrupt::Halt& stop);

}  // namespace vesk::take
