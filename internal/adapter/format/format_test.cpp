#include "internal/adapter/format/format.h"
#include "internal/adapter/format/sql_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "internal/text/text.h"

namespace vesk::format {
namespace {

namespace fs = std::filesystem;

// ---- recipes and plans ----

recipe::Entity Entity(std::string name, std::vector<std::string> fields, std::vector<std::string> key = {},
                      std::string parent = {}) {
  recipe::Entity e;
  e.Name = std::move(name);
  for (auto& f : fields) {
    recipe::Field field;
    field.Name = std::move(f);
    field.Type = "string";
    e.Fields.push_back(std::move(field));
  }
  e.PrimaryKey = std::move(key);
  if (!parent.empty()) e.Parents.push_back({parent, 0, 5});
  return e;
}

recipe::Recipe Recipe(std::vector<recipe::Entity> entities, std::string format = "csv") {
  recipe::Recipe r;
  r.Entities = std::move(entities);
  r.Output.Format = std::move(format);
  return r;
}

struct Rows {
  dataset::Table table;
  std::vector<dataset::Record> records;
};

// A planned table of the recipe's entity; rows as given (parent, values...).
Rows Table(const recipe::Recipe& rec, std::string entity, std::vector<std::pair<int64_t, std::vector<std::string>>> rows,
           int64_t planned = -1) {
  Rows t;
  const recipe::Entity* e = rec.Entity(entity);
  t.table.Entity = entity;
  if (e != nullptr) {
    t.table.Columns = e->FieldNames();
    if (!e->Parents.empty()) t.table.Parent = e->Parents.front().Entity;
  }
  t.table.Rows = planned >= 0 ? planned : static_cast<int64_t>(rows.size());
  for (auto& [parent, values] : rows) {
    dataset::Record r;
    r.Values = std::move(values);
    r.Parent = parent;
    t.records.push_back(std::move(r));
  }
  return t;
}

fault::Status Drive(generate::Writer& w, const std::vector<Rows>& tables) {
  for (const auto& t : tables) {
    if (auto s = w.Begin(t.table); !s) return s;
    for (const auto& r : t.records) {
      if (auto s = w.Write(r); !s) return s;
    }
    if (auto s = w.End(t.table); !s) return s;
  }
  return w.Finish();
}

// ---- stand-ins ----

class NeverHalt final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// Stops at the given poll, counted from 0.
class HaltAt final : public generate::Halt {
 public:
  explicit HaltAt(int at) : at_(at) {}
  fault::Status Stopped() override {
    if (polls_++ < at_) return {};
    return fault::Fail(fault::New(fault::Kind::Interrupted, "interrupted by the test"));
  }
  int polls() const { return polls_; }

 private:
  int at_;
  int polls_ = 0;
};

class NoValues final : public generate::Values {
 public:
  generate::Judged Accepts(const generate::Request&, std::string_view) const override { return {true, ""}; }
  generate::Judged CanProduce(std::string_view, std::string_view) const override { return {true, ""}; }
  std::optional<generate::Domain> DomainOf(const generate::Request&) const override { return std::nullopt; }
  bool Known(std::string_view) const override { return false; }
  std::vector<std::string> Names() const override { return {}; }
  fault::Result<std::string> Produce(const generate::Request&) const override { return std::string(); }
  bool ProducesType(std::string_view) const override { return false; }
  std::optional<std::string> RoleOf(std::string_view) const override { return std::nullopt; }
  std::vector<std::string> RolesRead(std::string_view) const override { return {}; }
  generate::Shape ShapeOf(const generate::Request&) const override { return {"text", 0, 0}; }
  fault::Status TypeFits(const generate::Request&) const override { return {}; }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }
};

// Files in memory, with a disk that fills up after a number of bytes and a
// close that can fail.
struct MemFiles final : Files {
  struct File final : WriteCloser {
    MemFiles* owner;
    std::string name;
    fault::Result<size_t> Write(std::string_view bytes) override {
      if (owner->room >= 0 && static_cast<int64_t>(bytes.size()) > owner->room) {
        return fault::Fail(fault::Plain("disk full"));
      }
      if (owner->room >= 0) owner->room -= static_cast<int64_t>(bytes.size());
      owner->data[name] += bytes;
      return bytes.size();
    }
    fault::Status Close() override {
      owner->closed.push_back(name);
      if (owner->failClose) return fault::Fail(fault::Plain("lost the device"));
      return {};
    }
  };
  fault::Result<std::shared_ptr<WriteCloser>> Create(std::string_view name) override {
    created.emplace_back(name);
    auto f = std::make_shared<File>();
    f->owner = this;
    f->name = name;
    data[f->name];
    return std::shared_ptr<WriteCloser>(f);
  }
  int64_t room = -1;  // unlimited
  bool failClose = false;
  std::map<std::string, std::string> data;
  std::vector<std::string> created;
  std::vector<std::string> closed;
};

// ---- folders and files ----

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vesk-format-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (rc != 0) out += "\nexit status " + std::to_string(rc);
  return out;
}

