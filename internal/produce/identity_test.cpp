// A run drawn on several threads writes the same bytes as one drawn on one:
// every example, the examples with enough rows to fill many chunks, and a
// recipe that keeps state across rows (unique values, keys, parents, rules,
// damage) in every output form, every file compared byte for byte.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "internal/adapter/values/values.h"
#include "internal/app/generate/draw.h"
#include "internal/app/generate/plan.h"
#include "internal/produce/produce.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace fixture;

const std::string kExamples = VESK_EXAMPLES_DIR;

// The calling thread runs on the first processor of its mask alone while
// the value lives, so a run started from it draws on one thread.
class OneProcessor {
 public:
  OneProcessor() {
    CPU_ZERO(&all_);
    sched_getaffinity(0, sizeof all_, &all_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &all_)) {
        CPU_SET(c, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  ~OneProcessor() { sched_setaffinity(0, sizeof all_, &all_); }

 private:
  cpu_set_t all_;
};

struct Output {
  std::map<std::string, std::string> files;
  std::string failure;
};

Output Written(const recipe::Recipe& rec, std::chrono::system_clock::time_point at) {
  TempDir dir;
  NeverHalt never;
  Output out;
  auto ready = Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  if (!ready) {
    out.failure = ready.error().Text();
    return out;
  }
  auto written = ready->Write(Settings{dir.path(), false, "csv", {}}, never, at);
  if (!written) out.failure = written.error().Text();
  out.files = Snapshot(dir.path());
  return out;
}

recipe::Recipe FromFile(const std::string& path) { return Read(ReadFile(path)); }

// The same recipe with every counted table `times` as long.
recipe::Recipe Longer(recipe::Recipe rec, int64_t times) {
  for (auto& e : rec.Entities) {
    if (e.HasCount) e.Count *= times;
  }
  return rec;
}

// The recipe written in another form.
recipe::Recipe InForm(recipe::Recipe rec, const char* format, const char* dialect, bool perEntity) {
  rec.Output.Format = format;
  rec.Output.Dialect = dialect;
  rec.Output.FilePerEntity = perEntity;
  rec.Output.FilePerEntityGiven = true;
  return rec;
}

std::vector<std::pair<std::string, recipe::Recipe>> Recipes() {
  std::vector<std::pair<std::string, recipe::Recipe>> all;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kExamples)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    const recipe::Recipe rec = FromFile(kExamples + "/" + n);
    all.emplace_back(n, rec);
    all.emplace_back(n + " at 30 times the rows", Longer(rec, 30));
  }
  const recipe::Recipe rich = FromFile("testdata/rich.yaml");
  all.emplace_back("rich", rich);
  recipe::Recipe json = rich;
  json.Output.Format = "json";
  all.emplace_back("rich as json files", json);
  json.Output.FilePerEntity = false;
  json.Output.FilePerEntityGiven = true;
  all.emplace_back("rich as one json file", json);
  all.emplace_back("rich as sql", FromFile("testdata/rich-sql.yaml"));
  // The other forms also take the text of rows made apart: a lone table's,
  // and a child's with its parent's key.
  const recipe::Recipe lone = FromFile("testdata/lone.yaml");
  all.emplace_back("lone table", lone);
  all.emplace_back("lone table as json files", InForm(lone, "json", "", true));
  all.emplace_back("lone table as one json file", InForm(lone, "json", "", false));
  for (const char* dialect : {"postgresql", "mysql", "sqlserver", "sqlite"}) {
    recipe::Recipe loneSQL = InForm(lone, "sql", dialect, false);
    loneSQL.Output.CreateTables = true;
    all.emplace_back(std::string("lone table as sql for ") + dialect, loneSQL);
  }
  const recipe::Recipe family = FromFile("testdata/family.yaml");
  all.emplace_back("parents and children", family);
  all.emplace_back("parents and children as json files", InForm(family, "json", "", true));
  // A database row points at a parent's key, so the unkeyed parent stays out.
  recipe::Recipe keyed = family;
  std::erase_if(keyed.Entities, [](const recipe::Entity& e) { return e.Name == "squad" || e.Name == "seat"; });
  for (const char* dialect : {"postgresql", "sqlserver"}) {
    all.emplace_back(std::string("parents and children as sql for ") + dialect, InForm(keyed, "sql", dialect, false));
  }
  return all;
}

