/*
 * Pins the exact SQL text and refusal messages of the four dialects. Most tests fetch a record
 * from dialectOf and call the rules in it, so they check both a writer and its place in the
 * record; valid, escapeAt and sqlServerEscapeAt are called directly. Cases sit in local tables
 * that a loop runs through, with the dialect or input added to most failure messages. The tests
 * share no state and can run in any order.
 */
#include "internal/adapter/format/sql_dialect.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::format {
namespace {

// Uses EXPECT because ASSERT works only in functions that return void. For an unknown name the
// test fails but goes on, and the empty rule gives an empty string.
std::string lit(std::string_view dialectName, std::string_view value) {
  auto [d, known] = dialectOf(dialectName);
  EXPECT_TRUE(known) << dialectName;
  return d.literal(value);
}

// One value, its literal in PostgreSQL, MySQL, SQL Server and SQLite.
struct LiteralCase {
  // A std::string rather than a C string, so that a case can hold a NUL byte with its length
  // given.
  std::string value;
  std::string postgres, mysql, sqlServer, sqlite;
};

TEST(SqlLiteral, FourDialects) {
  const std::string lf = "\n";
  // The rows show where the dialects part: a backslash is doubled for PostgreSQL and MySQL alone,
  // "$(" is split for SQL Server alone, and a tab passes unchanged in all four. Literals such as
  // "\xFE" "b" are written in two parts because b would otherwise be read as one more hex digit.
  // In the row with é the cut falls at byte 2, since positions count bytes and é takes two.
  const LiteralCase cases[] = {
      {"O'Brien", "'O''Brien'", "'O''Brien'", "N'O''Brien'", "'O''Brien'"},
      {"", "''", "''", "N''", "''"},
      {"C:\\temp", "E'C:\\\\temp'", "'C:\\\\temp'", "N'C:\\temp'", "'C:\\temp'"},
      {"a\nb", "E'a\\nb'", "'a\\nb'", "CAST(N'a' AS nvarchar(max)) + NCHAR(10) + N'b'", "'a' || char(10) || 'b'"},
      {"\n", "E'\\n'", "'\\n'", "CAST(N'' AS nvarchar(max)) + NCHAR(10)", "'' || char(10)"},
      {"a\n\nb", "E'a\\n\\nb'", "'a\\n\\nb'", "CAST(N'a' AS nvarchar(max)) + NCHAR(10) + NCHAR(10) + N'b'",
       "'a' || char(10) || char(10) || 'b'"},
      {"$(x)", "'$(x)'", "'$(x)'", "CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(x)'", "'$(x)'"},
      {"a$b", "'a$b'", "'a$b'", "N'a$b'", "'a$b'"},
      {"$($(", "'$($('", "'$($('", "CAST(N'' AS nvarchar(max)) + NCHAR(36) + N'(' + NCHAR(36) + N'('", "'$($('"},
      {"a\tb", "'a\tb'", "'a\tb'", "N'a\tb'", "'a\tb'"},
      {"a\xFF\xFE" "b", "'a\xEF\xBF\xBD" "b'", "'a\xEF\xBF\xBD" "b'", "N'a\xEF\xBF\xBD" "b'", "'a\xEF\xBF\xBD" "b'"},
      {std::string("n\0l", 3), "E'n\\x00l'", "'n\\0l'", "CAST(N'n' AS nvarchar(max)) + NCHAR(0) + N'l'",
       "'n' || char(0) || 'l'"},
      {"r\rs", "E'r\\rs'", "'r\\rs'", "CAST(N'r' AS nvarchar(max)) + NCHAR(13) + N's'", "'r' || char(13) || 's'"},
      {"s\x1At", "E's\\x1at'", "'s\\Zt'", "CAST(N's' AS nvarchar(max)) + NCHAR(26) + N't'", "'s' || char(26) || 't'"},
      {"it's\n'", "E'it''s\\n'''", "'it''s\\n'''", "CAST(N'it''s' AS nvarchar(max)) + NCHAR(10) + N''''",
       "'it''s' || char(10) || ''''"},
      {"\\'\n", "E'\\\\''\\n'", "'\\\\''\\n'", "CAST(N'\\''' AS nvarchar(max)) + NCHAR(10)", "'\\''' || char(10)"},
      {"é$(", "'é$('", "'é$('", "CAST(N'é' AS nvarchar(max)) + NCHAR(36) + N'('", "'é$('"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(lit("postgresql", c.value), c.postgres);
    EXPECT_EQ(lit("mysql", c.value), c.mysql);
    EXPECT_EQ(lit("sqlserver", c.value), c.sqlServer);
    EXPECT_EQ(lit("sqlite", c.value), c.sqlite);
  }
}

TEST(SqlLiteral, NoLineFeedEverLeavesALiteralAndNoInvalidBytes) {
  // The length of 15 covers the 14 bytes written and the closing NUL. That puts a NUL right after
  // the cut four-byte sequence, while C3 before 28 is a lead byte with no continuation.
  const std::string hostile = std::string("x\n\r\0\x1A'\\$(\xC3\x28\xF0\x9F\x98", 15);
  for (const char* name : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
    const std::string out = lit(name, hostile);
    EXPECT_EQ(out.find('\n'), std::string::npos) << name;
    EXPECT_EQ(out.find('\r'), std::string::npos) << name;
    EXPECT_EQ(out.find('\0'), std::string::npos) << name;
    EXPECT_EQ(out.find('\x1A'), std::string::npos) << name;
    // valid leaves only well-formed UTF-8 unchanged, so equality shows that the whole literal is
    // well formed.
    EXPECT_EQ(valid(out), out) << name;
  }
}

TEST(SqlValid, RunsOfBadBytesBecomeOneReplacement) {
  // A good letter between two bad bytes ends the run, so the third case expects two replacements.
  // The surrogate expects one for its three bytes, however many steps the decoder takes over them.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\xFF\xFE\xFD" "b", "a\xEF\xBF\xBD" "b"},
      {"\xFF" "a\xFF", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                        // a cut sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD"},                    // a surrogate
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                    // the replacement itself stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},            // an emoji stays
  };
  for (const auto& c : cases) EXPECT_EQ(valid(c.in), c.out) << c.in;
}

TEST(SqlEscapeAt, FirstEscapedByteOrDollarParen) {
  EXPECT_EQ(escapeAt("abc"), -1);
  EXPECT_EQ(escapeAt("ab\rc\n"), 2);
  // The length is needed: passed as a C string, "\0" would be empty and give -1.
  EXPECT_EQ(escapeAt(std::string("\0", 1)), 0);
  EXPECT_EQ(escapeAt("$(x)"), -1);
  EXPECT_EQ(sqlServerEscapeAt("$(x)"), 0);
  // Here the line feed at 2 comes before "$(" at 3; in the next line "$(" at 1 comes before the
  // line feed at 3. Together they cover both outcomes of the comparison.
  EXPECT_EQ(sqlServerEscapeAt("ab\n$("), 2);
  EXPECT_EQ(sqlServerEscapeAt("a$(\n"), 1);
  EXPECT_EQ(sqlServerEscapeAt("a$b("), -1);
}

TEST(SqlQuote, IdentifiersByDialect) {
  // Only the closing mark is doubled, so [ stays single inside brackets. A name of two double
  // quotes becomes six: each doubled, plus the outer pair.
  const struct {
    const char* dialectName;
    std::string name, quoted;
  } cases[] = {
      {"sqlserver", "a]b", "[a]]b]"},
      {"sqlserver", "a[b", "[a[b]"},
      {"postgresql", "a\"b", "\"a\"\"b\""},
      {"sqlite", "\"\"", "\"\"\"\"\"\""},
      {"mysql", "a`b", "`a``b`"},
      {"mysql", "a\"b'c", "`a\"b'c`"},
      {"postgresql", "Users; DROP TABLE x", "\"Users; DROP TABLE x\""},
  };
  for (const auto& c : cases) {
    auto [d, known] = dialectOf(c.dialectName);
    ASSERT_TRUE(known);
    EXPECT_EQ(d.quote(c.name), c.quoted) << c.dialectName << " " << c.name;
  }
}

TEST(SqlDialect, FixedParts) {
  // The opening statements are compared word for word because the literals lean on them: MySQL
  // reads the backslash escapes only with NO_BACKSLASH_ESCAPES removed.
  const struct {
    const char* name;
    std::vector<std::string> opening;
    std::string after;
    int64_t clipped;
  } cases[] = {
      {"postgresql", {"SET client_encoding = 'UTF8';"}, "", 63},
      {"mysql",
       {"SET NAMES utf8mb4;", "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');"},
       "",
       0},
      {"sqlserver", {"SET NOCOUNT ON;", "SET QUOTED_IDENTIFIER ON;"}, "GO\n", 0},
      {"sqlite", {}, "", 0},
  };
  for (const auto& c : cases) {
    auto [d, known] = dialectOf(c.name);
    ASSERT_TRUE(known) << c.name;
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.opening, c.opening) << c.name;
    EXPECT_EQ(d.after, c.after) << c.name;
    EXPECT_EQ(d.clipped, c.clipped) << c.name;
  }
}

TEST(SqlDialect, ExactNamesOnly) {
  // Each entry misses a known name by case, a space or a shorter form, or is empty.
  for (const char* name : {"PostgreSQL", " mysql", "postgres", "MySQL", "sqlite ", ""}) {
    auto [d, known] = dialectOf(name);
    EXPECT_FALSE(known) << name;
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.opening.empty());
    // The null pointers matter as much as the flag: an unknown name must not come back with the
    // rules of some other database.
    EXPECT_EQ(d.nameFits, nullptr);
    EXPECT_EQ(d.literal.append, nullptr);
  }
}