// A text as Python's json.dumps writes the str that Python reads from these
// bytes (a byte that is not UTF-8 read as a lone surrogate, as csv reading
// with errors="surrogateescape" does).
std::string Py(std::string_view s) {
  std::string out = "\"";
  char hex[16];
  auto u = [&](unsigned v) {
    snprintf(hex, sizeof hex, "\\u%04x", v);
    out += hex;
  };
  for (size_t i = 0; i < s.size();) {
    const text::Rune r = text::DecodeRune(s, i);
    i += static_cast<size_t>(r.len);
    if (!r.valid) {
      u(0xdc00 + static_cast<unsigned char>(s[i - 1]));
      continue;
    }
    switch (r.cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      default: break;
    }
    if (r.cp >= 0x20 && r.cp < 0x7f) {
      out += static_cast<char>(r.cp);
    } else if (r.cp < 0x10000) {
      u(r.cp);
    } else {
      const unsigned v = r.cp - 0x10000;
      u(0xd800 + (v >> 10));
      u(0xdc00 + (v & 0x3ff));
    }
  }
  return out + "\"";
}

std::string CsvLines(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + Py(row[i]);
    out += "\n";
  }
  return out;
}

// The header and records as a reader must find them, the parent column's
// texts appended when given.
std::vector<std::vector<std::string>> CsvRows(const Rows& t, const std::vector<std::string>& parents) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(t.table.Columns);
  if (!t.table.Parent.empty()) rows.back().push_back(t.table.Parent);
  for (size_t i = 0; i < t.records.size(); ++i) {
    rows.push_back(t.records[i].Values);
    if (!t.table.Parent.empty()) rows.back().push_back(parents.at(i));
  }
  return rows;
}

using Leaves = std::vector<std::pair<std::string, std::string>>;

std::string JsonLines(const Leaves& leaves) {
  std::string out;
  for (const auto& [path, value] : leaves) {
    out += path + "\t" + (value == "[]" || value == "{}" ? value : Py(value)) + "\n";
  }
  return out;
}

// The records of a flat table as leaves: /row/column.
Leaves FlatLeaves(const Rows& t, const std::vector<std::string>& parents) {
  Leaves out;
  if (t.records.empty()) out.push_back({"", "[]"});
  for (size_t i = 0; i < t.records.size(); ++i) {
    const std::string at = "/" + std::to_string(i) + "/";
    for (size_t c = 0; c < t.table.Columns.size(); ++c) out.push_back({at + t.table.Columns[c], t.records[i].Values[c]});
    if (!t.table.Parent.empty()) out.push_back({at + t.table.Parent, parents.at(i)});
  }
  return out;
}

// ---- golden files ----

// What one file of a case must read back as.
struct Expect {
  std::string file;
  std::string readback;  // the lines readback.py prints
  char32_t delimiter = ',';
};

struct Golden {
  std::string name;  // the folder under testdata/
  recipe::Recipe rec;
  std::vector<Rows> tables;
  std::vector<Expect> files;
};

// VESK_UPDATE_GOLDEN=1 writes the files afresh, to be read by eye before committing.
void CheckGolden(const Golden& g) {
  SCOPED_TRACE(g.name);
  TempDir dir;
  auto set = store::New(dir.path, false);
  SetFiles files(set);
  NoValues values;
  NeverHalt halt;
  auto w = For(files, g.rec, values, halt);
  ASSERT_TRUE(w) << w.error().Text();
  auto s = Drive(**w, g.tables);
  ASSERT_TRUE(s) << s.error().Text();
  ASSERT_TRUE(set.Commit());

  std::vector<std::string> want;
  for (const auto& f : g.files) want.push_back(f.file);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(dir.Names(), want);

  const std::string golden = "testdata/" + g.name + "/";
  const bool update = getenv("VESK_UPDATE_GOLDEN") != nullptr;
  for (const auto& f : g.files) {
    SCOPED_TRACE(f.file);
    const std::string written = Slurp(dir.path + "/" + f.file);
    if (update) {
      fs::create_directories(golden);
      std::ofstream(golden + f.file, std::ios::binary) << written;
    }
    EXPECT_EQ(written, Slurp(golden + f.file));
    if (!HavePython()) continue;
    const bool isCsv = f.file.ends_with(".csv");
    const std::string cmd = "python3 testdata/readback.py " +
                            (isCsv ? "csv " + std::to_string(static_cast<uint32_t>(f.delimiter)) + " " : "json ") +
                            dir.path + "/" + f.file;
    EXPECT_EQ(Shell(cmd), f.readback);
  }
}

