/*
 * Tests the SQL writer and its recipe checks by building small recipes, driving them through
 * NewSQL into a MemFiles and comparing the exact text that comes out. OneTable and Family build
 * the recipes, TableOf pairs an entity with its records, and Written runs them and returns one
 * file. The wide sample is compared with golden files on disk; narrower cases keep the expected
 * statements in the test. The refusal tests compare error kinds and messages, and several also
 * check that no file was created.
 */
#include "internal/adapter/format/sql_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/adapter/format/sql_test_sample.h"

namespace vesk::format {
namespace {

namespace fs = std::filesystem;
using sqltest::F;
using sqltest::MemFiles;
using sqltest::R;
using sqltest::Rows;

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// difference in the text. Binary mode keeps line ends as stored, which matters for a comparison
// byte by byte.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// NewSQL keeps pointers to files and values, so both are declared before the writer and outlive
// it. A refusal by NewSQL and a failure while driving come back the same way, as this function's
// error.
fault::Result<MemFiles> WriteSample(const std::string& dialectName, bool createTables, bool perEntity) {
  const auto rec = sqltest::Sample(dialectName, createTables, perEntity);
  const auto values = sqltest::SampleValues();
  MemFiles files;
  auto w = NewSQL(files, rec, &values);
  if (!w) return fault::Fail(w.error());
  if (auto s = sqltest::Drive(**w, sqltest::SampleRows(rec, dialectName != "postgresql")); !s) {
    return fault::Fail(s.error());
  }
  return files;
}

// A file name every checkout can hold: the hostile table's name is not one.
std::string Stored(const std::string& name) {
  // Works byte by byte: "a b.sql" becomes "a_b.sql", and a two-byte character becomes two
  // underscores. Names that differ only in such bytes would land on one file, which the count of
  // files in the golden test would reveal.
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    out.push_back(plain ? c : '_');
  }
  return out;
}

// Golden files under testdata/sql/<dialect>/<form>/, read by eye once.
// VESK_UPDATE_GOLDEN=1 writes them afresh.
TEST(SqlWriterGolden, EveryDialectBothForms) {
  // Only the presence of the variable counts, so setting it to 0 also rewrites the files. In that
  // mode each text is compared with what was just written from it, so the text comparisons say
  // little until the next plain run.
  const bool update = std::getenv("VESK_UPDATE_GOLDEN") != nullptr;
  for (const char* d : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
    for (const bool create : {true, false}) {
      SCOPED_TRACE(std::string(d) + (create ? " create" : " rows"));
      // Shared "dataset.sql" with create_tables; a file per table without.
      auto files = WriteSample(d, create, !create);
      ASSERT_TRUE(files.has_value()) << files.error().Text();
      const std::string dir = std::string("testdata/sql/") + d + (create ? "/create/" : "/rows/");
      if (update) fs::create_directories(dir);
      for (const auto& [name, text] : files->data) {
        SCOPED_TRACE(name);
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before Slurp reads them on the next line.
        if (update) std::ofstream(dir + Stored(name), std::ios::binary) << text;
        EXPECT_EQ(text, Slurp(dir + Stored(name)));
      }
      // The loop above visits only files the writer made. Counting the directory also catches a
      // golden file left behind for a table that is no longer written.
      size_t onDisk = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++onDisk;
      EXPECT_EQ(onDisk, files->data.size());
    }
  }
}

// Walks the lines and expects "GO" straight after each one that ends in a semicolon. Lines inside
// a longer statement that end otherwise set no expectation.
TEST(SqlWriter, SQLServerEndsEveryStatementWithGo) {
  auto files = WriteSample("sqlserver", true, false);
  ASSERT_TRUE(files.has_value());
  std::istringstream in(files->data.at("dataset.sql"));
  std::string line, previous;
  int inserts = 0;
  bool expectGo = false;
  while (std::getline(in, line)) {
    if (expectGo) {
      EXPECT_EQ(line, "GO") << "after " << previous;
    }
    expectGo = line.ends_with(";");
    if (line.starts_with("INSERT INTO ")) ++inserts;
    previous = line;
  }
  // Still true here would mean that the last statement of the file had no "GO" after it.
  EXPECT_FALSE(expectGo);
  // The sample's rows add up to 11 INSERT statements. Without this count the test would also pass
  // on a file that lost some of them.
  EXPECT_EQ(inserts, 4 + 5 + 2);
}

// The entity gets neither a primary key nor a parent, so the check of parent keys has nothing to
// refuse and the tests see only names, values and table shapes.
recipe::Recipe OneTable(std::string dialectName, std::vector<std::string> columns) {
  recipe::Recipe rec;
  rec.Output.Format = "sql";
  rec.Output.Dialect = std::move(dialectName);
  recipe::Entity t;
  t.Name = "t";
  for (auto& c : columns) t.Fields.push_back(F(std::move(c), "string"));
  rec.Entities = {t};
  return rec;
}

// Columns holds the entity's own fields only; the writer adds the parent column itself from
// table.Parent. The row count follows the records passed in, so handing over fewer records is how
// a test gets a parent table that was cut short.
Rows TableOf(const recipe::Recipe& rec, size_t entity, std::vector<dataset::Record> records) {
  const auto& e = rec.Entities[entity];
  Rows t;
  t.table.Entity = e.Name;
  t.table.Columns = e.FieldNames();
  if (!e.Parents.empty()) t.table.Parent = e.Parents.front().Entity;
  t.table.Rows = static_cast<int64_t>(records.size());
  t.records = std::move(records);
  return t;
}

// ASSERT macros need a function returning void, so a refusal is noted with EXPECT and followed by
// an early return. A file name that was never created gives an empty string. The shapes are left
// unset, which makes every column "text".
std::string Written(const recipe::Recipe& rec, const std::vector<Rows>& tables, const std::string& file = "dataset.sql") {
  MemFiles files;
  sqltest::ShapedValues values;
  auto w = NewSQL(files, rec, &values);
  EXPECT_TRUE(w.has_value()) << w.error().Text();
  if (!w) return {};
  auto s = sqltest::Drive(**w, tables);
  EXPECT_TRUE(s.has_value()) << s.error().Text();
  return files.data[file];
}

// The second argument of R marks absent values by position. In the first row {false, true} turns
// the second value into NULL although its text is empty; the second row has no marks, so its two
// empty texts are written as ''.
TEST(SqlWriter, AbsentIsNullAndEmptyIsTwoQuotes) {
  const auto rec = OneTable("postgresql", {"a", "b", "c"});
  EXPECT_EQ(Written(rec, {TableOf(rec, 0, {R({"1", "", "x"}, {false, true}), R({"2", "", ""})})}),
            "SET client_encoding = 'UTF8';\n"
            "INSERT INTO \"t\" (\"a\", \"b\", \"c\") VALUES ('1', NULL, 'x');\n"
            "INSERT INTO \"t\" (\"a\", \"b\", \"c\") VALUES ('2', '', '');\n");
}

// A parent p with the one-field key "id" and a child c with the field "v". The child has no
// primary key, which is accepted because no other entity belongs to it. Tests bend this recipe to
// reach a single rule.
recipe::Recipe Family(std::string dialectName) {
  recipe::Recipe rec;
  rec.Output.Format = "sql";
  rec.Output.Dialect = std::move(dialectName);
  recipe::Entity p;
  p.Name = "p";
  p.PrimaryKey = {"id"};
  p.Fields = {F("id", "string")};
  recipe::Entity c;
  c.Name = "c";
  c.Fields = {F("v", "string")};
  c.Parents = {{"p", 0, 2}};
  rec.Entities = {p, c};
  return rec;
}

// The third argument of R is the number of the parent row. Only row 0 was written, with the key A,
// so 0 gives 'A', while 1 lies past the end and -1 points at no row, and both give NULL.
TEST(SqlWriter, ParentRowNotWrittenIsNull) {
  auto rec = Family("sqlite");
  rec.Output.CreateTables = true;
  // A cut preview: the parent table wrote one row, its children name three.
  const std::string out = Written(rec, {TableOf(rec, 0, {R({"A"})}),
                                        TableOf(rec, 1, {R({"x"}, {}, 0), R({"y"}, {}, 1), R({"z"}, {}, -1)})});
  EXPECT_NE(out.find("\"p\" text NOT NULL,\n  FOREIGN KEY (\"p\") REFERENCES \"p\" (\"id\")"), std::string::npos) << out;
  EXPECT_NE(out.find("INSERT INTO \"c\" (\"v\", \"p\") VALUES ('x', 'A');\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INSERT INTO \"c\" (\"v\", \"p\") VALUES ('y', NULL);\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INSERT INTO \"c\" (\"v\", \"p\") VALUES ('z', NULL);\n"), std::string::npos) << out;
}

// Covers the comma before the parent column in both places, the column list and the values. With
// no fields in front of it, a stray comma would give (, `p`) and a statement no database accepts.
TEST(SqlWriter, ChildWithNoValuesOfItsOwnHoldsOnlyTheParent) {
  auto rec = Family("mysql");
  rec.Entities[1].Fields.clear();
  const std::string out = Written(rec, {TableOf(rec, 0, {R({"A"})}), TableOf(rec, 1, {R({}, {}, 0)})});
  EXPECT_NE(out.find("INSERT INTO `c` (`p`) VALUES ('A');\n"), std::string::npos) << out;
}

// The table t writes nothing, so its count stays 0 and u starts without an empty line. u writes
// one statement, so w is set apart from it. Nothing follows w, as the line belongs to the start of
// the next table.
TEST(SqlWriter, EmptyLineOnlyAfterATableThatWrote) {
  recipe::Recipe rec = OneTable("sqlite", {"a"});
  auto second = rec.Entities[0];
  second.Name = "u";
  auto third = second;
  third.Name = "w";
  rec.Entities = {rec.Entities[0], second, third};
  EXPECT_EQ(Written(rec, {TableOf(rec, 0, {}), TableOf(rec, 1, {R({"1"})}), TableOf(rec, 2, {R({"2"})})}),
            "INSERT INTO \"u\" (\"a\") VALUES ('1');\n"
            "\n"
            "INSERT INTO \"w\" (\"a\") VALUES ('2');\n");
}

// Calls Finish without any Begin. The shared form must still leave "dataset.sql" with the
// dialect's opening lines, which for sqlite means an empty file that exists. A null value source
// is fine because no tables are created.
TEST(SqlWriter, RunWithoutTables) {
  for (const auto& [d, text] : std::vector<std::pair<std::string, std::string>>{
           {"sqlserver", "SET NOCOUNT ON;\nGO\nSET QUOTED_IDENTIFIER ON;\nGO\n"},
           {"postgresql", "SET client_encoding = 'UTF8';\n"},
           {"mysql",
            "SET NAMES utf8mb4;\nSET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n"},
           {"sqlite", ""}}) {
    auto rec = OneTable(d, {"a"});
    MemFiles files;
    auto w = NewSQL(files, rec, nullptr);
    ASSERT_TRUE(w.has_value());
    ASSERT_TRUE((*w)->Finish().has_value());
    EXPECT_EQ(files.created, std::vector<std::string>{"dataset.sql"});
    EXPECT_EQ(files.data["dataset.sql"], text) << d;

    // With a file per entity the names come from the tables, so a run without tables creates
    // nothing at all.
    rec.Output.FilePerEntity = true;
    MemFiles none;
    auto each = NewSQL(none, rec, nullptr);
    ASSERT_TRUE(each.has_value());
    ASSERT_TRUE((*each)->Finish().has_value());
    EXPECT_TRUE(none.created.empty()) << d;
  }
}

// The check for control characters steps over invalid bytes, so these names reach the quoting. The
// double quote inside the sqlite name is doubled, and for sqlserver each closing bracket is, so
// a]]b becomes [a]]]]b].
TEST(SqlWriter, HostileNamesStayInsideTheirQuotes) {
  // Names the recipe reader would never hand on (bytes that are not UTF-8)
  // are still written as one quoted identifier each.
  const std::string bad = "x\xFF\"y";
  recipe::Recipe rec = OneTable("sqlite", {bad});
  rec.Entities[0].Name = "t\xC3";
  EXPECT_EQ(Written(rec, {TableOf(rec, 0, {R({"v"})})}), "INSERT INTO \"t\xC3\" (\"x\xFF\"\"y\") VALUES ('v');\n");
  rec.Output.Dialect = "sqlserver";
  rec.Entities[0].Fields[0].Name = "a]]b";
  const std::string out = Written(rec, {TableOf(rec, 0, {R({"v"})})});
  EXPECT_NE(out.find("INSERT INTO [t\xC3] ([a]]]]b]) VALUES (N'v');\nGO\n"), std::string::npos) << out;
}

// Every refusal comes from NewSQL, before any file is made.
TEST(SqlFits, Refusals) {
  // Exactly the 63 bytes PostgreSQL keeps of a name; with one more letter added, the cut removes
  // just that letter.
  const std::string clipped(63, 'x');
  const struct {
    const char* what;
    std::function<void(recipe::Recipe&)> change;
    fault::Kind kind;
    std::string message;
    std::string instead;
  } cases[] = {
      {"postgres", [](recipe::Recipe& r) { r.Output.Dialect = "postgres"; }, fault::Kind::Config,
       "the sql form writes for one of postgresql, mysql, sqlserver, sqlite, and the recipe asks for \"postgres\"",
       "set output.dialect to the database the file will be loaded into"},
      {"no dialect", [](recipe::Recipe& r) { r.Output.Dialect = ""; }, fault::Kind::Config,
       "the sql form writes for one of postgresql, mysql, sqlserver, sqlite, and the recipe asks for \"\"",
       "set output.dialect to the database the file will be loaded into"},
      {"escaped dialect", [](recipe::Recipe& r) { r.Output.Dialect = "my\"sql\n"; }, fault::Kind::Config,
       "the sql form writes for one of postgresql, mysql, sqlserver, sqlite, and the recipe asks for \"my\\\"sql\\n\"",
       "set output.dialect to the database the file will be loaded into"},
      {"two-field parent key", [](recipe::Recipe& r) { r.Entities[0].PrimaryKey = {"id", "name"}; },
       fault::Kind::Config,
       "entities.c belongs to p, whose primary key has 2 fields, and the column of c that names its parent holds one "
       "value",
       "give p a primary_key of one field"},
      {"parent without key", [](recipe::Recipe& r) { r.Entities[0].PrimaryKey.clear(); }, fault::Kind::Config,
       "entities.c belongs to p, which declares no primary key, and a database has no row numbers for the c rows to "
       "point at instead",
       "give p a primary_key of the one field that identifies its rows"},
      {"tab in a field", [](recipe::Recipe& r) { r.Entities[1].Fields[0].Name = "a\tb"; }, fault::Kind::Config,
       "entities.c.fields.a\tb: the name holds a control character, and a statement could not carry it on one line",
       "rename it without the character"},
      {"line feed in an entity", [](recipe::Recipe& r) { r.Entities[1].Name = "c\nDROP"; }, fault::Kind::Config,
       "entities.c\nDROP: the name holds a control character, and a statement could not carry it on one line",
       "rename it without the character"},
      {"C1 control", [](recipe::Recipe& r) { r.Entities[1].Fields[0].Name = "a\xC2\x85"; }, fault::Kind::Config,
       "entities.c.fields.a\xC2\x85: the name holds a control character, and a statement could not carry it on one "
       "line",
       "rename it without the character"},
      {"clipped fields",
       [&](recipe::Recipe& r) { r.Entities[1].Fields = {F(clipped + "a", "string"), F(clipped + "b", "string")}; },
       fault::Kind::Config,
       "entities.c.fields: \"" + clipped + "a\" and \"" + clipped +
           "b\" begin with the same 63 bytes, and PostgreSQL keeps only those, so it would take both for one name",
       "make them differ in their first 63 bytes"},
      {"clipped into the parent column",
       [&](recipe::Recipe& r) {
         r.Entities[0].Name = clipped + "p";
         // The child's link is renamed along with the parent, so the clash is between the parent
         // column and the field ending in q, not a link to an entity that does not exist.
         r.Entities[1].Parents = {{clipped + "p", 0, 2}};
         r.Entities[1].Fields = {F(clipped + "q", "string")};
       },
       fault::Kind::Config,
       "entities.c.fields: \"" + clipped + "q\" and \"" + clipped +
           "p\" begin with the same 63 bytes, and PostgreSQL keeps only those, so it would take both for one name",
       "make them differ in their first 63 bytes"},
      {"clipped on a whole character",
       [&](recipe::Recipe& r) {
         // Each name is 62 letters, a two-byte "é" and a digit, 65 bytes in all. The cut at 63
         // would split the "é" and moves back to 62, so the two share a key. The message still
         // speaks of 63, the limit of the dialect.
         const std::string cut(62, 'x');
         r.Entities[1].Fields = {F(cut + "é1", "string"), F(cut + "é2", "string")};
       },
       fault::Kind::Config,
       "entities.c.fields: \"" + std::string(62, 'x') + "é1\" and \"" + std::string(62, 'x') +
           "é2\" begin with the same 63 bytes, and PostgreSQL keeps only those, so it would take both for one name",
       "make them differ in their first 63 bytes"},
      {"clipped entities",
       [&](recipe::Recipe& r) {
         // Entity names are compared across the whole recipe, which is why the expected place is
         // plain "entities" and not one entity.
         r.Entities[0].Name = clipped + "1";
         r.Entities[1].Name = clipped + "2";
         r.Entities[1].Parents = {{clipped + "1", 0, 2}};
       },
       fault::Kind::Config,
       "entities: \"" + clipped + "1\" and \"" + clipped +
           "2\" begin with the same 63 bytes, and PostgreSQL keeps only those, so it would take both for one name",
       "make them differ in their first 63 bytes"},
      {"latin1", [](recipe::Recipe& r) { r.Output.Encoding = "latin1"; }, fault::Kind::Config,
       "this build writes UTF-8 and the recipe asks for latin1", "remove the setting, or ask for utf-8"},
  };
  // Each case changes one thing in a recipe that is otherwise accepted, so the message can only
  // come from that change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto rec = Family("postgresql");
    // The case with a two-field key names this field, so it has to exist on the parent.
    rec.Entities[0].Fields.push_back(F("name", "string"));
    c.change(rec);
    MemFiles files;
    auto w = NewSQL(files, rec, nullptr);
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(w.error().kind(), c.kind);
    EXPECT_EQ(w.error().Text(), c.message);
    EXPECT_EQ(fault::InsteadOf(w.error()), c.instead);
    EXPECT_TRUE(files.created.empty());
  }
}

