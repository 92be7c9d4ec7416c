// The dataset writer of the form "sql": one INSERT statement per record,
// optionally after a CREATE TABLE per table, in one of four dialects, to
// "dataset.sql" or to one file per table. SQLFits runs every check of a
// recipe against its dialect without writing anything.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "internal/adapter/format/shared.h"
#include "internal/adapter/format/sql_dialect.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::format {

class SQL final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& planned) override;
  fault::Status End(const dataset::Table& planned) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;
  std::unique_ptr<dataset::RecordText> Texts() override;
  bool Keeps() override;
  void Keep(const dataset::Record& record) override;
  fault::Status WriteTexts(std::string_view texts, int64_t count) override;

 private:
  friend fault::Result<std::unique_ptr<SQL>> NewSQL(Files& files, const recipe::Recipe& rec,
                                                    const generate::Values* values);
  SQL(Files& files, const recipe::Recipe& rec, format::dialect d, const generate::Values* values);

  // One SQL file being written.
  struct statements {
    std::shared_ptr<WriteCloser> file;
    format::buffered to;
    int64_t written = 0;  // statements of the table now using the file
    explicit statements(std::shared_ptr<WriteCloser> f) : file(f), to(std::move(f)) {}
  };

  // The table between Begin and End.
  struct sqlTable {
    const recipe::Entity* entity = nullptr;
    dataset::Table planned;
    std::string column;  // the parent column; empty when none
    statements* into = nullptr;
    std::string insert;  // up to and including "VALUES ("
  };

  fault::Result<statements*> fileFor(const dataset::Table& planned);
  fault::Result<std::unique_ptr<statements>> open(const std::string& name);

  Files* files_;
  recipe::Recipe rec_;
  format::dialect dialect_;
  const generate::Values* values_;
  format::keys keys_;
  std::unique_ptr<statements> shared_;
  std::unique_ptr<statements> own_;  // the current table's file with file_per_entity
  std::unique_ptr<sqlTable> current_;
  std::string number_;  // a parent row's position as text
};

// values may be null when the recipe creates no tables. files and values
// must outlive the writer.
fault::Result<std::unique_ptr<SQL>> NewSQL(Files& files, const recipe::Recipe& rec, const generate::Values* values);

// Every refusal of a recipe that its dialect cannot take, as "CONFIG"; passes
// for any form other than "sql". values may be null: then tables are not checked.
fault::Status SQLFits(const recipe::Recipe& rec, const generate::Values* values);

}  // namespace vesk::format
