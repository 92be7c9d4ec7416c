/*
 * Writes generated tables as JSON, either as a list of records in a file per table or as a single
 * dataset.json where child records sit in lists inside their parent's object. A table goes through
 * Begin, then Write or WriteTexts for its records, then End; Finish comes once, after the last
 * table. In the single file, a table without parent or children goes straight out as long as no
 * earlier top table is held back. The others wait in memory until Finish links children to parents
 * and writes the tree. Parent keys gathered in keys_ along the way fill the parent column of child
 * records.
 */
#include <map>

#include "internal/adapter/format/format.h"
#include "internal/adapter/json/writer.h"

namespace vesk::format {

void quoteJSON(std::string& out, std::string_view text) { json::AppendString(out, text, json::Style::Dataset); }

// Matters only for the nested single file, where a child's list becomes a member of the parent's
// object; other layouts pass at once. Just the first parent of an entity counts, as in hasChildren
// and keys. For example, a field "order" in entity "user" fails when entity "order" has "user" as
// its first parent.
fault::Status NestingCollision(const recipe::Recipe& rec) {
  if (rec.Output.Format != "json" || rec.Output.FilePerEntity) return {};
  for (const auto& p : rec.Entities) {
    for (const auto& c : rec.Entities) {
      if (c.Parents.empty() || c.Parents.front().Entity != p.Name) continue;
      for (const auto& f : p.Fields) {
        if (f.Name != c.Name) continue;
        return fault::Fail(fault::New(fault::Kind::Config, "entities." + p.Name + ".fields." + f.Name +
                                                               ": the field has the name of the entity " + c.Name +
                                                               ", whose records are written inside each " + p.Name +
                                                               " under that name, so one object would hold two "
                                                               "members called " +
                                                               f.Name)
                               .DoInstead("rename the field, or set output.file_per_entity to write each table to "
                                          "its own file"));
      }
    }
  }
  return {};
}

// Both checks run before the writer exists, so a bad encoding or a name clash is reported before a
// file is created.
fault::Result<std::unique_ptr<JSON>> NewJSON(Files& files, const recipe::Recipe& rec, generate::Halt& stop) {
  if (auto s = usableEncoding(rec.Output.Encoding); !s) return fault::Fail(std::move(s.error()));
  if (auto s = NestingCollision(rec); !s) return fault::Fail(std::move(s.error()));
  return std::unique_ptr<JSON>(new JSON(files, rec, stop));
}

// keys_ is built from rec_, so rec_ has to be declared ahead of it in the class. files and stop
// are held by pointer and must outlive the writer.
JSON::JSON(Files& files, const recipe::Recipe& rec, generate::Halt& stop)
    : files_(&files), rec_(rec), keys_(rec_), stop_(&stop), perEntity_(rec.Output.FilePerEntity) {}

// Groups record positions by parent row with a counting sort that keeps record order within a
// parent: parent p owns at[starts[p]] up to, but not including, at[starts[p + 1]]. With 3 parents
// and records whose parents are 0, 2, 0, starts becomes 0, 2, 2, 3 and at becomes 0, 2, 1. A
// record whose parent is out of range is in no group.
JSON::family familyOf(const std::vector<dataset::Record>& records, int64_t parents) {
  JSON::family f;
  const size_t n = parents > 0 ? static_cast<size_t>(parents) : 0;
  f.starts.assign(n + 1, 0);
  for (const auto& r : records) {
    // Counting one slot to the right lets the running sum below turn counts into start offsets.
    if (r.Parent >= 0 && static_cast<size_t>(r.Parent) < n) ++f.starts[static_cast<size_t>(r.Parent) + 1];
  }
  for (size_t p = 0; p < n; ++p) f.starts[p + 1] += f.starts[p];
  f.at.resize(static_cast<size_t>(f.starts[n]));
  // The next free place of each parent's group. This is a copy because starts itself has to
  // survive for writeRecord.
  std::vector<int64_t> next(f.starts.begin(), f.starts.end() - 1);
  for (size_t i = 0; i < records.size(); ++i) {
    const int64_t p = records[i].Parent;
    // Must match the test of the counting pass, or at would get gaps or be written past its end.
    if (p < 0 || static_cast<size_t>(p) >= n) continue;
    f.at[static_cast<size_t>(next[static_cast<size_t>(p)]++)] = static_cast<int64_t>(i);
  }
  return f;
}

namespace {

// The members of a record's columns, each on a line of its own at indent + 2.
void appendMembers(std::string& s, const std::vector<std::string>& columns, const dataset::Record& r, size_t indent,
                   bool& first) {
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!first) s += ',';
    first = false;
    s += '\n';
    s.append(indent + 2, ' ');
    quoteJSON(s, columns[c]);
    s += ": ";
    // A record with fewer values than columns still gets every member, the missing ones as empty
    // text.
    quoteJSON(s, c < r.Values.size() ? std::string_view(r.Values[c]) : std::string_view());
  }
}

