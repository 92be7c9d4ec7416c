/*
 * Exercises the damage run against real files in temporary folders, with the embedded catalog and
 * a small table of people. The helpers follow the order a caller has to keep: AskFor feeds Start,
 * Rows writes and finishes the table, EnvelopeOf reads the mutated count, then the run is finished
 * and the set committed or discarded. The later tests cover the plan counts and the size check,
 * which need no run.
 */
#include "internal/damage/damage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/manifestjson/reader.h"
#include "internal/app/corrupt/testing.h"

namespace vesk::damage {
namespace {

namespace fs = std::filesystem;
using corrupt::testing::Field;
using corrupt::testing::View;

// A fresh temporary directory for one test, removed with its contents when the object goes out of
// scope.
class Folder {
 public:
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "vesk-damage-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and it creates
    // the directory under the resulting name.
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    // The error code overload keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path() const { return dir_.string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make them comparable.
    std::sort(out.begin(), out.end());
    return out;
  }
  // A file of the given size with no data written: sparse, so it is cheap.
  void Sized(const std::string& name, int64_t bytes) const {
    // The file is created first because resize_file works on an existing one.
    std::ofstream(dir_ / name).close();
    fs::resize_file(dir_ / name, static_cast<uintmax_t>(bytes));
  }

 private:
  fs::path dir_;
};

const catalog::Catalog& Embedded() {
  // Loaded once and shared by the tests. If loading fails, the expectation records it and an empty
  // catalog is returned, so later checks fail rather than crash on a missing value.
  static const catalog::Catalog c = [] {
    auto loaded = catalogyaml::Load();
    EXPECT_TRUE(loaded) << loaded.error().Text();
    return loaded ? *loaded : catalog::Catalog();
  }();
  return c;
}

// Knows no provider at all. It exists because a run must be given its schemes, even when a test
// has no use for them.
struct NoSchemes final : Providers {
  std::shared_ptr<const provider::Provider> ProviderNamed(std::string_view) const override { return nullptr; }
};

// Keeps every record that reaches it.
struct Kept final : generate::Writer {
  std::vector<dataset::Record> records;
  // Counts the Finish calls, so a test can tell that the end of the run was passed on exactly
  // once.
  int finished = 0;
  fault::Status Begin(const dataset::Table&) override { return {}; }
  fault::Status End(const dataset::Table&) override { return {}; }
  fault::Status Finish() override {
    ++finished;
    return {};
  }
  fault::Status Write(const dataset::Record& r) override {
    records.push_back(r);
    return {};
  }
};

std::shared_ptr<const View> People() {
  // The two columns stand in the same order as in Rows, where the values are matched to them by
  // position.
  return std::make_shared<View>(View({{"people", {Field("name", "string"), Field("city", "string")}}}));
}

// The share of rows stays text, such as "50%", so that a test can also hand over an unreadable
// one.
recipe::Policy PolicyOf(std::vector<std::string> layers, std::string rows) {
  recipe::Policy p;
  p.Layers = std::move(layers);
  p.Rows = std::move(rows);
  return p;
}

// Keeps a pointer to the set, so the set must outlive the run. The fixed seed makes the draws
// repeatable, and a widest table of 4 rows covers the largest one these tests write.
Ask AskFor(store::Set& set, std::shared_ptr<generate::Writer> next, recipe::Policy policy, std::string form) {
  Ask a;
  a.Files = &set;
  a.Next = std::move(next);
  a.Described = Embedded();
  a.Schema = People();
  a.Policy = std::move(policy);
  a.Seed = "42";
  a.Can = capability::Set().With({"format.csv"});
  a.Schemes = std::make_shared<NoSchemes>();
  a.Form = std::move(form);
  a.WidestRows = 4;
  return a;
}

// Reads the mutated count from the run, so it has to be called after Rows; earlier it would miss
// the damage still to come.
manifest::Run EnvelopeOf(const Run& run, int64_t rows) {
  manifest::Run e;
  e.GeneratedAt = "2025-03-01T10:00:00Z";
  e.Seed = "42";
  e.Locale = "en-US";
  e.CatalogVersion = "0.1";
  e.RowsTotal = rows;
  e.RowsMutated = run.RowsMutated();
  e.Entities = {{"people", rows}};
  return e;
}

// Writes rows of people through the run.
void Rows(Run& run, int64_t rows) {
  dataset::Table t;
  t.Entity = "people";
  t.Columns = {"name", "city"};
  t.Rows = rows;
  auto w = run.Writer();
  ASSERT_TRUE(w->Begin(t));
  for (int64_t i = 0; i < rows; ++i) {
    dataset::Record r;
    // Names differ from row to row, Ann0, Ann1 and so on, while the city repeats.
    r.Values = {"Ann" + std::to_string(i), "Bath"};
    ASSERT_TRUE(w->Write(r));
  }
  ASSERT_TRUE(w->End(t));
  // Finishes the row writer; the manifest is still open and waits for Run::Finish.
  ASSERT_TRUE(w->Finish());
}

// Follows one run from end to end: the files on disk, the rows passed on, the counts, and the
// manifest read back and compared with both.
TEST(Run, DamagesRowsAndWritesTheManifestAndItsExport) {
  Folder dir;
  store::Set set = store::New(dir.path(), false);
  auto next = std::make_shared<Kept>();
  auto run = Start(AskFor(set, next, PolicyOf({"UNI"}, "100%"), "gherkin"));
  ASSERT_TRUE(run) << run.error().Text();
  Rows(*run, 4);
  ASSERT_TRUE(run->Finish(EnvelopeOf(*run, 4)));
  ASSERT_TRUE(set.Commit());

  // Sorted by name, so the feature file comes before the JSON one.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"expectation-manifest.feature", "expectation-manifest.json"}));
  ASSERT_EQ(next->records.size(), 4u);
  EXPECT_EQ(next->finished, 1);
  const Counts counts = run->Counts();
  EXPECT_EQ(counts.Requested, 4) << "one order for each row";
  // An order need not end in an applied defect, so the test asks for some and not for all 4.
  EXPECT_GT(counts.Applied, 0);
  EXPECT_GT(run->RowsMutated(), 0);

  const auto back = manifestjson::Load(dir.path() + "/expectation-manifest.json");
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->Requested(), counts.Requested);
  EXPECT_EQ(back->Applied(), counts.Applied);
  // Every applied defect's value is what the next writer received.
  for (const auto& d : back->Defects()) {
    if (!d.Applied) continue;
    // Rows in the manifest count from 1 and the vector from 0, so row 1 is records[0].
    const auto& rec = next->records[static_cast<size_t>(d.Location.Row - 1)];
    // Column 0 is the name; any other field can only be the city.
    EXPECT_EQ(rec.Values[d.Location.Field == "name" ? 0 : 1], d.ValueAfter) << d.ID;
  }
}