// The check of parent keys never sees the dialect; this keeps it from becoming a rule of one
// database.
TEST(SqlFits, ParentKeysRefusedInEveryDialect) {
  for (const char* d : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
    auto rec = Family(d);
    rec.Entities[0].Fields.push_back(F("n", "string"));
    rec.Entities[0].PrimaryKey = {"id", "n"};
    EXPECT_FALSE(SQLFits(rec, nullptr).has_value()) << d;
  }
}

TEST(SqlFits, WhatOnlyOneDialectRefuses) {
  // U+1F600, four bytes in UTF-8 and beyond U+FFFF, which MySQL does not permit in identifiers.
  const std::string emoji = "\xF0\x9F\x98\x80";
  const struct {
    std::string entity, field;
    std::vector<std::string> refusedBy;
  } cases[] = {
      {"t", std::string(63, 'x') + "a", {}},
      {"t", "a ", {"mysql"}},
      {"t", "smile" + emoji, {"mysql"}},
      {"t", "$(v)", {"sqlserver"}},
      {std::string(65, 't'), "a", {"mysql"}},
      {std::string(129, 't'), "a", {"mysql", "sqlserver"}},
  };
  for (const auto& c : cases) {
    for (const char* d : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
      // The second field is there for the first case: both are 64 bytes long and differ only in
      // the last one, which PostgreSQL drops. The other cases leave it without a twin, and 64
      // characters is still within the MySQL limit.
      auto rec = OneTable(d, {c.field, std::string(63, 'x') + "b"});
      rec.Entities[0].Name = c.entity;
      const bool refused = std::find(c.refusedBy.begin(), c.refusedBy.end(), d) != c.refusedBy.end();
      const auto s = SQLFits(rec, nullptr);
      // Two fields sharing 63 bytes are refused by PostgreSQL alone.
      const bool clippedTwin = c.field.size() > 63 && c.field.starts_with(std::string(63, 'x'));
      // Compares in both directions: a dialect must refuse what the case lists and accept the
      // rest.
      EXPECT_EQ(!s.has_value(), refused || (clippedTwin && std::string(d) == "postgresql"))
          << d << " " << c.entity << "." << c.field << (s ? "" : ": " + s.error().Text());
      // A clash of clipped names carries different advice, so this text is checked only where the
      // dialect refused the name itself.
      if (!s && refused) {
        EXPECT_EQ(fault::InsteadOf(s.error()), "shorten or rename it, or write the file for another database");
      }
    }
  }
  // The same two clipped names in two entities are taken.
  auto rec = OneTable("postgresql", {std::string(63, 'x') + "a"});
  // Their first 63 bytes are equal, but namesFit starts a new map for each entity's fields.
  auto other = rec.Entities[0];
  other.Name = "u";
  other.Fields[0].Name = std::string(63, 'x') + "b";
  rec.Entities.push_back(other);
  EXPECT_TRUE(SQLFits(rec, nullptr).has_value());
}