TEST(Identity, EveryFileIsTheSameOnOneThreadAndOnSeveral) {
  if (generate::Cores() < 2) GTEST_SKIP() << "this process may use one processor only";
  const auto at = std::chrono::system_clock::now();
  for (const auto& [name, rec] : Recipes()) {
    SCOPED_TRACE(name);
    Output one;
    {
      OneProcessor narrowed;
      ASSERT_EQ(generate::Cores(), 1);
      one = Written(rec, at);
    }
    const Output several = Written(rec, at);
    ASSERT_EQ(one.failure, "");
    ASSERT_EQ(several.failure, "");
    ASSERT_FALSE(one.files.empty());
    std::vector<std::string> namesOne, namesSeveral;
    for (const auto& [n, bytes] : one.files) namesOne.push_back(n);
    for (const auto& [n, bytes] : several.files) namesSeveral.push_back(n);
    ASSERT_EQ(namesSeveral, namesOne);
    for (const auto& [n, bytes] : one.files) {
      // Compared without printing: the files run to megabytes.
      EXPECT_TRUE(several.files.at(n) == bytes) << n << " differs";
    }
  }
}

// The engine on its own with more threads than this machine may have: the
// records, their absent flags and parents, in order, and the same failure.
class Recorded final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& t) override {
    text += "begin " + t.Entity + "\n";
    return {};
  }
  fault::Status End(const dataset::Table& t) override {
    text += "end " + t.Entity + "\n";
    return {};
  }
  fault::Status Finish() override {
    text += "finish\n";
    return {};
  }
  fault::Status Write(const dataset::Record& r) override {
    for (const auto& v : r.Values) text += v + "\x1f";
    for (bool a : r.Absent) text += a ? '1' : '0';
    text += " " + std::to_string(r.Parent) + "\n";
    return {};
  }
  std::string text;
};

TEST(Identity, TheRowsAreTheSameOnAnyNumberOfThreads) {
  struct Case {
    const char* name;
    recipe::Recipe rec;
  };
  recipe::Recipe rich = FromFile("testdata/rich.yaml");
  recipe::Recipe crowded = rich;
  // A unique field with hardly a free value left, and a key as full.
  for (auto& e : crowded.Entities) {
    for (auto& f : e.Fields) {
      if (f.Name == "pid") f.MaxValue = "1240";
    }
  }
  recipe::Recipe failing = rich;
  for (auto& e : failing.Entities) {
    for (auto& f : e.Fields) {
      // Short names that follow the gender run out part way: a DATA failure
      // that planning cannot foresee.
      if (f.Name == "first_name") {
        f.Unique = true;
        f.MaxLength = 4;
      }
    }
  }
  const Case cases[] = {{"rich", rich}, {"crowded", crowded}, {"failing", failing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const values::Source source = values::New(c.rec.Locale, c.rec.Seed);
    NeverHalt never;
    auto plan = generate::Prepare(c.rec, source, never);
    ASSERT_TRUE(plan) << plan.error().Text();
    Recorded one;
    const auto gotOne = generate::RunOn(*plan, c.rec, source, one, never, 1);
    if (std::string_view(c.name) == "failing") {
      ASSERT_FALSE(gotOne);
      EXPECT_EQ(gotOne.error().kind(), fault::Kind::Data) << gotOne.error().Text();
    }
    for (int threads : {2, 5, 16}) {
      SCOPED_TRACE(threads);
      Recorded several;
      const auto got = generate::RunOn(*plan, c.rec, source, several, never, threads);
      ASSERT_EQ(got.has_value(), gotOne.has_value());
      if (!got) {
        EXPECT_EQ(got.error().Text(), gotOne.error().Text());
      }
      EXPECT_TRUE(several.text == one.text);
    }
  }
}

// A stop during the rows of a long table drawn on several threads ends the
// write with the halt's failure and leaves the folder as it was.
TEST(Identity, AStopOnSeveralThreadsLeavesNothingBehind) {
  recipe::Recipe rec = Longer(FromFile(kExamples + "/people-pl.yaml"), 200);
  TempDir dir;
  CountingStop stop(5000);
  auto ready = Prepare(rec, values::New(rec.Locale, rec.Seed), stop);
  ASSERT_TRUE(ready) << ready.error().Text();
  auto written = ready->Write(Settings{dir.path(), false, "", {}}, stop, std::chrono::system_clock::now());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), fault::Kind::Interrupted);
  EXPECT_TRUE(Snapshot(dir.path()).empty());
  EXPECT_LE(stop.wrote.load(), 5000);
}

}  // namespace
}  // namespace vesk::produce
