/*
 * Runs whole generations into temporary folders and reads back what they leave: the data files,
 * the manifest, its export and the run note. Most of the recipes come from Damaged, go through
 * Ready to be planned and through WriteInto to be written at a fixed time, which makes the results
 * repeatable. The last tests skip the writing and call widestCount, canDo and schemaOf directly.
 */
#include "internal/produce/withdamage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/values/values.h"
#include "internal/produce/produce.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace fixture;

// 10:00:00.750 on 1 March 2025 in UTC: the fraction must not show.
const text::TimePoint kAt =
    std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{10} + std::chrono::milliseconds{750};

// Two entities, so that a parent and a child table are both written: 40 persons with one or two
// visits each, which is 40 to 80 visits. The policy text is appended last as a top-level key; an
// empty string gives the same recipe with no damage.
std::string Damaged(std::string_view policy = "policy:\n  layers: [L3, UNI, REV]\n  rows: \"50%\"\n") {
  std::string y =
      "version: \"0.1\"\n"
      "seed: damaged\n"
      "locale: pl-PL\n"
      "name: people\n"
      "tag: nightly\n"
      "entities:\n"
      "  person:\n"
      "    count: 40\n"
      "    primary_key: id\n"
      "    fields:\n"
      "      id: {type: integer, unique: true}\n"
      "      pesel: {generator: pesel}\n"
      "      first: {generator: first_name}\n"
      "      last: {generator: last_name}\n"
      "  visit:\n"
      "    belongs_to: {person: \"1-2\"}\n"
      "    fields:\n"
      "      note: {type: string, max_length: 40}\n"
      "output:\n  format: csv\n";
  y += policy;
  return y;
}

// Plans the recipe with a source built from its own locale and seed, and with a halt that never
// stops it.
Prepared Ready(const recipe::Recipe& rec) {
  NeverHalt never;
  auto p = Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().Text());
  return std::move(*p);
}

// Replacing is off and there are no overrides, so a name already taken in the folder makes the
// write fail. The form chooses the manifest export, not the format of the data.
fault::Result<Written> WriteInto(const std::string& dir, std::string_view yaml, std::string form,
                                 text::TimePoint at = kAt) {
  const recipe::Recipe rec = Read(yaml);
  const Prepared ready = Ready(rec);
  NeverHalt never;
  return ready.Write(Settings{dir, false, std::move(form), {}}, never, at);
}

TEST(Damage, ARecipeWithLayersWritesDataManifestExportAndRunNote) {
  TempDir dir;
  auto w = WriteInto(dir.path(), Damaged(), "csv");
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_TRUE(w->Damaged);
  // The order of writing: dataset files, manifest, export, run note. The listing below holds the
  // same five names sorted, and would also show a temporary file left behind.
  EXPECT_EQ(w->Files, (std::vector<std::string>{"person.csv", "visit.csv", "expectation-manifest.json",
                                                "expectation-manifest.csv", "run-note.json"}));
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"expectation-manifest.csv", "expectation-manifest.json",
                                                           "person.csv", "run-note.json", "visit.csv"}));
  EXPECT_GT(w->Counts.Requested, 0);
  EXPECT_GT(w->Counts.Applied, 0) << testing::PrintToString(w->Counts.ByKind);
  EXPECT_TRUE(w->Oversized.empty());

  const auto m = manifestjson::Load(dir / "expectation-manifest.json");
  ASSERT_TRUE(m) << m.error().Text();
  const manifest::Run& env = m->Envelope();
  // The 750 milliseconds of kAt are dropped, not rounded up to 10:00:01.
  EXPECT_EQ(env.GeneratedAt, "2025-03-01T10:00:00Z");
  EXPECT_EQ(env.Seed, "damaged");
  EXPECT_EQ(env.Locale, "pl-PL");
  EXPECT_EQ(env.Recipe, "people");
  EXPECT_EQ(env.Tag, "nightly");
  EXPECT_EQ(env.CatalogVersion, "0.1");
  // The envelope counts the rows of both tables together, so it is compared with the total the
  // write reports.
  EXPECT_EQ(env.RowsTotal, w->Rows);
  ASSERT_EQ(env.Entities.size(), 2u);
  EXPECT_EQ(env.Entities[0].Name, "person");
  EXPECT_EQ(env.Entities[0].Rows, 40);
  EXPECT_EQ(env.Entities[1].Name, "visit");
  // The manifest read from disk and the counts returned in memory must tell the same story.
  EXPECT_EQ(m->Requested(), w->Counts.Requested);
  EXPECT_EQ(m->Applied(), w->Counts.Applied);

  // Each applied defect's value after is what the dataset file holds.
  const std::string persons = ReadFile(dir / "person.csv");
  for (const auto& d : m->Defects()) {
    // An empty value is skipped because a search for it succeeds in any text and would prove
    // nothing.
    if (d.Applied && d.Location.Entity == "person" && !d.ValueAfter.empty()) {
      EXPECT_NE(persons.find(d.ValueAfter), std::string::npos) << d.ID;
    }
  }
}

