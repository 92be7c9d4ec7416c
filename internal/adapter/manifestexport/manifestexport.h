// The expectation manifest a second time, in a form people or test tools take
// more easily: a CSV table, a Gherkin "Examples:" table or a Markdown table.
// The JSON manifest stays the canonical one; the tables leave out what their
// readers do not need.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/csv/csv.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/fault/fault.h"

namespace vesk::manifestexport {

// Where an export's bytes go; the export never closes it.
using Output = std::function<fault::Status(std::string_view)>;

inline constexpr size_t kBuffer = 4096;

// "gherkin", "csv", "markdown", in that order.
std::vector<std::string> Forms();
// The file name of a form, or empty when the name is not a form. Matched
// exactly: "Markdown" is no form.
std::string FileFor(std::string_view form);
bool Usable(std::string_view form);

// One export; the first failure is kept and returned by every later call,
// and nothing more is written.
class Export {
 public:
  virtual ~Export() = default;
  virtual fault::Status Add(const manifest::Defect& d) = 0;
  virtual fault::Status Finish() = 0;
};

// A 4096-byte buffer in front of an output.
class buffered {
 public:
  explicit buffered(Output to) : to_(std::move(to)) { held_.reserve(kBuffer); }
  fault::Status write(std::string_view text);
  fault::Status flush();

 private:
  Output to_;
  std::string held_;
};

// Every defect, applied or not, one record each after the header.
class CSV final : public Export {
 public:
  explicit CSV(Output to);
  fault::Status Add(const manifest::Defect& d) override;
  fault::Status Finish() override;
  int64_t Written() const { return written; }

 private:
  void writeRow(const std::array<std::string, 9>& cells);

  csv::Writer to;
  std::optional<fault::Error> err;
  int64_t written = 0;
};

// The four columns of the Gherkin and Markdown tables, in code points.
using Widths = std::array<int64_t, 4>;
Widths widthsFor(const catalog::Catalog& described, int64_t rows);

// Applied defects a test can assert on: those that do not expect a warning.
class Gherkin final : public Export {
 public:
  Gherkin(Output to, const catalog::Catalog& described, int64_t rows);
  fault::Status Add(const manifest::Defect& d) override;
  fault::Status Finish() override;
  int64_t Written() const { return written; }

 private:
  void write(std::string_view text);

  buffered to;
  std::optional<fault::Error> err;
  int64_t written = 0;
  int64_t skipped = 0;
  int64_t unassertable = 0;
  Widths widths{};
};

// Every applied defect, warnings included.
class Markdown final : public Export {
 public:
  Markdown(Output to, const catalog::Catalog& described, int64_t rows);
  fault::Status Add(const manifest::Defect& d) override;
  fault::Status Finish() override;
  int64_t Written() const { return written; }

 private:
  void write(std::string_view text);

  buffered to;
  std::optional<fault::Error> err;
  int64_t written = 0;
  int64_t skipped = 0;
  Widths widths{};
};

// rows is the largest row count of any entity of the run; described is
// consulted only for the width of the mutator column. Null for a name that is
// not a form. The opening is written into the buffer at once.
std::unique_ptr<Export> New(std::string_view form, Output to, const catalog::Catalog& described, int64_t rows);
std::unique_ptr<CSV> NewCSV(Output to);
std::unique_ptr<Gherkin> NewGherkin(Output to, const catalog::Catalog& described, int64_t rows);
std::unique_ptr<Markdown> NewMarkdown(Output to, const catalog::Catalog& described, int64_t rows);

// An apostrophe before a value a spreadsheet would read as a formula.
std::string neutralise(std::string_view value);
// A table cell with "\", "|", LF and CR escaped by a backslash.
std::string escapeCell(std::string_view value);

}  // namespace vesk::manifestexport
