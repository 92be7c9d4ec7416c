/*
 * Checks a recipe against the SQL dialect it names, then writes each record as one INSERT
 * statement into a buffered file. NewSQL runs the checks before it builds a writer, so a refused
 * recipe leaves no file behind. Begin builds the fixed start of a table's statements; the records
 * then come through Write, or as texts made by the object from Texts, with Keep and WriteTexts
 * doing the rest. Both ways share appendValues and appendParent, which keeps their bytes alike.
 * Parent tables must come before their children, whose parent column is read from keys_.
 */
#include "internal/adapter/format/sql_writer.h"

#include "internal/adapter/format/sql_tables.h"
#include "internal/text/text.h"

namespace vesk::format {

namespace {

fault::Error config(std::string message, std::string instead) {
  return fault::New(fault::Kind::Config, std::move(message)).DoInstead(std::move(instead));
}

// Looks at the first parent alone, the one that gives a child its parent column. The dialect plays
// no part, so the rule is the same for every database.
fault::Status parentsHaveOneKey(const recipe::Recipe& rec) {
  for (const auto& e : rec.Entities) {
    if (e.Parents.empty()) continue;
    const std::string& p = e.Parents.front().Entity;
    const recipe::Entity* parent = rec.Entity(p);
    // A parent the recipe does not define is passed over and raises no error here.
    if (parent == nullptr) continue;
    const std::string& c = e.Name;
    if (parent->PrimaryKey.empty()) {
      return fault::Fail(config("entities." + c + " belongs to " + p +
                                    ", which declares no primary key, and a database has no row numbers for the " + c +
                                    " rows to point at instead",
                                "give " + p + " a primary_key of the one field that identifies its rows"));
    }
    if (parent->PrimaryKey.size() != 1) {
      return fault::Fail(config("entities." + c + " belongs to " + p + ", whose primary key has " +
                                    std::to_string(parent->PrimaryKey.size()) + " fields, and the column of " + c +
                                    " that names its parent holds one value",
                                "give " + p + " a primary_key of one field"));
    }
  }
  return {};
}

fault::Error unknownDialect(const recipe::Recipe& rec) {
  std::string names;
  // Each name brings its own comma, so the list runs straight on into "and the recipe asks for".
  for (const auto& n : dataset::Dialects()) names += n + ", ";
  return config("the sql form writes for one of " + names + "and the recipe asks for " + text::Quote(rec.Output.Dialect),
                "set output.dialect to the database the file will be loaded into");
}

// Takes a decoded character, not a byte: U+0085 is stored as C2 85, and a test on single bytes
// would also hit an 0x85 that belongs to some other character.
bool isControl(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

fault::Status nameFits(const dialect& d, std::string_view name, const std::string& place) {
  for (size_t i = 0; i < name.size();) {
    const text::Rune r = text::DecodeRune(name, i);
    // Bytes that are not valid UTF-8 are stepped over, not refused; they end up inside the quoted
    // name as they are.
    if (r.valid && isControl(r.cp)) {
      return fault::Fail(config(place + ": the name holds a control character, and a statement could not carry it on "
                                        "one line",
                                "rename it without the character"));
    }
    i += static_cast<size_t>(r.len);
  }
  if (std::string reason = d.nameFits(name); !reason.empty()) {
    return fault::Fail(config(place + ": " + reason, "shorten or rename it, or write the file for another database"));
  }
  return {};
}

using seenNames = std::map<std::string, std::string, std::less<>>;

// Enters the name in seen under the bytes the database would keep, with the full name as the
// value. Two different names under one key are refused. The same name twice passes, so a field
// called exactly like its parent gets through here and is refused by Begin.
fault::Status oneName(const dialect& d, seenNames& seen, const std::string& name, const std::string& place) {
  std::string_view key = name;
  if (d.clipped > 0 && static_cast<size_t>(d.clipped) < name.size()) {
    // The cut moves back to the start of a character. With 63 bytes kept, 62 letters and then a
    // two-byte "é" put byte 63 in the middle of the "é", so the key is the 62 letters.
    size_t cut = static_cast<size_t>(d.clipped);
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    key = key.substr(0, cut);
  }
  // try_emplace leaves an earlier entry as it was, so at->second is the first name and the message
  // can quote both.
  const auto [at, entered] = seen.try_emplace(std::string(key), name);
  if (!entered && at->second != name) {
    const std::string bytes = std::to_string(d.clipped);
    return fault::Fail(config(place + ": " + text::Quote(at->second) + " and " + text::Quote(name) +
                                  " begin with the same " + bytes +
                                  " bytes, and PostgreSQL keeps only those, so it would take both for one name",
                              "make them differ in their first " + bytes + " bytes"));
  }
  return {};
}

fault::Status namesFit(const recipe::Recipe& rec, const dialect& d) {
  seenNames entities;
  for (const auto& e : rec.Entities) {
    const std::string place = "entities." + e.Name;
    if (auto s = nameFits(d, e.Name, place); !s) return s;
    if (auto s = oneName(d, entities, e.Name, "entities"); !s) return s;
    // Made anew for each entity: fields of different tables may share their clipped form.
    seenNames fields;
    const std::string fieldsPlace = place + ".fields";
    for (const auto& f : e.Fields) {
      if (auto s = nameFits(d, f.Name, fieldsPlace + "." + f.Name); !s) return s;
      if (auto s = oneName(d, fields, f.Name, fieldsPlace); !s) return s;
    }
    if (!e.Parents.empty()) {
      // The parent column bears the parent entity's name, so it competes with the child's own
      // fields.
      if (auto s = oneName(d, fields, e.Parents.front().Entity, fieldsPlace); !s) return s;
    }
  }
  return {};
}

}  // namespace

// Returns the first refusal it meets, in the order dialect, parent keys, names, tables. The form
// is compared exactly, so "SQL" passes unchecked just as "csv" does.
fault::Status SQLFits(const recipe::Recipe& rec, const generate::Values* values) {
  if (rec.Output.Format != "sql") return {};
  auto [d, known] = dialectOf(rec.Output.Dialect);
  if (!known) {
    return fault::Fail(unknownDialect(rec));
  }
  if (auto s = parentsHaveOneKey(rec); !s) return s;
  if (auto s = namesFit(rec, d); !s) return s;
  return tablesFit(rec, values, d);
}

fault::Result<std::unique_ptr<SQL>> NewSQL(Files& files, const recipe::Recipe& rec, const generate::Values* values) {
  if (auto s = usableEncoding(rec.Output.Encoding); !s) return fault::Fail(std::move(s.error()));
  // Begin dereferences values_ whenever tables are created, so a null source has to be stopped
  // here.
  if (rec.Output.CreateTables && values == nullptr) {
    return fault::Fail(fault::New(fault::Kind::Runtime,
                                  "the sql form was asked to create tables and given nothing to type their columns from"));
  }
  if (auto s = SQLFits(rec, values); !s) return fault::Fail(std::move(s.error()));
  auto [d, known] = dialectOf(rec.Output.Dialect);
  if (!known) {
    // SQLFits passes any dialect for a form other than "sql"; the writer
    // itself still needs one.
    return fault::Fail(unknownDialect(rec));
  }
  // The constructor is private and NewSQL is its friend; std::make_unique could not call it.
  return std::unique_ptr<SQL>(new SQL(files, rec, std::move(d), values));
}

// keys_ is built from the member rec_, not from the argument, so it does not depend on the
// caller's recipe. This relies on rec_ being declared before keys_ in the class.
SQL::SQL(Files& files, const recipe::Recipe& rec, format::dialect d, const generate::Values* values)
    : files_(&files), rec_(rec), dialect_(std::move(d)), values_(values), keys_(rec_) {}

fault::Result<std::unique_ptr<SQL::statements>> SQL::open(const std::string& name) {
  auto file = files_->Create(name);
  if (!file) return fault::Fail(std::move(file.error()));
  auto s = std::make_unique<statements>(std::move(*file));
  // Each opening line gets the dialect's separator too, as in "SET NOCOUNT ON;" followed by "GO"
  // for sqlserver. The openings are not counted in written, so no empty line follows them.
  for (const auto& opening : dialect_.opening) {
    s->to.append(opening);
    s->to.append("\n");
    s->to.append(dialect_.after);
  }
  return s;
}

// The pointer returned is borrowed from own_ or shared_. With a file per entity it is good only
// until End drops own_.
fault::Result<SQL::statements*> SQL::fileFor(const dataset::Table& planned) {
  if (rec_.Output.FilePerEntity) {
    auto s = open(planned.Entity + ".sql");
    if (!s) return fault::Fail(std::move(s.error()));
    own_ = std::move(*s);
    return own_.get();
  }
  if (shared_) {
    // The empty line is put in when the next table starts, and only if the last one wrote
    // something. Setting written back to 0 keeps a table without statements from adding a second
    // one.
    if (shared_->written > 0) shared_->to.append("\n");
    shared_->written = 0;
    return shared_.get();
  }
  auto s = open("dataset.sql");
  if (!s) return fault::Fail(std::move(s.error()));
  shared_ = std::move(*s);
  return shared_.get();
}

fault::Status SQL::Begin(const dataset::Table& planned) {
  auto entity = entityOf(rec_, planned);
  if (!entity) return fault::Fail(std::move(entity.error()));
  auto column = parentColumn(**entity, planned);
  if (!column) return fault::Fail(std::move(column.error()));
  // The file comes after the lookups that can fail, so a table refused by them creates none.
  auto into = fileFor(planned);
  if (!into) return fault::Fail(std::move(into.error()));

  auto t = std::make_unique<sqlTable>();
  t->entity = *entity;
  t->planned = planned;
  t->column = std::move(*column);
  t->into = *into;
  // For a child c with the field v and the parent p this builds: INSERT INTO "c" ("v", "p") VALUES
  // ( in a dialect that quotes with double quotes.
  t->insert = "INSERT INTO ";
  dialect_.quote.append(t->insert, planned.Entity);
  t->insert.append(" (");
  for (size_t i = 0; i < planned.Columns.size(); ++i) {
    if (i > 0) t->insert.append(", ");
    dialect_.quote.append(t->insert, planned.Columns[i]);
  }
  if (!t->column.empty()) {
    // A child without fields of its own lists the parent column alone, and a comma here would
    // break the statement.
    if (!planned.Columns.empty()) t->insert.append(", ");
    dialect_.quote.append(t->insert, t->column);
  }
  t->insert.append(") VALUES (");
  current_ = std::move(t);

  if (rec_.Output.CreateTables) {
    const auto shape = shapeOfTable(rec_, **entity, planned.Columns, *values_);
    current_->into->to.append(shape.create(dialect_));
    // The CREATE TABLE counts as a statement, so a table without rows is still set apart from the
    // next one.
    ++current_->into->written;
  }
  return {};
}


namespace {

// The record's values as the statement lists them, after its "VALUES (".
void appendValues(std::string& out, const dataset::Record& record, const format::literalRule& literal) {
  for (size_t i = 0; i < record.Values.size(); ++i) {
    if (i > 0) out.append(", ");
    if (record.AbsentAt(static_cast<int64_t>(i))) {
      out.append("NULL");
    } else {
      literal.append(out, record.Values[i]);
    }
  }
}

// The parent column's value of a child's statement: its parent's key, NULL
// for a parent row that was not written.
void appendParent(std::string& out, const format::keys& parents, std::string_view parent, const dataset::Record& r,
                  const format::literalRule& literal, std::string& scratch) {
  // Also covers a row number of -1, which points at no parent.
  if (!parents.holds(parent, r.Parent)) {
    out.append("NULL");
    return;
  }
  literal.append(out, parents.textOf(parent, r.Parent, scratch));
}

// A record's statement, made on a drawing thread from copies of what the
// writer would use; a child's parent key is read from the keys of the
// parent's table, which ended before.
class sqlText final : public dataset::RecordText {
 public:
  sqlText(std::string insert, format::literalRule literal, std::string after, const format::keys* parents,
          std::string parent)
      : insert_(std::move(insert)),
        literal_(literal),
        after_(std::move(after)),
        parents_(parents),
        parent_(std::move(parent)) {}
  // Must give the same bytes as SQL::Write for the same record; a change to one belongs in the
  // other.
  void Append(std::string& out, const dataset::Record& record) override {
    out.append(insert_);
    appendValues(out, record, literal_);
    if (!parent_.empty()) {
      if (!record.Values.empty()) out.append(", ");
      appendParent(out, *parents_, parent_, record, literal_, number_);
    }
    out.append(");\n");
    out.append(after_);
  }

