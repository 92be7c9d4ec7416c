// The first rows of every table of a run, drawn exactly as the run draws
// them but into files held in memory: no disk, no damage, no manifest and no
// run note.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/format/shared.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::produce {

// Rows per table when the caller asks for 0 or fewer.
inline constexpr int64_t DefaultRows = 10;

// One previewed table, as read back from its CSV text.
struct Table {
  std::string Entity;
  std::vector<std::string> Columns;  // the header; the parent column last when there is one
  std::vector<std::vector<std::string>> Rows;
  int64_t Total = 0;  // the table's rows in the full plan
  int ParentColumn = -1;

  // Fewer rows shown than the full run writes.
  bool Cut() const { return Total > static_cast<int64_t>(Rows.size()); }
  // The row's parent cell is empty: its parent row lies beyond those shown.
  bool ParentUnknown(size_t row) const;
};

// One output file held in memory.
struct File {
  std::string Name;
  std::string Text;
  bool operator==(const File&) const = default;
};

struct Sample {
  std::vector<Table> Tables;  // the CSV form only
  std::vector<File> Files;    // sorted by name
  std::vector<generate::Note> Notes;
  int64_t Total = 0;  // the rows of the full plan
};

// One file over a growing text: writing appends, closing does nothing.
class kept final : public format::WriteCloser {
 public:
  explicit kept(std::shared_ptr<std::string> text) : text_(std::move(text)) {}
  fault::Status Close() override { return {}; }
  fault::Result<size_t> Write(std::string_view bytes) override;

 private:
  std::shared_ptr<std::string> text_;
};

// The in-memory file maker. Creating a name again starts it afresh.
class held final : public format::Files {
 public:
  fault::Result<std::shared_ptr<format::WriteCloser>> Create(std::string_view name) override;
  // Every file, sorted by name (byte order).
  std::vector<File> files() const;
  // The text under the name; null when nothing was created under it.
  const std::string* text(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<std::string>, std::less<>> texts_;
};

// The recipe planned as a run plans it, every table cut to rows (DefaultRows
// when rows is 0 or less), drawn with the recipe's own writer into memory.
fault::Result<Sample> Preview(const recipe::Recipe& rec, generate::Values& values, int64_t rows, generate::Halt& stop);

// The tables of the full plan read back from their held CSV texts; a table
// without text, or whose text holds no record, is left out.
fault::Result<std::vector<Table>> tablesOf(const generate::Plan& full, const recipe::Recipe& rec, const held& files);

}  // namespace vesk::produce
