/*
 * Picks the dataset writer for a recipe's output form and connects the writers to a run's file
 * set. Each maker returns its own type or an error, which is turned into the common Writer result.
 * The recipe checks for delimiter and fit live here too.
 */
#include "internal/adapter/format/format.h"

#include "internal/adapter/format/sql_writer.h"
#include "internal/text/text.h"

namespace vesk::format {

namespace {

// Lets a store file pass as the WriteCloser that writers expect, sharing its ownership.
class setFile final : public WriteCloser {
 public:
  explicit setFile(std::shared_ptr<store::File> file) : file_(std::move(file)) {}
  fault::Status Close() override { return file_->Close(); }
  fault::Result<size_t> Write(std::string_view bytes) override { return file_->Write(bytes); }

 private:
  std::shared_ptr<store::File> file_;
};

// T must derive from generate::Writer; an error passes through unchanged.
template <class T>
fault::Result<std::unique_ptr<generate::Writer>> widened(fault::Result<std::unique_ptr<T>> made) {
  if (!made) return fault::Fail(std::move(made.error()));
  return std::unique_ptr<generate::Writer>(std::move(*made));
}

}  // namespace

fault::Result<std::shared_ptr<WriteCloser>> SetFiles::Create(std::string_view name) {
  auto file = set_->Create(name);
  if (!file) return fault::Fail(std::move(file.error()));
  return std::make_shared<setFile>(std::move(*file));
}

fault::Result<std::unique_ptr<generate::Writer>> For(Files& files, const recipe::Recipe& rec,
                                                     generate::Values& values, generate::Halt& stop) {
  const std::string& form = rec.Output.Format;
  // An empty form means CSV. The comparison is exact, so "CSV" falls through to the failure below.
  if (form.empty() || form == "csv") return widened(NewCSV(files, rec));
  if (form == "json") return widened(NewJSON(files, rec, stop));
  if (form == "sql") return widened(NewSQL(files, rec, &values));
  std::string forms;
  // Each form brings its own comma, so forms a and b read "this build writes a, b, and this run
  // asks for xml".
  for (const auto& f : dataset::Forms()) forms += f + ", ";
  return fault::Fail(fault::New(fault::Kind::Config, "this build writes " + forms + "and this run asks for " + form));
}

fault::Result<char32_t> Delimiter(const recipe::Recipe& rec) {
  auto d = usableDelimiter(rec.Output.Delimiter, "the recipe gives ");
  if (!d) return fault::Fail(std::move(d.error()));
  return text::DecodeRune(*d, 0).cp;
}

fault::Status Fits(const generate::Values& values, const recipe::Recipe& rec) {
  // The nesting check comes first, so its failure is the one reported when both would fail.
  if (auto nested = NestingCollision(rec); !nested) return nested;
  return SQLFits(rec, &values);
}

}  // namespace vesk::format