 private:
  std::string insert_;
  format::literalRule literal_;
  std::string after_;
  const format::keys* parents_;
  std::string parent_;  // the parent table; empty for none
  // Scratch space of its own, so that no two of these objects share the writer's number_.
  std::string number_;
};

}  // namespace

std::unique_ptr<dataset::RecordText> SQL::Texts() {
  if (!current_) return nullptr;
  // An empty parent tells Append to leave the column out, the same choice Write makes from
  // t.column. The object also points at keys_ and so must not outlive the writer.
  const std::string parent = current_->column.empty() ? std::string() : current_->planned.Parent;
  return std::make_unique<sqlText>(current_->insert, dialect_.literal, dialect_.after, &keys_, parent);
}

// A parent's keys are kept for its children.
bool SQL::Keeps() { return current_ && keys_.tracks(current_->entity->Name); }

void SQL::Keep(const dataset::Record& record) {
  // Stands in for the call Write makes itself. No row number is handed over, so records must come
  // in table order for a child's Parent to find the right key.
  if (current_) keys_.record(*current_->entity, current_->planned, record.Values);
}

fault::Status SQL::WriteTexts(std::string_view texts, int64_t count) {
  if (!current_) return fault::Fail(fault::New(fault::Kind::Runtime, "a record came before its table"));
  format::buffered& to = current_->into->to;
  to.text().append(texts);
  to.spill();
  // The count serves only to decide on the empty line before the next table; the texts are already
  // whole statements.
  current_->into->written += count;
  return {};
}

fault::Status SQL::Write(const dataset::Record& record) {
  sqlTable& t = *current_;
  format::buffered& to = t.into->to;
  std::string& out = to.text();
  out.append(t.insert);
  appendValues(out, record, dialect_.literal);
  if (!t.column.empty()) {
    if (!record.Values.empty()) out.append(", ");
    appendParent(out, keys_, t.planned.Parent, record, dialect_.literal, number_);
  }
  out.append(");\n");
  out.append(dialect_.after);
  // Kept for child tables that come later and look up this row by its number.
  keys_.record(*t.entity, t.planned, record.Values);
  to.spill();
  ++t.into->written;
  return {};
}

fault::Status SQL::End(const dataset::Table&) {
  // Dropped first, so no table stays current even when closing the file fails.
  current_.reset();
  if (!rec_.Output.FilePerEntity || !own_) return {};
  auto s = finish(own_->to, *own_->file);
  own_.reset();
  return s;
}

fault::Status SQL::Finish() {
  if (rec_.Output.FilePerEntity) return {};
  // A run without any table still yields "dataset.sql", holding just the dialect's opening lines.
  // With a file per entity, End has closed each file already.
  if (!shared_) {
    auto s = open("dataset.sql");
    if (!s) return fault::Fail(std::move(s.error()));
    shared_ = std::move(*s);
  }
  return finish(shared_->to, *shared_->file);
}

}  // namespace vesk::format