// The recipe has an unknown dialect and a parent without a key, either of which the sql form
// refuses. The second form shows that the comparison is exact: "SQL" in capitals is not "sql".
TEST(SqlFits, OtherFormsPassWhateverTheDialect) {
  auto rec = Family("postgres");
  rec.Entities[0].PrimaryKey.clear();
  rec.Output.Format = "csv";
  EXPECT_TRUE(SQLFits(rec, nullptr).has_value());
  rec.Output.Format = "SQL";
  EXPECT_TRUE(SQLFits(rec, nullptr).has_value());
}

TEST(SqlFits, TableRefusalBeforeAnyFile) {
  auto rec = OneTable("mysql", {"u"});
  rec.Output.CreateTables = true;
  rec.Entities[0].Fields[0].Unique = true;
  rec.Entities[0].Fields[0].HasMaxLength = true;
  // At 4 bytes a character, 769 characters need 3076 bytes, just over the 3072 limit; 768 would
  // fit exactly.
  rec.Entities[0].Fields[0].MaxLength = 769;
  sqltest::ShapedValues values;
  MemFiles files;
  auto w = NewSQL(files, rec, &values);
  ASSERT_FALSE(w.has_value());
  EXPECT_EQ(w.error().Text(),
            "entities.t: the column u may take 3076 bytes of an index in MySQL, which holds at most 3072, 4 bytes for "
            "each character");
  EXPECT_TRUE(files.created.empty());
  // Without a value source the tables cannot be typed at all.
  auto untyped = NewSQL(files, rec, nullptr);
  ASSERT_FALSE(untyped.has_value());
  EXPECT_EQ(untyped.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(untyped.error().Text(),
            "the sql form was asked to create tables and given nothing to type their columns from");
  EXPECT_TRUE(files.created.empty());
}

// NewSQL accepts this recipe because the clash check lets the same full name appear twice. Begin
// for the child, which works out the parent column, is where it fails. The parent table is begun
// and ended first, as in a real run.
TEST(SqlWriter, FieldNamedLikeItsParentIsRefusedAtBegin) {
  auto rec = Family("sqlite");
  rec.Entities[1].Fields.push_back(F("p", "string"));
  MemFiles files;
  auto w = NewSQL(files, rec, nullptr);
  ASSERT_TRUE(w.has_value());
  ASSERT_TRUE((*w)->Begin(TableOf(rec, 0, {}).table).has_value());
  ASSERT_TRUE((*w)->End(TableOf(rec, 0, {}).table).has_value());
  auto s = (*w)->Begin(TableOf(rec, 1, {}).table);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind(), fault::Kind::Config);
  EXPECT_EQ(fault::InsteadOf(s.error()), "rename the field");
}