std::vector<Golden> Goldens() {
  std::vector<Golden> out;
  {
    Golden g{"csv_quoting", Recipe({Entity("item", {"code", "note"}), Entity("single", {"v"}), Entity("empty", {"a", "b"})}), {}, {}};
    g.tables = {
        Table(g.rec, "item",
              {{-1, {"a,b", "say \"hi\""}},
               {-1, {"\t", "line\nbreak"}},
               {-1, {"cr\rhere", " lead and trail "}},
               {-1, {"", ""}},
               {-1, {"\xc3\xa9t\xc3\xa9", "x;y"}},
               {-1, {"stray \xff byte", "a\x80" "b"}}}),
        Table(g.rec, "single", {{-1, {""}}, {-1, {"plain"}}, {-1, {","}}}),
        Table(g.rec, "empty", {}),
    };
    g.files = {{"item.csv", CsvLines(CsvRows(g.tables[0], {}))},
               {"single.csv", CsvLines(CsvRows(g.tables[1], {}))},
               {"empty.csv", CsvLines(CsvRows(g.tables[2], {}))}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"csv_semicolon", Recipe({Entity("item", {"code", "note"})}), {}, {}};
    g.rec.Output.Delimiter = ";";
    g.tables = {Table(g.rec, "item", {{-1, {"a,b", "a;b"}}, {-1, {"\t", ""}}})};
    g.files = {{"item.csv", CsvLines(CsvRows(g.tables[0], {})), ';'}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"csv_keys",
             Recipe({Entity("customer", {"id", "name"}, {"id"}), Entity("order", {"no", "kind"}, {"no", "kind"}, "customer"),
                     Entity("shipment", {"carrier"}, {}, "order"), Entity("note", {"text"}),
                     Entity("remark", {"text"}, {}, "note")}),
             {},
             {}};
    g.tables = {
        Table(g.rec, "customer", {{-1, {"7", "Ann"}}, {-1, {"9", "Bob"}}}),
        Table(g.rec, "order", {{0, {"1", "A"}}, {0, {"", "B"}}, {1, {"3", ""}}}),
        Table(g.rec, "shipment", {{0, {"post"}}, {1, {"van"}}, {2, {"ship"}}}),
        Table(g.rec, "note", {{-1, {"first"}}, {-1, {"second"}}}),
        Table(g.rec, "remark", {{0, {"x"}}, {1, {"y"}}, {1, {"z"}}}),
    };
    g.files = {{"customer.csv", CsvLines(CsvRows(g.tables[0], {}))},
               {"order.csv", CsvLines(CsvRows(g.tables[1], {"7", "7", "9"}))},
               {"shipment.csv", CsvLines(CsvRows(g.tables[2], {"1-A", "B", "3-"}))},
               {"note.csv", CsvLines(CsvRows(g.tables[3], {}))},
               {"remark.csv", CsvLines(CsvRows(g.tables[4], {"0", "1", "1"}))}};
    out.push_back(std::move(g));
  }
  {
    // A preview cut to one row of each table: children of parent rows that
    // were not written get an empty parent column.
    Golden g{"csv_cut", Recipe({Entity("customer", {"id"}, {"id"}), Entity("order", {"sku"}, {}, "customer")}), {}, {}};
    g.tables = {Table(g.rec, "customer", {{-1, {"7"}}}, 3), Table(g.rec, "order", {{0, {"a"}}, {1, {"b"}}, {2, {"c"}}}, 9)};
    g.files = {{"customer.csv", CsvLines(CsvRows(g.tables[0], {}))},
               {"order.csv", CsvLines(CsvRows(g.tables[1], {"7", "", ""}))}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"json_nested",
             Recipe({Entity("customer", {"id", "name"}, {"id"}), Entity("order", {"sku"}, {"sku"}, "customer"),
                     Entity("line", {"qty"}, {}, "order"), Entity("tag", {"label"}), Entity("note", {"text"})},
                    "json"),
             {},
             {}};
    g.tables = {
        Table(g.rec, "customer", {{-1, {"7", "Ann"}}, {-1, {"9", "Bob"}}}),
        Table(g.rec, "tag", {}),
        Table(g.rec, "order", {{0, {"a"}}, {0, {"b"}}, {0, {"c"}}}),
        Table(g.rec, "line", {{2, {"5"}}, {0, {"1"}}}),
        Table(g.rec, "note", {{-1, {"hello"}}}),
    };
    g.files = {{"dataset.json", JsonLines({{"/customer/0/id", "7"},
                                           {"/customer/0/name", "Ann"},
                                           {"/customer/0/order/0/sku", "a"},
                                           {"/customer/0/order/0/customer", "7"},
                                           {"/customer/0/order/0/line/0/qty", "1"},
                                           {"/customer/0/order/0/line/0/order", "a"},
                                           {"/customer/0/order/1/sku", "b"},
                                           {"/customer/0/order/1/customer", "7"},
                                           {"/customer/0/order/1/line", "[]"},
                                           {"/customer/0/order/2/sku", "c"},
                                           {"/customer/0/order/2/customer", "7"},
                                           {"/customer/0/order/2/line/0/qty", "5"},
                                           {"/customer/0/order/2/line/0/order", "c"},
                                           {"/customer/1/id", "9"},
                                           {"/customer/1/name", "Bob"},
                                           {"/customer/1/order", "[]"},
                                           {"/tag", "[]"},
                                           {"/note/0/text", "hello"}})}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"json_escapes", Recipe({Entity("t", {"v"})}, "json"), {}, {}};
    const std::vector<std::string> values = {
        "tab\there", "lf\nand cr\r", "q\"b\\s", "\x01", "\x1f", std::string("nul\0x", 5), "\b\f",
        "bad \xff byte", "cut \xc3", "\xc3\xa9", "/", "\x7f", "\xe2\x80\xa8\xe2\x80\xa9", "<&>",
        "\xf0\x9f\x98\x80"};
    std::vector<std::pair<int64_t, std::vector<std::string>>> rows;
    Leaves leaves;
    for (size_t i = 0; i < values.size(); ++i) {
      rows.push_back({-1, {values[i]}});
      // What Python reads: each stray byte became U+FFFD.
      std::string read;
      for (size_t j = 0; j < values[i].size();) {
        const text::Rune r = text::DecodeRune(values[i], j);
        if (r.valid) {
          read.append(values[i], j, static_cast<size_t>(r.len));
        } else {
          read += "\xef\xbf\xbd";
        }
        j += static_cast<size_t>(r.len);
      }
      leaves.push_back({"/t/" + std::to_string(i) + "/v", read});
    }
    g.tables = {Table(g.rec, "t", std::move(rows))};
    g.files = {{"dataset.json", JsonLines(leaves)}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"json_per_entity",
             Recipe({Entity("customer", {"id", "name"}, {"id"}), Entity("order", {"sku"}, {}, "customer"),
                     Entity("empty", {"x"})},
                    "json"),
             {},
             {}};
    g.rec.Output.FilePerEntity = true;
    g.tables = {Table(g.rec, "customer", {{-1, {"7", "Ann \"A\""}}, {-1, {"9", "Bob"}}}),
                Table(g.rec, "order", {{0, {"a"}}, {1, {"b"}}, {1, {"c"}}}), Table(g.rec, "empty", {})};
    g.files = {{"customer.json", JsonLines(FlatLeaves(g.tables[0], {}))},
               {"order.json", JsonLines(FlatLeaves(g.tables[1], {"7", "9", "9"}))},
               {"empty.json", JsonLines(FlatLeaves(g.tables[2], {}))}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"json_cut", Recipe({Entity("customer", {"id"}), Entity("order", {"sku"}, {}, "customer")}, "json"), {}, {}};
    g.tables = {Table(g.rec, "customer", {{-1, {"7"}}}, 3), Table(g.rec, "order", {{0, {"a"}}, {1, {"b"}}, {0, {"c"}}}, 9)};
    g.files = {{"dataset.json", JsonLines({{"/customer/0/id", "7"},
                                           {"/customer/0/order/0/sku", "a"},
                                           {"/customer/0/order/0/customer", "0"},
                                           {"/customer/0/order/1/sku", "c"},
                                           {"/customer/0/order/1/customer", "0"}})}};
    out.push_back(std::move(g));
  }
  {
    Golden g{"json_cut_per_entity", Recipe({Entity("customer", {"id"}, {"id"}), Entity("order", {"sku"}, {}, "customer")}, "json"),
             {}, {}};
    g.rec.Output.FilePerEntity = true;
    g.tables = {Table(g.rec, "customer", {{-1, {"7"}}}, 3), Table(g.rec, "order", {{0, {"a"}}, {1, {"b"}}}, 9)};
    g.files = {{"customer.json", JsonLines(FlatLeaves(g.tables[0], {}))},
               {"order.json", JsonLines(FlatLeaves(g.tables[1], {"7", ""}))}};
    out.push_back(std::move(g));
  }
  return out;
}