// The second run is stamped 30 hours later, at 16:00 on 2 March, so both the day and the hour
// differ. Five files are expected: two tables, the manifest, its markdown export and the run note.
TEST(Damage, TheSameRecipeAndSeedGiveTheSameFilesButTheTimeStamp) {
  TempDir one, two;
  ASSERT_TRUE(WriteInto(one.path(), Damaged(), "markdown", kAt));
  ASSERT_TRUE(WriteInto(two.path(), Damaged(), "markdown", kAt + std::chrono::hours{30}));
  auto a = Snapshot(one.path());
  auto b = Snapshot(two.path());
  ASSERT_EQ(a.size(), 5u);
  const std::regex stamp(R"("generated_at": "[^"]*")");
  for (auto* files : {&a, &b}) {
    auto& manifest = (*files)["expectation-manifest.json"];
    ASSERT_TRUE(std::regex_search(manifest, stamp));
    // Blanks the stamp in both snapshots, so the comparison below covers every other byte of the
    // folders.
    manifest = std::regex_replace(manifest, stamp, R"("generated_at": "")");
  }
  EXPECT_EQ(a, b);
  // Read again from disk with the stamps in place. This shows that the time passed in reaches the
  // file, without which the blanking above would hide nothing.
  EXPECT_NE(ReadFile(one / "expectation-manifest.json"), ReadFile(two / "expectation-manifest.json"));
}

// The first case asks for a csv export but has no layers, so the form has no effect and just the
// run note follows the data. With layers and an empty form, the manifest is written without an
// export.
TEST(Damage, FilesAndCountsByPolicyAndForm) {
  struct Case {
    std::string name;
    std::string policy;
    std::string form;
    bool damaged;
    std::vector<std::string> tail;  // Files after the dataset files
  };
  const std::vector<Case> cases = {
      {"no layers", "", "csv", false, {"run-note.json"}},
      {"layers, no form", "policy:\n  layers: [L3]\n", "", true, {"expectation-manifest.json", "run-note.json"}},
      {"layers, gherkin",
       "policy:\n  layers: [L3]\n",
       "gherkin",
       true,
       {"expectation-manifest.json", "expectation-manifest.feature", "run-note.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto w = WriteInto(dir.path(), Damaged(c.policy), c.form);
    ASSERT_TRUE(w) << w.error().Text();
    EXPECT_EQ(w->Damaged, c.damaged);
    std::vector<std::string> want{"person.csv", "visit.csv"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(w->Files, want);
    // Sorted only after the check of Files, which depends on the order of writing; the listing
    // comes back by name.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Listing(dir.path()), want);
    if (!c.damaged) {
      // Without a damage run the counts keep their default values.
      EXPECT_EQ(w->Counts, damage::Counts{});
      EXPECT_TRUE(w->Oversized.empty());
    }
  }
}

// The taken name belongs to the manifest, not to a table, yet no dataset file may remain either.
// The file that was there keeps its bytes.
TEST(Damage, ATakenManifestNameLeavesNothingBehind) {
  TempDir dir;
  WriteFile(dir / "expectation-manifest.json", "{}");
  auto w = WriteInto(dir.path(), Damaged(), "csv");
  ASSERT_FALSE(w);
  EXPECT_TRUE(fault::Is(w.error(), store::ErrTaken)) << w.error().Text();
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"expectation-manifest.json"}));
  EXPECT_EQ(ReadFile(dir / "expectation-manifest.json"), "{}");
}

// In the first case the children could number 28 to 35, but they state no count, so 7 stands. In
// the second nothing states a count and the floor of 1 applies.
TEST(Damage, WidestCount) {
  struct Case {
    std::string name;
    std::string yaml;
    int64_t widest;
  };
  const std::vector<Case> cases = {
      {"the counted entity, not its children",
       "version: \"0.1\"\nentities:\n  a:\n    count: 7\n    primary_key: id\n    fields:\n      id: {type: integer}\n"
       "  b:\n    belongs_to: {a: \"4-5\"}\n    fields:\n      x: {type: string}\n",
       7},
      {"no count gives 1",
       "version: \"0.1\"\nentities:\n  a:\n    primary_key: id\n    fields:\n      id: {type: integer}\n"
       "  b:\n    belongs_to: {a: \"4-5\"}\n    fields:\n      x: {type: string}\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(widestCount(Read(c.yaml)), c.widest);
  }
}

// The format is replaced after reading, so the fields and generators are the same in each case and
// just the format capability should change. An empty format behaves as csv, and sql declares
// neither format while keeping what the generators supply.
TEST(Damage, CapabilitiesTheRunDeclares) {
  struct Case {
    std::string format;
    std::vector<std::string> has, lacks;
  };
  const std::vector<Case> cases = {
      {"csv", {"format.csv", "identifier.check-digit", "identifier.encodes-date", "corpus.names-international"},
       {"format.json"}},
      {"", {"format.csv"}, {"format.json"}},
      {"json", {"format.json"}, {"format.csv"}},
      {"sql", {"identifier.check-digit"}, {"format.csv", "format.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    recipe::Recipe rec = Read(Damaged());
    rec.Output.Format = c.format;
    const values::Source source = values::New(rec.Locale, rec.Seed);
    const auto view = schemaOf(rec, source);
    const capability::Set can = canDo(rec, *view, source);
    for (const auto& n : c.has) EXPECT_TRUE(can.Has(n)) << n;
    for (const auto& n : c.lacks) EXPECT_FALSE(can.Has(n)) << n;
  }
}

TEST(Damage, TheSchemaCarriesTheGeneratorsSchemesAndNameParts) {
  const recipe::Recipe rec = Read(Damaged());
  const values::Source source = values::New(rec.Locale, rec.Seed);
  const auto fields = schemaOf(rec, source)->FieldsOf("person");
  // The order of the recipe: id, pesel, first, last. The plain integer has no scheme, while the
  // generators give the pesel field its scheme and type and the two name fields their parts.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Scheme, "");
  EXPECT_EQ(fields[0].Type, "integer");
  EXPECT_EQ(fields[1].Scheme, "PL.pesel");
  EXPECT_EQ(fields[1].Type, "identifier");
  EXPECT_EQ(fields[2].NamePart, "given");
  EXPECT_EQ(fields[3].NamePart, "surname");
}

}  // namespace
}  // namespace vesk::produce
