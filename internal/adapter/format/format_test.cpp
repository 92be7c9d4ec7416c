#include "internal/adapter/format/format.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

std::string Run(const std::string& command) {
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
    EXPECT_EQ(Run(cmd), f.readback);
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

}  // namespace
}  // namespace vesk::format