TEST(Golden, WrittenFilesMatchAndReadBack) {
  for (const auto& g : Goldens()) CheckGolden(g);
}

// ---- choosing a writer, delimiters, encodings ----

TEST(For, ChoosesByTheExactFormName) {
  struct Case {
    std::string format;
    std::string kind;  // "csv", "json", or the failure's text
  };
  const Case cases[] = {
      {"", "csv"},
      {"csv", "csv"},
      {"json", "json"},
      {"CSV", "this build writes csv, json, sql, and this run asks for CSV"},
      {"xml", "this build writes csv, json, sql, and this run asks for xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    MemFiles files;
    NoValues values;
    NeverHalt halt;
    auto w = For(files, Recipe({Entity("t", {"a"})}, c.format), values, halt);
    if (c.kind == "csv" || c.kind == "json") {
      ASSERT_TRUE(w) << w.error().Text();
      EXPECT_EQ(dynamic_cast<CSV*>(w->get()) != nullptr, c.kind == "csv");
      EXPECT_EQ(dynamic_cast<JSON*>(w->get()) != nullptr, c.kind == "json");
      continue;
    }
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().kind(), fault::Kind::Config);
    EXPECT_EQ(w.error().Text(), c.kind);
    EXPECT_EQ(fault::InsteadOf(w.error()), "");
  }
}

