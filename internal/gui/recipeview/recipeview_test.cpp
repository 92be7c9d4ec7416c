#include "internal/gui/recipeview/recipeview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/gui/parts/keyscroll.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/background/background.h"
#include "internal/gui/kept/kept.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/recipeview/fake_editor_test.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/adapter/store/store.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/shell/shell.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"


// An apostrophe inside a quoted word of the shown command line: PowerShell
// doubles it on Windows, a POSIX shell closes the quote around an escaped one.
#ifdef _WIN32
#define QUOTED_APOSTROPHE "''"
#else
// A macro and not a constant, because the expected command line joins it to its neighbours by
// literal concatenation. On a POSIX system the folder /tmp/Tom's data is then expected as
// '/tmp/Tom'\''s data', one word for the shell.
#define QUOTED_APOSTROPHE "'\\''"
#endif
namespace vesk::recipeview {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using testing::FakeEditor;

// A path of the test's own written with '/', in the form the build joins
// paths to: '\' on Windows, and there an absolute one on drive C:.
std::string Slashed(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}
// Changes a path only on Windows and only when it begins with '/': /home/me becomes C:\home\me
// there, while a relative path comes back as it was given. Expected folders that the screen joins
// to a home folder go through here, so one expectation serves both platforms.
std::string Rooted(const std::string& path) {
#ifdef _WIN32
  if (path.starts_with('/')) return "C:" + Slashed(path);
#endif
  return path;
}

// A check that answers from a table of texts and keeps what it was asked.
struct Judge {
  // Texts in the order their checks ran, not the order they were typed. A text that a newer edit
  // replaced while it waited leaves no entry, which is how a test sees that it was skipped.
  std::vector<std::string> asked;
  // A text without an entry is answered with clean(1, 2), so a test lists just the texts whose
  // verdict matters to it.
  std::map<std::string, Answer> answers;
  bool crash = false;
};

// An answer without problems, with one sample table. The two numbers go into the report alone; the
// sample stays the same whatever they are. Total is 50 while two rows are given, so the card has a
// cut preview to tell of: "showing 2 of 50 rows".
Answer clean(int64_t entities, int64_t fields) {
  Answer a;
  a.Report.Entities = entities;
  a.Report.Fields = fields;
  produce::Table t;
  t.Entity = "customer";
  t.Columns = {"id", "name"};
  t.Rows = {{"1", "Ada"}, {"2", "Grace"}};
  t.Total = 50;
  a.Sample.Tables = {t};
  a.Sample.Files = {{"customer.csv", "id,name\n1,Ada\n2,Grace\n"}};
  a.Sample.Total = 50;
  return a;
}

Answer withProblems() {
  Answer a;
  a.Report.Problems = {
      {"entities.customer.count", "must be a whole number", "", "write 10", 4},
      {"entities.customer.fields.name.generator", "is not a generator", "first_name, last_name", "", 4},
      {"", "the recipe has no version", "", "", 0},
  };
  return a;
}

// One view with its surroundings faked. The check, write and editor callbacks capture this, so a
// Screen has to stay where it was built and must not be copied or moved. The fakes are declared
// before view because members are destroyed in reverse order, so the Screen lets go of its view
// while the fakes still exist.
struct Screen {
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<screentest::FoldersAs<outward::FileManager>> manager =
      std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  Judge judge;
  // One entry for each write that began, with the recipe text and the settings it was handed. It
  // fills when the queued work runs, not when Start is called, so a test reads it after running
  // the work.
  std::vector<std::tuple<std::string, produce::Settings>> writes;
  // Empty means a run that succeeds with 50 rows. It is read when the write runs, so a test may
  // set it at any time before that.
  std::optional<fault::Result<produce::Written>> writeGives;
  std::shared_ptr<View> view;
  // A bare pointer into the editor that the view holds. It stays null when the Screen was asked
  // for the window's own editor; such tests put text in through startFrom instead.
  FakeEditor* editor = nullptr;

  explicit Screen(std::shared_ptr<pick::Picker> picker = nullptr, bool windowEditor = false) {
    i18n::Catalogue text = *i18n::English();
    // The answer is looked up when the check runs, so a test may still set it after typing the
    // text. The halt is ignored: a check that was told to stop returns a full answer all the same,
    // and it falls to the view to drop it. The text is recorded before the crash is thrown, so a
    // crashing check counts as asked too.
    Check check = [this](std::string_view, std::string_view recipe, generate::Halt&) {
      judge.asked.emplace_back(recipe);
      if (judge.crash) throw std::runtime_error("the checker fell over");
      auto it = judge.answers.find(std::string(recipe));
      return it == judge.answers.end() ? clean(1, 2) : it->second;
    };
    Write write = [this](std::string_view recipe, produce::Settings settings,
                         generate::Halt& stop) -> fault::Result<produce::Written> {
      writes.emplace_back(std::string(recipe), settings);
      // Asked before writeGives is looked at, so a stopped run ends as stopped even when a result
      // was prepared. Handing back the stop's own error is what lets the view tell stageStopped
      // from stageFailed.
      if (auto s = stop.Stopped(); !s) return fault::Fail(s.error());
      if (writeGives) return *writeGives;
      produce::Written w;
      w.Files = {"customer.csv", "run-note.json"};
      w.Rows = 50;
      return w;
    };
    // Looks into folders go through the same fake work as checks and writes. After a folder is
    // set, what lies in it is therefore unknown to the card until the test runs the work.
    auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {});
    Options options;
    options.Picker = std::move(picker);
    // Leaving Options::Editor empty makes the view fall back to its window editor, which the tests
    // of keyboard order and of the headings need.
    if (!windowEditor) {
      options.Editor = [this](std::function<void(const std::string&)> changed) {
        auto e = std::make_shared<FakeEditor>(std::move(changed));
        editor = e.get();
        return e;
      };
    }
    options.Examples = {{"orders.yaml", "Orders and their lines", "version: \"0.1\"\n"}};
    view = View::New(text, check, write, work.Work(), folders, nullptr, options);
    view->CopyCommandTo(&clipboard);
  }

  // Dumps the blocks the view decided on, not the objects painted from them, so these expectations
  // hold without a window. A nested block is indented by two more spaces than the block around it.
  std::string card() const { return Dump(view->Card()); }
};

class RecipeScreen : public ::testing::Test {
 protected:
  // The fatal assertion matters: the tests dereference app_ without asking, so a window that could
  // not be made has to end the test here. A Screen is a local of its test and ends before this
  // fixture's window does.
  void SetUp() override {
    auto h = screentest::Headless({1200, 800});
    ASSERT_TRUE(h) << h.error().Text();
    app_.emplace(std::move(*h));
  }
  std::optional<toolkit::Headless> app_;
};

TEST_F(RecipeScreen, StartsEmptyWithTheExamples) {
  Screen s;
  EXPECT_EQ(s.view->stage(), stageReady);
  EXPECT_EQ(s.view->CardHeading(), "recipe.heading.describes");
  EXPECT_EQ(s.editor->placeholder, "A recipe, in YAML");
  EXPECT_EQ(s.card(),
            "paragraph \"Write or paste a recipe on the left. It is checked as you type, and nothing is written to "
            "disk until you ask for it.\"\n"
            "column tight\n"
            "  caption \"Or start from an example\"\n"
            "  examples\n"
            "hairline line.quiet\n"
            "generators\n");
  EXPECT_EQ(s.work.Waiting(), 0u) << "no check is asked for an empty text";
}

// With no earlier verdict to keep, the card has to say that a check is under way. The text "v" has
// no entry in the table, so the default clean answer of one entity and two fields arrives, and the
// count is worded "1 entity, 2 fields" with the singular.
TEST_F(RecipeScreen, TheFirstKeystrokeShowsCheckingUntilTheAnswer) {
  Screen s;
  s.editor->Type("v");
  EXPECT_TRUE(s.view->Checking());
  EXPECT_EQ(s.card(), "paragraph \"Checking this recipe.\"\nhairline line.quiet\ngenerators\n");
  s.work.RunAll();
  EXPECT_FALSE(s.view->Checking());
  EXPECT_TRUE(s.view->Checked());
  EXPECT_THAT(s.card(), HasSubstr("told check state.success \"No objections. This recipe can be used as it stands.\""));
  EXPECT_THAT(s.card(), HasSubstr("paragraph \"1 entity, 2 fields\""));
}