// Every write succeeds and only Close fails, so the error can come from nowhere else. A file per
// entity makes End close the file, and End must hand the failure on, as an IO error with the cause
// after "cannot write the dataset".
TEST(SqlWriter, FailedCloseIsCannotWrite) {
  struct Broken final : Files {
    struct File final : WriteCloser {
      fault::Result<size_t> Write(std::string_view b) override { return b.size(); }
      fault::Status Close() override { return fault::Fail(fault::Plain("lost the device")); }
    };
    fault::Result<std::shared_ptr<WriteCloser>> Create(std::string_view) override {
      return std::shared_ptr<WriteCloser>(std::make_shared<File>());
    }
  } files;
  auto rec = OneTable("sqlite", {"a"});
  rec.Output.FilePerEntity = true;
  auto w = NewSQL(files, rec, nullptr);
  ASSERT_TRUE(w.has_value());
  const auto t = TableOf(rec, 0, {R({"1"})});
  ASSERT_TRUE((*w)->Begin(t.table).has_value());
  ASSERT_TRUE((*w)->Write(t.records[0]).has_value());
  auto s = (*w)->End(t.table);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind(), fault::Kind::IO);
  EXPECT_EQ(s.error().Text(), "cannot write the dataset: lost the device");
}

}  // namespace
}  // namespace vesk::format
