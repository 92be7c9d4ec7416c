/*
 * Writes a run's defects as a CSV, Gherkin or Markdown table: New picks the form by name, Add
 * takes one defect at a time and Finish writes what closes the table. Each constructor puts the
 * opening into the buffer, so rows can follow at once. Text gathers to about kBuffer bytes before
 * the output sees it, which means a failing output may show only at a later Add or in Finish. A
 * failed write is kept in err with the file's name in front, and the write helpers do nothing from
 * then on.
 */
#include "internal/adapter/manifestexport/manifestexport.h"

#include <algorithm>
#include <utility>

#include "internal/text/text.h"

namespace vesk::manifestexport {
namespace {

struct formFile {
  std::string_view form;
  std::string_view file;
};

// The order is the one Forms() returns, and gherkinName, csvName and markdownName below pick their
// entry by index. A form added here also needs a branch in New, or Usable would accept a name for
// which New returns null.
constexpr formFile files[] = {
    {"gherkin", "expectation-manifest.feature"},
    {"csv", "expectation-manifest.csv"},
    {"markdown", "expectation-manifest.md"},
};

constexpr std::string_view csvColumns[] = {"row",        "field",   "mutator",      "layer",         "expectation",
                                           "confidence", "applied", "failure_kind", "failure_reason"};
constexpr std::string_view gherkinColumns[] = {"row", "field", "mutator", "expectation"};

// Used only to size a column in widthsFor. An expectation outside this list is still written, and
// sticks out if it is wider.
constexpr std::string_view expectations[] = {"rejection", "acceptance", "warning"};

fault::Error cannotWrite(std::string_view name, const fault::Error& cause) {
  return fault::Wrap(fault::Kind::IO, cause, "cannot write " + std::string(name));
}

// The write helpers return nothing and leave a failure in err, so Add ends by turning that into
// its status.
fault::Status held(const std::optional<fault::Error>& err) {
  if (err) return fault::Fail(*err);
  return {};
}

// Decimal digits by repeated division: 12000 becomes 1200, 120, 12, 1 and gives 5. Anything below
// 10 counts as 1.
int64_t digits(int64_t n) {
  int64_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// "|", then each cell framed by a space on either side and padded to its
// column's width; a wider cell is kept whole.
std::string tableRow(const Widths& widths, const std::array<std::string, 4>& cells) {
  std::string line = "|";
  for (size_t i = 0; i < cells.size(); ++i) {
    line += ' ';
    line += cells[i];
    // Code points are counted rather than bytes: "zażółć" is 10 bytes long but takes 6 places.
    const auto len = static_cast<int64_t>(text::CountRunes(cells[i]));
    if (widths[i] > len) line.append(static_cast<size_t>(widths[i] - len), ' ');
    line += " |";
  }
  line += '\n';
  return line;
}

std::array<std::string, 4> heading() {
  return {std::string(gherkinColumns[0]), std::string(gherkinColumns[1]), std::string(gherkinColumns[2]),
          std::string(gherkinColumns[3])};
}

std::array<std::string, 4> cellsOf(const manifest::Defect& d) {
  return {std::to_string(d.Location.Row), escapeCell(d.Location.Field), escapeCell(d.Mutator),
          escapeCell(d.Expectation)};
}

constexpr std::string_view gherkinName = files[0].file;
constexpr std::string_view csvName = files[1].file;
constexpr std::string_view markdownName = files[2].file;

}  // namespace

std::vector<std::string> Forms() {
  std::vector<std::string> out;
  for (const auto& f : files) out.emplace_back(f.form);
  return out;
}

std::string FileFor(std::string_view form) {
  for (const auto& f : files) {
    if (f.form == form) return std::string(f.file);
  }
  return {};
}

// Works because no entry of files has an empty file name, so an empty answer can only mean the
// form was not found.
bool Usable(std::string_view form) { return !FileFor(form).empty(); }

fault::Status buffered::write(std::string_view text) {
  // The text is added whole before the size is checked, so a chunk can be larger than kBuffer:
  // 4000 bytes held and a row of 200 go out together as 4200.
  held_ += text;
  if (held_.size() >= kBuffer) return flush();
  return {};
}

fault::Status buffered::flush() {
  if (held_.empty()) return {};
  auto s = to_(held_);
  // Cleared whether or not the output took the bytes, so a failed chunk is not sent a second time.
  held_.clear();
  return s;
}

std::string neutralise(std::string_view value) {
  if (value.empty()) return {};
  const text::Rune first = text::DecodeRune(value, 0);
  // Only the first code point decides. Bytes that do not decode count as U+FFFD, which has no
  // case, so such a value is returned as it came. A number with a sign is caught too: -1 becomes
  // '-1.
  switch (first.valid ? first.cp : 0xFFFD) {
    case '\t':
    case '\n':
    case '\r':
    case '+':
    case '-':
    case '=':
    case '@':
    // The full-width plus, hyphen-minus, equals and at signs.
    case 0xFF0B:
    case 0xFF0D:
    case 0xFF1D:
    case 0xFF20: return "'" + std::string(value);
    default: return std::string(value);
  }
}

std::string escapeCell(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  // Going byte by byte is enough for UTF-8, because the bytes of a multi-byte character are all
  // 0x80 or above. The backslash is escaped as well, so a literal "\n" in a value stays distinct
  // from an escaped line feed.
  for (const char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '|': out += "\\|"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The widths are settled before the first row is seen. The minimums 3, 5, 7 and 11 are the lengths
// of the headings, so these fit in any case; 12000 rows widen the first column to 5. The field
// column stays at 5, and a longer field name pushes its line out of alignment.
Widths widthsFor(const catalog::Catalog& described, int64_t rows) {
  int64_t mutator = 7;
  for (const auto& id : described.IDs()) mutator = std::max(mutator, static_cast<int64_t>(text::CountRunes(id)));
  int64_t expectation = 11;
  for (const auto e : expectations) expectation = std::max(expectation, static_cast<int64_t>(text::CountRunes(e)));
  return {std::max<int64_t>(3, digits(rows <= 0 ? 1 : rows)), 5, mutator, expectation};
}

// ---- CSV ----

CSV::CSV(Output out) : to(std::move(out), ',', csv::Quoting::Common, kBuffer) {
  std::array<std::string, 9> header;
  for (size_t i = 0; i < header.size(); ++i) header[i] = csvColumns[i];
  writeRow(header);
}

void CSV::writeRow(const std::array<std::string, 9>& cells) {
  if (err) return;
  std::array<std::string, 9> safe;
  // Done before the writer sees the cell, so quoting applies to the text with its apostrophe.
  for (size_t i = 0; i < cells.size(); ++i) safe[i] = neutralise(cells[i]);
  if (auto s = to.Write(std::span<const std::string>(safe)); !s) err = cannotWrite(csvName, s.error());
}

fault::Status CSV::Add(const manifest::Defect& d) {
  // Counted before the write and even when err is set, so this is the number of calls rather than
  // of records that arrived.
  ++written;
  writeRow({std::to_string(d.Location.Row), d.Location.Field, d.Mutator, d.Layer, d.Expectation, d.Confidence,
            d.Applied ? "yes" : "no", d.FailureKind.Text(), d.FailureReason});
  return held(err);
}

fault::Status CSV::Finish() {
  if (err) return fault::Fail(*err);
  if (auto s = to.Flush(); !s) return fault::Fail(cannotWrite(csvName, s.error()));
  return {};
}

// ---- Gherkin ----

Gherkin::Gherkin(Output out, const catalog::Catalog& described, int64_t rows)
    : to(std::move(out)), widths(widthsFor(described, rows)) {
  write("# Expectation manifest, Gherkin form. One row per defect that was applied.\n");
  write("# Damage that was ordered and not applied is not here, because there is nothing\n");
  write("# in the dataset for a test to send. The canonical manifest beside this file\n");
  write("# carries those entries with the reason for each.\n");
  write("Examples:\n");
  write(tableRow(widths, heading()));
}

void Gherkin::write(std::string_view text) {
  if (err) return;
  if (auto s = to.write(text); !s) err = cannotWrite(gherkinName, s.error());
}

fault::Status Gherkin::Add(const manifest::Defect& d) {
  if (err) return fault::Fail(*err);
  // The order of the two tests matters: a defect that was not applied counts as skipped even if it
  // expects a warning, so each one lands in a single counter.
  if (!d.Applied) {
    ++skipped;
    return {};
  }
  if (d.Expectation == "warning") {
    ++unassertable;
    return {};
  }
  ++written;
  write(tableRow(widths, cellsOf(d)));
  return held(err);
}

fault::Status Gherkin::Finish() {
  if (err) return fault::Fail(*err);
  if (written == 0) write("# No damage was applied in this run, so this table has no rows.\n");
  write("# " + std::to_string(written) + " applied, " + std::to_string(skipped) + " ordered and not applied.\n");
  if (unassertable > 0) {
    write("# " + std::to_string(unassertable) +
          " more were applied and are not here, because they expect the application to take the value and say "
          "something about it, which is knowledge about one application rather than about the data. The canonical "
          "manifest carries them.\n");
  }
  // The closing lines can fill the buffer and fail too; the error kept then is returned before a
  // flush could bring another.
  if (err) return fault::Fail(*err);
  if (auto s = to.flush(); !s) {
    err = cannotWrite(gherkinName, s.error());
    return fault::Fail(*err);
  }
  return {};
}

// ---- Markdown ----

Markdown::Markdown(Output out, const catalog::Catalog& described, int64_t rows)
    : to(std::move(out)), widths(widthsFor(described, rows)) {
  write("Expectation manifest. One row per defect that was applied.\n\n");
  write(tableRow(widths, heading()));
  std::array<std::string, 4> rule;
  for (size_t i = 0; i < rule.size(); ++i) rule[i] = std::string(static_cast<size_t>(std::max<int64_t>(3, widths[i])), '-');
  write(tableRow(widths, rule));
}

void Markdown::write(std::string_view text) {
  if (err) return;
  if (auto s = to.write(text); !s) err = cannotWrite(markdownName, s.error());
}

fault::Status Markdown::Add(const manifest::Defect& d) {
  if (err) return fault::Fail(*err);
  if (!d.Applied) {
    ++skipped;
    return {};
  }
  ++written;
  write(tableRow(widths, cellsOf(d)));
  return held(err);
}

fault::Status Markdown::Finish() {
  if (err) return fault::Fail(*err);
  if (written > 0) {
    // The leading line feed leaves a blank line after the table, without which Markdown would read
    // this sentence as one more row.
    write("\n" + std::to_string(written) + " applied, " + std::to_string(skipped) +
          " ordered and not applied. The canonical manifest beside this file carries the reason for each.\n");
  } else {
    write("\nNo damage was applied in this run, so this table has no rows.\n");
    write(std::to_string(skipped) +
          " were ordered and none of them happened. The canonical manifest beside this file carries the reason for "
          "each.\n");
  }
  if (err) return fault::Fail(*err);
  if (auto s = to.flush(); !s) {
    err = cannotWrite(markdownName, s.error());
    return fault::Fail(*err);
  }
  return {};
}

// ---- making one ----

std::unique_ptr<CSV> NewCSV(Output to) { return std::make_unique<CSV>(std::move(to)); }

std::unique_ptr<Gherkin> NewGherkin(Output to, const catalog::Catalog& described, int64_t rows) {
  return std::make_unique<Gherkin>(std::move(to), described, rows);
}

std::unique_ptr<Markdown> NewMarkdown(Output to, const catalog::Catalog& described, int64_t rows) {
  return std::make_unique<Markdown>(std::move(to), described, rows);
}

std::unique_ptr<Export> New(std::string_view form, Output to, const catalog::Catalog& described, int64_t rows) {
  if (form == "csv") return NewCSV(std::move(to));
  if (form == "gherkin") return NewGherkin(std::move(to), described, rows);
  if (form == "markdown") return NewMarkdown(std::move(to), described, rows);
  return nullptr;
}

}  // namespace vesk::manifestexport
