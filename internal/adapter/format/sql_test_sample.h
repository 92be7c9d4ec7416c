// A small shop with hostile names and values, written by the SQL tests to
// golden files and by the loading test into real databases. Every table,
// column and value here is one a real database must get back unchanged.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/format/shared.h"
#include "internal/adapter/format/sql_test_values.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::format::sqltest {

// Files kept in memory, each created name recorded.
struct MemFiles final : Files {
  // into points at a string inside MemFiles, which must therefore outlive the file. Map entries do
  // not move when others are added, so files created earlier keep a valid pointer.
  struct File final : WriteCloser {
    std::string* into = nullptr;
    fault::Result<size_t> Write(std::string_view bytes) override {
      into->append(bytes);
      return bytes.size();
    }
    fault::Status Close() override { return {}; }
  };
  std::map<std::string, std::string> data;
  std::vector<std::string> created;
  // Creating a name twice records it twice, and new bytes follow the earlier ones, since nothing
  // is emptied here.
  fault::Result<std::shared_ptr<WriteCloser>> Create(std::string_view name) override {
    created.emplace_back(name);
    auto f = std::make_shared<File>();
    f->into = &data[std::string(name)];
    return std::shared_ptr<WriteCloser>(f);
  }
};

struct Rows {
  dataset::Table table;
  std::vector<dataset::Record> records;
};

// Calls Begin, one Write per record and End for each table, then Finish once. The first failure is
// returned at once, with no End or Finish after it. A table without records still gets Begin and
// End.
inline fault::Status Drive(generate::Writer& w, const std::vector<Rows>& tables) {
  for (const auto& t : tables) {
    if (auto s = w.Begin(t.table); !s) return s;
    for (const auto& r : t.records) {
      if (auto s = w.Write(r); !s) return s;
    }
    if (auto s = w.End(t.table); !s) return s;
  }
  return w.Finish();
}

inline recipe::Field F(std::string name, std::string type, std::string generator = "word") {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.Generator = std::move(generator);
  return f;
}

// The name of the hostile table and its columns; none of them is refused by
// any of the four dialects.
inline const std::string kOddTable = "we\"ird; DROP TABLE customer;--";
// The first name is also the table's primary key, and the odd rows in SampleRows list their values
// in this order.
inline const std::vector<std::string> kOddColumns = {"a'b", "c]d", "e`f", "back\\slash", "semi;colon", "/*x*/", "né"};

// SampleRows picks the entities by position, so their order must stay. customer also has to come
// before order, whose foreign key points to it.
inline recipe::Recipe Sample(std::string dialectName, bool createTables, bool perEntity) {
  recipe::Recipe rec;
  rec.Output.Format = "sql";
  rec.Output.Dialect = std::move(dialectName);
  rec.Output.CreateTables = createTables;
  rec.Output.FilePerEntity = perEntity;

  recipe::Entity customer;
  customer.Name = "customer";
  customer.PrimaryKey = {"id"};
  auto id = F("id", "integer", "");
  id.Required = true;
  auto name = F("name", "string");
  name.HasMaxLength = true;
  name.MaxLength = 40;
  name.Required = true;
  auto note = F("note", "string");
  note.HasEmptyShare = true;
  note.EmptyShare = 30;
  auto score = F("score", "decimal", "");
  // Rows hold both 0 and 100, so the CHECK must include its ends; a shape of 3 digits and 2 places
  // leaves room for 100.00.
  score.MinValue = "0";
  score.MaxValue = "100";
  auto joined = F("joined", "date", "date");
  auto code = F("code", "uuid", "");
  // Unique yet nullable: the fourth customer has no code.
  code.Unique = true;
  customer.Fields = {id, name, note, score, joined, code};

  recipe::Entity order;
  order.Name = "order";  // a reserved word in every dialect
  order.PrimaryKey = {"no"};
  auto no = F("no", "integer", "");
  auto status = F("status", "string", "");
  // The quote in the last value has to be escaped in the CHECK list and in the rows alike.
  status.Values = std::vector<std::string>{"new", "paid", "it's"};
  // Required, and never filled: expressions are not evaluated.
  auto total = F("total", "decimal", "");
  total.Required = true;
  total.Expression = "no * 2";
  order.Fields = {no, status, total};
  order.Parents = {{"customer", 0, 3}};

  recipe::Entity empty;
  empty.Name = "nothing";
  empty.Fields = {F("x", "string")};

  recipe::Entity odd;
  odd.Name = kOddTable;
  for (const auto& c : kOddColumns) odd.Fields.push_back(F(c, "string"));
  odd.PrimaryKey = {kOddColumns[0]};

  rec.Entities = {customer, order, empty, odd};
  return rec;
}