TEST_F(RecipeScreen, TypingQuicklyChecksOnlyTheFirstAndTheNewestText) {
  Screen s;
  // Gives the stopped check a verdict unlike the one on the card. Were its answer let through, the
  // comparison after RunNext would fail.
  s.judge.answers["ab"] = withProblems();
  s.editor->Type("a");
  s.work.RunAll();
  const std::string verdict = s.card();
  s.judge.answers["abcd"] = withProblems();
  // Leaves one problem of three, so "Problems (1)" at the end can come from "abcd" alone; the
  // answer to "ab" would read "Problems (3)".
  s.judge.answers["abcd"].Report.Problems.resize(1);
  s.editor->Type("bcd");  // "ab" runs, "abc" waits and is replaced by "abcd"
  // The earlier verdict stays while the newer check is pending, also when
  // the stopped check of "ab" ends.
  EXPECT_EQ(s.card(), verdict);
  EXPECT_TRUE(s.view->Checking());
  // Runs just the oldest piece of work, the check of "ab" that was told to stop. The later RunAll
  // then reaches "abcd", which gives the list a, ab, abcd with "abc" missing.
  ASSERT_TRUE(s.work.RunNext());
  EXPECT_EQ(s.card(), verdict);
  s.work.RunAll();
  EXPECT_EQ(s.judge.asked, (std::vector<std::string>{"a", "ab", "abcd"}));
  EXPECT_THAT(s.card(), HasSubstr("\"Problems (1)\""));
}

TEST_F(RecipeScreen, AnAnswerOfAStoppedCheckIsNeverShown) {
  Screen s;
  s.editor->Type("ab");  // "a" runs, "ab" waits
  // Set after typing on purpose: the first check is already queued but has not looked its answer
  // up yet, so it will come back with problems that are out of date.
  s.judge.answers["a"] = withProblems();
  ASSERT_TRUE(s.work.RunNext());  // the stale "a" ends: its answer is dropped
  EXPECT_THAT(s.card(), Not(HasSubstr("Problems")));
  EXPECT_TRUE(s.view->Checking());
  s.work.RunAll();
  EXPECT_THAT(s.card(), HasSubstr("No objections"));
}

TEST_F(RecipeScreen, ClearingTheTextDuringACheckShowsTheEmptyStateAtOnce) {
  Screen s;
  s.editor->Type("abc");
  s.work.RunAll();
  s.editor->Type("d");
  // Shows that the check of "abcd" is still queued when the text is cleared. Without that there
  // would be no late answer to drop, and the rest of the test would prove nothing.
  ASSERT_EQ(s.work.Waiting(), 1u);
  s.judge.answers["abcd"] = withProblems();
  s.editor->SetText("");
  // Both flags fall at once, although the queued check has not ended. An empty text has nothing to
  // judge, so the screen goes back to its starting state without waiting.
  EXPECT_FALSE(s.view->Checking());
  EXPECT_FALSE(s.view->Checked());
  EXPECT_THAT(s.card(), HasSubstr("examples"));
  s.work.RunAll();  // the forgotten check ends; nothing of it shows
  EXPECT_THAT(s.card(), HasSubstr("examples"));
  EXPECT_THAT(s.card(), Not(HasSubstr("Problems")));
  EXPECT_THAT(s.editor->marks, IsEmpty());
}

TEST_F(RecipeScreen, ACrashingCheckShowsTheDefectAndCountsAsJudged) {
  Screen s;
  s.judge.answers["x"] = withProblems();
  s.editor->Type("x");
  s.work.RunAll();
  EXPECT_THAT(s.editor->marks, ElementsAre(4, 4));
  s.judge.crash = true;
  s.editor->Type("y");
  s.work.RunAll();
  ASSERT_TRUE(s.view->Crashed());
  EXPECT_TRUE(s.view->Checked());
  EXPECT_EQ(s.card(),
            "marked bug state.danger\n"
            "  sentence \"Internal defect: the run stopped unexpectedly: the checker fell over.\"\n"
            "paragraph \"This is a defect in this build rather than a problem with the recipe. Report it together "
            "with the recipe that produced it.\"\n"
            "hairline line.quiet\n"
            "generators\n");
  EXPECT_THAT(s.editor->marks, IsEmpty());
  // A crash judged nothing: there is nothing to run.
  s.view->Out()->SetText("/tmp/out");
  // Checked is true after a crash, but that alone does not allow a run. A folder is given first,
  // so that the missing verdict is the one thing left that can hold the run back.
  EXPECT_FALSE(s.view->canRun());
  EXPECT_TRUE(s.view->GenerateButton()->Disabled());
}

// Each problem takes the form its data allows: a line makes it a tap row, a suggestion is shown
// after "try:", a list of values after "allowed:", and a problem with no place starts with its
// words. The sentence about clicking is there because some problem has a line to go to.
TEST_F(RecipeScreen, ProblemsAreListedMarkedAndGoToTheirLine) {
  Screen s;
  s.judge.answers["p"] = withProblems();
  s.editor->Type("p");
  s.work.RunAll();
  EXPECT_EQ(s.card(),
            "told circle-alert state.danger \"Problems (3)\"\n"
            "paragraph \"Click a problem to go to its line in the recipe.\"\n"
            "tap line 4\n"
            "  column hairline\n"
            "    sentence \"entities.customer.count (line 4): must be a whole number\"\n"
            "    paragraph \"try: write 10\"\n"
            "tap line 4\n"
            "  column hairline\n"
            "    sentence \"entities.customer.fields.name.generator (line 4): is not a generator\"\n"
            "    paragraph \"allowed: first_name, last_name\"\n"
            "column hairline\n"
            "  sentence \"the recipe has no version\"\n"
            "hairline line.quiet\n"
            "generators\n");
  EXPECT_THAT(s.view->problemLines(), ElementsAre(4, 4));
  EXPECT_THAT(s.editor->marks, ElementsAre(4, 4));
}

// The counterpart of the list above. With no problem that has a line, both the tap rows and the
// sentence that invites a click are gone, since there is nowhere to go.
TEST_F(RecipeScreen, ProblemsWithoutLinesAreNotTappableNorMarked) {
  Screen s;
  Answer a;
  a.Report.Problems = {{"output.format", "is not a format", "csv, json, sql", "", 0}};
  s.judge.answers["q"] = a;
  s.editor->Type("q");
  s.work.RunAll();
  EXPECT_EQ(s.card(),
            "told circle-alert state.danger \"Problems (1)\"\n"
            "column hairline\n"
            "  sentence \"output.format: is not a format\"\n"
            "  paragraph \"allowed: csv, json, sql\"\n"
            "hairline line.quiet\n"
            "generators\n");
  EXPECT_THAT(s.editor->marks, IsEmpty());
}

// A refusal is not a list of problems: it is drawn as a warning and not as a danger, and it shows
// no files and no preview. The fault's two lower-case clauses become sentences, "the key of
// customer repeats" and "make it unique" turning into "The key of customer repeats. Make it
// unique."
TEST_F(RecipeScreen, ARefusalShowsItsReasonAndWhatWasNotChecked) {
  Screen s;
  Answer a;
  a.Refused = fault::New(fault::Kind::Config, "the key of customer repeats").DoInstead("make it unique");
  a.Report.Unchecked = {{"entities.customer.fields.ssn", "the scheme", "only the generator knows"}};
  s.judge.answers["r"] = a;
  s.editor->Type("r");
  s.work.RunAll();
  EXPECT_EQ(s.card(),
            "told circle-alert state.warning \"This recipe reads correctly and still cannot be run.\"\n"
            "paragraph \"The key of customer repeats. Make it unique.\"\n"
            "column hairline\n"
            "  caption \"What was not checked (1)\"\n"
            "  paragraph \"entities.customer.fields.ssn: the scheme - only the generator knows\"\n"
            "hairline line.quiet\n"
            "generators\n");
}

