/*
 * Checks the CREATE TABLE side of the SQL writer by exact text: column types, MySQL byte counts,
 * whole statements and refusal messages. The first tests hand single columns straight to the type
 * and byte functions. Later ones build recipe entities, turn them into a table shape through
 * shapeOfTable and compare the statement or single flags. The refusal test passes a whole recipe
 * to tablesFit. Column shapes come from a ShapedValues map keyed by field name.
 */
#include "internal/adapter/format/sql_tables.h"

#include <gtest/gtest.h>

#include "internal/adapter/format/sql_test_values.h"

namespace vesk::format {
namespace {

// An unknown name fails the expectation without stopping the test, which goes on with whatever
// dialect the lookup returned.
dialect D(std::string_view name) {
  auto [d, known] = dialectOf(name);
  EXPECT_TRUE(known);
  return d;
}

// digits counts those before the decimal point, places those after it: 8 and 2 make numeric(10,2).
sqlColumn col(std::string kind, int digits = 0, int places = 0) {
  sqlColumn c;
  c.name = "c";
  c.shape = {std::move(kind), digits, places};
  return c;
}
// limited is set beside length because a limit of 0 differs from no limit: PostgreSQL gets
// varchar(1) for the first and text for the second.
sqlColumn limitedCol(std::string kind, int64_t length) {
  sqlColumn c = col(std::move(kind));
  c.limited = true;
  c.length = length;
  return c;
}
sqlColumn keyCol(sqlColumn c) {
  c.key = true;
  return c;
}

// The cases step across the limits of the types. Nine digits fit a 32-bit integer and eighteen a
// 64-bit one, while nineteen can pass 9223372036854775807. MySQL counts 4 bytes a character: 16383
// make 65532, within 65535, but 16384 make 65536 and move to mediumtext, and 4194304 make
// 16777216, one byte more than mediumtext holds. A decimal's precision is digits plus places,
// raised to 1 when both are 0.
TEST(SqlColumnType, FourDialects) {
  const struct {
    const char* what;
    sqlColumn c;
    std::string postgres, mysql, sqlServer, sqlite;
  } cases[] = {
      {"date", col("date"), "date", "date", "date", "date"},
      {"uuid limited", limitedCol("uuid", 40), "uuid", "varchar(40)", "uniqueidentifier", "varchar(40)"},
      {"uuid", col("uuid"), "uuid", "varchar(36)", "uniqueidentifier", "varchar(36)"},
      {"decimal", col("decimal", 8, 2), "numeric(10,2)", "decimal(10,2)", "decimal(10,2)", "decimal(10,2)"},
      {"empty decimal", col("decimal", 0, 0), "numeric(1,0)", "decimal(1,0)", "decimal(1,0)", "decimal(1,0)"},
      {"integer 9", col("integer", 9), "integer", "int", "int", "integer"},
      {"integer 10", col("integer", 10), "bigint", "bigint", "bigint", "integer"},
      {"integer 18", col("integer", 18), "bigint", "bigint", "bigint", "integer"},
      {"integer 19", col("integer", 19), "numeric(19,0)", "decimal(19,0)", "decimal(19,0)", "integer"},
      {"text 0", limitedCol("text", 0), "varchar(1)", "varchar(1)", "nvarchar(1)", "varchar(1)"},
      {"text 4000", limitedCol("text", 4000), "varchar(4000)", "varchar(4000)", "nvarchar(4000)", "varchar(4000)"},
      {"text 4001", limitedCol("text", 4001), "varchar(4001)", "varchar(4001)", "nvarchar(max)", "varchar(4001)"},
      {"text 16383", limitedCol("text", 16383), "varchar(16383)", "varchar(16383)", "nvarchar(max)",
       "varchar(16383)"},
      {"text 16384", limitedCol("text", 16384), "varchar(16384)", "mediumtext", "nvarchar(max)", "varchar(16384)"},
      {"text 4194304", limitedCol("text", 4194304), "varchar(4194304)", "longtext", "nvarchar(max)",
       "varchar(4194304)"},
      {"text 10485761", limitedCol("text", 10485761), "text", "longtext", "nvarchar(max)", "varchar(10485761)"},
      {"text key", keyCol(col("text")), "text", "varchar(255)", "nvarchar(255)", "text"},
      {"text", col("text"), "text", "longtext", "nvarchar(max)", "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(postgresType(c.c), c.postgres);
    EXPECT_EQ(mysqlType(c.c), c.mysql);
    EXPECT_EQ(sqlServerType(c.c), c.sqlServer);
    EXPECT_EQ(sqliteType(c.c), c.sqlite);
  }
}

// MySQL packs nine decimal digits into 4 bytes and a remainder into fewer: 30 whole digits take 12
// + 2 bytes and 9 places take 4, so 18. A varchar adds a length prefix to its row share only, 1
// byte up to 255 bytes of text and 2 above: 63 characters give 252 + 1, 64 give 256 + 2. The large
// text types take 12 bytes of the row, yet their key share follows the length, 20000 * 4 = 80000.
TEST(SqlMysqlBytes, RowAndKeyShares) {
  const struct {
    const char* what;
    sqlColumn c;
    int64_t row, key;
  } cases[] = {
      {"date", col("date"), 3, 3},
      {"int", col("integer", 9), 4, 4},
      {"bigint", col("integer", 18), 8, 8},
      {"decimal 10,2", col("decimal", 10, 2), 4 + 1 + 1, 6},
      {"decimal 30,9", col("decimal", 30, 9), 12 + 2 + 4, 18},
      {"varchar 63", limitedCol("text", 63), 253, 252},
      {"varchar 64", limitedCol("text", 64), 258, 256},
      {"mediumtext", limitedCol("text", 20000), 12, 80000},
      {"longtext", col("text"), 12, 4},
      {"uuid", col("uuid"), 145, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mysqlBytes(c.c), c.row);
    EXPECT_EQ(mysqlKeyBytes(c.c), c.key);
  }
}

// A point needs digits on both sides, and a plus sign, an exponent or a blank is refused.
TEST(SqlPlainNumber, Forms) {
  for (const char* yes : {"0", "-12.50", "7", "123.4"}) EXPECT_TRUE(plainNumber(yes)) << yes;
  for (const char* no : {"+1", "1e3", "12.", ".5", "1 2", "", "-", "1.2.3", " 1"}) EXPECT_FALSE(plainNumber(no)) << no;
}

// The generator gives the field something to draw from; tests that want a field without a source
// clear it.
recipe::Field field(std::string name, std::string type = "string") {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.Generator = "word";
  return f;
}

// A parent with a uuid key and a child with a key of two fields, a unique
// field in that key, a nullable unique field, bounds and a list.
struct Fixture {
  recipe::Recipe rec;
  sqltest::ShapedValues values;
  Fixture() {
    recipe::Entity parent;
    parent.Name = "team";
    parent.PrimaryKey = {"id"};
    auto id = field("id", "uuid");
    id.Unique = true;
    parent.Fields = {id, field("label")};
    recipe::Entity child;
    child.Name = "member";
    // With two fields in the key, code could repeat beside different n values, so its unique flag
    // still yields a UNIQUE clause.
    child.PrimaryKey = {"code", "n"};
    auto code = field("code");
    code.Unique = true;
    code.HasMaxLength = true;
    code.MaxLength = 12;
    auto n = field("n", "integer");
    n.MinValue = "1";
    // The plus sign makes this no plain number, so the CHECK on n has only its lower bound.
    n.MaxValue = "+9";
    auto mail = field("mail");
    mail.Unique = true;
    auto level = field("level", "integer");
    level.Values = std::vector<std::string>{"1", "2"};
    auto note = field("note");
    note.Required = true;
    child.Fields = {code, n, mail, level, note};
    child.Parents = {{"team", 1, 2}};
    rec.Entities = {parent, child};
    // Names missing from this map, such as code and mail, come out as text columns.
    values.shapes = {{"id", {"uuid", 0, 0}}, {"n", {"integer", 4, 0}}, {"level", {"integer", 1, 0}}};
  }
  // Built anew from rec on each call, so a test can change the recipe first and see the effect.
  sqlTableShape shape(int entity) const {
    const auto& e = rec.Entities[static_cast<size_t>(entity)];
    return shapeOfTable(rec, e, e.FieldNames(), values);
  }
};

TEST(SqlCreate, PostgreSQL) {
  Fixture f;
  EXPECT_EQ(f.shape(0).create(D("postgresql")),
            "CREATE TABLE \"team\" (\n"
            "  \"id\" uuid NOT NULL,\n"
            "  \"label\" text,\n"
            "  PRIMARY KEY (\"id\")\n"
            ");\n");
  // The team column takes its name from the parent entity and its type from that entity's key.
  // Listed values are quoted even for the integer column level.
  EXPECT_EQ(f.shape(1).create(D("postgresql")),
            "CREATE TABLE \"member\" (\n"
            "  \"code\" varchar(12) NOT NULL,\n"
            "  \"n\" integer NOT NULL,\n"
            "  \"mail\" text,\n"
            "  \"level\" integer,\n"
            "  \"note\" text NOT NULL,\n"
            "  \"team\" uuid NOT NULL,\n"
            "  PRIMARY KEY (\"code\", \"n\"),\n"
            "  UNIQUE (\"code\"),\n"
            "  UNIQUE (\"mail\"),\n"
            "  FOREIGN KEY (\"team\") REFERENCES \"team\" (\"id\"),\n"
            "  CHECK (\"n\" >= 1),\n"
            "  CHECK (\"level\" IN ('1', '2'))\n"
            ");\n");
}

// The binary collation keeps keys that differ only in case apart. MySQL wants both ends of a
// textual foreign key to share a collation, so team carries it too. mail becomes varchar(255)
// because a longtext cannot be indexed without a prefix length; note, in no key, stays longtext.
TEST(SqlCreate, MySQLCollatesTextualKeys) {
  Fixture f;
  EXPECT_EQ(f.shape(1).create(D("mysql")),
            "CREATE TABLE `member` (\n"
            "  `code` varchar(12) COLLATE utf8mb4_bin NOT NULL,\n"
            "  `n` int NOT NULL,\n"
            "  `mail` varchar(255) COLLATE utf8mb4_bin,\n"
            "  `level` int,\n"
            "  `note` longtext NOT NULL,\n"
            "  `team` varchar(36) COLLATE utf8mb4_bin NOT NULL,\n"
            "  PRIMARY KEY (`code`, `n`),\n"
            "  UNIQUE (`code`),\n"
            "  UNIQUE (`mail`),\n"
            "  FOREIGN KEY (`team`) REFERENCES `team` (`id`),\n"
            "  CHECK (`n` >= 1),\n"
            "  CHECK (`level` IN ('1', '2'))\n"
            ") DEFAULT CHARSET=utf8mb4;\n");
}

// A UNIQUE constraint in SQL Server treats two nulls as duplicates, so nullable mail gets a
// filtered index after the table instead, numbered 3 as the third column. code is NOT NULL and
// keeps the plain constraint.
TEST(SqlCreate, SQLServerFiltersNullableUniqueColumns) {
  Fixture f;
  EXPECT_EQ(f.shape(1).create(D("sqlserver")),
            "CREATE TABLE [member] (\n"
            "  [code] nvarchar(12) COLLATE Latin1_General_100_BIN2 NOT NULL,\n"
            "  [n] int NOT NULL,\n"
            "  [mail] nvarchar(255) COLLATE Latin1_General_100_BIN2,\n"
            "  [level] int,\n"
            "  [note] nvarchar(max) NOT NULL,\n"
            "  [team] uniqueidentifier NOT NULL,\n"
            "  PRIMARY KEY ([code], [n]),\n"
            "  UNIQUE ([code]),\n"
            "  FOREIGN KEY ([team]) REFERENCES [team] ([id]),\n"
            "  CHECK ([n] >= 1),\n"
            "  CHECK ([level] IN (N'1', N'2'))\n"
            ");\n"
            "GO\n"
            "CREATE UNIQUE INDEX [unique_3] ON [member] ([mail]) WHERE [mail] IS NOT NULL;\n"
            "GO\n");
}

TEST(SqlCreate, SQLite) {
  Fixture f;
  EXPECT_EQ(f.shape(0).create(D("sqlite")),
            "CREATE TABLE \"team\" (\n"
            "  \"id\" varchar(36) NOT NULL,\n"
            "  \"label\" text,\n"
            "  PRIMARY KEY (\"id\")\n"
            ");\n");
}

// A NOT NULL column that gets no value would make the database reject the row, so being required
// is not enough: sum has an expression and bare has neither generator nor list, and both stay
// nullable. The list alone gives listed its NOT NULL back.
TEST(SqlShape, ColumnsThatCanBeAbsentAreNotDeclaredNotNull) {
  recipe::Entity e;
  e.Name = "t";
  e.PrimaryKey = {"id"};
  auto id = field("id", "integer");
  id.Generator.clear();
  auto shared = field("shared");
  shared.Required = true;
  shared.HasEmptyShare = true;
  shared.EmptyShare = 50;  // a required field is never left empty by its share
  auto share = field("share");
  share.HasEmptyShare = true;
  share.EmptyShare = 10;
  auto sum = field("sum");
  sum.Required = true;
  sum.Expression = "a + b";
  auto bare = field("bare", "string");
  bare.Generator.clear();
  bare.Required = true;
  auto listed = bare;
  listed.Name = "listed";
  listed.Values = std::vector<std::string>{"x"};
  e.Fields = {id, shared, share, sum, bare, listed};
  recipe::Recipe rec;
  rec.Entities = {e};
  sqltest::ShapedValues values;
  const auto shape = shapeOfTable(rec, e, e.FieldNames(), values);
  ASSERT_EQ(shape.columns.size(), 6u);
  const bool notNull[] = {true, true, false, false, false, true};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(shape.columns[i].notNull, notNull[i]) << shape.columns[i].name;
}

// The primary key enforces uniqueness by itself, so unique is dropped while key stays set.
TEST(SqlShape, LoneKeyFieldNeedsNoSecondUniqueRule) {
  recipe::Entity e;
  e.Name = "t";
  e.PrimaryKey = {"id"};
  auto id = field("id");
  id.Unique = true;
  e.Fields = {id};
  recipe::Recipe rec;
  rec.Entities = {e};
  sqltest::ShapedValues values;
  const auto shape = shapeOfTable(rec, e, {"id"}, values);
  EXPECT_FALSE(shape.columns[0].unique);
  EXPECT_TRUE(shape.columns[0].key);
  EXPECT_EQ(shape.create(D("postgresql")), "CREATE TABLE \"t\" (\n  \"id\" text NOT NULL,\n  PRIMARY KEY (\"id\")\n);\n");
}

// A NOT NULL column cannot collect several nulls, so a constraint inside the table is enough and
// no filtered index follows.
TEST(SqlShape, RequiredUniqueColumnInSQLServerGetsAConstraint) {
  recipe::Entity e;
  e.Name = "t";
  auto c = field("c");
  c.Unique = true;
  c.Required = true;
  e.Fields = {c};
  recipe::Recipe rec;
  rec.Entities = {e};
  sqltest::ShapedValues values;
  EXPECT_EQ(shapeOfTable(rec, e, {"c"}, values).create(D("sqlserver")),
            "CREATE TABLE [t] (\n  [c] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,\n  UNIQUE ([c])\n);\nGO\n");
}

// One parent column cannot refer to a key of two fields, so it is left out and only the five
// fields remain.
TEST(SqlShape, NoParentColumnWithoutAOneFieldParentKey) {
  Fixture f;
  f.rec.Entities[0].PrimaryKey = {"id", "label"};
  const auto shape = f.shape(1);
  EXPECT_EQ(shape.parent, "");
  EXPECT_EQ(shape.parentEntity, "team");
  EXPECT_EQ(shape.columns.size(), 5u);
}

// Makes a one-entity recipe with create_tables from fields; shapes by name.
struct Refused {
  const char* what;
  const char* dialectName;
  std::vector<recipe::Field> fields;
  std::vector<std::string> key;
  std::map<std::string, generate::Shape> shapes;
  std::string entity;
  bool withParent;
  std::string message;  // empty: the table is taken
  std::string instead;
};

recipe::Field textOf(std::string name, int64_t length, bool unique = false) {
  auto f = field(std::move(name));
  f.HasMaxLength = true;
  f.MaxLength = length;
  f.Unique = unique;
  return f;
}

// Several cases pair the largest accepted size with the next one. A key of 768 characters takes
// 768 * 4 = 3072 bytes and passes, 769 take 3076; two fields of 400 add up to 3200. Generated
// names count too: 58 bytes plus _ibfk_1 make 65, over 64, while _chk_1 makes exactly 64. Digits
// are whole plus fraction, so 30 and 9 are 39, one too many for SQL Server.
TEST(SqlTablesFit, Refusals) {
  const std::string lower = "lower max_length of its text fields, or leave create_tables out and create the table yourself";
  const std::string shorten = "shorten the numbers, or leave create_tables out and create the table yourself";
  std::vector<recipe::Field> seventeen;
  // Each column takes 4000 bytes and a 2-byte length, 17 * 4002 = 68034, and the null flags of 17
  // columns add 3: 68037. Sixteen columns would give 64034 and fit.
  for (int i = 0; i < 17; ++i) seventeen.push_back(textOf("c" + std::to_string(i), 1000));
  auto n = field("n", "integer");
  n.MinValue = "1";
  const Refused cases[] = {
      {"unique 768", "mysql", {textOf("u", 768, true)}, {}, {}, "t", false, "", ""},
      {"unique 769", "mysql", {textOf("u", 769, true)}, {}, {}, "t", false,
       "entities.t: the column u may take 3076 bytes of an index in MySQL, which holds at most 3072, 4 bytes for each "
       "character",
       lower},
      {"key 769", "mysql", {textOf("k", 769)}, {"k"}, {}, "t", false,
       "entities.t: the primary key may take 3076 bytes in MySQL, which indexes at most 3072, 4 bytes for each "
       "character of a text column",
       lower},
      {"two keys of 400", "mysql", {textOf("a", 400), textOf("b", 400)}, {"a", "b"}, {}, "t", false,
       "entities.t: the primary key may take 3200 bytes in MySQL, which indexes at most 3072, 4 bytes for each "
       "character of a text column",
       lower},
      {"row", "mysql", seventeen, {}, {}, "t", false,
       "entities.t: a row may take 68037 bytes in MySQL, which keeps at most 65535 in a row, 4 bytes for each "
       "character of a text column up to 16383 characters long",
       lower},
      {"foreign key name", "mysql", {field("a")}, {}, {}, std::string(58, 'e'), true,
       "entities." + std::string(58, 'e') + ": MySQL names a constraint of this table " + std::string(58, 'e') +
           "_ibfk_1, which is longer than 64 bytes, and refuses the table",
       "shorten the name of the entity, or leave create_tables out and create the table yourself"},
      {"check name", "mysql", {n}, {}, {{"n", {"integer", 3, 0}}}, std::string(58, 'e'), false, "", ""},
      {"mysql 66 digits", "mysql", {field("n")}, {}, {{"n", {"decimal", 60, 6}}}, "t", false,
       "entities.t: the column n holds numbers of 66 digits, and MySQL holds at most 65", shorten},
      {"sqlserver 39", "sqlserver", {field("n")}, {}, {{"n", {"integer", 39, 0}}}, "t", false,
       "entities.t: the column n holds numbers of 39 digits, and SQL Server holds at most 38", shorten},
      {"sqlserver 30.9", "sqlserver", {field("n")}, {}, {{"n", {"decimal", 30, 9}}}, "t", false,
       "entities.t: the column n holds numbers of 39 digits, and SQL Server holds at most 38", shorten},
      {"postgres 39", "postgresql", {field("n")}, {}, {{"n", {"integer", 39, 0}}}, "t", false, "", ""},
      {"postgres 30.9", "postgresql", {field("n")}, {}, {{"n", {"decimal", 30, 9}}}, "t", false, "", ""},
      {"postgres 1001", "postgresql", {field("n")}, {}, {{"n", {"decimal", 1000, 1}}}, "t", false,
       "entities.t: the column n holds numbers of 1001 digits, and PostgreSQL holds at most 1000", shorten},
      {"sqlserver key 4001", "sqlserver", {textOf("k", 4001)}, {"k"}, {}, "t", false,
       "entities.t: the column k is in a key and may be 4001 characters long, and SQL Server indexes no text longer "
       "than 4000",
       "lower its max_length, or leave create_tables out and create the table yourself"},
      {"sqlserver key 4000", "sqlserver", {textOf("k", 4000)}, {"k"}, {}, "t", false, "", ""},
      {"sqlite takes all", "sqlite", seventeen, {}, {{"c0", {"integer", 2000, 0}}}, std::string(90, 'e'), true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recipe::Recipe rec;
    rec.Output.CreateTables = true;
    recipe::Entity e;
    e.Name = c.entity;
    e.Fields = c.fields;
    e.PrimaryKey = c.key;
    if (c.withParent) {
      recipe::Entity p;
      p.Name = "p";
      p.PrimaryKey = {"id"};
      p.Fields = {field("id")};
      rec.Entities.push_back(p);
      e.Parents = {{"p", 0, 1}};
    }
    rec.Entities.push_back(e);
    sqltest::ShapedValues values;
    values.shapes = c.shapes;
    const auto st = tablesFit(rec, &values, D(c.dialectName));
    if (c.message.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not asked of
      // a success.
      EXPECT_TRUE(st.has_value()) << st.error().Text();
      continue;
    }
    // Ends the whole test, later cases included, before error() is read from a status without one.
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().kind(), fault::Kind::Config);
    EXPECT_EQ(st.error().Text(), c.message);
    EXPECT_EQ(fault::InsteadOf(st.error()), c.instead);
    // Without create_tables, or without a value source, nothing is refused.
    rec.Output.CreateTables = false;
    EXPECT_TRUE(tablesFit(rec, &values, D(c.dialectName)).has_value());
    // Turned back on so that the missing value source alone accounts for the next success.
    rec.Output.CreateTables = true;
    EXPECT_TRUE(tablesFit(rec, nullptr, D(c.dialectName)).has_value());
  }
}

// With neither parent nor checks there is no generated name. The foreign key's suffix has seven
// characters, while the check suffix grows with the number of clauses, so ten is the first count
// to draw level.
TEST(SqlGeneratedName, LongerOfForeignKeyAndCheck) {
  sqlTableShape t;
  t.entity = "abc";
  EXPECT_EQ(mysqlGeneratedName(t), "");
  t.parent = "p";
  EXPECT_EQ(mysqlGeneratedName(t), "abc_ibfk_1");
  for (int i = 0; i < 10; ++i) {
    sqlColumn c = col("integer", 2);
    c.smallest = "1";
    t.columns.push_back(c);
  }
  // "_chk_10" and "_ibfk_1" are equally long: the foreign key's name wins.
  EXPECT_EQ(mysqlGeneratedName(t), "abc_ibfk_1");
  t.parent.clear();
  EXPECT_EQ(mysqlGeneratedName(t), "abc_chk_10");
}

}  // namespace
}  // namespace vesk::format