TEST(SqlNameFits, DialectReasons) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The lengths sit on both sides of each limit: 64 and 65 bytes for MySQL, 128 and 129 units for
  // SQL Server, where the emoji counts twice. 128 invalid bytes still fit, so a bad byte may count
  // for no more than one unit. The last two rows pile up what the others refuse and expect no
  // reason.
  const struct {
    const char* dialectName;
    std::string name;
    std::string reason;
  } cases[] = {
      {"mysql", std::string(64, 'a'), ""},
      {"mysql", std::string(65, 'a'), "MySQL takes names of up to 64 bytes and this one has 65"},
      {"mysql", "name ", "MySQL and MariaDB refuse a name that ends in a space"},
      {"mysql", " name", ""},
      {"mysql", "smile" + emoji, "MariaDB refuses a name with a character such as an emoji, which takes four bytes"},
      {"mysql", "bad\xFF", ""},
      {"sqlserver", std::string(128, 'a'), ""},
      {"sqlserver", std::string(127, 'a') + emoji,
       "SQL Server takes names of up to 128 characters and this one has 129"},
      {"sqlserver", std::string(128, '\xFF'), ""},
      {"sqlserver", "a$(b",
       "sqlcmd reads $( as the start of a variable of its own and would change the name before SQL Server saw it"},
      {"sqlserver", "a$b", ""},
      {"postgresql", std::string(500, 'a') + emoji + "$( ", ""},
      {"sqlite", std::string(500, 'a') + emoji + "$( ", ""},
  };
  for (const auto& c : cases) {
    auto [d, known] = dialectOf(c.dialectName);
    ASSERT_TRUE(known);
    EXPECT_EQ(d.nameFits(c.name), c.reason) << c.dialectName << " " << c.name.size();
  }
}

}  // namespace
}  // namespace vesk::format