// A streamed record of a table with no parent column, ahead of it the
// comma and line end that part it from the record before; the writer drops
// them before a table's first record.
// A streamed or kept record made apart, at indent, with the comma and line
// end that part it from the record before ahead of it; the writer drops
// them before a table's first record. A child's record ends with the parent
// column holding parentKey.
void appendLoneRecord(std::string& s, const std::vector<std::string>& columns, const dataset::Record& r,
                      size_t indent, const std::string* column = nullptr, std::string_view parentKey = {}) {
  s += ",\n";
  s.append(indent, ' ');
  s += '{';
  bool first = true;
  appendMembers(s, columns, r, indent, first);
  if (column != nullptr) {
    if (!first) s += ',';
    s += '\n';
    s.append(indent + 2, ' ');
    quoteJSON(s, *column);
    s += ": ";
    quoteJSON(s, parentKey);
  }
  s += '\n';
  s.append(indent, ' ');
  s += '}';
}

// Makes record texts apart from the writer, which takes them back through WriteTexts. It points at
// the writer's keys, so it must not outlive the writer, and a child's parent key has to be
// recorded before the child's text is made.
class jsonText final : public dataset::RecordText {
 public:
  jsonText(std::vector<std::string> columns, size_t indent, const keys* parents, std::string parent,
           std::string column)
      : columns_(std::move(columns)),
        indent_(indent),
        parents_(parents),
        parent_(std::move(parent)),
        column_(std::move(column)) {}
  void Append(std::string& out, const dataset::Record& record) override {
    if (parent_.empty()) {
      appendLoneRecord(out, columns_, record, indent_);
    } else {
      // Each maker passes its own number_ as scratch, so makers on several threads do not share a
      // buffer.
      appendLoneRecord(out, columns_, record, indent_, &column_, parents_->textOf(parent_, record.Parent, number_));
    }
  }

 private:
  std::vector<std::string> columns_;
  size_t indent_;
  const keys* parents_;
  std::string parent_;  // the parent table; empty for none
  std::string column_;
  std::string number_;
};

// Records streamed to a table's own file sit at 2; kept for the one file,
// at 4, in the table's list under the top object.
size_t indentOf(bool perEntity) { return perEntity ? 2 : 4; }

bool hasChildren(const recipe::Recipe& rec, std::string_view entity) {
  for (const auto& e : rec.Entities) {
    if (!e.Parents.empty() && e.Parents.front().Entity == entity) return true;
  }
  return false;
}

}  // namespace

// Makes the table current for the calls that follow. With a file per table, the file is created
// here and opened with its bracket; otherwise the table joins tables_, which keeps it alive until
// Finish.
fault::Status JSON::Begin(const dataset::Table& table) {
  auto entity = entityOf(rec_, table);
  if (!entity) return fault::Fail(std::move(entity.error()));
  auto column = parentColumn(**entity, table);
  if (!column) return fault::Fail(std::move(column.error()));

  auto t = std::make_unique<jsonTable>();
  t->entity = *entity;
  t->planned = table;
  t->column = std::move(*column);
  if (perEntity_) {
    auto file = files_->Create(table.Entity + ".json");
    if (!file) return fault::Fail(std::move(file.error()));
    t->into = std::make_unique<buffered>(std::move(*file));
    t->into->append("[\n");
    streaming_ = std::move(t);
    current_ = streaming_.get();
  } else {
    // A leaf neither nests nor is nested, so its records can be turned into text at once instead
    // of being kept as rows.
    t->leaf = t->column.empty() && !hasChildren(rec_, table.Entity);
    if (t->planned.Parent.empty()) {
      // Tables sit under the top object in plan order, so a lone one goes
      // out as it comes while every table before it has gone out too.
      if (t->leaf && !keptTop_) {
        auto out = oneFile();
        if (!out) return fault::Fail(std::move(out.error()));
        nameTable(**out, *t);
        (*out)->text() += "[\n";
        t->streamed = true;
      } else {
        // From here on later top tables are kept too, even leaves; streaming one would put it
        // ahead of this table in the file.
        keptTop_ = true;
      }
    }
    current_ = t.get();
    tables_.push_back(std::move(t));
  }
  return {};
}

