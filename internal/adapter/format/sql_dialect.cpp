/*
 * Turns names and text values into SQL source for four databases and gathers their differences
 * into one record. dialectOf fills that record by exact name; callers then quote names through its
 * quote rule and write values through its literal rule, both of which append to a statement being
 * built. Each literal writer repairs the value to UTF-8 first and only then looks for bytes to
 * escape. PostgreSQL and MySQL escape within one literal, while SQL Server and SQLite cut the
 * value into pieces that joined strings together.
 */
#include "internal/adapter/format/sql_dialect.h"

#include "internal/adapter/format/sql_tables.h"
#include "internal/text/text.h"

namespace vesk::format {

namespace {

constexpr unsigned char kSub = 0x1A;

// escapeAt, and through it the SQL Server and SQLite writers, cut a value at these bytes. The
// PostgreSQL table and the MySQL switch list the same four on their own, so a change here belongs
// there too.
bool escapedByte(unsigned char b) { return b == 0 || b == '\n' || b == '\r' || b == kSub; }

// Bytes that keep a PostgreSQL value out of the plain form.
struct postgresSpecial {
  bool at[256] = {};
  // A single quote is not listed, since the plain form can double it. The backslash is, because
  // its meaning in the plain form depends on the server's standard_conforming_strings setting,
  // while the E form has one reading.
  constexpr postgresSpecial() {
    at[0] = at[static_cast<unsigned char>('\n')] = at[static_cast<unsigned char>('\r')] = at[kSub] = true;
    at[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr postgresSpecial kPostgresSpecial;

// The value as it goes into a literal: itself when it is UTF-8 already (the
// usual case, so no copy), else a repaired copy held in store.
std::string_view validInto(std::string_view value, std::string& store) {
  // The returned view points either at the caller's bytes or into store, so both must outlive it.
  if (text::ValidUTF8(value)) return value;
  store = valid(value);
  return store;
}

void appendDoubled(std::string& out, std::string_view part, char q) {
  size_t from = 0;
  for (size_t i = part.find(q); i != std::string_view::npos; i = part.find(q, i + 1)) {
    // Copies up to and including the quote, then adds a second one: O'Brien goes out as O' and '
    // and Brien.
    out.append(part.substr(from, i + 1 - from));
    out.push_back(q);
    from = i + 1;
  }
  out.append(part.substr(from));
}

}  // namespace

void quoteRule::append(std::string& out, std::string_view name) const {
  out.append(open);
  // An empty closing would be found at every position without moving from, so the loop below would
  // not end.
  if (closing.empty()) {
    out.append(name);
  } else {
    size_t from = 0;
    for (size_t i = name.find(closing); i != std::string_view::npos; i = name.find(closing, from)) {
      out.append(name.substr(from, i - from));
      out.append(closing);
      out.append(closing);
      from = i + closing.size();
    }
    out.append(name.substr(from));
  }
  out.append(closing);
}

std::string quoteRule::operator()(std::string_view name) const {
  std::string out;
  append(out, name);
  return out;
}

std::string literalRule::operator()(std::string_view value) const {
  std::string out;
  // A rule without a writer gives an empty string, not an empty SQL literal.
  if (append != nullptr) append(out, value);
  return out;
}

quoteRule quotedWith(std::string_view open, std::string_view closing) {
  return quoteRule{std::string(open), std::string(closing)};
}

std::string valid(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  // True inside a run of invalid bytes, so only the first of them writes U+FFFD; a valid rune ends
  // the run.
  bool inBad = false;
  for (size_t i = 0; i < value.size();) {
    const text::Rune r = text::DecodeRune(value, i);
    if (r.valid) {
      out.append(value.substr(i, static_cast<size_t>(r.len)));
      inBad = false;
    } else if (!inBad) {
      text::AppendRune(out, text::kReplacement);
      inBad = true;
    }
    i += static_cast<size_t>(r.len);
  }
  return out;
}

int64_t escapeAt(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    if (escapedByte(static_cast<unsigned char>(value[i]))) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t sqlServerEscapeAt(std::string_view value) {
  const int64_t at = escapeAt(value);
  const size_t dollar = value.find("$(");
  if (dollar == std::string_view::npos) return at;
  const auto d = static_cast<int64_t>(dollar);
  // The test for -1 comes first because -1 is smaller than any position and would hide a "$(" that
  // stands alone. For "a$(" and a line feed, at is 3 and d is 1, so 1 is returned.
  return at < 0 || d < at ? d : at;
}

void joined(std::string& out, std::string_view value, int64_t at, std::string_view start,
            const std::function<void(std::string&, std::string_view)>& quote,
            const std::function<void(std::string&, unsigned char)>& call, std::string_view op,
            int64_t (*next)(std::string_view)) {
  out.append(start);
  // The caller has already written the bytes before at into start, so at must be a position inside
  // value. Each turn of the loop then begins at a byte that needs escaping.
  std::string_view rest = value.substr(static_cast<size_t>(at));
  while (!rest.empty()) {
    out.append(op);
    call(out, static_cast<unsigned char>(rest.front()));
    rest.remove_prefix(1);
    // Counted from the shortened rest. Between two line feeds it is 0 and no empty piece is
    // written; -1 means that all that is left is plain.
    const int64_t n = next(rest);
    const size_t plain = n < 0 ? rest.size() : static_cast<size_t>(n);
    if (plain > 0) {
      out.append(op);
      quote(out, rest.substr(0, plain));
      rest.remove_prefix(plain);
    }
  }
}

void appendPostgresLiteral(std::string& out, std::string_view raw) {
  std::string store;
  const std::string_view value = validInto(raw, store);
  bool plain = true;
  for (const char c : value) plain &= !kPostgresSpecial.at[static_cast<unsigned char>(c)];
  if (plain) {
    out.push_back('\'');
    appendDoubled(out, value, '\'');
    out.push_back('\'');
    return;
  }
  out.append("E'");
  for (const char c : value) {
    switch (c) {
      case '\'': out.append("''"); break;
      case '\\': out.append("\\\\"); break;
      case '\0': out.append("\\x00"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      // PostgreSQL reads at most two hex digits after \x, so with both written a digit that
      // follows in the value stays text.
      case '\x1a': out.append("\\x1a"); break;
      default: out.push_back(c);
    }
  }
  out.push_back('\'');
}

// The backslash escapes hold only while NO_BACKSLASH_ESCAPES is off, which the second opening
// statement of the mysql dialect sees to.
void appendMysqlLiteral(std::string& out, std::string_view raw) {
  std::string store;
  const std::string_view value = validInto(raw, store);
  out.push_back('\'');
  size_t from = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char* esc = nullptr;
    switch (value[i]) {
      case '\'': esc = "''"; break;
      case '\\': esc = "\\\\"; break;
      case '\0': esc = "\\0"; break;
      case '\n': esc = "\\n"; break;
      case '\r': esc = "\\r"; break;
      case '\x1a': esc = "\\Z"; break;
      // Goes on with the for loop, so plain bytes wait between from and i and are copied in one
      // piece.
      default: continue;
    }
    out.append(value.substr(from, i - from));
    out.append(esc);
    from = i + 1;
  }
  out.append(value.substr(from));
  out.push_back('\'');
}

void appendSqlServerLiteral(std::string& out, std::string_view raw) {
  std::string store;
  const std::string_view value = validInto(raw, store);
  const auto quote = [](std::string& o, std::string_view part) {
    o.append("N'");
    appendDoubled(o, part, '\'');
    o.push_back('\'');
  };
  const int64_t at = sqlServerEscapeAt(value);
  if (at < 0) {
    quote(out, value);
    return;
  }
  // The cast makes the whole chain nvarchar(max); a sum of shorter nvarchar pieces would be cut at
  // 4000 characters. It is written even around an empty first piece.
  std::string start = "CAST(";
  quote(start, value.substr(0, static_cast<size_t>(at)));
  start.append(" AS nvarchar(max))");
  // Of "$(" only the dollar sign becomes NCHAR(36). The bracket opens the next quoted piece, so
  // the two never stand side by side in the script.
  joined(out, value, at, start, quote,
         [](std::string& o, unsigned char b) {
           o.append("NCHAR(");
           o.append(std::to_string(b));
           o.push_back(')');
         },
         " + ", sqlServerEscapeAt);
}

void appendSqliteLiteral(std::string& out, std::string_view raw) {
  std::string store;
  const std::string_view value = validInto(raw, store);
  const auto quote = [](std::string& o, std::string_view part) {
    o.push_back('\'');
    appendDoubled(o, part, '\'');
    o.push_back('\'');
  };
  const int64_t at = escapeAt(value);
  if (at < 0) {
    quote(out, value);
    return;
  }
  std::string start;
  quote(start, value.substr(0, static_cast<size_t>(at)));
  joined(out, value, at, start, quote,
         [](std::string& o, unsigned char b) {
           o.append("char(");
           o.append(std::to_string(b));
           o.push_back(')');
         },
         " || ", escapeAt);
}

std::string postgresLiteral(std::string_view value) { return literalRule{appendPostgresLiteral}(value); }
std::string mysqlLiteral(std::string_view value) { return literalRule{appendMysqlLiteral}(value); }
std::string sqlServerLiteral(std::string_view value) { return literalRule{appendSqlServerLiteral}(value); }
std::string sqliteLiteral(std::string_view value) { return literalRule{appendSqliteLiteral}(value); }

std::string mysqlNameFits(std::string_view name) {
  // The first reason found is returned, so a name that is too long and also ends in a space hears
  // only of its length.
  if (name.size() > 64) {
    return "MySQL takes names of up to 64 bytes and this one has " + std::to_string(name.size());
  }
  if (!name.empty() && name.back() == ' ') return "MySQL and MariaDB refuse a name that ends in a space";
  for (size_t i = 0; i < name.size();) {
    const text::Rune r = text::DecodeRune(name, i);
    if (r.cp > 0xFFFF) return "MariaDB refuses a name with a character such as an emoji, which takes four bytes";
    i += static_cast<size_t>(r.len);
  }
  return {};
}

std::string sqlServerNameFits(std::string_view name) {
  if (name.find("$(") != std::string_view::npos) {
    return "sqlcmd reads $( as the start of a variable of its own and would change the name before SQL Server "
           "saw it";
  }
  int64_t units = 0;
  for (size_t i = 0; i < name.size();) {
    const text::Rune r = text::DecodeRune(name, i);
    // Counts UTF-16 units, two for a code point above 0xFFFF: 127 letters and an emoji make 129
    // and are refused.
    units += r.cp > 0xFFFF ? 2 : 1;
    i += static_cast<size_t>(r.len);
  }
  if (units > 128) {
    return "SQL Server takes names of up to 128 characters and this one has " + std::to_string(units);
  }
  return {};
}

std::string acceptsEveryName(std::string_view) { return {}; }

std::pair<dialect, bool> dialectOf(std::string_view name) {
  dialect d;
  if (name == "postgresql") {
    d.opening = {"SET client_encoding = 'UTF8';"};
    d.quote = quotedWith("\"", "\"");
    d.literal = {appendPostgresLiteral};
    d.nameFits = acceptsEveryName;
    // PostgreSQL cuts a longer name to 63 bytes instead of refusing it, so the limit is kept here
    // and nameFits accepts the name.
    d.clipped = 63;
  } else if (name == "mysql") {
    d.opening = {"SET NAMES utf8mb4;",
                 "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');"};
    d.quote = quotedWith("`", "`");
    d.literal = {appendMysqlLiteral};
    d.nameFits = mysqlNameFits;
  } else if (name == "sqlserver") {
    d.opening = {"SET NOCOUNT ON;", "SET QUOTED_IDENTIFIER ON;"};
    d.quote = quotedWith("[", "]");
    d.literal = {appendSqlServerLiteral};
    // sqlcmd takes GO as the end of a batch only on a line of its own, hence the line feed.
    d.after = "GO\n";
    d.nameFits = sqlServerNameFits;
  } else if (name == "sqlite") {
    d.quote = quotedWith("\"", "\"");
    d.literal = {appendSqliteLiteral};
    d.nameFits = acceptsEveryName;
  } else {
    // nameFits and literal.append are null in this record, so the flag has to be tested before
    // either is used.
    return {dialect{}, false};
  }
  d.name = std::string(name);
  // tableRulesOf has its own chain of names, so a database added here needs a branch there, or its
  // table rules hold empty functions.
  d.table = tableRulesOf(name);
  return {std::move(d), true};
}

}  // namespace vesk::format