// Follows one clean answer through the settings that change its wording: no folder, a relative
// folder, files in the way, and the replace box ticked. The text is typed once, so each later
// change of the card comes from a setting or from a look into the folder, not from a new check.
TEST_F(RecipeScreen, ACleanRecipeTellsItsFilesFolderAndPreview) {
  Screen s;
  s.editor->Type("c");
  s.work.RunAll();
  // No folder yet.
  EXPECT_THAT(s.card(), HasSubstr("column hairline\n"
                                  "  caption \"Files this would write\"\n"
                                  "  paragraph \"customer.csv and run-note.json\"\n"
                                  "  paragraph \"Choose a directory first. This window writes nowhere until you say "
                                  "where.\"\n"));
  EXPECT_THAT(s.card(), HasSubstr("row tight\n    strong \"customer\"\n    secondary \"showing 2 of 50 rows\"\n"));
  EXPECT_THAT(s.card(), HasSubstr("table #0 strut"));
  // A relative folder with the home folder known, then files in the way.
  s.view->CountFrom(Rooted("/home/me"));
  // Put in place before the folder is named, so the look that the name sets off finds a file in
  // the way. The run's own run-note.json is absent there, and the card names just customer.csv.
  s.disk.AddFile(Rooted("/home/me/out"), "customer.csv");
  s.view->Out()->SetText("out");
  EXPECT_THAT(s.card(), HasSubstr("column tight\n"
                                  "  column hairline\n"
                                  "    caption \"Files this would write\"\n"
                                  "    paragraph \"customer.csv and run-note.json in " +
                                  Rooted("/home/me/out") + "\"\n"
                                  "  paragraph \"A folder named without its whole path goes inside your home "
                                  "folder.\"\n"));
  // The look into the folder is still queued here. The card must not claim either way before it is
  // answered, and drawing does not wait for the disk.
  EXPECT_THAT(s.card(), Not(HasSubstr("Already in this folder")));
  s.work.RunAll();  // the watcher answers and the screen draws again
  EXPECT_THAT(s.card(), HasSubstr("paragraph \"Already in this folder: customer.csv. A run stops without writing "
                                  "anything unless you tick Replace files already there.\""));
  // No work runs between the tick and the next expectation: the sentence turns from "stops without
  // writing" to "replaces" from what is already known of the folder.
  s.view->Replace()->SetChecked(true);
  EXPECT_THAT(s.card(), HasSubstr("A run replaces what is there, because you ticked Replace files already there."));
}

// The card's sentence reads left to right, its words where they stand,
// whatever script the first file's name or the folder begins in; each name
// reads as it does alone.
TEST_F(RecipeScreen, TheFilesSentenceStaysLeftToRightAroundAnyName) {
  struct Case {
    const char* what;
    std::string file, folder;
  };
  // The file's name opens the sentence, so a name in a right-to-left script could turn the
  // direction of the whole line. The cases add a blank and digits inside such a name, and a folder
  // in such a script at the far end. The letters are escaped so that this source itself stays
  // readable from left to right.
  const Case cases[] = {
      {"Latin", "customer.csv", "/data/out"},
      {"Hebrew", "\u05e9\u05d5\u05e8\u05d4.csv", "/data/out"},
      {"Arabic with a space", "\u0645\u062d\u0645\u062f \u0639\u0644\u064a.csv", "/data/out"},
      {"Hebrew with digits", "\u05e9\u05dc\u05d5\u05dd 12.csv", "/data/out"},
      {"a Hebrew folder", "\u05e9\u05d5\u05e8\u05d4.csv", "/data/\u05ea\u05d9\u05e7\u05d9\u05d4"},
  };
  // The text of the paragraph under the caption.
  auto under = [](const std::string& card, const std::string& caption) {
    const std::string head = "caption \"" + caption + "\"\n";
    const auto at = card.find(head);
    // A missing caption gives an empty text. The comparison then fails and shows it, where
    // searching on from a position that was not found would read some other paragraph.
    if (at == std::string::npos) return std::string();
    // Skips to just behind the quote that opens the paragraph's text; the next quote ends it. This
    // relies on the names used here holding no quote of their own.
    const auto from = card.find('"', card.find("paragraph", at)) + 1;
    return card.substr(from, card.find('"', from) - from);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    Answer a = clean(1, 2);
    a.Sample.Files = {{c.file, "id,name\n1,Ada\n"}};
    s.judge.answers["n"] = a;
    s.view->Out()->SetText(c.folder);
    s.editor->Type("n");
    s.work.RunAll();
    // The expectation is put together piece by piece: each name as it is seen alone, with the
    // plain words between. It would fail if the direction of a name carried over to the words
    // beside it.
    EXPECT_EQ(screentest::SeenFromTheLeft(under(s.card(), "Files this would write")),
              screentest::SeenFromTheLeft(c.file) + " and run-note.json in " + screentest::SeenFromTheLeft(c.folder));
  }
}

TEST_F(RecipeScreen, ADamagedRecipeListsItsManifestAndPlan) {
  Screen s;
  Answer a = clean(1, 2);
  a.Damaged = true;
  // Three defects described and two that can be made, split by level as described, then makeable:
  // L2 has 2 and 2, L3 has 1 and 0. The card turns the pairs round and reads "2 of 2" and "0 of
  // 1".
  a.Planned = {3, 2, {{"L2", 2, 2}, {"L3", 1, 0}}};
  s.judge.answers["d"] = a;
  s.view->Manifest()->SetSelected("csv");
  EXPECT_EQ(s.view->Form(), "csv");
  s.view->Out()->SetText("/data/out");
  s.editor->Type("d");
  s.work.RunAll();
  // The JSON manifest is listed although csv was chosen, so the chosen form adds a file and does
  // not replace one. With this damaged recipe the two manifests stand between the data and the run
  // note.
  EXPECT_THAT(s.card(), HasSubstr("customer.csv, expectation-manifest.json, expectation-manifest.csv and "
                                  "run-note.json in /data/out"));
  EXPECT_THAT(s.card(), HasSubstr("column related\n  plan\n    \"Defects this build can make, of those described\"\n"
                                  "    Field format (L2) | 2 of 2\n    Value meaning (L3) | 0 of 1\n"));
  EXPECT_THAT(s.card(), HasSubstr("The rows below are shown before the policy damages them."));
  EXPECT_THAT(s.card(), Not(HasSubstr("No manifest is written")));
}

// The same setting as in the test above but with no damage ordered. The file list has no manifest
// in it, and the card says so, because otherwise the choice would be passed over in silence.
TEST_F(RecipeScreen, AFormWithoutDamageIsNotedAsUnused) {
  Screen s;
  s.view->Manifest()->SetSelected("markdown");
  s.editor->Type("u");
  s.work.RunAll();
  EXPECT_THAT(s.card(), HasSubstr("customer.csv and run-note.json"));
  EXPECT_THAT(s.card(), HasSubstr("marked triangle-alert state.warning\n  paragraph \"No manifest is written"));
}

TEST_F(RecipeScreen, AnEditDuringARunLeavesTheRunOnTheCard) {
  Screen s;
  s.editor->Type("first");
  s.work.RunAll();
  s.view->Out()->SetText("/data/out");
  ASSERT_TRUE(s.view->canRun());
  s.view->Start();
  EXPECT_EQ(s.view->stage(), stageRunning);
  EXPECT_EQ(s.view->CardHeading(), "recipe.heading.result");
  s.judge.answers["firstly"] = withProblems();
  s.editor->Type("ly");
  EXPECT_EQ(s.view->stage(), stageRunning);
  // The check of the edited text is queued by now, yet the card keeps telling of the run. Both the
  // run's stage and its card stay until the run ends.
  EXPECT_THAT(s.card(), HasSubstr("Writing this dataset."));
  // The check is answered during the run (the write still waits).
  ASSERT_GE(s.work.Waiting(), 2u);
  s.work.RunAll();
  EXPECT_EQ(s.view->stage(), stageWritten);
  EXPECT_EQ(std::get<0>(s.writes.at(0)), "first") << "the run writes the text it started with";
  EXPECT_THAT(s.card(), HasSubstr("told check state.success \"Files written\""));
  // The answer that came during the run was kept although the card showed the outcome. That is why
  // the next keystroke can bring back "Problems (3)" at once, before the check of "firstly!" has
  // run.
  EXPECT_TRUE(s.view->Answered().Report.Problems.size() == 3);
  // The next edit returns to the answer card at once.
  s.editor->Type("!");
  EXPECT_EQ(s.view->stage(), stageReady);
  EXPECT_EQ(s.view->CardHeading(), "recipe.heading.describes");
  EXPECT_THAT(s.card(), HasSubstr("Problems (3)"));
}