// Creates the file on first need, from Begin for a streamed table or else from Finish, so the
// opening brace is written once. The pointer stays owned by one_.
fault::Result<buffered*> JSON::oneFile() {
  if (!one_) {
    auto file = files_->Create("dataset.json");
    if (!file) return fault::Fail(std::move(file.error()));
    one_ = std::make_unique<buffered>(std::move(*file));
    one_->append("{\n");
  }
  return one_.get();
}

// The comma goes ahead of each table but the first, because a list ends without knowing whether
// another table follows.
void JSON::nameTable(buffered& out, const jsonTable& table) {
  if (named_) out.text() += ",\n";
  named_ = true;
  out.spaces(2);
  quoteJSON(out.text(), table.planned.Entity);
  out.text() += ": ";
}

// Takes the record's key first, then picks one of three ways: text for a leaf of the single file,
// a kept row for a table that nests, or direct output to the table's own file.
fault::Status JSON::Write(const dataset::Record& record) {
  if (current_ == nullptr) return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  jsonTable& t = *current_;
  keys_.record(*t.entity, t.planned, record.Values);
  if (!perEntity_ && t.leaf) {
    line_.clear();
    appendLoneRecord(line_, t.planned.Columns, record, indentOf(false));
    // The text starts with a comma and a line end, two characters that a table's first record must
    // not have.
    const auto text = std::string_view(line_).substr(t.written == 0 ? 2 : 0);
    if (t.streamed) {
      one_->append(text);
    } else {
      keepMade(t, text);
    }
    ++t.written;
    return {};
  }
  if (!perEntity_) {
    // The flags are never read, so they are not kept.
    t.rows.push_back(dataset::Record{record.Values, {}, record.Parent});
    return {};
  }
  buffered& out = *t.into;
  if (t.written > 0) out.text() += ",\n";
  out.spaces(2);
  // Position 0 is a placeholder: it is used only to find children, and nesting is off here.
  writeRecord(out, t, 2, record, 0, false);
  ++t.written;
  return {};
}


// Gathers text in pieces of about kBuffer, so a large table never needs one huge block that is
// copied as it grows. The extra eighth leaves room for the text that carries a piece past the
// limit. A text is never split between pieces.
void JSON::keepMade(jsonTable& t, std::string_view texts) {
  if (t.made.empty() || t.made.back().size() >= kBuffer) {
    t.made.emplace_back();
    t.made.back().reserve(kBuffer + kBuffer / 8);
  }
  t.made.back() += texts;
}

// A streamed parent's keys are kept for its children.
bool JSON::Keeps() { return current_ != nullptr && keys_.tracks(current_->entity->Name); }

// Stands in for the key taking that Write does, as WriteTexts sees only finished text. Rows are
// counted in call order, so records have to come in table order.
void JSON::Keep(const dataset::Record& record) {
  if (current_ != nullptr) keys_.record(*current_->entity, current_->planned, record.Values);
}

// Gives null when the records cannot be made as lone texts: before a table has begun, or when a
// table of the single file takes part in nesting and has to go through Write as rows.
std::unique_ptr<dataset::RecordText> JSON::Texts() {
  if (current_ == nullptr) return nullptr;
  if (!perEntity_ && !current_->leaf) return nullptr;
  const std::string parent = current_->column.empty() ? std::string() : current_->planned.Parent;
  return std::make_unique<jsonText>(current_->planned.Columns, indentOf(perEntity_), &keys_, parent,
                                    current_->column);
}

// texts has to come from the makers of Texts, in record order, and count has to be the number of
// records in it: the first batch loses its leading comma and line end, and End relies on the
// total.
fault::Status JSON::WriteTexts(std::string_view texts, int64_t count) {
  if (current_ == nullptr || (!perEntity_ && !current_->leaf)) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  }
  jsonTable& t = *current_;
  if (t.written == 0 && count > 0) texts.remove_prefix(2);
  if (perEntity_) {
    t.into->append(texts);
  } else if (t.streamed) {
    one_->append(texts);
  } else {
    keepMade(t, texts);
  }
  t.written += count;
  return {};
}

fault::Status JSON::End(const dataset::Table&) {
  if (!perEntity_) {
    if (current_ != nullptr && current_->streamed) endList(*one_, *current_);
    return {};
  }
  if (!streaming_) return {};
  // Taking the table out of streaming_ and clearing current_ makes a record that comes after End
  // fail instead of reaching a closed file.
  auto t = std::move(streaming_);
  current_ = nullptr;
  if (t->written > 0) t->into->text() += '\n';
  t->into->append("]\n");
  return finish(*t->into, t->into->file());
}

