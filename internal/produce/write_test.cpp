/*
 * Takes recipes from parsed text to files in a folder and compares what is left there with what
 * the run should have written. Read parses the recipe, Ready plans it, and Write fills a temporary
 * folder while polling a halt object that can end it early. Successful runs are judged by their
 * file names, row totals and the bytes of the run note; refused or stopped runs by the kind of
 * error and by the state of the folder afterwards. The remaining tests call the planning step and
 * the helpers for notes, overrides and file names directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "internal/adapter/store/store.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/plan.h"
#include "internal/produce/produce.h"
#include "internal/produce/runnote.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace ::testing;
using namespace fixture;

// Midnight UTC on 6 May 2024. Passing a fixed time to Write keeps the tests independent of the
// clock.
const text::TimePoint kAt = std::chrono::sys_days{std::chrono::year{2024} / 5 / 6};

// Plans with values drawn from the recipe's own locale and seed, as the tests that compare with a
// separate plan do. The recipe must be one that can be planned, because the result is dereferenced
// straight after the check.
Prepared Ready(const recipe::Recipe& rec) {
  NeverHalt never;
  auto p = Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().Text());
  return std::move(*p);
}

TEST(Write, WritesExactlyTheFilesItNamesForEachForm) {
  struct Case {
    std::string output;
    std::vector<std::string> files;
  };
  // With no output block the files are those of csv. Json and sql put both tables into one dataset
  // file, and file_per_entity splits the json one by table. The run note is expected in each case.
  const std::vector<Case> cases = {
      {"", {"customer.csv", "order.csv", "run-note.json"}},
      {"output:\n  format: csv\n", {"customer.csv", "order.csv", "run-note.json"}},
      {"output:\n  format: json\n", {"dataset.json", "run-note.json"}},
      {"output:\n  format: json\n  file_per_entity: true\n", {"customer.json", "order.json", "run-note.json"}},
      {"output:\n  format: sql\n  dialect: sqlite\n", {"dataset.sql", "run-note.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const recipe::Recipe rec = Read(ShopYAML(c.output));
    const Prepared ready = Ready(rec);
    TempDir dir;
    NeverHalt never;
    // The second setting allows existing files to be replaced. It can be false here because each
    // case starts with a fresh folder.
    auto w = ready.Write(Settings{dir.path(), false, "", {}}, never, kAt);
    ASSERT_TRUE(w.has_value()) << w.error().Text();
    EXPECT_EQ(w->Files, c.files);
    // Files is compared in the order the run reports it, the folder listing in name order. The
    // lists above happen to be sorted already; the copy matters once a case has tables that are
    // not.
    std::vector<std::string> sorted = c.files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Listing(dir.path()), sorted) << "no temporary file or claim marker stays";
    EXPECT_EQ(w->Rows, ready.Plan().TotalRows());
    EXPECT_EQ(w->Plan.Entities.size(), 2u);
    EXPECT_FALSE(w->Damaged);
    // The expected note is built apart from the run, from the recipe, the plan and an empty
    // override list matching the Settings above. The time is not among its inputs, so the note
    // must come out the same without it. The file adds one newline to the encoded text.
    auto note = encodeRunNote(noteOf(rec, ready.Plan(), {}));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(ReadFile(dir / "run-note.json"), *note + "\n");
  }
}

// One Prepared is written twice, so Write must not use up or change what was planned. The two
// folders differ, so their paths must not reach the contents either.
TEST(Write, APreparedRunWritesTheSameBytesEveryTime) {
  const Prepared ready = Ready(Read(ShopYAML()));
  TempDir one, two;
  NeverHalt never;
  ASSERT_TRUE(ready.Write(Settings{one.path(), false, "", {}}, never, kAt).has_value());
  ASSERT_TRUE(ready.Write(Settings{two.path(), false, "", {}}, never, kAt).has_value());
  EXPECT_EQ(Snapshot(one.path()), Snapshot(two.path()));
  // Two runs that wrote nothing would also match, so one table is checked for content.
  EXPECT_FALSE(ReadFile(one / "order.csv").empty());
}

// The only file in the way is the run note, while both table names are free. The refusal must
// still cover the whole run: a table left beside the old note would show up in the second
// snapshot.
TEST(Write, AnExistingRunNoteWithoutReplaceLeavesNothingNew) {
  const Prepared ready = Ready(Read(ShopYAML()));
  TempDir dir;
  WriteFile(dir / "run-note.json", "earlier\n");
  const auto before = Snapshot(dir.path());

  NeverHalt never;
  auto w = ready.Write(Settings{dir.path(), false, "", {}}, never, kAt);
  ASSERT_FALSE(w.has_value());
  // The error is examined at two levels: its broad kind is IO, and ErrTaken identifies the cause
  // as a name already in use.
  EXPECT_EQ(fault::KindOf(w.error()), fault::Kind::IO);
  EXPECT_TRUE(fault::Is(w.error(), store::ErrTaken)) << w.error().Text();
  EXPECT_EQ(Snapshot(dir.path()), before);

  // The same Prepared is used again after the refusal, so a failed Write must leave it usable.
  // Just the replace flag has changed.
  auto again = ready.Write(Settings{dir.path(), true, "", {}}, never, kAt);
  ASSERT_TRUE(again.has_value()) << again.error().Text();
  EXPECT_NE(ReadFile(dir / "run-note.json"), "earlier\n");
  EXPECT_THAT(Listing(dir.path()), ElementsAre("customer.csv", "order.csv", "run-note.json"));
}

TEST(Write, AStopLeavesTheFolderAsItWas) {
  const Prepared ready = Ready(Read(ShopYAML()));
  const int64_t rows = ready.Plan().TotalRows();
  // Guards the stop points below. With too few rows the run would finish before the latest of them
  // and succeed.
  ASSERT_GT(rows, 25);

  // Polls: one per table and one per row; stop in the first table, between
  // the tables and in the middle of the second.
  for (int64_t after : {int64_t{5}, int64_t{21}, int64_t{30}}) {
    SCOPED_TRACE(after);
    TempDir dir;
    // The first file has a name the run wants to replace, the second is unrelated to it. Stops at
    // 21 and 30 come after the customer rows, so they show that the old customer.csv survives even
    // when its replacement has been produced.
    WriteFile(dir / "customer.csv", "an earlier run\n");
    WriteFile(dir / "notes.txt", "kept\n");
    const auto before = Snapshot(dir.path());

    CountingStop stop(after);
    // Replacing is allowed, so the existing customer.csv cannot be the reason for the failure; the
    // stop has to be.
    auto w = ready.Write(Settings{dir.path(), true, "", {}}, stop, kAt);
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(w.error().kind(), fault::Kind::Interrupted);
    // The halt's own wording must reach the caller without anything added.
    EXPECT_EQ(w.error().Text(), "stopped by the test");
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

TEST(Write, AStopInAFolderTheRunMadeLeavesItEmpty) {
  const Prepared ready = Ready(Read(ShopYAML()));
  TempDir dir;
  CountingStop stop(10);
  // None of the three nested folders exists beforehand, so the run has to make them. What is
  // checked is that nothing remains inside, not that the folders are gone.
  auto w = ready.Write(Settings{dir / "made/for/it", false, "", {}}, stop, kAt);
  ASSERT_FALSE(w.has_value());
  EXPECT_TRUE(Listing(dir / "made/for/it").empty());
}

TEST(Write, AFailingWriterLeavesNoFolderBehind) {
  recipe::Recipe rec = Read(ShopYAML());
  // Set after Read has finished, so parsing never sees the unknown form.
  rec.Output.Format = "xml";
  // Planning does not look at the form; the writer refuses it.
  const Prepared ready = Ready(rec);
  TempDir dir;
  NeverHalt never;
  auto w = ready.Write(Settings{dir / "out", false, "", {}}, never, kAt);
  ASSERT_FALSE(w.has_value());
  EXPECT_EQ(fault::KindOf(w.error()), fault::Kind::Config);
  // The output folder itself must be absent here, a stricter demand than the empty listing after a
  // stop.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(Write, ATableNameThatIsNoPlainFileNameStopsTheRunAndLeavesNothing) {
  // Refused before the first table's rows, so not even the folder is made.
  for (const std::string name : {"../order", "sub/order", "sub\\order"}) {
    SCOPED_TRACE(name);
    recipe::Recipe rec = Read(ShopYAML());
    // Only the second table gets the bad name. A check made table by table would have written the
    // first one before noticing. The backslash is refused as well, though POSIX systems allow it
    // in a file name.
    rec.Entities[1].Name = name;
    const Prepared ready = Ready(rec);
    TempDir dir;
    WriteFile(dir / "notes.txt", "kept\n");
    // The snapshot is of the parent of the output folder. With "../order", a file written from out
    // would land directly in dir, where a listing of out alone would miss it.
    const auto before = Snapshot(dir.path());
    NeverHalt never;
    auto w = ready.Write(Settings{dir / "out", false, "", {}}, never, kAt);
    ASSERT_FALSE(w.has_value());
    EXPECT_EQ(fault::KindOf(w.error()), fault::Kind::Config) << w.error().Text();
    EXPECT_EQ(Snapshot(dir.path()), before) << "nothing is written, in the output folder or beside it";
  }
}

TEST(Write, ACountingHaltIsToldOfEveryRecord) {
  const Prepared ready = Ready(Read(ShopYAML()));
  TempDir dir;
  // Without an argument this halt lets the run finish and keeps a tally, which must equal the
  // number of rows the run reports.
  CountingStop stop;
  auto w = ready.Write(Settings{dir.path(), false, "", {}}, stop, kAt);
  ASSERT_TRUE(w.has_value()) << w.error().Text();
  EXPECT_EQ(stop.wrote.load(), w->Rows);
}

TEST(Write, TheOverridesReachTheRunNote) {
  recipe::Recipe rec = Read(ShopYAML());
  TempDir dir;
  // MoveDir changes the recipe and returns the record of that change. It has to come before Ready,
  // so that the plan and the expected note are both made from the recipe with the new folder.
  const Override moved = MoveDir(rec, dir.path());
  const Prepared ready = Ready(rec);
  NeverHalt never;
  // An override lists the setting, its old value and its new one. The seed entry is written by
  // hand and the recipe's seed is left alone, which shows that the note records the list it is
  // given.
  const std::vector<Override> applied = {moved, {"seed", "shop", "other"}};
  auto w = ready.Write(Settings{dir.path(), false, "", applied}, never, kAt);
  ASSERT_TRUE(w.has_value()) << w.error().Text();
  auto note = encodeRunNote(noteOf(rec, ready.Plan(), applied));
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(ReadFile(dir / "run-note.json"), *note + "\n");
  // The new value is the one stored under from_flag.
  EXPECT_THAT(*note, HasSubstr("\"from_flag\": \"other\""));
}

TEST(Prepare, APlanningFailureComesBackUnchanged) {
  // Two listed values cannot fill five unique rows.
  const recipe::Recipe rec = Read(
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    count: 5\n"
      "    fields:\n"
      "      v: {values: [a, b], unique: true}\n");
  // Both calls share one source and one recipe, so a difference in the error could come only from
  // the outer Prepare.
  const values::Source source = values::New(rec.Locale, rec.Seed);
  NeverHalt never;
  auto direct = generate::Prepare(rec, source, never);
  ASSERT_FALSE(direct.has_value());
  auto p = Prepare(rec, source, never);
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().kind(), direct.error().kind());
  EXPECT_EQ(p.error().Text(), direct.error().Text());
}

TEST(Prepare, NotesOutputSettingsTheFormDoesNotRead) {
  struct Case {
    std::string output;
    std::vector<generate::Note> notes;
  };
  const std::string jsonDelimiter =
      "the json form has no delimiter, so it changes nothing here. The csv form is the one that reads it";
  const std::string csvPerEntity =
      "the csv form writes one file per table whatever this says, so it changes nothing here. The json and sql "
      "forms are the ones that read it";
  // A note depends on the value as well as the form. Under csv, file_per_entity: false is noted
  // because csv splits by table regardless, while true agrees with that and passes. Json reads the
  // setting, so false is not noted there. Where two settings are noted, dialect comes before
  // create_tables.
  const std::vector<Case> cases = {
      {"", {}},
      {"output:\n  file_per_entity: false\n", {{"output.file_per_entity", csvPerEntity}}},
      {"output:\n  file_per_entity: true\n", {}},
      {"output:\n  format: csv\n  delimiter: \";\"\n", {}},
      {"output:\n  format: json\n  delimiter: \";\"\n", {{"output.delimiter", jsonDelimiter}}},
      {"output:\n  format: json\n  file_per_entity: false\n", {}},
      {"output:\n  dialect: mysql\n  create_tables: true\n",
       {{"output.dialect",
         "the csv form is not written for a database, so this changes nothing here. The sql form is the one "
         "that reads it"},
        {"output.create_tables",
         "the csv form creates no tables, so this changes nothing here. The sql form is the one that reads it"}}},
      {"output:\n  format: sql\n  dialect: mysql\n  create_tables: true\n  delimiter: \"|\"\n",
       {{"output.delimiter",
         "the sql form has no delimiter, so it changes nothing here. The csv form is the one that reads it"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const recipe::Recipe rec = Read(ShopYAML(c.output));
    EXPECT_EQ(noteUnreadSettings(rec), c.notes);
    const Prepared ready = Ready(rec);
    NeverHalt never;
    // The planner is run separately to get its own notes. The case's notes are then appended,
    // because the vectors are compared element by element and order counts.
    auto plain = generate::Prepare(rec, values::New(rec.Locale, rec.Seed), never);
    ASSERT_TRUE(plain.has_value());
    std::vector<generate::Note> expected = plain->Notes;
    expected.insert(expected.end(), c.notes.begin(), c.notes.end());
    EXPECT_EQ(ready.Plan().Notes, expected) << "after the planner's own";
  }
}

// A name in the policy's exclude_fields that is no field of any entity keeps
// nothing whole, so it is noted; names are compared in normal form C.
TEST(Notes, ExcludedNamesThatAreNoField) {
  // The same visible word in two encodings: here the accented letter is one code point, U+00E9,
  // and below it is a plain e followed by the combining accent U+0301. A byte comparison would
  // call them different names.
  const std::string nfc = "caf\xC3\xA9";
  const std::string nfd = "cafe\xCC\x81";
  struct Case {
    const char* what;
    std::string field;
    std::vector<std::string> excluded;
    std::vector<std::string> noted;
  };
  const Case cases[] = {
      {"none given", "word", {}, {}},
      {"as written", "word", {"word"}, {}},
      {"a misspelling", "word", {"wrod"}, {"wrod"}},
      {"NFD for an NFC field", nfc, {nfd}, {}},
      {"NFC for an NFD field", nfd, {nfc}, {}},
      {"one of two", "word", {"word", "nosuch"}, {"nosuch"}},
  };
  for (const auto& c : cases) {
    // The recipe is put together by hand, so the names reach the function byte for byte and
    // parsing cannot normalise them first.
    recipe::Recipe rec;
    recipe::Entity e;
    e.Name = "person";
    e.Fields.push_back(recipe::Field{});
    e.Fields.back().Name = c.field;
    rec.Entities.push_back(e);
    rec.Policy.ExcludeFields = c.excluded;
    std::vector<generate::Note> expected;
    for (const auto& n : c.noted) {
      expected.push_back({"policy.exclude_fields", "names \"" + n +
                                                       "\", which is no field of any entity, so it keeps nothing from "
                                                       "damage. Check the spelling against the fields"});
    }
    EXPECT_EQ(noteUnmatchedExclusions(rec), expected) << c.what;
  }
}

// The second call must report the folder set by the first, so each record holds the value in force
// just before its call.
TEST(MoveDir, SetsTheFolderAndSaysWhatItReplaced) {
  recipe::Recipe rec;
  EXPECT_EQ(MoveDir(rec, "out"), (Override{"output.dir", "", "out"}));
  EXPECT_EQ(rec.Output.Dir, "out");
  EXPECT_EQ(MoveDir(rec, "/tmp/elsewhere"), (Override{"output.dir", "out", "/tmp/elsewhere"}));
  EXPECT_EQ(rec.Output.Dir, "/tmp/elsewhere");
}

TEST(Writes, NamesTheRunNoteLastAndTheDamageFilesBeforeIt) {
  struct Case {
    bool damaged;
    std::string form;
    std::vector<std::string> names;
  };
  // Deliberately out of name order, so that sorting the data files would fail the test.
  const std::vector<std::string> data = {"b.csv", "a.csv"};
  // The form matters only for a damaged run: csv without damage adds nothing. With damage the json
  // manifest is always named, and a form adds a second file whose extension may differ from the
  // form's name, such as feature for gherkin and md for markdown.
  const std::vector<Case> cases = {
      {false, "", {"b.csv", "a.csv", "run-note.json"}},
      {false, "csv", {"b.csv", "a.csv", "run-note.json"}},
      {true, "", {"b.csv", "a.csv", "expectation-manifest.json", "run-note.json"}},
      {true, "csv", {"b.csv", "a.csv", "expectation-manifest.json", "expectation-manifest.csv", "run-note.json"}},
      {true,
       "gherkin",
       {"b.csv", "a.csv", "expectation-manifest.json", "expectation-manifest.feature", "run-note.json"}},
      {true, "markdown", {"b.csv", "a.csv", "expectation-manifest.json", "expectation-manifest.md", "run-note.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(Writes(data, c.damaged, c.form), c.names);
  }
}

}  // namespace
}  // namespace vesk::produce
