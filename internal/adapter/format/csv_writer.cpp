/*
 * Writes tables as CSV, either one file per table with a parent column for children, or one table
 * to one named file. Begin opens the file and writes the header, records follow, and End finishes
 * the file. Records of the per-table writer can go through Write, or be turned into text by
 * objects from Texts, with Keep storing the keys and WriteTexts passing the finished text on. Both
 * ways share the key store, so a parent table must be written before its children.
 */
#include "internal/adapter/format/format.h"
#include "internal/text/text.h"

namespace vesk::format {

// The delimiter and encoding are checked before a writer exists, so a bad recipe fails before any
// file is created.
fault::Result<std::unique_ptr<CSV>> NewCSV(Files& files, const recipe::Recipe& rec) {
  auto d = Delimiter(rec);
  if (!d) return fault::Fail(std::move(d.error()));
  if (auto s = usableEncoding(rec.Output.Encoding); !s) return fault::Fail(std::move(s.error()));
  return std::unique_ptr<CSV>(new CSV(files, rec, *d));
}

// keys_ is built from the member rec_, not from the argument, so rec_ must stay declared ahead of
// it.
CSV::CSV(Files& files, const recipe::Recipe& rec, char32_t delimiter)
    : files_(&files), rec_(rec), delimiter_(delimiter), keys_(rec_) {}

fault::Status CSV::Begin(const dataset::Table& table) {
  auto entity = entityOf(rec_, table);
  if (!entity) return fault::Fail(std::move(entity.error()));
  auto column = parentColumn(**entity, table);
  if (!column) return fault::Fail(std::move(column.error()));
  // The file is created only once the entity and parent column are known, so a refusal there
  // leaves no file behind.
  auto file = files_->Create(table.Entity + ".csv");
  if (!file) return fault::Fail(std::move(file.error()));

  auto t = std::make_unique<csvTable>();
  t->entity = *entity;
  t->planned = table;
  t->out = std::make_unique<lines>(std::move(*file), delimiter_);
  t->column = std::move(*column);
  current_ = std::move(t);

  line_.clear();
  // line_ holds views, so they are taken from the kept copy of the table, not from temporaries.
  for (const auto& c : current_->planned.Columns) line_.push_back(c);
  if (!current_->column.empty()) line_.push_back(current_->column);
  return current_->out->write(std::span<const std::string_view>(line_));
}

fault::Status CSV::Write(const dataset::Record& record) {
  if (!current_) return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  const csvTable& t = *current_;
  // The views left from the last record may dangle by now; they are cleared, never read.
  line_.clear();
  for (const auto& v : record.Values) line_.push_back(v);
  // The parent's text is looked up before this record is kept: a table is
  // never its own parent, so the order does not change the text.
  if (!t.column.empty()) line_.push_back(keys_.of(t.planned.Parent, record.Parent));
  keys_.record(*t.entity, t.planned, record.Values);
  return t.out->write(std::span<const std::string_view>(line_));
}

namespace {

// A record's line; a child's ends with its parent's key, read from the keys
// of the parent's table, which ended before.
class csvText final : public dataset::RecordText {
 public:
  csvText(char32_t delimiter, const keys* parents, std::string parent)
      : delimiter_(text::EncodeRune(delimiter)), parents_(parents), parent_(std::move(parent)) {}
  void Append(std::string& out, const dataset::Record& record) override {
    // Without a parent column the values are written directly, sparing the copy into line_.
    if (parent_.empty()) {
      csv::AppendRecord(out, std::span<const std::string>(record.Values), delimiter_, csv::Quoting::Dataset);
      return;
    }
    line_.assign(record.Values.begin(), record.Values.end());
    // Values a and b under a parent whose key reads 7 give the fields a, b and 7.
    line_.push_back(parents_->textOf(parent_, record.Parent, number_));
    csv::AppendRecord(out, std::span<const std::string_view>(line_), delimiter_, csv::Quoting::Dataset);
  }

 private:
  std::string delimiter_;
  const keys* parents_;
  std::string parent_;  // the parent table; empty for none
  std::vector<std::string_view> line_;
  std::string number_;
};

}  // namespace

// The object returned points at this writer's keys_, so it must not outlive the writer. Its line
// buffer is its own.
std::unique_ptr<dataset::RecordText> CSV::Texts() {
  if (!current_) return nullptr;
  // The column decides, not the table's Parent: with no parent column the records are written
  // without a key.
  const std::string parent = current_->column.empty() ? std::string() : current_->planned.Parent;
  return std::make_unique<csvText>(delimiter_, &keys_, parent);
}

// A parent's keys are kept for its children.
bool CSV::Keeps() { return current_ && keys_.tracks(current_->entity->Name); }

// Does the key-keeping half of Write, for records whose text is made elsewhere.
void CSV::Keep(const dataset::Record& record) {
  if (current_) keys_.record(*current_->entity, current_->planned, record.Values);
}

// The text already holds whole lines with their delimiters, so it goes out as it is and the count
// is not needed.
fault::Status CSV::WriteTexts(std::string_view texts, int64_t) {
  if (!current_) return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  return current_->out->writeMade(texts);
}

fault::Status CSV::End(const dataset::Table&) {
  if (!current_) return {};
  // Moving the table out closes it even when finish fails; a second End then finds nothing and
  // succeeds.
  auto t = std::move(current_);
  return finish(*t->out, t->out->file());
}

// Nothing is left to do, since End finishes each file.
fault::Status CSV::Finish() { return {}; }

fault::Result<std::unique_ptr<PlainCSV>> NewPlainCSV(Files& files, std::string name, std::string_view delimiter) {
  auto d = usableDelimiter(delimiter, "this run was given ");
  if (!d) return fault::Fail(std::move(d.error()));
  return std::unique_ptr<PlainCSV>(new PlainCSV(files, std::move(name), text::DecodeRune(*d, 0).cp));
}

fault::Status PlainCSV::Begin(const dataset::Table& table) {
  // begun_ stays set after End has emptied out_, so a second table is refused even once the first
  // is complete.
  if (begun_) {
    return fault::Fail(fault::New(fault::Kind::Runtime,
                                  "this writer takes one table and was given a second, called " + table.Entity));
  }
  auto file = files_->Create(name_);
  if (!file) return fault::Fail(std::move(file.error()));
  // Set only after the file was created, so a failed Create does not use up the one table.
  begun_ = true;
  out_ = std::make_unique<lines>(std::move(*file), delimiter_);
  return out_->write(std::span<const std::string>(table.Columns));
}

fault::Status PlainCSV::Write(const dataset::Record& record) {
  // out_ is empty both before Begin and after End, so a late record is refused as well.
  if (!out_) return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  return out_->write(std::span<const std::string>(record.Values));
}

fault::Status PlainCSV::End(const dataset::Table&) {
  if (!out_) return {};
  auto out = std::move(out_);
  return finish(*out, out->file());
}

fault::Status PlainCSV::Finish() { return {}; }

}  // namespace vesk::format