// Runs once all rows are in, since a family is sized by the parent's row count. Children are
// linked in table order, which is also the order of their lists inside a parent's object.
void JSON::relate() {
  std::map<std::string_view, jsonTable*> byName;
  for (const auto& t : tables_) byName.try_emplace(t->planned.Entity, t.get());
  for (const auto& t : tables_) {
    if (t->planned.Parent.empty()) continue;
    auto it = byName.find(t->planned.Parent);
    if (it == byName.end()) continue;
    it->second->children.push_back(t.get());
    t->family = familyOf(t->rows, static_cast<int64_t>(it->second->rows.size()));
  }
}

// Remembers the first stop, so loops at every depth unwind without asking again and Finish can
// return that error.
bool JSON::halted() {
  if (ended_) return true;
  auto s = stop_->Stopped();
  if (s) return false;
  ended_ = std::move(s.error());
  return true;
}

// Creates the file even when there were no tables. Child tables are passed over because
// writeRecord reaches them through their parents, and streamed ones are already out. A stop
// returns before the closing brace and the close.
fault::Status JSON::Finish() {
  if (perEntity_) return {};
  auto one = oneFile();
  if (!one) return fault::Fail(std::move(one.error()));
  buffered& out = **one;
  relate();
  for (const auto& t : tables_) {
    if (!t->planned.Parent.empty() || t->streamed) continue;
    if (halted()) break;
    nameTable(out, *t);
    if (t->leaf) {
      if (!writeMade(out, *t)) break;
    } else if (!writeNested(out, *t, nullptr, t->rows.size(), 2)) {
      break;
    }
  }
  if (ended_) return fault::Fail(*ended_);
  out.append("\n}\n");
  return finish(out, out.file());
}

bool JSON::writeMade(buffered& out, jsonTable& table) {
  out.text() += "[\n";
  for (auto& piece : table.made) {
    if (halted()) return false;
    out.append(piece);
    // Swapping frees the memory right away, where clear() would keep the capacity.
    std::string().swap(piece);  // given back as it goes out
  }
  endList(out, table);
  return true;
}

void JSON::endList(buffered& out, const jsonTable& table) {
  if (table.written > 0) out.text() += '\n';
  out.spaces(2);
  out.text() += ']';
  out.spill();
}

// Writes the rows listed in at, or the first count rows when at is null, as for a top table. It
// and writeRecord call each other, one round per level: a top list at indent 2 has records at 4
// and members at 6, and a child list there has its records at 8.
bool JSON::writeNested(buffered& out, const jsonTable& table, const int64_t* at, size_t count, size_t indent) {
  out.text() += "[\n";
  for (size_t i = 0; i < count; ++i) {
    if (halted()) return false;
    if (i > 0) out.text() += ",\n";
    out.spaces(indent + 2);
    const int64_t position = at == nullptr ? static_cast<int64_t>(i) : at[i];
    if (!writeRecord(out, table, indent + 2, table.rows[static_cast<size_t>(position)], position, true)) return false;
  }
  if (count > 0) out.text() += '\n';
  out.spaces(indent);
  out.text() += ']';
  out.spill();
  return true;
}

bool JSON::writeRecord(buffered& out, const jsonTable& table, size_t indent, const dataset::Record& r,
                       int64_t position, bool nest) {
  // This reference stays good across spill(), which empties the same string rather than replacing
  // it.
  std::string& s = out.text();
  s += '{';
  // A comma before every member but the first, whichever kind comes first.
  bool first = true;
  auto member = [&](std::string_view name) {
    if (!first) s += ',';
    first = false;
    s += '\n';
    s.append(indent + 2, ' ');
    quoteJSON(s, name);
    s += ": ";
  };
  appendMembers(s, table.planned.Columns, r, indent, first);
  if (!table.column.empty()) {
    member(table.column);
    quoteJSON(s, keys_.of(table.planned.Parent, r.Parent));
  }
  out.spill();
  if (nest) {
    for (const jsonTable* child : table.children) {
      member(child->planned.Entity);
      const auto& f = child->family;
      // position is the row's place in table.rows. starts has one entry more than there are parent
      // rows, so position + 1 is in range for the last row too.
      const auto from = static_cast<size_t>(f.starts[static_cast<size_t>(position)]);
      const auto to = static_cast<size_t>(f.starts[static_cast<size_t>(position) + 1]);
      if (!writeNested(out, *child, f.at.data() + from, to - from, indent + 2)) return false;
    }
  }
  out.text() += '\n';
  out.spaces(indent);
  out.text() += '}';
  out.spill();
  return true;
}

}  // namespace vesk::format