// A recipe typed and its check answered, with a folder to write to.
void CheckedWithFolder(Screen& s) {
  s.editor->Type("a");
  s.work.RunAll();
  s.view->Out()->SetText("/o");
}

// A table of the states the screen can stand in, each reached by the steps a user would take. For
// each it asks whether the folder and replace controls take input, which of the two buttons stands
// there, and whether it can be pressed. A new stage or a new condition for running belongs in this
// table.
TEST_F(RecipeScreen, StageAndControls) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> reach;
    int stage;
    bool bandUsable;
    bool showsStop;
    bool actionEnabled;
  };
  const std::vector<Case> cases = {
      {"ready, nothing checked", [](Screen&) {}, stageReady, true, false, false},
      {"ready, checked, no folder",
       [](Screen& s) {
         s.editor->Type("a");
         s.work.RunAll();
       },
       stageReady, true, false, false},
      {"ready, checked, folder",
       [](Screen& s) { CheckedWithFolder(s); },
       stageReady, true, false, true},
      {"check pending",
       [](Screen& s) {
         // The folder comes first and the work is not run, so the missing answer is all that holds
         // Generate back. The case before it has the same folder with the answer in hand, and
         // there the button is enabled.
         s.view->Out()->SetText("/o");
         s.editor->Type("a");
       },
       stageReady, true, false, false},
      {"a newer check pending after a verdict",
       [](Screen& s) {
         // Typing on after a verdict takes Generate away again even though the old verdict stays
         // on the card: it speaks of "a", and a run would write "ab".
         CheckedWithFolder(s);
         s.editor->Type("b");
       },
       stageReady, true, false, false},
      {"the newer check answered",
       [](Screen& s) {
         CheckedWithFolder(s);
         s.editor->Type("b");
         s.work.RunAll();
       },
       stageReady, true, false, true},
      {"running",
       [](Screen& s) {
         CheckedWithFolder(s);
         s.view->Start();
       },
       stageRunning, false, true, true},
      {"stopping",
       [](Screen& s) {
         CheckedWithFolder(s);
         s.view->Start();
         // Stop is called twice to show that the second call does no harm. The write is still
         // queued, so the stage rests at stopping, with the Stop button shown but disabled.
         s.view->Stop();
         s.view->Stop();
       },
       stageStopping, false, true, false},
      {"stopped",
       [](Screen& s) {
         CheckedWithFolder(s);
         s.view->Start();
         s.view->Stop();
         s.work.RunAll();
       },
       stageStopped, true, false, true},
      {"failed",
       [](Screen& s) {
         // A failed run leaves Generate enabled, so that it can be tried again without an edit.
         // The result has to be set before the work runs, as the write reads it then.
         s.writeGives = fault::Fail(fault::New(fault::Kind::IO, "the disk is full"));
         CheckedWithFolder(s);
         s.view->Start();
         s.work.RunAll();
       },
       stageFailed, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    c.reach(s);
    EXPECT_EQ(s.view->stage(), c.stage);
    EXPECT_EQ(!s.view->Out()->Disabled(), c.bandUsable);
    EXPECT_EQ(!s.view->Replace()->Disabled(), c.bandUsable);
    // The stage decides which button is looked at, so actionEnabled speaks of Stop during a run
    // and of Generate otherwise. Nothing is claimed here about the button that is not shown.
    const auto& shown = c.showsStop ? s.view->StopButton() : s.view->GenerateButton();
    EXPECT_EQ(!shown->Disabled(), c.actionEnabled);
  }
}

// With no home folder known and no recipe file to stand beside, a relative
// folder names no place: the card says a directory is needed before any run,
// Generate is not offered, and a run asked for anyway writes nothing.
TEST_F(RecipeScreen, ARelativeFolderWithNoHomeIsRefusedInTheCard) {
  Screen s;
  s.editor->Type("a");
  s.work.RunAll();
  s.view->Out()->SetText("out");
  EXPECT_THAT(s.card(), HasSubstr("paragraph \"Choose a directory first. This window writes nowhere until you say "
                                  "where.\"\n"));
  EXPECT_THAT(s.card(), Not(HasSubstr(" in out")));
  EXPECT_FALSE(s.view->canRun());
  EXPECT_TRUE(s.view->GenerateButton()->Disabled());
  // Calls Start past the disabled button, so it is Start itself that has to refuse. The stage
  // staying at ready shows that it did not begin a run.
  s.view->Start();
  EXPECT_TRUE(s.writes.empty());
  EXPECT_EQ(s.view->stage(), stageReady);
  // A rooted folder needs no home.
  s.view->Out()->SetText("/tmp/out");
  EXPECT_TRUE(s.view->canRun());
  EXPECT_THAT(s.card(), HasSubstr(" in /tmp/out"));
}

// Every tap row among the object's children, in drawing order.
void tapRows(const toolkit::Object& o, std::vector<std::shared_ptr<parts::TapRow>>& out) {
  // An empty object ends this branch alone; the walk goes on with its siblings.
  if (!o) return;
  // An object is added before its children are visited, so rows come out from top to bottom and
  // their order can be compared with the order of the problems.
  if (auto row = std::dynamic_pointer_cast<parts::TapRow>(o)) out.push_back(row);
  for (const auto& c : o->Children()) tapRows(c, out);
}

TEST_F(RecipeScreen, TappingAProblemTakesTheCaretToItsLine) {
  Screen s;
  screentest::Show(*app_, s.view->Content());
  Answer a = withProblems();
  a.Report.Problems[1].Line = 9;
  s.judge.answers["p"] = a;
  s.editor->Type("p");
  s.work.RunAll();
  std::vector<std::shared_ptr<parts::TapRow>> rows;
  tapRows(s.view->Content(), rows);
  ASSERT_EQ(rows.size(), 2u) << "the problem without a line is no tap row";
  for (const auto& r : rows) r->Tapped({});
  EXPECT_EQ(s.editor->went, (std::vector<long>{4, 9}));
  EXPECT_THAT(s.editor->marks, ElementsAre(4, 9));
}

// Each case fills the three settings and expects the whole line. The flags come in a fixed order,
// --out, --overwrite, --manifest, and a setting left at its default adds none. A relative folder
// is joined to the home folder when one is known; without one it stays relative but is tidied,
// "out/./a" becoming "out/a".
TEST_F(RecipeScreen, TheCommandLineFollowsTheSettings) {
  struct Case {
    const char* name;
    std::string home;
    std::string out;
    bool replace;
    std::string form;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"nothing set", "", "", false, "none", "vesk generate your-recipe.yaml"},
      {"relative under home", Rooted("/home/me"), "out", false, "none",
       "vesk generate --out " + Rooted("/home/me/out") + " your-recipe.yaml"},
      {"rooted stands", "/home/me", "/srv/data", false, "none", "vesk generate --out /srv/data your-recipe.yaml"},
      {"relative without home", "", "out/./a", false, "none", "vesk generate --out " + Slashed("out/a") + " your-recipe.yaml"},
      {"replace and form", "", "/o", true, "csv", "vesk generate --out /o --overwrite --manifest csv your-recipe.yaml"},
      {"a blank and an apostrophe", "", "/tmp/Tom's data", false, "none",
       "vesk generate --out '/tmp/Tom" QUOTED_APOSTROPHE "s data' your-recipe.yaml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    if (!c.home.empty()) s.view->CountFrom(c.home);
    s.view->Out()->SetText(c.out);
    s.view->Replace()->SetChecked(c.replace);
    s.view->Manifest()->SetSelected(c.form);
    EXPECT_EQ(s.view->commandLine(), c.line);
    // Compares the words in the bar as well as the method's result, so a setting that changed the
    // line but did not redraw the bar would be caught.
    EXPECT_EQ(s.view->Command()->Line->Text(), c.line);
    EXPECT_TRUE(s.view->Command()->Copy->Disabled()) << "no kept file to name yet";
  }
  // Choosing none after csv drops the manifest flag.
  Screen s;
  // Starts on a fresh screen so that no other setting adds to the line. The form is first set to
  // csv because going back is the point: the flag has to vanish and not remain from the earlier
  // choice.
  s.view->Manifest()->SetSelected("csv");
  s.view->Manifest()->SetSelected("none");
  EXPECT_EQ(s.view->commandLine(), "vesk generate your-recipe.yaml");
}

