/*
 * Checks the run note at three depths: the list builders alone, the encoded text, and the file as
 * it lands in a folder. The tests start from the same full fixture, and the one on empty members
 * clears parts of it first. The golden comparison fixes key order, indentation and escaping in one
 * go, so a deliberate change of format has to change the golden file too.
 */
#include "internal/produce/runnote.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/adapter/store/store.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace ::testing;
using namespace fixture;

// A recipe and plan that touch every member: a tag and a seed needing
// escapes, a child table, a table without columns, notes of both kinds and
// two overrides.
struct Fixture {
  recipe::Recipe rec;
  generate::Plan plan;
  std::vector<Override> applied;
};

Fixture Full() {
  Fixture f;
  f.rec.Seed = "a<b & c>\"d\"";
  f.rec.Locale = "pl-PL";
  f.rec.Tag = "nightly\u2028run";
  f.rec.Unchecked = {{"entities.person.fields.pesel.century", "the setting century",
                      "nothing asked the generator whether it takes this setting"}};
  // A dataset table gives its columns before its rows, the other way round from NoteTable, so a
  // swap in Tables would show.
  dataset::Table person{"person", {"pesel", "first_name"}, 3, "", {}};
  dataset::Table visit{"visit", {"day"}, 5, "person", {}};
  dataset::Table empty{"marker", {}, 0, "", {}};
  f.plan.Entities = {person, visit, empty};
  f.plan.Notes = {{"output.delimiter", "the json form has no delimiter\tat all"}};
  f.applied = {{"output.dir", "", "out"}, {"seed", "a<b & c>\"d\"", "7"}};
  return f;
}

TEST(RunNote, MatchesTheGoldenFileByteForByte) {
  const Fixture f = Full();
  TempDir dir;
  store::Set set = store::New(dir.path(), false);
  ASSERT_TRUE(writeRunNote(set, f.rec, f.plan, f.applied).has_value());
  // The note is read back under its final name, so the set is committed first.
  ASSERT_TRUE(set.Commit().has_value());
  EXPECT_EQ(ReadFile(dir / "run-note.json"), ReadFile("testdata/run-note.json"));
}

// The marker table has neither columns nor a parent, so its empty column list is the last member
// of its object and ends without a comma. The empty locale stays as a key while the tag
// disappears.
TEST(RunNote, LeavesOutWhatIsEmptyAndKeepsEmptyListsAsLists) {
  Fixture f = Full();
  f.rec.Tag.clear();
  f.rec.Locale.clear();
  f.rec.Unchecked.clear();
  f.plan.Notes.clear();
  f.applied.clear();
  auto text = encodeRunNote(noteOf(f.rec, f.plan, f.applied));
  ASSERT_TRUE(text.has_value());
  EXPECT_THAT(*text, Not(HasSubstr("\"tag\"")));
  EXPECT_THAT(*text, HasSubstr("\"locale\": \"\",\n"));
  EXPECT_THAT(*text, HasSubstr("\"not_done\": [],\n"));
  EXPECT_THAT(*text, HasSubstr("\"overrides\": [],\n"));
  EXPECT_THAT(*text, HasSubstr("\"columns\": []\n"));
  // The encoder stops at the closing brace; the line feed is added by writeRunNote.
  EXPECT_EQ(text->back(), '}');
}

TEST(RunNote, ListsTheNotesThenTheUncheckedSettings) {
  const Fixture f = Full();
  EXPECT_EQ(
      NotDone(f.plan, f.rec.Unchecked),
      (std::vector<NoteEntry>{{"output.delimiter", "the json form has no delimiter\tat all"},
                              {"entities.person.fields.pesel.century",
                               "the setting century - nothing asked the generator whether it takes this setting"}}));
  // Index 1 is the child table, which shows that the plan's order and the parent are both kept.
  EXPECT_EQ(Tables(f.plan)[1], (NoteTable{"visit", 5, {"day"}, "person"}));
  EXPECT_TRUE(Overridden({}).empty());
}

TEST(RunNote, AnExistingNoteWithoutReplaceIsTheSetsFailure) {
  const Fixture f = Full();
  TempDir dir;
  WriteFile(dir / "run-note.json", "{}\n");
  // False turns replacing off, so the file written above blocks the name.
  store::Set set = store::New(dir.path(), false);
  auto wrote = writeRunNote(set, f.rec, f.plan, f.applied);
  ASSERT_FALSE(wrote.has_value());
  EXPECT_EQ(fault::KindOf(wrote.error()), fault::Kind::IO);
  EXPECT_TRUE(fault::Is(wrote.error(), store::ErrTaken));
  // After the discard the folder must hold just the file that was there before, with no temporary
  // file beside it.
  set.Discard();
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"run-note.json"});
}

}  // namespace
}  // namespace vesk::produce