TEST(For, SqlFormGivesTheSqlWriter) {
  MemFiles files;
  NoValues values;
  NeverHalt halt;
  auto rec = Recipe({Entity("t", {"a"})}, "sql");
  rec.Output.Dialect = "sqlite";
  auto w = For(files, rec, values, halt);
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_NE(dynamic_cast<SQL*>(w->get()), nullptr);
}

TEST(Delimiter, OneCodePointThatIsNoQuoteOrLineEnd) {
  struct Case {
    std::string given;
    char32_t want;  // 0: refused
  };
  const Case cases[] = {
      {"", ','}, {"\t", '\t'}, {";", ';'}, {"|", '|'}, {"\xc2\xa7", 0xA7},
      {";;", 0}, {"\"", 0}, {"\n", 0}, {"\r", 0}, {std::string(1, '\0'), 0}, {"\xff", 0}, {"\xef\xbf\xbd", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::Quote(c.given));
    auto rec = Recipe({Entity("t", {"a"})});
    rec.Output.Delimiter = c.given;
    auto d = Delimiter(rec);
    MemFiles files;
    auto w = NewCSV(files, rec);
    auto plain = NewPlainCSV(files, "t.csv", c.given);
    if (c.want != 0) {
      ASSERT_TRUE(d);
      EXPECT_EQ(*d, c.want);
      EXPECT_TRUE(w);
      EXPECT_TRUE(plain);
      continue;
    }
    ASSERT_FALSE(d);
    ASSERT_FALSE(w);
    ASSERT_FALSE(plain);
    const std::string head = "the delimiter has to be one character other than a quote or a line end, and ";
    EXPECT_EQ(d.error().Text(), head + "the recipe gives " + text::Quote(c.given));
    EXPECT_EQ(w.error().Text(), d.error().Text());
    EXPECT_EQ(plain.error().Text(), head + "this run was given " + text::Quote(c.given));
    EXPECT_EQ(w.error().kind(), fault::Kind::Config);
    EXPECT_EQ(plain.error().kind(), fault::Kind::Config);
  }
  auto rec = Recipe({Entity("t", {"a"})});
  rec.Output.Delimiter = "\n";
  EXPECT_EQ(Delimiter(rec).error().Text(),
            "the delimiter has to be one character other than a quote or a line end, and the recipe gives \"\\n\"");
}

TEST(Encoding, OnlyUTF8IsWritten) {
  struct Case {
    std::string encoding;
    bool ok;
  };
  const Case cases[] = {{"", true}, {"utf-8", true}, {"UTF-8", true}, {"utf8", true}, {"Utf8", true},
                        {"latin1", false}, {"UTF-16", false}, {"utf 8", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    for (const char* format : {"csv", "json"}) {
      auto rec = Recipe({Entity("t", {"a"})}, format);
      rec.Output.Encoding = c.encoding;
      MemFiles files;
      NoValues values;
      NeverHalt halt;
      auto w = For(files, rec, values, halt);
      ASSERT_EQ(bool(w), c.ok) << format;
      if (c.ok) continue;
      EXPECT_EQ(w.error().kind(), fault::Kind::Config);
      EXPECT_EQ(w.error().Text(), "this build writes UTF-8 and the recipe asks for " + c.encoding);
      EXPECT_EQ(fault::InsteadOf(w.error()), "remove the setting, or ask for utf-8");
    }
  }
}

// ---- refusals at Begin ----

struct Made {
  std::string name;
  std::function<fault::Result<std::unique_ptr<generate::Writer>>(Files&, const recipe::Recipe&, generate::Halt&)> make;
};

std::vector<Made> DatasetWriters() {
  auto widen = [](auto made) -> fault::Result<std::unique_ptr<generate::Writer>> {
    if (!made) return fault::Fail(made.error());
    return std::unique_ptr<generate::Writer>(std::move(*made));
  };
  return {
      {"csv", [=](Files& f, const recipe::Recipe& r, generate::Halt&) { return widen(NewCSV(f, r)); }},
      {"json", [=](Files& f, const recipe::Recipe& r, generate::Halt& h) { return widen(NewJSON(f, r, h)); }},
      {"json per entity",
       [=](Files& f, const recipe::Recipe& r, generate::Halt& h) {
         auto per = r;
         per.Output.FilePerEntity = true;
         return widen(NewJSON(f, per, h));
       }},
  };
}

TEST(Begin, RefusesAnUnknownEntityAndAFieldNamedLikeTheParent) {
  auto rec = Recipe({Entity("customer", {"id"}, {"id"}), Entity("order", {"sku", "customer"}, {}, "customer")}, "json");
  for (const auto& m : DatasetWriters()) {
    SCOPED_TRACE(m.name);
    MemFiles files;
    NeverHalt halt;
    auto w = m.make(files, rec, halt);
    ASSERT_TRUE(w) << w.error().Text();

    dataset::Table ghost;
    ghost.Entity = "ghost";
    auto s = (*w)->Begin(ghost);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), fault::Kind::Runtime);
    EXPECT_EQ(s.error().Text(), "no entity called ghost");

    auto order = Table(rec, "order", {});
    s = (*w)->Begin(order.table);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), fault::Kind::Config);
    EXPECT_EQ(s.error().Text(),
              "entities.order has a field called customer and also belongs to an entity of that name, so the "
              "relation and the field would share a column");
    EXPECT_EQ(fault::InsteadOf(s.error()), "rename the field");
    EXPECT_TRUE(files.created.empty());
  }
}