inline ShapedValues SampleValues() {
  ShapedValues v;
  v.shapes = {{"id", {"integer", 6, 0}},  {"score", {"decimal", 3, 2}}, {"joined", {"date", 0, 0}},
              {"code", {"uuid", 0, 0}},   {"no", {"integer", 9, 0}},    {"total", {"decimal", 6, 2}}};
  return v;
}

// absent may be shorter than values, as in the first customer row with three flags for six values.
// parent is the zero-based place of the parent row, not its key: 3 means the customer with id 4.
inline dataset::Record R(std::vector<std::string> values, std::vector<bool> absent = {},
                         int64_t parent = dataset::NoParent) {
  dataset::Record r;
  r.Values = std::move(values);
  r.Absent = std::move(absent);
  r.Parent = parent;
  return r;
}

// The rows of the sample. PostgreSQL cannot hold a NUL character in text at
// all, so its rows carry none.
inline std::vector<Rows> SampleRows(const recipe::Recipe& rec, bool withNul) {
  std::vector<Rows> out;
  const auto table = [&](const recipe::Entity& e) {
    dataset::Table t;
    t.Entity = e.Name;
    t.Columns = e.FieldNames();
    if (!e.Parents.empty()) t.Parent = e.Parents.front().Entity;
    return t;
  };
  // The length is given because a plain literal would end at the NUL: three letters, the NUL and
  // four letters make 8.
  const std::string nul = withNul ? std::string("nul\0byte", 8) : std::string("nul byte");
  Rows customer{table(rec.Entities[0]), {}};
  // The note is absent in the first row and empty in the fourth, with the same text in both, so
  // only the flag tells null from an empty string.
  customer.records = {
      R({"1", "O'Brien", "", "12.50", "2024-02-29", "6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10"}, {false, false, true}),
      R({"2", "C:\\temp\\new", "line one\nline two\r\nend", "0", "1999-12-31", "0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a"}),
      R({"3", "Zoë $(x) \t tab", "bad \xFF\xFE bytes; DROP TABLE customer;--", "100", "2000-01-01",
         "11111111-2222-4333-8444-555555555555"}),
      R({"4", "\x1A" + nul, "", "99.99", "1970-01-01", ""}, {false, false, false, false, false, true}),
  };
  customer.table.Rows = 4;
  Rows order{table(rec.Entities[1]), {}};
  // total is flagged absent in all five rows. The second customer has no order.
  order.records = {
      R({"10", "new", ""}, {false, false, true}, 0),
      R({"11", "it's", ""}, {false, false, true}, 0),
      R({"12", "paid", ""}, {false, false, true}, 2),
      R({"13", "new", ""}, {false, false, true}, 3),
      R({"14", "paid", ""}, {false, false, true}, 3),
  };
  order.table.Rows = 5;
  Rows empty{table(rec.Entities[2]), {}};
  Rows odd{table(rec.Entities[3]), {}};
  odd.records = {
      R({"k1", "'", "\\", "`", "]", ";", "*/"}),
      R({"k2", "''", "\\'", "\"", "[", "--", "\n"}),
  };
  odd.table.Rows = 2;
  out = {customer, order, empty, odd};
  return out;
}

}  // namespace vesk::format::sqltest
