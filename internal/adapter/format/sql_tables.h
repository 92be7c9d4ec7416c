// CREATE TABLE statements for the SQL writer: the shape of a table from its
// entity and the value generators' answer on each field's shape, the column
// types of each dialect, keys, uniqueness, the foreign key to the parent,
// value checks, and the tables each database refuses to hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/format/sql_dialect.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::format {

struct sqlColumn {
  std::string name;  // the field's; the parent entity's for the parent column
  generate::Shape shape;
  int64_t length = 0;  // max_length as written, whatever its unit; 0 when none
  bool limited = false;
  bool notNull = false;
  bool key = false;     // in the primary key, unique, or the parent column
  bool unique = false;  // gets a uniqueness rule of its own
  std::vector<std::string> values;
  std::string smallest;  // plain-number bounds of number columns only
  std::string largest;
};

struct sqlTableShape {
  std::string entity;
  std::vector<sqlColumn> columns;  // the parent column last
  std::vector<std::string> primary;
  std::string parent;  // the parent column, when the parent has a key of one field
  std::string parentEntity;
  std::string parentKey;

  // The CREATE TABLE statement and what must follow it (SQL Server's
  // filtered unique indexes), each statement ended as the dialect ends them.
  std::string create(const dialect& d) const;
  // One CHECK clause per column with bounds or listed values, in column order.
  std::vector<std::string> checks(const dialect& d) const;
};

sqlTableShape shapeOfTable(const recipe::Recipe& rec, const recipe::Entity& entity,
                           const std::vector<std::string>& columns, const generate::Values& values);
// Without the flags notNull, key and unique.
sqlColumn columnOf(const recipe::Field& field, const generate::Values& values);
// Whether a row can hold no value in the field: left empty by its share, an
// expression (never evaluated), or nothing to draw from.
bool mayBeAbsent(const recipe::Field& field, const generate::Values& values);
// An optional "-", digits, and optionally "." and digits.
bool plainNumber(std::string_view text);

std::string quoteAll(const quoteRule& quote, const std::vector<std::string>& names);
std::string wholeType(int64_t digits, std::string_view small, std::string_view big, std::string_view exact);
std::string decimalType(std::string_view name, const generate::Shape& shape);

std::string postgresType(const sqlColumn& c);
std::string mysqlType(const sqlColumn& c);
std::string sqlServerType(const sqlColumn& c);
std::string sqliteType(const sqlColumn& c);

int64_t mysqlFixedBytes(const sqlColumn& c);
int64_t mysqlBytes(const sqlColumn& c);
int64_t mysqlKeyBytes(const sqlColumn& c);

refusal numbersFit(const sqlTableShape& shape, int64_t widest, std::string_view database);
refusal postgresRefuses(const sqlTableShape& shape);
refusal mysqlRefuses(const sqlTableShape& shape);
refusal sqlServerRefuses(const sqlTableShape& shape);
std::string mysqlGeneratedName(const sqlTableShape& shape);

// The table rules of a dialect's name; empty rules for an unknown name.
tableRules tableRulesOf(std::string_view name);

// With create_tables and a value source, the first table of the recipe its
// dialect refuses, as a CONFIG failure placed at the entity.
fault::Status tablesFit(const recipe::Recipe& rec, const generate::Values* values, const dialect& d);

}  // namespace vesk::format
