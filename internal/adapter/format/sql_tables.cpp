/*
 * Works out the table an entity of a recipe needs, writes its CREATE TABLE statement for one of
 * four databases, and tells beforehand why a database could not hold it. shapeOfTable turns fields
 * into columns that belong to no database yet; the type writers, the refusal checks and create all
 * read that shape. tableRulesOf ties a type writer and a refusal check to each database name.
 * create does not check limits itself, so tablesFit has to run first. The checks repeat the
 * choices of the type writers, and the two must change together.
 */
#include "internal/adapter/format/sql_tables.h"

#include <algorithm>
#include <optional>

namespace vesk::format {

namespace {

bool isNumber(const generate::Shape& s) { return s.Kind == "integer" || s.Kind == "decimal"; }

// Every kind but the four with types of their own is written as text.
bool isText(const generate::Shape& s) {
  return s.Kind != "date" && s.Kind != "uuid" && s.Kind != "integer" && s.Kind != "decimal";
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The length of a varchar; 1 stands in for a length of 0 or less.
int64_t lengthOf(const sqlColumn& c) { return c.length > 0 ? c.length : 1; }

std::string varchar(std::string_view type, int64_t n) { return std::string(type) + "(" + std::to_string(n) + ")"; }

// MySQL keeps a column inline as a varchar of some length, or apart as a
// text type: the length when inline, nothing when not.
std::optional<int64_t> mysqlLength(const sqlColumn& c) {
  // Both mysqlType and the byte counts ask here, so they agree on which columns are inline. A uuid
  // with no limit takes 36, its length as text with hyphens.
  if (c.shape.Kind == "uuid") return c.limited ? lengthOf(c) : 36;
  if (c.limited) {
    // 16383 characters of 4 bytes are 65532 bytes, the most that still fits a row of 65535 with
    // the two length bytes.
    if (c.length <= 16383) return lengthOf(c);
    return std::nullopt;
  }
  // MySQL cannot index a whole text column, so a key without a limit becomes a varchar(255).
  if (c.key) return 255;
  return std::nullopt;
}

bool hasFixedBytes(const sqlColumn& c) { return c.shape.Kind == "date" || isNumber(c.shape); }

int64_t digitCount(const sqlColumn& c) {
  if (c.shape.Kind == "decimal") return c.shape.Digits + c.shape.Places;
  if (c.shape.Kind == "integer") return c.shape.Digits;
  // Other kinds count as 0 digits, so numbersFit passes them.
  return 0;
}

// The three MySQL limits are in bytes, and a character may take 4, so an index holds 768
// characters. The SQL Server limit is in characters.
constexpr int64_t kMysqlIndexBytes = 3072;
constexpr int64_t kMysqlRowBytes = 65535;
constexpr int64_t kMysqlNameBytes = 64;
constexpr int64_t kSqlServerKeyText = 4000;

}  // namespace

// Takes an optional minus, digits, and perhaps a point with digits after it, up to the very end:
// "-3.50" passes, while "", "5.", ".5", "+1" and "1e3" do not. checks writes the accepted text
// without quotes, so nothing but a number may pass.
bool plainNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  const auto digits = [&] {
    const size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

bool mayBeAbsent(const recipe::Field& field, const generate::Values& values) {
  if (field.HasEmptyShare && field.EmptyShare > 0 && !field.Required) return true;
  // An expression counts as possibly absent even when the field is required, so its column stays
  // nullable.
  if (!field.Expression.empty()) return true;
  const bool listed = field.Values && !field.Values->empty();
  return field.Generator.empty() && !listed && !values.ProducesType(field.Type);
}

// Fills what follows from the field alone; notNull, key and unique keep their defaults until
// shapeOfTable sets them.
sqlColumn columnOf(const recipe::Field& field, const generate::Values& values) {
  sqlColumn c;
  c.shape = values.ShapeOf(generate::FieldRequest(field));
  c.name = field.Name;
  c.limited = field.HasMaxLength;
  c.length = field.HasMaxLength ? field.MaxLength : 0;
  if (field.Values) c.values = *field.Values;
  // Bounds are kept for number columns only. One that is not a plain number is dropped, and the
  // empty string left behind means no bound to checks.
  if (isNumber(c.shape)) {
    if (plainNumber(field.MinValue)) c.smallest = field.MinValue;
    if (plainNumber(field.MaxValue)) c.largest = field.MaxValue;
  }
  return c;
}

sqlTableShape shapeOfTable(const recipe::Recipe& rec, const recipe::Entity& entity,
                           const std::vector<std::string>& columns, const generate::Values& values) {
  sqlTableShape t;
  t.entity = entity.Name;
  t.primary = entity.PrimaryKey;
  const std::string onlyKey = t.primary.size() == 1 ? t.primary.front() : std::string();
  for (const auto& name : columns) {
    const recipe::Field* f = entity.Field(name);
    // A name the entity has no field for is passed over, so the table can have fewer columns than
    // the list.
    if (f == nullptr) continue;
    sqlColumn c = columnOf(*f, values);
    const bool inKey = contains(t.primary, name);
    // A column a full run can leave without a value is never declared NOT
    // NULL, or the database would refuse the rows the run writes.
    c.notNull = (f->Required || inKey) && !mayBeAbsent(*f, values);
    // key steers the type writers towards types that can be indexed, and create towards the key
    // collation.
    c.key = inKey || f->Unique;
    // A primary key of one column is unique already. A column in a key of several still needs its
    // own constraint, since only the combination is unique there.
    c.unique = f->Unique && !(t.primary.size() == 1 && name == onlyKey);
    t.columns.push_back(std::move(c));
  }
  if (!entity.Parents.empty()) {
    // Only the first parent counts. parentEntity is set even when no foreign key follows; parent
    // stays empty unless that entity exists and has a key of one column, so later code tests
    // parent.
    t.parentEntity = entity.Parents.front().Entity;
    const recipe::Entity* parent = rec.Entity(t.parentEntity);
    if (parent != nullptr && parent->PrimaryKey.size() == 1) {
      t.parentKey = parent->PrimaryKey.front();
      t.parent = t.parentEntity;
      const recipe::Field* keyField = parent->Field(t.parentKey);
      sqlColumn c = columnOf(keyField != nullptr ? *keyField : recipe::Field{}, values);
      c.name = t.parentEntity;
      c.notNull = true;
      // Matches the parent's side, so that typeOf gives both columns the same type. Without it an
      // unlimited text key in MySQL would be varchar(255) there and longtext here, and the foreign
      // key would fail.
      c.key = true;
      c.unique = false;
      // The foreign key already holds this column to values in the parent table, so the parent's
      // list and bounds are not checked a second time.
      c.values.clear();
      c.smallest.clear();
      c.largest.clear();
      t.columns.push_back(std::move(c));
    }
  }
  return t;
}

std::string quoteAll(const quoteRule& quote, const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.append(", ");
    quote.append(out, names[i]);
  }
  return out;
}

// Nine digits fit a 32-bit integer and 18 a 64-bit one, while 10 and 19 may not. For PostgreSQL 9
// digits give integer, 10 give bigint and 19 give numeric(19,0).
std::string wholeType(int64_t digits, std::string_view small, std::string_view big, std::string_view exact) {
  if (digits < 10) return std::string(small);
  if (digits <= 18) return std::string(big);
  return std::string(exact) + "(" + std::to_string(digits) + ",0)";
}

std::string decimalType(std::string_view name, const generate::Shape& shape) {
  // Digits counts only those before the point, so 3 digits and 2 places give a precision of 5. A
  // precision of 0 is not a valid type and is raised to 1.
  int64_t p = static_cast<int64_t>(shape.Digits) + shape.Places;
  if (p <= 0) p = 1;
  return std::string(name) + "(" + std::to_string(p) + "," + std::to_string(shape.Places) + ")";
}

std::string postgresType(const sqlColumn& c) {
  const auto& k = c.shape.Kind;
  if (k == "date") return "date";
  if (k == "uuid") return "uuid";
  if (k == "decimal") return decimalType("numeric", c.shape);
  if (k == "integer") return wholeType(c.shape.Digits, "integer", "bigint", "numeric");
  // PostgreSQL declares no varchar longer than this. A larger limit becomes text, and the table no
  // longer enforces it.
  if (c.limited && c.length <= 10485760) return varchar("varchar", lengthOf(c));
  return "text";
}

std::string mysqlType(const sqlColumn& c) {
  const auto& k = c.shape.Kind;
  if (k == "date") return "date";
  if (k == "decimal") return decimalType("decimal", c.shape);
  if (k == "integer") return wholeType(c.shape.Digits, "int", "bigint", "decimal");
  // A uuid takes this way too, as MySQL has no type for it and mysqlLength gives it a length in
  // every case.
  if (const auto inline_ = mysqlLength(c)) return varchar("varchar", *inline_);
  // 4194303 characters of 4 bytes are 16777212 bytes, just within the 16777215 of a mediumtext.
  if (c.limited && c.length <= 4194303) return "mediumtext";
  return "longtext";
}

std::string sqlServerType(const sqlColumn& c) {
  const auto& k = c.shape.Kind;
  if (k == "date") return "date";
  if (k == "uuid") return "uniqueidentifier";
  if (k == "decimal") return decimalType("decimal", c.shape);
  if (k == "integer") return wholeType(c.shape.Digits, "int", "bigint", "decimal");
  // nvarchar(n) ends at 4000, and nvarchar(max) cannot be a key column. So a key without a limit
  // gets 255, and sqlServerRefuses turns down a text key with a limit above 4000.
  if (c.limited) return c.length <= 4000 ? varchar("nvarchar", lengthOf(c)) : "nvarchar(max)";
  return c.key ? "nvarchar(255)" : "nvarchar(max)";
}

std::string sqliteType(const sqlColumn& c) {
  const auto& k = c.shape.Kind;
  if (k == "date") return "date";
  if (k == "uuid") return c.limited ? varchar("varchar", lengthOf(c)) : "varchar(36)";
  if (k == "decimal") return decimalType("decimal", c.shape);
  if (k == "integer") return "integer";
  // SQLite does not enforce a declared length, so any limit can be written as it is.
  if (c.limited) return varchar("varchar", lengthOf(c));
  return "text";
}

int64_t mysqlFixedBytes(const sqlColumn& c) {
  if (c.shape.Kind == "date") return 3;
  if (c.shape.Kind == "integer" && c.shape.Digits < 10) return 4;
  if (c.shape.Kind == "integer" && c.shape.Digits <= 18) return 8;
  // MySQL packs nine decimal digits into 4 bytes, and this gives the bytes for the 0 to 8 left
  // over, on each side of the point apart. 10 digits and 2 places take 4 + 1 + 0 + 1 = 6 bytes.
  // Integers above 18 digits come here too, since wholeType makes them decimals.
  static constexpr int64_t leftover[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
  const int64_t d = c.shape.Digits, p = c.shape.Places;
  return d / 9 * 4 + leftover[d % 9] + p / 9 * 4 + leftover[p % 9];
}

int64_t mysqlBytes(const sqlColumn& c) {
  if (hasFixedBytes(c)) return mysqlFixedBytes(c);
  // The length prefix is one byte up to 255 bytes of text and two beyond: varchar(36) takes 145
  // bytes and varchar(255) takes 1022.
  if (const auto m = mysqlLength(c)) return 4 * *m <= 255 ? 4 * *m + 1 : 4 * *m + 2;
  // A text type is stored apart from the row, so its length does not matter here.
  return 12;
}

int64_t mysqlKeyBytes(const sqlColumn& c) {
  if (hasFixedBytes(c)) return mysqlFixedBytes(c);
  if (const auto m = mysqlLength(c)) return 4 * *m;
  // A key column gets here only with a limit above 16383. Four times that is far over the index
  // limit, so mysqlRefuses turns it down.
  return 4 * lengthOf(c);
}

refusal numbersFit(const sqlTableShape& shape, int64_t widest, std::string_view database) {
  for (const auto& c : shape.columns) {
    const int64_t count = digitCount(c);
    if (count > widest) {
      return {"the column " + c.name + " holds numbers of " + std::to_string(count) + " digits, and " +
                  std::string(database) + " holds at most " + std::to_string(widest),
              "shorten the numbers, or leave create_tables out and create the table yourself"};
    }
  }
  return {};
}

refusal postgresRefuses(const sqlTableShape& shape) { return numbersFit(shape, 1000, "PostgreSQL"); }

refusal sqlServerRefuses(const sqlTableShape& shape) {
  if (auto r = numbersFit(shape, 38, "SQL Server"); !r.empty()) return r;
  for (const auto& c : shape.columns) {
    // Only text is tested, because the other kinds get types that ignore max_length.
    if (c.key && isText(c.shape) && c.limited && c.length > kSqlServerKeyText) {
      return {"the column " + c.name + " is in a key and may be " + std::to_string(c.length) +
                  " characters long, and SQL Server indexes no text longer than " + std::to_string(kSqlServerKeyText),
              "lower its max_length, or leave create_tables out and create the table yourself"};
    }
  }
  return {};
}

// MySQL names the constraints create leaves unnamed, and only the longest name can break the
// limit. An entity Order with a parent and 3 checked columns gives Order_ibfk_1 and Order_chk_3,
// of 12 and 11 bytes, and the first is returned.
std::string mysqlGeneratedName(const sqlTableShape& shape) {
  std::string foreign, check;
  if (!shape.parent.empty()) foreign = shape.entity + "_ibfk_1";
  int64_t k = 0;
  for (const auto& c : shape.columns) {
    // The same test as in checks, which writes one clause for each such column; if they differ,
    // the number here is wrong.
    if (!c.smallest.empty() || !c.largest.empty() || !c.values.empty()) ++k;
  }
  if (k > 0) check = shape.entity + "_chk_" + std::to_string(k);
  return check.size() > foreign.size() ? check : foreign;
}

refusal mysqlRefuses(const sqlTableShape& shape) {
  if (auto r = numbersFit(shape, 65, "MySQL"); !r.empty()) return r;
  const std::string instead = "lower max_length of its text fields, or leave create_tables out and create the table yourself";
  int64_t row = 0, nullable = 0, primary = 0;
  for (const auto& c : shape.columns) {
    row += mysqlBytes(c);
    if (!c.notNull) ++nullable;
    const int64_t keyBytes = mysqlKeyBytes(c);
    if (contains(shape.primary, c.name)) primary += keyBytes;
    // Primary key columns are judged by their sum after the loop. The parent column is tested here
    // because MySQL indexes a foreign key.
    const bool indexed = c.unique || (!shape.parent.empty() && c.name == shape.parent);
    if (indexed && keyBytes > kMysqlIndexBytes) {
      return {"the column " + c.name + " may take " + std::to_string(keyBytes) +
                  " bytes of an index in MySQL, which holds at most " + std::to_string(kMysqlIndexBytes) +
                  ", 4 bytes for each character",
              instead};
    }
  }
  // Columns that fit alone can be too much together: two of varchar(500) take 2000 bytes each and
  // 4000 in all.
  if (primary > kMysqlIndexBytes) {
    return {"the primary key may take " + std::to_string(primary) + " bytes in MySQL, which indexes at most " +
                std::to_string(kMysqlIndexBytes) + ", 4 bytes for each character of a text column",
            instead};
  }
  // Each nullable column costs one bit, rounded up to whole bytes, so 9 of them take 2.
  const int64_t total = row + (nullable + 7) / 8;
  if (total > kMysqlRowBytes) {
    return {"a row may take " + std::to_string(total) + " bytes in MySQL, which keeps at most " +
                std::to_string(kMysqlRowBytes) + " in a row, 4 bytes for each character of a text column up to " +
                std::to_string(16383) + " characters long",
            instead};
  }
  const std::string generated = mysqlGeneratedName(shape);
  if (static_cast<int64_t>(generated.size()) > kMysqlNameBytes) {
    return {"MySQL names a constraint of this table " + generated + ", which is longer than " +
                std::to_string(kMysqlNameBytes) + " bytes, and refuses the table",
            "shorten the name of the entity, or leave create_tables out and create the table yourself"};
  }
  return {};
}

tableRules tableRulesOf(std::string_view name) {
  // For an unknown name both functions stay empty, and calling an empty std::function throws.
  tableRules r;
  if (name == "postgresql") {
    r.typeOf = postgresType;
    r.nativeUUID = true;
    r.refuses = postgresRefuses;
  } else if (name == "mysql") {
    r.typeOf = mysqlType;
    // A binary collation keeps keys apart that differ only in case or accents; a looser one would
    // refuse the second as a duplicate. The SQL Server collation below does the same.
    r.keyCollation = "utf8mb4_bin";
    r.options = " DEFAULT CHARSET=utf8mb4";
    r.refuses = mysqlRefuses;
  } else if (name == "sqlserver") {
    r.typeOf = sqlServerType;
    r.nativeUUID = true;
    r.keyCollation = "Latin1_General_100_BIN2";
    // A UNIQUE constraint in SQL Server takes only one NULL, so a nullable unique column needs an
    // index that leaves NULLs out.
    r.filteredUnique = true;
    r.refuses = sqlServerRefuses;
  } else if (name == "sqlite") {
    r.typeOf = sqliteType;
    r.refuses = [](const sqlTableShape&) { return refusal{}; };
  }
  return r;
}

std::vector<std::string> sqlTableShape::checks(const dialect& d) const {
  std::vector<std::string> out;
  for (const auto& c : columns) {
    if (c.smallest.empty() && c.largest.empty() && c.values.empty()) continue;
    std::string clause = "CHECK (";
    bool first = true;
    // Begins each condition with the column name, and with AND from the second on, as in CHECK
    // ("n" >= 1 AND "n" <= 9). A NULL passes a CHECK, so nullable columns need no extra condition.
    const auto part = [&] {
      if (!first) clause.append(" AND ");
      first = false;
      d.quote.append(clause, c.name);
    };
    if (!c.smallest.empty()) {
      part();
      clause.append(" >= ").append(c.smallest);
    }
    if (!c.largest.empty()) {
      part();
      clause.append(" <= ").append(c.largest);
    }
    if (!c.values.empty()) {
      part();
      clause.append(" IN (");
      for (size_t i = 0; i < c.values.size(); ++i) {
        if (i > 0) clause.append(", ");
        // Listed values are text and go through the literal rule; the bounds above need no
        // quoting, as columnOf kept only plain numbers.
        d.literal.append(clause, c.values[i]);
      }
      clause.push_back(')');
    }
    clause.push_back(')');
    out.push_back(std::move(clause));
  }
  return out;
}

std::string sqlTableShape::create(const dialect& d) const {
  const tableRules& rules = d.table;
  std::vector<std::string> lines;
  // Kept apart from lines, because these are statements of their own that can run only once the
  // table exists.
  std::string indexes;
  for (const auto& c : columns) {
    std::string line = d.quote(c.name);
    line.append(" ").append(rules.typeOf(c));
    // A uuid counts as text only where it is stored as a varchar, since a native uuid type takes
    // no collation.
    const bool textual = isText(c.shape) || (c.shape.Kind == "uuid" && !rules.nativeUUID);
    if (c.key && !rules.keyCollation.empty() && textual) line.append(" COLLATE ").append(rules.keyCollation);
    if (c.notNull) line.append(" NOT NULL");
    lines.push_back(std::move(line));
  }
  if (!primary.empty()) lines.push_back("PRIMARY KEY (" + quoteAll(d.quote, primary) + ")");
  for (size_t i = 0; i < columns.size(); ++i) {
    const auto& c = columns[i];
    if (!c.unique) continue;
    if (c.notNull || !rules.filteredUnique) {
      lines.push_back("UNIQUE (" + d.quote(c.name) + ")");
      continue;
    }
    // The number is the column's place in the table, counted from 1, so two indexes of one table
    // cannot share a name.
    indexes += "CREATE UNIQUE INDEX " + d.quote("unique_" + std::to_string(i + 1)) + " ON " + d.quote(entity) +
               " (" + d.quote(c.name) + ") WHERE " + d.quote(c.name) + " IS NOT NULL;\n" + d.after;
  }
  if (!parent.empty()) {
    lines.push_back("FOREIGN KEY (" + d.quote(parent) + ") REFERENCES " + d.quote(parentEntity) + " (" +
                    d.quote(parentKey) + ")");
  }
  for (auto& check : checks(d)) lines.push_back(std::move(check));
  std::string out = "CREATE TABLE " + d.quote(entity) + " (\n  ";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(",\n  ");
    out.append(lines[i]);
  }
  // after follows the table here and each index above, so in SQL Server every statement ends its
  // own batch.
  out.append("\n)").append(rules.options).append(";\n").append(d.after);
  out.append(indexes);
  return out;
}

fault::Status tablesFit(const recipe::Recipe& rec, const generate::Values* values, const dialect& d) {
  // Without values no shape can be worked out, so a null pointer passes as if there were nothing
  // to check.
  if (!rec.Output.CreateTables || values == nullptr || !d.table.refuses) return {};
  for (const auto& e : rec.Entities) {
    // The first refusal ends the loop, so a recipe with several tables that do not fit reports one
    // at a time.
    const refusal r = d.table.refuses(shapeOfTable(rec, e, e.FieldNames(), *values));
    if (!r.empty()) {
      return fault::Fail(fault::New(fault::Kind::Config, "entities." + e.Name + ": " + r.what).DoInstead(r.instead));
    }
  }
  return {};
}

}  // namespace vesk::format
