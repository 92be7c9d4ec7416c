// The rules of one SQL database: how identifiers are quoted, how a text
// becomes a string literal, what opens every file and follows every
// statement, which names the database refuses, and the rules its table
// definitions follow. A dialect is built on request and never changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::format {

struct sqlColumn;
struct sqlTableShape;

// A table the database cannot hold and what to do instead; both empty when it
// takes the table.
struct refusal {
  std::string what;
  std::string instead;
  bool empty() const { return what.empty(); }
};

struct tableRules {
  std::function<std::string(const sqlColumn&)> typeOf;
  bool nativeUUID = false;
  std::string keyCollation;
  std::string options;
  bool filteredUnique = false;
  std::function<refusal(const sqlTableShape&)> refuses;
};

// Quotes one identifier: open, the name with every closing doubled, closing.
struct quoteRule {
  std::string open;
  std::string closing;
  void append(std::string& out, std::string_view name) const;
  std::string operator()(std::string_view name) const;
};

// Writes one value as an expression that yields that text. Writers append
// into a statement they are building, so the rule appends.
struct literalRule {
  void (*append)(std::string& out, std::string_view value) = nullptr;
  std::string operator()(std::string_view value) const;
};

struct dialect {
  std::string name;
  std::vector<std::string> opening;
  quoteRule quote;
  literalRule literal;
  std::string after;
  std::string (*nameFits)(std::string_view name) = nullptr;
  int64_t clipped = 0;
  tableRules table;
};

// The dialect of that exact name (case counts, nothing trimmed) and true; an
// empty record and false for any other name.
std::pair<dialect, bool> dialectOf(std::string_view name);

quoteRule quotedWith(std::string_view open, std::string_view closing);

// The value with every run of bytes that is not UTF-8 replaced by one U+FFFD.
std::string valid(std::string_view value);

std::string postgresLiteral(std::string_view value);
std::string mysqlLiteral(std::string_view value);
std::string sqlServerLiteral(std::string_view value);
std::string sqliteLiteral(std::string_view value);

void appendPostgresLiteral(std::string& out, std::string_view value);
void appendMysqlLiteral(std::string& out, std::string_view value);
void appendSqlServerLiteral(std::string& out, std::string_view value);
void appendSqliteLiteral(std::string& out, std::string_view value);

// Position of the first NUL, LF, CR or SUB byte; -1 when there is none.
int64_t escapeAt(std::string_view value);
// The smaller of escapeAt and the position of the first "$(", ignoring a -1.
int64_t sqlServerEscapeAt(std::string_view value);

// The composed literal of SQL Server and SQLite: start, then for each escaped
// byte operator + call(byte), and each plain run after it operator + quote(run).
void joined(std::string& out, std::string_view value, int64_t at, std::string_view start,
            const std::function<void(std::string&, std::string_view)>& quote,
            const std::function<void(std::string&, unsigned char)>& call, std::string_view op,
            int64_t (*next)(std::string_view));

// The database's reason to refuse a name, empty when it takes it.
std::string mysqlNameFits(std::string_view name);
std::string sqlServerNameFits(std::string_view name);
std::string acceptsEveryName(std::string_view name);

}  // namespace vesk::format