TEST_F(RecipeScreen, ARunIsHandedItsSettingsAndFollowsItsProgress) {
  Screen s;
  s.editor->Type("r");
  s.work.RunAll();
  s.view->CountFrom(Rooted("/home/me"));
  s.view->Out()->SetText("data");
  s.view->Replace()->SetChecked(true);
  s.view->Manifest()->SetSelected("gherkin");
  s.view->Start();
  // While a run is under way one ticker moves its progress and one hold is kept with the window.
  // Both must be back at 0 after the run, whichever way it ends, or the screen would go on ticking
  // and the window would still count the run as alive.
  EXPECT_EQ(s.work.Ticking(), 1);
  EXPECT_EQ(s.work.Held(), 1);
  EXPECT_THAT(s.card(), HasSubstr("progress"));
  // Ticks while the write is still queued, so the progress is asked for before the run has
  // anything to report.
  s.work.Tick();
  s.work.RunAll();
  ASSERT_EQ(s.writes.size(), 1u);
  const auto& settings = std::get<1>(s.writes[0]);
  // The run gets the joined folder and not the word "data" from the field, so it writes to the
  // place the card named.
  EXPECT_EQ(settings.Into, Rooted("/home/me/data"));
  EXPECT_TRUE(settings.Replace);
  EXPECT_EQ(settings.Manifest, "gherkin");
  EXPECT_TRUE(settings.Overrides.empty());
  EXPECT_EQ(s.work.Ticking(), 0);
  EXPECT_EQ(s.work.Held(), 0);
  // An exact match, so the outcome card is also shown to hold nothing of the answer card, neither
  // the preview nor the list of generators. The choice of gherkin brings the note at the end, as
  // this recipe orders no damage.
  EXPECT_EQ(s.card(),
            "told check state.success \"Files written\"\n"
            "paragraph \"customer.csv and run-note.json in " +
                Rooted("/home/me/data") + "\"\n"
            "opener\n"
            "column hairline\n"
            "  caption \"Rows written\"\n"
            "  paragraph \"50\"\n"
            "marked triangle-alert state.warning\n"
            "  paragraph \"No manifest is written, because this recipe orders no damage. Add a policy section to the "
            "recipe to get one, or choose none.\"\n");
  // A new run may start from the outcome without an edit.
  EXPECT_TRUE(s.view->canRun());
}

TEST_F(RecipeScreen, ClosingTheWindowDuringARunStopsItThroughTheHold) {
  Screen s;
  s.editor->Type("r");
  s.work.RunAll();
  s.view->Out()->SetText("/o");
  s.view->Start();
  ASSERT_EQ(s.work.Held(), 1);
  // Stops through the hold and not through the view's Stop, the way a closing window does. The
  // stage is stopping right away, but the hold stays until the write has run and seen the stop.
  s.work.StopHeld();  // the window closes
  EXPECT_EQ(s.view->stage(), stageStopping);
  EXPECT_THAT(s.card(), HasSubstr("Stopping. The run ends after the record it is on"));
  s.view->Stop();  // a second stop changes nothing
  EXPECT_EQ(s.view->stage(), stageStopping);
  s.work.RunAll();
  EXPECT_EQ(s.view->stage(), stageStopped);
  EXPECT_EQ(s.work.Held(), 0) << "the hold is let go, so the window can close";
  EXPECT_EQ(s.card(),
            "marked info text.accent\n"
            "  paragraph \"You stopped this run. Nothing was written, because every file gets its real name only once "
            "a whole run has succeeded.\"\n");
}

TEST_F(RecipeScreen, AFailedRunNamesTheReplaceBoxAndASettingChangeForgetsIt) {
  Screen s;
  // The mark store::ErrTaken, and not the wording, is what tells the card that a file was in the
  // way. It then adds the advice about deleting, choosing another directory or ticking the replace
  // box.
  s.writeGives = fault::Fail(
      fault::New(fault::Kind::IO, "customer.csv is already there").Marked(store::ErrTaken));
  s.editor->Type("r");
  s.work.RunAll();
  s.view->Out()->SetText("/o");
  s.view->Start();
  s.work.RunAll();
  EXPECT_EQ(s.view->stage(), stageFailed);
  EXPECT_THAT(s.card(), HasSubstr("customer.csv is already there. Delete it, choose another directory, or tick "
                                  "Replace files already there."));
  // Ticking the box changes what a run would do, so the failure on the card no longer fits the
  // settings. The stage goes back to ready and Generate can be pressed without a new check, the
  // text being the same.
  s.view->Replace()->SetChecked(true);
  EXPECT_EQ(s.view->stage(), stageReady);
  EXPECT_FALSE(s.view->GenerateButton()->Disabled());
}

