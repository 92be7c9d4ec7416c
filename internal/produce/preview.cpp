/*
 * Draws a shortened run into memory and, for the CSV form, parses the text back into tables.
 * Preview plans the whole recipe, cuts a copy of the plan and runs the recipe's writer over a
 * `held`; totals and notes come from the uncut plan. Each text is shared by `held` and the `kept`
 * writing to it, so what the writer appends can be looked up by name afterwards. Reading back
 * therefore comes only after the run has returned without failure.
 */
#include "internal/produce/preview.h"

#include <algorithm>
#include <cstring>

#include "internal/adapter/csv/csv.h"
#include "internal/adapter/format/format.h"
#include "internal/app/generate/draw.h"
#include "internal/produce/produce.h"

namespace vesk::produce {

// A table without a parent column, a row past the end and a record too short to reach the column
// all give false, so a caller may ask about any row number.
bool Table::ParentUnknown(size_t row) const {
  if (ParentColumn < 0 || row >= Rows.size()) return false;
  const auto& cells = Rows[row];
  const auto at = static_cast<size_t>(ParentColumn);
  return at < cells.size() && cells[at].empty();
}

fault::Result<size_t> kept::Write(std::string_view bytes) {
  text_->append(bytes);
  return bytes.size();
}

fault::Result<std::shared_ptr<format::WriteCloser>> held::Create(std::string_view name) {
  auto text = std::make_shared<std::string>();
  // Replacing the entry drops only the map's share of an older text. A `kept` opened earlier still
  // appends to that text, but it is no longer listed.
  texts_.insert_or_assign(std::string(name), text);
  return std::shared_ptr<format::WriteCloser>(std::make_shared<kept>(std::move(text)));
}

std::vector<File> held::files() const {
  std::vector<File> out;
  out.reserve(texts_.size());
  for (const auto& [name, text] : texts_) out.push_back({name, *text});
  return out;
}

const std::string* held::text(std::string_view name) const {
  auto it = texts_.find(name);
  return it == texts_.end() ? nullptr : it->second.get();
}

namespace {

// The plan with every table of more than n rows cut to n. A cut child keeps
// the per-parent ends of the full plan, so each row keeps its full-run parent.
generate::Plan cut(const generate::Plan& full, int64_t n) {
  generate::Plan plan = full;
  for (auto& table : plan.Entities) {
    // With n = 10, a table of 50 rows becomes 10 and one of 2 stays whole, its ownership
    // untouched.
    if (table.Rows <= n) continue;
    table.Rows = n;
    table.Ownership = table.Ownership.Cut(n);
  }
  return plan;
}

}  // namespace

fault::Result<std::vector<Table>> tablesOf(const generate::Plan& full, const recipe::Recipe& rec, const held& files) {
  auto delimiter = format::Delimiter(rec);
  if (!delimiter) return fault::Fail(std::move(delimiter.error()));

  std::vector<Table> tables;
  for (const auto& planned : full.Entities) {
    const std::string* text = files.text(planned.Entity + ".csv");
    if (text == nullptr) continue;

    size_t offset = 0;
    // The reader pulls the text in pieces: each call copies at most the span's size and moves
    // offset on, and once offset reaches the end the call gives 0 bytes.
    csv::Reader reader(
        [&](std::span<char> into) -> fault::Result<size_t> {
          const size_t n = std::min(into.size(), text->size() - offset);
          if (n > 0) std::memcpy(into.data(), text->data() + offset, n);
          offset += n;
          return n;
        },
        csv::ReadOptions{*delimiter, false});

    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    while (true) {
      auto got = reader.Read(fields);
      if (!got) return fault::Fail(std::move(got.error()));
      if (!*got) break;
      records.push_back(fields);
    }
    if (records.empty()) continue;

    Table table;
    table.Entity = planned.Entity;
    table.Columns = std::move(records.front());
    // The first record has become the header, so rows start at the second; a text with a header
    // alone gives a table with no rows.
    table.Rows.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    table.Total = planned.Rows;
    // The parent's key is taken to be the last column, so total, status, customer gives 2.
    table.ParentColumn = planned.Parent.empty() ? -1 : static_cast<int>(table.Columns.size()) - 1;
    tables.push_back(std::move(table));
  }
  return tables;
}

fault::Result<Sample> Preview(const recipe::Recipe& rec, generate::Values& values, int64_t rows, generate::Halt& stop) {
  auto full = planned(rec, values, stop);
  if (!full) return fault::Fail(std::move(full.error()));

  held files;
  auto writer = format::For(files, rec, values, stop);
  if (!writer) return fault::Fail(std::move(writer.error()));

  const generate::Plan shown = cut(*full, rows > 0 ? rows : DefaultRows);
  if (auto ran = generate::Run(shown, rec, values, **writer, stop); !ran) return fault::Fail(std::move(ran.error()));

  Sample sample;
  sample.Files = files.files();
  sample.Total = full->TotalRows();
  sample.Notes = full->Notes;
  const std::string& form = rec.Output.Format;
  // An empty format counts as CSV here; for other forms Tables stays empty and only Files is
  // filled.
  if (form.empty() || form == "csv") {
    auto tables = tablesOf(*full, rec, files);
    if (!tables) return fault::Fail(std::move(tables.error()));
    sample.Tables = std::move(*tables);
  }
  return sample;
}

}  // namespace vesk::produce