TEST(NestingCollision, OnlyTheSingleJSONFileNestsChildrenUnderTheirName) {
  struct Case {
    std::string name;
    std::string format;
    bool perEntity;
    bool refused;
  };
  const Case cases[] = {
      {"single json file", "json", false, true},
      {"json file per entity", "json", true, false},
      {"csv", "csv", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rec = Recipe({Entity("customer", {"id", "order"}), Entity("order", {"sku"}, {}, "customer")}, c.format);
    rec.Output.FilePerEntity = c.perEntity;
    auto s = NestingCollision(rec);
    ASSERT_EQ(!s, c.refused);
    MemFiles files;
    NoValues values;
    NeverHalt halt;
    auto w = For(files, rec, values, halt);
    ASSERT_EQ(!w, c.refused);
    if (!c.refused) continue;
    EXPECT_EQ(w.error().Text(), s.error().Text());
    EXPECT_EQ(s.error().kind(), fault::Kind::Config);
    EXPECT_EQ(s.error().Text(),
              "entities.customer.fields.order: the field has the name of the entity order, whose records are written "
              "inside each customer under that name, so one object would hold two members called order");
    EXPECT_EQ(fault::InsteadOf(s.error()),
              "rename the field, or set output.file_per_entity to write each table to its own file");
  }
}

// ---- failures of the files ----

TEST(Files, AFailedFlushOrCloseIsCannotWriteTheDataset) {
  auto rec = Recipe({Entity("customer", {"id", "name"}, {"id"}), Entity("order", {"sku"}, {}, "customer")}, "json");
  // Enough rows to spill the buffer before End, so that both a failing write
  // on the way and one at the final flush are met.
  for (int rows : {3, 2000}) {
    std::vector<std::pair<int64_t, std::vector<std::string>>> customers, orders;
    for (int i = 0; i < rows; ++i) customers.push_back({-1, {std::to_string(i), "somebody"}});
    for (int i = 0; i < rows; ++i) orders.push_back({i, {"sku"}});
    const std::vector<Rows> tables = {Table(rec, "customer", customers), Table(rec, "order", orders)};
    for (const auto& m : DatasetWriters()) {
      for (bool closing : {false, true}) {
        SCOPED_TRACE(m.name + " rows " + std::to_string(rows) + (closing ? " close" : " write"));
        MemFiles files;
        if (closing) {
          files.failClose = true;
        } else {
          files.room = 10;
        }
        NeverHalt halt;
        auto w = m.make(files, rec, halt);
        ASSERT_TRUE(w);
        auto s = Drive(**w, tables);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().kind(), fault::Kind::IO);
        EXPECT_EQ(s.error().Text(),
                  std::string("cannot write the dataset: ") + (closing ? "lost the device" : "disk full"));
        // A file whose flush failed is left to the file set to close.
        EXPECT_EQ(files.closed.size(), closing ? 1u : 0u);
      }
    }
  }
}

TEST(Files, PlainCSVFailsAlike) {
  for (bool closing : {false, true}) {
    MemFiles files;
    files.failClose = closing;
    if (!closing) files.room = 4;
    auto w = NewPlainCSV(files, "people.csv", ",");
    ASSERT_TRUE(w);
    Rows t;
    t.table.Entity = "people";
    t.table.Columns = {"name"};
    t.records = {dataset::Record{{"Ann"}, {}, -1}};
    auto s = Drive(**w, {t});
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), fault::Kind::IO);
    EXPECT_EQ(s.error().Text(), std::string("cannot write the dataset: ") + (closing ? "lost the device" : "disk full"));
  }
}

TEST(Files, AnExistingFileIsRefusedByTheSetAndPassedOnUnchanged) {
  for (const auto& m : DatasetWriters()) {
    SCOPED_TRACE(m.name);
    TempDir dir;
    std::ofstream(dir.path + "/t.csv") << "old";
    std::ofstream(dir.path + "/t.json") << "old";
    std::ofstream(dir.path + "/dataset.json") << "old";
    auto set = store::New(dir.path, false);
    SetFiles files(set);
    NeverHalt halt;
    auto rec = Recipe({Entity("t", {"a"})}, "json");
    auto w = m.make(files, rec, halt);
    ASSERT_TRUE(w);
    auto s = Drive(**w, {Table(rec, "t", {{-1, {"x"}}})});
    ASSERT_FALSE(s);
    EXPECT_TRUE(fault::Is(s.error(), store::ErrTaken)) << s.error().Text();
    EXPECT_EQ(s.error().kind(), fault::Kind::IO);
    set.Discard();
    EXPECT_EQ(Slurp(dir.path + "/dataset.json"), "old");
  }
}