TEST_F(RecipeScreen, TabReachesTheBandTheRunButtonAndTheCard) {
  Screen s;
  s.editor->Type("a");
  s.work.RunAll();
  s.view->Out()->SetText("/o");
  screentest::Show(*app_, s.view->Content());
  auto& canvas = app_->window->GetCanvas();
  std::vector<toolkit::Object> chain;
  // Forty steps go round the chain more than once, and an object met again is not added twice. The
  // test asks whether a control can be reached at all; the order of the steps is tested further
  // down.
  for (int i = 0; i < 40; ++i) {
    canvas.FocusNext();
    if (auto f = canvas.Focused(); f && std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
  }
  auto reached = [&](const toolkit::Object& o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
  EXPECT_TRUE(reached(s.view->Out()));
  EXPECT_TRUE(reached(s.view->Replace()));
  EXPECT_TRUE(reached(s.view->Manifest()));
  EXPECT_TRUE(reached(s.view->GenerateButton()));
  // The preview table takes the keyboard too.
  EXPECT_TRUE(std::any_of(chain.begin(), chain.end(),
                          [](const toolkit::Object& o) { return std::dynamic_pointer_cast<parts::KeyTable>(o) != nullptr; }));
  // Space on Generate starts the run.
  canvas.Focus(s.view->GenerateButton());
  canvas.TypeRune(U' ');
  EXPECT_EQ(s.view->stage(), stageRunning);
}

TEST_F(RecipeScreen, TheFolderChooserFillsTheFieldAndOpensNothingDuringARun) {
  using Picker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;
  auto picker = std::make_shared<Picker>();
  Screen s(picker);
  s.view->Out()->SetText("relative/start");
  s.view->ChooseButton()->Tapped({});
  ASSERT_TRUE(picker->Open());
  EXPECT_EQ(picker->Asks().back().Kind, pick::Kind::Folder);
  EXPECT_EQ(picker->Asks().back().Title, "Choose the folder to write into");
  // The chooser opens at the field's text just as it was typed, even when that is a relative path.
  EXPECT_EQ(picker->Asks().back().In, "relative/start");
  picker->Choose("/srv/out");
  EXPECT_EQ(s.view->Out()->Text(), "/srv/out");
  // Giving up or a failing dialog leaves the field as it was.
  s.view->ChooseButton()->Tapped({});
  picker->Cancel();
  s.view->ChooseButton()->Tapped({});
  picker->Fail(fault::New(fault::Kind::IO, "no portal"));
  EXPECT_EQ(s.view->Out()->Text(), "/srv/out");
  // During a run nothing opens.
  s.editor->Type("a");
  s.work.RunAll();
  s.view->Start();
  ASSERT_EQ(s.view->stage(), stageRunning);
  // Counts the questions before the call, since the picker already holds those from above.
  // chooseDirectory is called directly and not through its button, so the method's own guard is
  // what is tested.
  const size_t asked = picker->Asks().size();
  s.view->chooseDirectory();
  EXPECT_EQ(picker->Asks().size(), asked);
}

// A layout pass during a run fits the button stack to the Stop button; the
// Generate button coming back after the run gets its own width again.
TEST_F(RecipeScreen, TheGenerateButtonComesBackWholeAfterARun) {
  Screen s;
  s.editor->Type("r");
  s.work.RunAll();
  s.view->Out()->SetText("/o");
  screentest::Show(*app_, s.view->Content());
  const float whole = s.view->GenerateButton()->MinSize().width;
  ASSERT_GE(s.view->GenerateButton()->GetSize().width, whole);
  // Guards the test itself. If both buttons had the same width, a Generate button left at the
  // width of Stop would look right and the last expectations would show nothing.
  ASSERT_NE(s.view->StopButton()->MinSize().width, whole) << "the two buttons are of one width";
  s.view->Start();
  ASSERT_EQ(s.view->stage(), stageRunning);
  // Resizing the content to the size it already has asks for a layout pass while Stop is shown.
  // This is the step that narrows the button's place; without it the run would come and go with
  // the old width untouched.
  s.view->Content()->Resize(s.view->Content()->GetSize());
  EXPECT_EQ(s.view->StopButton()->GetSize().width, s.view->StopButton()->MinSize().width);
  s.work.RunAll();
  ASSERT_EQ(s.view->stage(), stageWritten);
  EXPECT_GE(s.view->GenerateButton()->GetSize().width, whole);
  EXPECT_FALSE(s.view->GenerateButton()->Disabled()) << "a new run may start from the outcome";
}

// Tab walks the generate step as it reads: from the window's editor (Esc,
// then Tab) into the folder field, then its Choose button, then the tick box;
// Shift+Tab walks back the same way.
TEST_F(RecipeScreen, TabWalksTheFolderRowAsItReads) {
  Screen s(nullptr, true);
  screentest::Show(*app_, s.view->Content());
  auto& canvas = app_->window->GetCanvas();
  // Puts the text in through the view, as s.editor is null with the window's editor. It also
  // leaves the keyboard in the editor, which the assertion below relies on as the start of the
  // walk.
  s.view->startFrom("version: \"0.1\"\n");
  s.work.RunAll();
  ASSERT_TRUE(std::dynamic_pointer_cast<parts::Editor>(canvas.Focused()));
  canvas.KeyPress("Escape", toolkit::ModNone);
  canvas.KeyPress("Tab", toolkit::ModNone);
  const std::vector<toolkit::Object> along = {s.view->Out(), s.view->ChooseButton(), s.view->Replace(),
                                              s.view->Manifest()};
  for (size_t i = 0; i < along.size(); ++i) {
    EXPECT_EQ(canvas.Focused(), along[i]) << "step " << i;
    // No Tab is sent after the last stop, so the keyboard rests on the manifest choice and the way
    // back begins there.
    if (i + 1 < along.size()) canvas.KeyPress("Tab", toolkit::ModNone);
  }
  // Runs over i = 3, 2, 1 and expects stop i - 1 after each Shift+Tab. It ends above 0 because i
  // has no sign: at 0 the index i - 1 would wrap round to a huge number.
  for (size_t i = along.size() - 1; i > 0; --i) {
    canvas.KeyPress("Tab", toolkit::ModShift);
    EXPECT_EQ(canvas.Focused(), along[i - 1]) << "back to step " << i - 1;
  }
}


}  // namespace
}  // namespace vesk::recipeview

