/*
 * Holds the steps common to the dataset writers: buffered output to a file, the closing sequence,
 * checks of recipe settings, and parent keys. Bytes gather in a buffer and reach the file through
 * WriteAll, and finish flushes before it closes. Parent records pass through keys::record in row
 * order, and child records later ask by row for the text of their parent column. That makes the
 * order of tables matter: a parent row has to be recorded before its key is asked for.
 */
#include "internal/adapter/format/shared.h"

#include <algorithm>

#include "internal/text/text.h"

namespace vesk::format {

namespace {

fault::Error cannotWrite(fault::Error cause) {
  return fault::Wrap(fault::Kind::IO, std::move(cause), "cannot write the dataset");
}

// The sink shares ownership of the file, so the file lives as long as the CSV writer that calls
// it.
csv::Sink into(std::shared_ptr<WriteCloser> file) {
  return [file = std::move(file)](std::string_view bytes) { return WriteAll(*file, bytes); };
}

}  // namespace

fault::Status WriteAll(WriteCloser& file, std::string_view bytes) {
  auto n = file.Write(bytes);
  if (!n) return fault::Fail(std::move(n.error()));
  if (*n != bytes.size()) return fault::Fail(fault::Plain("short write"));
  return {};
}

// After a first failure nothing more reaches the file, but the buffer is still emptied, so later
// appends do not pile up in memory.
void buffered::drain() {
  if (status_ && !out_.empty()) status_ = WriteAll(*file_, out_);
  out_.clear();
}

fault::Status buffered::flush() {
  drain();
  return status_;
}

// file is copied into file_ before it is moved into the sink; this relies on file_ being declared
// ahead of buffered_.
lines::lines(std::shared_ptr<WriteCloser> file, char32_t delimiter)
    : file_(file), buffered_(into(std::move(file)), delimiter, csv::Quoting::Dataset, kBuffer) {}

fault::Status lines::write(std::span<const std::string> fields) {
  auto s = buffered_.Write(fields);
  if (!s) return fault::Fail(cannotWrite(std::move(s.error())));
  return {};
}

fault::Status lines::write(std::span<const std::string_view> fields) {
  auto s = buffered_.Write(fields);
  if (!s) return fault::Fail(cannotWrite(std::move(s.error())));
  return {};
}

fault::Status lines::writeMade(std::string_view records) {
  auto s = buffered_.WriteMade(records);
  if (!s) return fault::Fail(cannotWrite(std::move(s.error())));
  return {};
}

namespace {

// A template because the two buffer types share no base, only a flush() of the same form.
template <class Buffer>
fault::Status finishWith(Buffer& buffer, WriteCloser& file) {
  if (auto s = buffer.flush(); !s) return fault::Fail(cannotWrite(std::move(s.error())));
  if (auto s = file.Close(); !s) return fault::Fail(cannotWrite(std::move(s.error())));
  return {};
}

}  // namespace

fault::Status finish(buffered& buffer, WriteCloser& file) { return finishWith(buffer, file); }
fault::Status finish(lines& buffer, WriteCloser& file) { return finishWith(buffer, file); }

fault::Status usableEncoding(std::string_view encoding) {
  if (dataset::UsableEncoding(encoding)) return {};
  return fault::Fail(fault::New(fault::Kind::Config, "this build writes UTF-8 and the recipe asks for " +
                                                         std::string(encoding))
                         .DoInstead("remove the setting, or ask for utf-8"));
}

fault::Result<std::string> usableDelimiter(std::string_view given, std::string_view from) {
  if (given.empty()) return ",";
  if (dataset::UsableSeparator(given)) return std::string(given);
  return fault::Fail(fault::New(fault::Kind::Config,
                                "the delimiter has to be one character other than a quote or a line end, and " +
                                    std::string(from) + text::Quote(given)));
}

fault::Result<const recipe::Entity*> entityOf(const recipe::Recipe& rec, const dataset::Table& table) {
  const recipe::Entity* e = rec.Entity(table.Entity);
  if (e == nullptr) return fault::Fail(fault::New(fault::Kind::Runtime, "no entity called " + table.Entity));
  return e;
}

// The column takes the parent entity's own name, which is why a field of that name cannot stand
// beside it.
fault::Result<std::string> parentColumn(const recipe::Entity& entity, const dataset::Table& planned) {
  if (planned.Parent.empty()) return std::string();
  if (entity.ParentColumnCollision()) {
    return fault::Fail(fault::New(fault::Kind::Config, "entities." + entity.Name + " has a field called " +
                                                           planned.Parent +
                                                           " and also belongs to an entity of that name, so the "
                                                           "relation and the field would share a column")
                           .DoInstead("rename the field"));
  }
  return planned.Parent;
}

// Gives a slot to each entity that is the first parent of another; several children of one parent
// share it. A parent without a primary key, or one the recipe does not have, stays unkeyed and is
// referred to by row position.
keys::keys(const recipe::Recipe& rec) {
  for (const auto& e : rec.Entities) {
    if (!e.Parents.empty()) parents_.try_emplace(e.Parents.front().Entity);
  }
  for (auto& [name, p] : parents_) {
    const recipe::Entity* e = rec.Entity(name);
    p.keyed = e != nullptr && !e->PrimaryKey.empty();
  }
}

keys::parent* keys::find(std::string_view entity) {
  auto it = parents_.find(entity);
  return it == parents_.end() ? nullptr : &it->second;
}

const keys::parent* keys::find(std::string_view entity) const {
  auto it = parents_.find(entity);
  return it == parents_.end() ? nullptr : &it->second;
}

// Counts a parent's row and, if it is keyed, stores its key text. Key values are joined with a
// dash, so values 7 and 12 give 7-12. Column positions are looked up only when the entity changes,
// so records of one entity in a row must share the same columns.
void keys::record(const recipe::Entity& entity, const dataset::Table& planned, std::span<const std::string> values) {
  if (!seenValid_ || entity.Name != seen_) {
    seen_ = entity.Name;
    seenValid_ = true;
    // The slot pointer stays good because the map gets no entries after construction.
    seenSlot_ = find(entity.Name);
    seenColumns_.clear();
    for (const auto& name : entity.PrimaryKey) {
      auto it = std::find(planned.Columns.begin(), planned.Columns.end(), name);
      seenColumns_.push_back(it == planned.Columns.end() ? std::string::npos
                                                         : static_cast<size_t>(it - planned.Columns.begin()));
    }
  }
  if (seenSlot_ == nullptr) return;
  ++seenSlot_->counted;
  if (!seenSlot_->keyed) return;
  key_.clear();
  for (size_t at : seenColumns_) {
    // Also skips npos, the mark for a key column the table does not have.
    if (at >= values.size()) continue;
    if (!key_.empty()) key_ += '-';
    key_ += values[at];
  }
  // One text for each counted row, even an empty one, so that kept can be indexed by row.
  seenSlot_->kept.push_back(key_);
}

bool keys::holds(std::string_view entity, int64_t row) const {
  const parent* p = find(entity);
  return p != nullptr && row >= 0 && row < p->counted;
}

// A row position is written into number_, so the result has to be used before the next call.
std::string_view keys::of(std::string_view entity, int64_t row) { return textOf(entity, row, number_); }

// The view points into kept or into scratch, so it lasts only until another record is taken or
// scratch changes. For an unkeyed parent with 10 rows, row 4 gives "4", while row 10 or -1 gives
// empty text.
std::string_view keys::textOf(std::string_view entity, int64_t row, std::string& scratch) const {
  const parent* p = find(entity);
  if (p == nullptr || row < 0 || row >= p->counted) return {};
  if (p->keyed) return p->kept[static_cast<size_t>(row)];
  scratch = std::to_string(row);
  return scratch;
}

}  // namespace vesk::format