// ---- the one-table writer ----

TEST(PlainCSV, TakesOneTableWithoutParentColumnAndKeepsItWhenGivenASecond) {
  TempDir dir;
  auto set = store::New(dir.path, false);
  SetFiles files(set);
  auto w = NewPlainCSV(files, "people.corrupted.csv", ";");
  ASSERT_TRUE(w);
  Rows first;
  first.table.Entity = "people";
  first.table.Columns = {"name", "city"};
  first.table.Parent = "family";
  first.records = {dataset::Record{{"Ann", "Kraków; Nowa Huta"}, {}, 0}, dataset::Record{{"", ""}, {}, 1}};
  ASSERT_TRUE(Drive(**w, {first}));
  dataset::Table second;
  second.Entity = "towns";
  auto s = (*w)->Begin(second);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(s.error().Text(), "this writer takes one table and was given a second, called towns");
  ASSERT_TRUE(set.Commit());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"people.corrupted.csv"});
  EXPECT_EQ(Slurp(dir.path + "/people.corrupted.csv"), "name;city\nAnn;\"Kraków; Nowa Huta\"\n;\n");
}

// ---- the halt while the single file is written ----

TEST(JSON, AHaltWhileTheFileIsWrittenEndsTheRunUnchanged) {
  auto rec = Recipe({Entity("customer", {"id"}, {"id"}), Entity("order", {"sku"}, {}, "customer"), Entity("tag", {"x"})},
                    "json");
  const std::vector<Rows> tables = {Table(rec, "customer", {{-1, {"1"}}, {-1, {"2"}}}),
                                    Table(rec, "order", {{0, {"a"}}, {1, {"b"}}}), Table(rec, "tag", {{-1, {"t"}}})};
  // Polls: root customer, customer 0, its order, customer 1, its order, root tag, tag 0.
  for (int at = 0; at < 7; ++at) {
    SCOPED_TRACE("poll " + std::to_string(at));
    TempDir dir;
    auto set = store::New(dir.path, false);
    SetFiles files(set);
    HaltAt halt(at);
    auto w = NewJSON(files, rec, halt);
    ASSERT_TRUE(w);
    auto s = Drive(**w, tables);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), fault::Kind::Interrupted);
    EXPECT_EQ(s.error().Text(), "interrupted by the test");
    EXPECT_EQ(halt.polls(), at + 1);
    set.Discard();
    EXPECT_TRUE(dir.Names().empty());
  }
  HaltAt late(7);
  MemFiles files;
  auto w = NewJSON(files, rec, late);
  ASSERT_TRUE(w);
  EXPECT_TRUE(Drive(**w, tables));
  EXPECT_EQ(late.polls(), 7);
}