namespace vesk::recipeview {
namespace {

// A card that tells something else is read from its top: clearing a recipe
// whose problems were scrolled to their end shows the empty state from its
// first line, not scrolled to its bottom.
TEST_F(RecipeScreen, ACardThatTellsSomethingElseIsReadFromItsTop) {
  Screen s;
  app_->window->Resize({1000 - 220, 660});
  screentest::Show(*app_, s.view->Content());
  Answer a = withProblems();
  // Thirty copies on top of the three make 33 problems, more than the card can show at once.
  // Pushing a copy of the vector's own element is allowed even when the push moves the storage.
  for (int i = 0; i < 30; ++i) a.Report.Problems.push_back(a.Report.Problems[0]);
  s.judge.answers["p"] = a;
  s.editor->Type("p");
  s.work.RunAll();
  app_->window->Resize({1000 - 220, 660});
  const auto& card = s.view->CardScroll();
  card->ScrollToBottom();
  // Without a real scroll offset the last expectation would hold for a card that had never moved.
  ASSERT_GT(card->Offset().y, 0) << "thirty problems should not fit the card";
  s.editor->SetText("");
  app_->window->Resize({1000 - 220, 660});
  EXPECT_EQ(card->Offset(), (toolkit::Point{0, 0}));
}

// Every key table among the object's children, in drawing order.
void keyTables(const toolkit::Object& o, std::vector<std::shared_ptr<parts::KeyTable>>& out) {
  // Finds the tables that exist as objects. A preview that has not been drawn yet has no table
  // inside it, so the count also tells how many were made.
  if (!o) return;
  if (auto t = std::dynamic_pointer_cast<parts::KeyTable>(o)) out.push_back(t);
  for (const auto& c : o->Children()) keyTables(c, out);
}

// The screen shown with the answer to the text "w", and drawn once: its
// first preview table, or none.
std::shared_ptr<parts::KeyTable> firstTableOf(toolkit::Headless& app, Screen& s, Answer answer) {
  // The editor must be empty beforehand: Type adds to the text, and the answer is stored under "w"
  // alone. The drawing at the end is needed because a preview makes its table when it is first
  // drawn. A failed drawing and a card without tables both give null, so callers assert on the
  // result before using it.
  screentest::Show(app, s.view->Content());
  s.judge.answers["w"] = std::move(answer);
  s.editor->Type("w");
  s.work.RunAll();
  toolkit::RecordingSurface surface;
  if (!app.window->Draw(surface)) return nullptr;
  std::vector<std::shared_ptr<parts::KeyTable>> tables;
  keyTables(s.view->Content(), tables);
  return tables.empty() ? nullptr : tables.front();
}

Answer manyTables(int tables) {
  Answer a = clean(tables, 2 * tables);
  // Drops the sample table and file that come with clean, so the tables are exactly entity_0
  // onwards. Each has three rows and a total of three, so none is shown as cut, and its third name
  // is long enough to make the second column wider than the first.
  a.Sample.Tables.clear();
  a.Sample.Files.clear();
  for (int i = 0; i < tables; ++i) {
    produce::Table t;
    t.Entity = "entity_" + std::to_string(i);
    t.Columns = {"id", "name"};
    t.Rows = {{"1", "Ada"}, {"2", "Grace"}, {"3", "a name long enough to widen its column well beyond the least"}};
    t.Total = 3;
    a.Sample.Tables.push_back(t);
  }
  return a;
}

// manyTables, the first of them given the columns named column_0 onwards and
// three rows of values wide enough to take the widest a column gets.
Answer withFirstTableOfColumns(int tables, int columns) {
  // Needs at least one table, as the first is changed in place. Its three rows start empty and get
  // one cell for each column, so 12 columns give three rows of 12 cells. The other tables stay as
  // they were and serve to fill the card.
  Answer a = manyTables(tables);
  auto& t = a.Sample.Tables[0];
  t.Columns.clear();
  t.Rows = {{}, {}, {}};
  for (int col = 0; col < columns; ++col) {
    t.Columns.push_back("column_" + std::to_string(col));
    for (auto& row : t.Rows) row.push_back("a value long enough to take the widest a column gets");
  }
  return a;
}

// A card of 300 preview tables makes only those that have been drawn; those
// scrolled to are made with their measured widths; an answer that shows a
// table alike keeps its table, one that changes a table makes that one anew.
TEST_F(RecipeScreen, PreviewTablesAreMadeWhenDrawnAndKeptWhileAlike) {
  Screen s;
  screentest::Show(*app_, s.view->Content());
  s.judge.answers["m"] = manyTables(300);
  s.editor->Type("m");
  s.work.RunAll();
  // A fatal assertion inside the lambda leaves the lambda and not the test, so a drawing that
  // fails is reported while the test runs on.
  const auto frame = [this] {
    toolkit::RecordingSurface surface;
    ASSERT_TRUE(app_->window->Draw(surface));
  };
  frame();
  std::vector<std::shared_ptr<parts::KeyTable>> made;
  keyTables(s.view->Content(), made);
  ASSERT_FALSE(made.empty()) << "the tables in view were not made";
  // The bound is loose on purpose: the number in view depends on sizes and fonts, but it has to be
  // far below 300.
  EXPECT_LT(made.size(), 30u) << "tables out of view were made";
  EXPECT_FLOAT_EQ(made[0]->ColumnWidth(0), ColumnNarrowest);
  EXPECT_GT(made[0]->ColumnWidth(1), ColumnNarrowest) << "the long name did not widen its column";

  // Scrolled to the end and drawn: the last table is made too.
  s.view->CardScroll()->ScrollToBottom();
  frame();
  std::vector<std::shared_ptr<parts::KeyTable>> later;
  keyTables(s.view->Content(), later);
  // Tables made earlier stay made after they are scrolled out of view, so the count grows. It
  // stays far from 300 because jumping to the end does not draw the tables between.
  EXPECT_GT(later.size(), made.size());
  EXPECT_LT(later.size(), 60u);

  // The same answer again keeps every table made; a change to the first
  // table makes it anew and keeps the second.
  Answer changed = manyTables(300);
  changed.Sample.Tables[0].Rows[0][1] = "Ada L.";
  s.judge.answers["mm"] = manyTables(300);
  s.judge.answers["mmm"] = changed;
  s.editor->Type("m");
  s.work.RunAll();
  std::vector<std::shared_ptr<parts::KeyTable>> again;
  keyTables(s.view->Content(), again);
  // Compares the pointers, so this asks for the same objects and not for tables that look alike.
  // No frame is drawn in between: the kept tables have to be in the card as soon as it is built
  // again.
  EXPECT_EQ(again, later) << "an answer alike made its tables anew";
  // Goes back to the top so that the first two tables are in view. A changed table is made anew
  // when it is drawn, and it would not be drawn from the bottom of the card.
  s.view->CardScroll()->ScrollToOffset({0, 0});
  frame();
  std::vector<std::shared_ptr<parts::KeyTable>> top;
  keyTables(s.view->Content(), top);
  ASSERT_GE(top.size(), 2u);
  s.editor->Type("m");
  s.work.RunAll();
  frame();
  std::vector<std::shared_ptr<parts::KeyTable>> after;
  keyTables(s.view->Content(), after);
  ASSERT_GE(after.size(), 2u);
  // The old table is still held by top, so a new one cannot be given the same address, and the
  // comparison cannot take the two for one.
  EXPECT_NE(after[0], top[0]) << "the changed table was kept";
  EXPECT_EQ(after[1], top[1]) << "the table alike was made anew";
}


// Over a preview table the wheel moves the card, the table having no rows
// hidden to show; with Shift held it moves the table's columns sideways, and
// leaves the card where it stands.
TEST_F(RecipeScreen, TheWheelOverAPreviewTableMovesTheCardAndWithShiftTheColumns) {
  Screen s;
  const auto table = firstTableOf(*app_, s, withFirstTableOfColumns(20, 12));
  ASSERT_TRUE(table);
  const auto& columns = table->ScrollArea();
  const auto& card = s.view->CardScroll();
  auto& canvas = app_->window->GetCanvas();
  // Worked out again at each call, because the first notch moves the card and the table with it. A
  // point kept from before would lie over something else.
  const auto over_table = [&] {
    const toolkit::Point at = *canvas.AbsolutePositionOf(*columns);
    return toolkit::Point{at.x + 40, at.y + 10};
  };
  ASSERT_GT(table->GetSize().width, 0);
  // One of three conditions for the test to mean anything: the table has a width, its columns
  // overflow sideways, and it starts inside the 800 high window where the wheel can reach it.
  ASSERT_LT(columns->GetSize().width, columns->Content()->GetSize().width) << "the columns fit the card";
  ASSERT_LT(over_table().y, 800) << "the first table is out of the window";

  canvas.Wheel(over_table(), 0, -1);
  EXPECT_GT(card->Offset().y, 0) << "a notch over the table did not move the card";
  EXPECT_EQ(columns->Offset(), (toolkit::Point{0, 0})) << "a notch moved the table itself";

  const float card_at = card->Offset().y;
  // Wheel takes no modifiers, so Shift has to be pressed on the canvas beforehand and let go at
  // the end. The notch itself is the same vertical one as before; Shift alone turns it sideways.
  canvas.KeyPress(std::string(toolkit::KeyLeftShift), toolkit::ModShift);
  canvas.Wheel(over_table(), 0, -1);
  EXPECT_GT(columns->Offset().x, 0) << "Shift and a notch did not move the columns";
  EXPECT_FLOAT_EQ(card->Offset().y, card_at) << "Shift and a notch moved the card";
  canvas.Wheel(over_table(), 0, 1);
  EXPECT_EQ(columns->Offset().x, 0) << "the columns did not come back";
  canvas.KeyRelease(std::string(toolkit::KeyLeftShift), toolkit::ModNone);
}

// A preview table that holds the keyboard draws its ring round its bars, not
// over them: the sideways bar of columns wider than the card and the rows
// stand whole inside the ring's stroke, and no row is hidden to scroll to,
// a narrow table as well as a wide one.
TEST_F(RecipeScreen, APreviewTableStandsClearOfItsFocusRing) {
  struct Case {
    const char* what;
    int columns;
    bool bar;
  };
  const Case cases[] = {{"wide", 12, true}, {"narrow", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    const auto table = firstTableOf(*app_, s, withFirstTableOfColumns(2, c.columns));
    ASSERT_TRUE(table);
    toolkit::RecordingSurface surface;
    auto& canvas = app_->window->GetCanvas();
    canvas.Focus(table);
    ASSERT_TRUE(app_->window->Draw(surface));
    ASSERT_TRUE(table->FocusRing().On());
    const auto& ring = table->FocusRing().Frame();
    const auto ring_at = canvas.AbsolutePositionOf(*ring);
    ASSERT_TRUE(ring_at);
    // The stroke lies along the frame's inner edge, so the clear area starts one stroke width in
    // on each side and is two widths smaller both ways. A frame 100 wide with a stroke of 2 would
    // leave 96.
    const float e = paint::EdgeWidth;
    const toolkit::Rect inside{ring_at->x + e, ring_at->y + e, ring->GetSize().width - 2 * e,
                               ring->GetSize().height - 2 * e};
    const auto within = [&](const toolkit::CanvasObject& o) {
      const auto at = canvas.AbsolutePositionOf(o);
      // An object that has no position on the canvas counts as not within, so a missing bar fails
      // the expectation. The half unit allows for rounding in the layout.
      return at && at->x >= inside.x - 0.5f && at->y >= inside.y - 0.5f &&
             at->x + o.GetSize().width <= inside.x + inside.width + 0.5f &&
             at->y + o.GetSize().height <= inside.y + inside.height + 0.5f;
    };
    const auto& area = table->ScrollArea();
    EXPECT_TRUE(within(*table)) << "the ring is drawn over the table's edge";
    EXPECT_EQ(area->HorizontalBar()->Visible(), c.bar);
    // Asks for the bar's place just in the wide case; with one column there is no bar to stand
    // clear.
    if (c.bar) EXPECT_TRUE(within(*area->HorizontalBar())) << "the ring is drawn over the sideways bar";
    EXPECT_FALSE(area->VerticalBar()->Visible()) << "rows are hidden in the table";
  }
}

// A preview table's block stands, before it is made, at the height it has
// once made: scrolling through a card of tables of every shape moves nothing.
TEST_F(RecipeScreen, APreviewTableStandsAtItsOwnHeightBeforeItIsMade) {
  Screen s;
  screentest::Show(*app_, s.view->Content());
  Answer a = manyTables(24);
  for (size_t i = 0; i < a.Sample.Tables.size(); ++i) {
    produce::Table& t = a.Sample.Tables[i];
    // Varies the tables in steps of 3, 4 and 5 so that the shapes mix: table 0 has one row of 40
    // and a long name, table 7 has two rows of two and a short one. The rows are cut before Total
    // is set, because Total is taken from their number.
    t.Rows.resize(1 + i % 3);
    t.Total = i % 4 == 0 ? 40 : static_cast<int64_t>(t.Rows.size());  // some shown cut
    if (i % 5 == 0) t.Entity += "_with_a_name_long_enough_to_be_cut_short_in_a_narrow_card_of_its_own";
  }
  s.judge.answers["m"] = a;
  s.editor->Type("m");
  s.work.RunAll();
  const auto card = s.view->CardScroll();
  // Measured before the answer has been drawn, so it rests on the heights that the unmade blocks
  // claim for themselves. The same measure at the end must agree, or the card would jump under a
  // reader who scrolls.
  const float before = card->Content()->MinSize().height;
  ASSERT_GT(before, 2 * card->GetSize().height) << "the tables should not fit the card";
  // Moves on by one view height at a time, so no table is passed over undrawn. The page is drawn
  // before the end is tested, so the last one is drawn too. The limit of 100 keeps the loop from
  // running on if the card did not move.
  for (int page = 0; page < 100; ++page) {
    toolkit::RecordingSurface surface;
    ASSERT_TRUE(app_->window->Draw(surface));
    if (card->Offset().y + card->GetSize().height >= card->Content()->MinSize().height) break;
    card->ScrollToOffset({0, card->Offset().y + card->GetSize().height});
  }
  std::vector<std::shared_ptr<parts::KeyTable>> made;
  keyTables(s.view->Content(), made);
  EXPECT_EQ(made.size(), a.Sample.Tables.size()) << "scrolled through, every table is made";
  EXPECT_FLOAT_EQ(card->Content()->MinSize().height, before);
}

}  // namespace
}  // namespace vesk::recipeview

namespace vesk::recipeview {
namespace {

// The first text object of exactly these words inside o.
std::shared_ptr<toolkit::Text> textOf(const toolkit::Object& o, const std::string& words) {
  // Looks at an object before its children, so the first match in drawing order wins. Neither o
  // nor a child below it may be null here, as the children are asked for without a test.
  if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o); t && t->text == words) return t;
  for (const auto& c : o->Children()) {
    if (auto t = textOf(c, words)) return t;
  }
  return nullptr;
}

// The two step headings of the row stand on one line in the window at every
// size, whether the file buttons fit beside the first or go under it; the
// status line stays under the words, clear of the buttons.
TEST_F(RecipeScreen, TheTwoStepHeadingsShareOneLineAtEverySize) {
  Screen s(nullptr, true);
  // The content is put into the window's frame, because the sizes in the cases are sizes of the
  // whole window and the frame takes its share of them.
  auto framed = shell::New({{"Recipe", s.view->Content(), "file-cog", "Make data", {}}},
                           shell::Brand{"Brinmoor", "v0.3.0", "fully offline", {}});
  screentest::Show(*app_, framed->Content());
  s.view->startFrom("version: \"0.1\"\n");
  s.work.RunAll();
  const i18n::Catalogue text = *i18n::English();
  // Takes the words from the catalogue by key, so a new wording of a heading does not break the
  // search.
  const auto left = textOf(s.view->Content(), text.T("recipe.heading.recipe"));
  const auto right = textOf(s.view->Content(), text.T("recipe.step.generate"));
  ASSERT_TRUE(left && right);
  auto& canvas = app_->window->GetCanvas();
  struct Case {
    const char* what;
    toolkit::Size size;
    bool beside;  // the file buttons on the heading's line
  };
  const Case cases[] = {
      {"least", kept::Least, false},
      {"1024x700", {1024, 700}, false},
      {"opening", kept::Opening, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_->window->Resize(c.size);
    app_->driver->Step();
    const auto l = canvas.AbsolutePositionOf(*left), r = canvas.AbsolutePositionOf(*right);
    const auto open = canvas.AbsolutePositionOf(*s.view->OpenButton());
    const auto status = canvas.AbsolutePositionOf(*s.view->FileName());
    ASSERT_TRUE(l && r && open && status);
    const float words_bottom = l->y + left->GetSize().height;
    // The buttons count as beside the heading when their top lies above the bottom of its words.
    // It is a fatal assertion because a case whose buttons stand elsewhere would no longer test
    // the layout it is named for.
    ASSERT_EQ(open->y < words_bottom, c.beside) << "the buttons stand elsewhere than this case is about";
    EXPECT_NEAR(l->y, r->y, 0.5f) << "the headings' words stand apart";
    EXPECT_NEAR(left->GetSize().height, right->GetSize().height, 0.5f);
    // The status line has to clear whichever reaches lower, the words or the buttons. With the
    // buttons beside the heading either may be the lower one; with the buttons below it is they
    // that count.
    EXPECT_GE(status->y, std::max(words_bottom, open->y + s.view->OpenButton()->GetSize().height) - 0.5f)
        << "the status line runs into the heading or its buttons";
    EXPECT_NEAR(status->x, l->x, theme::StepOf("tight")) << "the status line is not under the words";
  }
}

}  // namespace
}  // namespace vesk::recipeview

