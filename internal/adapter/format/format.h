// The dataset writers: the file maker they create their files through, the
// choice of writer by output form, the CSV writer of a run's tables, the
// one-table CSV writer of a file handed back after damage, and the JSON
// writer (one nested "dataset.json" or one flat file per table).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/format/shared.h"
#include "internal/adapter/store/store.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::format {

// A maker of files over a run's file set: each name is created, claimed and
// staged by the set, which the caller commits or discards.
class SetFiles final : public Files {
 public:
  explicit SetFiles(store::Set& set) : set_(&set) {}
  fault::Result<std::shared_ptr<WriteCloser>> Create(std::string_view name) override;

 private:
  store::Set* set_;
};

// The writer for the recipe's output form ("" and "csv", "json", "sql",
// compared exactly). files, values and stop must outlive the writer.
fault::Result<std::unique_ptr<generate::Writer>> For(Files& files, const recipe::Recipe& rec,
                                                     generate::Values& values, generate::Halt& stop);

// The recipe's delimiter as one code point ("," when it gives none).
fault::Result<char32_t> Delimiter(const recipe::Recipe& rec);

// One file per table, entity name + ".csv"; a child table gets the parent
// column after its own.
class CSV final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;
  std::unique_ptr<dataset::RecordText> Texts() override;
  bool Keeps() override;
  void Keep(const dataset::Record& record) override;
  fault::Status WriteTexts(std::string_view texts, int64_t count) override;

 private:
  friend fault::Result<std::unique_ptr<CSV>> NewCSV(Files& files, const recipe::Recipe& rec);
  CSV(Files& files, const recipe::Recipe& rec, char32_t delimiter);

  struct csvTable {
    const recipe::Entity* entity = nullptr;
    dataset::Table planned;
    std::unique_ptr<lines> out;
    std::string column;  // the parent column; empty when none
  };

  Files* files_;
  recipe::Recipe rec_;
  char32_t delimiter_;
  keys keys_;
  std::unique_ptr<csvTable> current_;
  std::vector<std::string_view> line_;  // reused for every record
};

fault::Result<std::unique_ptr<CSV>> NewCSV(Files& files, const recipe::Recipe& rec);

// One table written to one named file, header and records only: no parent
// column and no encoding of its own to check.
class PlainCSV final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;

 private:
  friend fault::Result<std::unique_ptr<PlainCSV>> NewPlainCSV(Files& files, std::string name,
                                                              std::string_view delimiter);
  PlainCSV(Files& files, std::string name, char32_t delimiter)
      : files_(&files), name_(std::move(name)), delimiter_(delimiter) {}

  Files* files_;
  std::string name_;
  char32_t delimiter_;
  std::unique_ptr<lines> out_;
  bool begun_ = false;
};

fault::Result<std::unique_ptr<PlainCSV>> NewPlainCSV(Files& files, std::string name, std::string_view delimiter);

// In one file the records of a child table are nested in their parent's
// record; single-file mode keeps every record until Finish writes the file,
// but for lone tables (no parent, no children) that come before any table
// kept: those are written to the file as their records come. With
// file_per_entity each table is streamed to its own flat list.
class JSON final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;
  // Only a streamed table's records, and a lone one's kept for one file,
  // are made apart: single-file mode keeps the others.
  std::unique_ptr<dataset::RecordText> Texts() override;
  bool Keeps() override;
  void Keep(const dataset::Record& record) override;
  fault::Status WriteTexts(std::string_view texts, int64_t count) override;

  // Where a child table's records sit under their parents: the rows of
  // parent row p are at[starts[p]] up to at[starts[p + 1]].
  struct family {
    std::vector<int64_t> starts;
    std::vector<int64_t> at;
  };

 private:
  friend fault::Result<std::unique_ptr<JSON>> NewJSON(Files& files, const recipe::Recipe& rec, generate::Halt& stop);
  JSON(Files& files, const recipe::Recipe& rec, generate::Halt& stop);

  struct jsonTable {
    const recipe::Entity* entity = nullptr;
    dataset::Table planned;
    std::string column;
    std::vector<dataset::Record> rows;  // single-file mode
    // Single-file mode, a table with no parent and no children: the text of
    // its records as the file will hold them, in pieces of about a buffer,
    // rather than the records.
    bool leaf = false;
    bool streamed = false;  // a leaf written to the one file as it comes
    std::vector<std::string> made;
    std::vector<jsonTable*> children;
    JSON::family family;
    std::unique_ptr<buffered> into;  // file-per-entity mode
    int64_t written = 0;
  };

  void relate();
  bool writeNested(buffered& out, const jsonTable& table, const int64_t* at, size_t count, size_t indent);
  // A leaf table's made text, as writeNested would write its records.
  bool writeMade(buffered& out, jsonTable& table);
  void keepMade(jsonTable& t, std::string_view texts);
  // The one file, opened with its top object begun; the next table's name
  // goes after what is already there.
  fault::Result<buffered*> oneFile();
  void nameTable(buffered& out, const jsonTable& table);
  // Ends a lone table's list under the top object, made or streamed.
  void endList(buffered& out, const jsonTable& table);
  // position is the record's row in its table, for finding its children when nest is set.
  bool writeRecord(buffered& out, const jsonTable& table, size_t indent, const dataset::Record& r,
                   int64_t position, bool nest);
  bool halted();

  Files* files_;
  recipe::Recipe rec_;
  keys keys_;
  std::vector<std::unique_ptr<jsonTable>> tables_;
  jsonTable* current_ = nullptr;
  std::unique_ptr<jsonTable> streaming_;  // the current table in file-per-entity mode
  std::string line_;                      // a lone record's text, reused
  std::unique_ptr<buffered> one_;         // single-file mode, once opened
  bool named_ = false;                    // a table is named in the one file
  bool keptTop_ = false;                  // a table under the top object is kept for Finish
  generate::Halt* stop_;
  std::optional<fault::Error> ended_;
  bool perEntity_;
};

fault::Result<std::unique_ptr<JSON>> NewJSON(Files& files, const recipe::Recipe& rec, generate::Halt& stop);

// Single-file JSON only: a parent field named like a child entity would give
// one object two members of that name.
fault::Status NestingCollision(const recipe::Recipe& rec);

// Whether the recipe can be written in its output form: the nesting check of
// single-file JSON, then the dialect's checks.
fault::Status Fits(const generate::Values& values, const recipe::Recipe& rec);

// The child rows of each parent row 0 to parents - 1, in parent order and by
// ascending position within one parent; a record of no such parent row is
// left out.
JSON::family familyOf(const std::vector<dataset::Record>& records, int64_t parents);

// The JSON string of a dataset value.
void quoteJSON(std::string& out, std::string_view text);

}  // namespace vesk::format
