// Writes the SQL sample for the loading test: for each dialect a shared
// "dataset.sql" with create_tables ("full"), the tables alone ("schema"), and
// a file per table without create_tables ("rows"), with "rows/order.txt"
// naming the table files in plan order.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "internal/adapter/format/sql_test_sample.h"
#include "internal/adapter/format/sql_writer.h"

namespace fs = std::filesystem;
using namespace vesk;
using namespace vesk::format;

namespace {

bool write(const fs::path& dir, const std::string& d, bool create, bool perEntity, bool withRows) {
  const auto rec = sqltest::Sample(d, create, perEntity);
  const auto values = sqltest::SampleValues();
  sqltest::MemFiles files;
  auto w = NewSQL(files, rec, &values);
  if (!w) {
    std::cerr << d << ": " << w.error().Text() << "\n";
    return false;
  }
  auto tables = sqltest::SampleRows(rec, d != "postgresql");
  if (!withRows) {
    for (auto& t : tables) t.records.clear();
  }
  if (auto s = sqltest::Drive(**w, tables); !s) {
    std::cerr << d << ": " << s.error().Text() << "\n";
    return false;
  }
  fs::create_directories(dir);
  std::ofstream order(dir / "order.txt", std::ios::binary);
  for (const auto& name : files.created) {
    std::ofstream(dir / name, std::ios::binary) << files.data[name];
    order << name << "\n";
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: loadgen <folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  for (const std::string d : {"postgresql", "mysql", "sqlite"}) {
    if (!write(root / d / "full", d, true, false, true)) return 1;
    if (!write(root / d / "schema", d, true, false, false)) return 1;
    if (!write(root / d / "rows", d, false, true, true)) return 1;
  }
  return 0;
}