namespace vesk::recipeview {
namespace {

// The card of many preview tables shows whole lines and whole rows wherever
// it stops, moved by the wheel or the keys, tables made as they are first
// drawn included, at the least size and at 1024x700.
TEST_F(RecipeScreen, TheCardShowsWholeLinesWhereverItStops) {
  Screen s;
  screentest::Show(*app_, s.view->Content());
  s.judge.answers["w"] = manyTables(12);
  s.editor->Type("w");
  s.work.RunAll();
  const auto& card = s.view->CardScroll();
  auto& canvas = app_->window->GetCanvas();
  toolkit::RecordingSurface surface;
  for (const toolkit::Size size : {toolkit::Size{1000 - 220, 660}, toolkit::Size{1024 - 220, 700}}) {
    app_->window->Resize(size);
    ASSERT_TRUE(app_->window->Draw(surface));
    // Each size begins at the top. Within a size the moves are not reset: each starts where the
    // one before it stopped, so the card is also checked from places that a single move would not
    // reach.
    card->ScrollToOffset({0, 0});
    const auto key = [&](std::string_view name) {
      canvas.Focus(card);
      screentest::Key(canvas, name);
    };
    const auto wheel = [&](float dy) {
      const toolkit::Point at = *canvas.AbsolutePositionOf(*card);
      canvas.Wheel({at.x + 30, at.y + 30}, 0, dy);
    };
    struct Move {
      const char* what;
      std::function<void()> move;
    };
    // Mixes a fifth of a notch with six notches, and the line keys with the page keys. The small
    // turn is the hard case, as it would by itself leave the card standing in the middle of a
    // line.
    const Move moves[] = {
        {"a short wheel turn", [&] { wheel(-0.2f); }}, {"a long wheel turn", [&] { wheel(-6); }},
        {"Down", [&] { key("Down"); }},                {"Next", [&] { key("Next"); }},
        {"Next again", [&] { key("Next"); }},          {"Prior", [&] { key("Prior"); }},
        {"End", [&] { key("End"); }},                  {"Up", [&] { key("Up"); }},
    };
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(size.height));
      m.move();
      // Drawn twice: the first drawing makes the tables that came into view.
      ASSERT_TRUE(app_->window->Draw(surface));
      ASSERT_TRUE(app_->window->Draw(surface));
      // A card that showed nothing would have no cut lines either, so the check below needs some
      // height to look at.
      ASSERT_GT(card->ShownHeight(), 0);
      EXPECT_EQ(screentest::CutLines(*card), "");
    }
    // The moves end with End and then Up, which leaves the card near its bottom. An offset of 0
    // here would mean that the keys and the wheel had done nothing and that the lines were looked
    // at in one place.
    EXPECT_GT(card->Offset().y, 0) << "the card did not move";
  }
}

}  // namespace
}  // namespace vesk::recipeview