// Compares the names Files promises with what a finished run leaves on disk. "Markdown" with a
// capital letter yields no export, so the form is matched by exact case.
TEST(Run, FilesOfEachForm) {
  struct Case {
    std::string form;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"", {"expectation-manifest.json"}},
      {"none", {"expectation-manifest.json"}},
      {"Markdown", {"expectation-manifest.json"}},
      {"gherkin", {"expectation-manifest.json", "expectation-manifest.feature"}},
      {"csv", {"expectation-manifest.json", "expectation-manifest.csv"}},
      {"markdown", {"expectation-manifest.json", "expectation-manifest.md"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(Files(c.form), c.files);
    Folder dir;
    store::Set set = store::New(dir.path(), false);
    auto run = Start(AskFor(set, std::make_shared<Kept>(), PolicyOf({"UNI"}, "50%"), c.form));
    ASSERT_TRUE(run) << run.error().Text();
    Rows(*run, 3);
    ASSERT_TRUE(run->Finish(EnvelopeOf(*run, 3)));
    ASSERT_TRUE(set.Commit());
    std::vector<std::string> want = c.files;
    // Files puts the manifest first, but the folder listing is sorted, so the expected names are
    // sorted too.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.Names(), want);
  }
}

// Two ways Start fails, at the selector and at the first file, each with a look at what is left in
// the folder.
TEST(Run, StartRefusals) {
  {
    SCOPED_TRACE("unreadable share: refused before any file is made");
    Folder dir;
    store::Set set = store::New(dir.path(), false);
    const auto run = Start(AskFor(set, std::make_shared<Kept>(), PolicyOf({"UNI"}, "lots"), "csv"));
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind(), fault::Kind::Config) << run.error().Text();
    EXPECT_TRUE(dir.Names().empty());
    set.Discard();
  }
  {
    SCOPED_TRACE("the manifest is already there");
    Folder dir;
    // Puts a manifest in place beforehand, so creating the run's own one meets a taken name.
    std::ofstream(dir.path() + "/expectation-manifest.json") << "{}";
    store::Set set = store::New(dir.path(), false);
    const auto run = Start(AskFor(set, std::make_shared<Kept>(), PolicyOf({"UNI"}, "5%"), "csv"));
    ASSERT_FALSE(run);
    EXPECT_TRUE(fault::Is(run.error(), store::ErrTaken)) << run.error().Text();
    set.Discard();
    // The manifest is created before the export, so its failure ends Start before the CSV file is
    // reached.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"expectation-manifest.json"})) << "no export was made";
  }
}