// A lone table ahead of every kept one goes into the file as its records
// come, so a large one is never held whole; one after a kept table waits for
// it. The file is the same either way.
TEST(JSON, ALoneTableAheadOfTheKeptOnesIsWrittenAsItComes) {
  auto rec = Recipe({Entity("tag", {"x"}), Entity("customer", {"id"}, {"id"}), Entity("order", {"sku"}, {}, "customer"),
                     Entity("note", {"y"})},
                    "json");
  std::vector<std::pair<int64_t, std::vector<std::string>>> many;
  for (int i = 0; i < 30000; ++i) many.push_back({-1, {"a value long enough to fill a buffer " + std::to_string(i)}});
  const std::vector<Rows> tables = {Table(rec, "tag", many), Table(rec, "customer", {{-1, {"1"}}}),
                                    Table(rec, "order", {{0, {"a"}}}), Table(rec, "note", many)};
  NeverHalt halt;
  MemFiles files;
  auto w = NewJSON(files, rec, halt);
  ASSERT_TRUE(w);
  auto drive = [&](const Rows& t) {
    ASSERT_TRUE((*w)->Begin(t.table));
    for (const auto& r : t.records) ASSERT_TRUE((*w)->Write(r));
    ASSERT_TRUE((*w)->End(t.table));
  };
  drive(tables[0]);
  const size_t afterTag = files.data["dataset.json"].size();
  EXPECT_GT(afterTag, size_t{1} << 20);
  for (size_t t = 1; t < tables.size(); ++t) drive(tables[t]);
  EXPECT_EQ(files.data["dataset.json"].size(), afterTag);  // the customer and the note wait for Finish
  ASSERT_TRUE((*w)->Finish());

  // The same tables, the parent first: nothing goes out before Finish.
  auto kept = Recipe({Entity("customer", {"id"}, {"id"}), Entity("order", {"sku"}, {}, "customer"), Entity("tag", {"x"}),
                      Entity("note", {"y"})},
                     "json");
  MemFiles later;
  auto k = NewJSON(later, kept, halt);
  ASSERT_TRUE(k);
  ASSERT_TRUE(Drive(**k, {Table(kept, "customer", {{-1, {"1"}}}), Table(kept, "order", {{0, {"a"}}}),
                          Table(kept, "tag", many), Table(kept, "note", many)}));
  const std::string& one = files.data["dataset.json"];
  const std::string& other = later.data["dataset.json"];
  // The tables under the top object in their own order, each as written alone.
  auto section = [](const std::string& text, std::string_view name) {
    const size_t from = text.find("\n  \"" + std::string(name) + "\": ");
    const size_t to = text.find("\n  ]", from);
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  for (std::string_view name : {"tag", "customer", "note"}) {
    EXPECT_FALSE(section(one, name).empty()) << name;
    EXPECT_EQ(section(one, name), section(other, name)) << name;
  }
  EXPECT_LT(one.find("\"tag\""), one.find("\"customer\""));
  EXPECT_LT(one.find("\"customer\""), one.find("\"note\""));
  EXPECT_EQ(one.substr(one.size() - 3), "\n}\n");
}

TEST(JSON, FamilyGroupsChildRowsByParentAndLeavesOrphansOut) {
  std::vector<dataset::Record> rows;
  for (int64_t p : {1, -1, 0, 1, 5, 2}) rows.push_back(dataset::Record{{}, {}, p});
  const auto f = familyOf(rows, 2);
  EXPECT_EQ(f.starts, (std::vector<int64_t>{0, 1, 3}));
  EXPECT_EQ(f.at, (std::vector<int64_t>{2, 0, 3}));
  const auto none = familyOf(rows, 0);
  EXPECT_EQ(none.starts, (std::vector<int64_t>{0}));
  EXPECT_TRUE(none.at.empty());
}

// ---- many rows: buffer boundaries and the reader's view ----

TEST(ReadBack, ManyRowsAcrossBufferBoundaries) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  const std::vector<std::string> odd = {"plain", "a,b", "q\"uote", "two\nlines", "cr\r", "", "\xc5\xbc\xc3\xb3\xc5\x82w",
                                        "tab\t", "\x01", "\xf0\x9f\x98\x80"};
  auto rec = Recipe({Entity("customer", {"id", "note"}, {"id"}), Entity("order", {"sku", "memo"}, {}, "customer")});
  std::vector<std::pair<int64_t, std::vector<std::string>>> customers, orders;
  std::vector<std::string> parents;
  const int n = 1500;
  for (int i = 0; i < n; ++i) customers.push_back({-1, {"c" + std::to_string(i), odd[i % odd.size()]}});
  for (int i = 0; i < 2 * n; ++i) {
    orders.push_back({i / 2, {odd[(i + 3) % odd.size()], std::string(i % 97, 'x')}});
    parents.push_back("c" + std::to_string(i / 2));
  }
  const std::vector<Rows> tables = {Table(rec, "customer", customers), Table(rec, "order", orders)};
  for (std::string form : {"csv", "json per entity", "json"}) {
    SCOPED_TRACE(form);
    TempDir dir;
    auto set = store::New(dir.path, false);
    SetFiles files(set);
    NoValues values;
    NeverHalt halt;
    auto r = rec;
    r.Output.Format = form == "csv" ? "csv" : "json";
    r.Output.FilePerEntity = form == "json per entity";
    auto w = For(files, r, values, halt);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Drive(**w, tables));
    ASSERT_TRUE(set.Commit());
    if (form == "csv") {
      EXPECT_EQ(Shell("python3 testdata/readback.py csv 44 " + dir.path + "/customer.csv"), CsvLines(CsvRows(tables[0], {})));
      EXPECT_EQ(Shell("python3 testdata/readback.py csv 44 " + dir.path + "/order.csv"), CsvLines(CsvRows(tables[1], parents)));
    } else if (form == "json per entity") {
      EXPECT_EQ(Shell("python3 testdata/readback.py json " + dir.path + "/customer.json"), JsonLines(FlatLeaves(tables[0], {})));
      EXPECT_EQ(Shell("python3 testdata/readback.py json " + dir.path + "/order.json"), JsonLines(FlatLeaves(tables[1], parents)));
    } else {
      Leaves want;
      for (int i = 0; i < n; ++i) {
        const std::string c = "/customer/" + std::to_string(i) + "/";
        want.push_back({c + "id", customers[i].second[0]});
        want.push_back({c + "note", customers[i].second[1]});
        for (int k = 0; k < 2; ++k) {
          const auto& o = orders[2 * i + k].second;
          const std::string at = c + "order/" + std::to_string(k) + "/";
          want.push_back({at + "sku", o[0]});
          want.push_back({at + "memo", o[1]});
          want.push_back({at + "customer", customers[i].second[0]});
        }
      }
      EXPECT_EQ(Shell("python3 testdata/readback.py json " + dir.path + "/dataset.json"), JsonLines(want));
    }
  }
}

}  // namespace
}  // namespace vesk::format