TEST(Run, AnEnvelopeWithProblemsFinishesNothing) {
  Folder dir;
  store::Set set = store::New(dir.path(), false);
  auto run = Start(AskFor(set, std::make_shared<Kept>(), PolicyOf({"UNI"}, "100%"), "csv"));
  ASSERT_TRUE(run);
  Rows(*run, 2);
  manifest::Run envelope = EnvelopeOf(*run, 2);
  // The rows went through normally; the missing seed alone makes the envelope unusable.
  envelope.Seed = "";
  const auto done = run->Finish(envelope);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(done.error().Text(),
            "the manifest envelope is not usable: the envelope has no seed, so the run cannot be reproduced");
  // Finish failed, so the set is discarded instead of committed, and the folder must end up empty.
  set.Discard();
  EXPECT_TRUE(dir.Names().empty());
}

TEST(Run, CountsOfARunThatOrderedNothing) {
  Folder dir;
  store::Set set = store::New(dir.path(), false);
  // A share of 0% is a valid policy: Start accepts it and the run finishes normally, unlike the
  // unreadable share above.
  auto run = Start(AskFor(set, std::make_shared<Kept>(), PolicyOf({"UNI"}, "0%"), ""));
  ASSERT_TRUE(run) << run.error().Text();
  Rows(*run, 3);
  ASSERT_TRUE(run->Finish(EnvelopeOf(*run, 3)));
  // Compares the whole struct, so the list of kinds and the unpartnered count must be empty and
  // zero as well.
  EXPECT_EQ(run->Counts(), Counts{});
  set.Discard();

  Counts some;
  some.Requested = 10;
  some.Applied = 7;
  EXPECT_EQ(some.Missing(), 3);
}

TEST(PlanOf, CountsKindsOfDamagePerLayer) {
  struct Case {
    std::vector<std::string> layers;
    Planned want;
  };
  // The expected figures rest on the embedded catalog and change with it. Totals are sums over the
  // layers: L3 and UNI give 7 + 6 = 13 ordered and 3 + 6 = 9 implemented. An unknown layer such as
  // L9 still gets its own entry, with zeros.
  const std::vector<Case> cases = {
      {{}, {0, 0, {}}},
      {{"L5"}, {6, 0, {{"L5", 6, 0}}}},
      {{"L3", "UNI"}, {13, 9, {{"L3", 7, 3}, {"UNI", 6, 6}}}},
      {{"L0", "L1", "L2", "L3", "L4", "L5", "UNI", "REV"},
       {52, 18,
        {{"L0", 5, 0}, {"L1", 5, 0}, {"L2", 9, 3}, {"L3", 7, 3}, {"L4", 7, 2}, {"L5", 6, 0}, {"UNI", 6, 6},
         {"REV", 7, 4}}}},
      {{"REV", "REV"}, {14, 8, {{"REV", 7, 4}, {"REV", 7, 4}}}},
      {{"L9"}, {0, 0, {{"L9", 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.layers));
    EXPECT_EQ(PlanOf(c.layers, Embedded()), c.want);
  }
}

// Tries both sides of the limit: 50331648 bytes pass, 50331649 are reported.
TEST(Oversized, ListsOnlyManifestsPastTheReadBackLimit) {
  struct Case {
    std::string name;
    int64_t manifest;  // -1: none
    int64_t markdown;  // -1: none
    std::vector<Oversize> want;
  };
  const std::vector<Case> cases = {
      {"at the limit", ReadBackLimit, -1, {}},
      {"one byte past", ReadBackLimit + 1, -1, {{"expectation-manifest.json", 50331649}}},
      {"a large export is never listed", 10, ReadBackLimit * 2, {}},
      {"no manifest", -1, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    if (c.manifest >= 0) dir.Sized("expectation-manifest.json", c.manifest);
    if (c.markdown >= 0) dir.Sized("expectation-manifest.md", c.markdown);
    // The form is "markdown" throughout, so the export is among the names looked at and is left
    // out for its extension, not for being unknown.
    EXPECT_EQ(Oversized(dir.path(), "markdown"), c.want);
  }
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(Oversized("/nonexistent/vesk/folder", "csv").empty());
}

}  // namespace
}  // namespace vesk::damage
