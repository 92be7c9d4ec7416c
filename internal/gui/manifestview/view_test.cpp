/*
 * Exercises the results screen's presenter without a window, from the first empty screen through
 * opening a manifest and comparing a response to failures, filtering and choosing entries. Most
 * tests go through Bench, which gives the view files held in memory, a fake dialog, a fake
 * clipboard and a recorder of widget requests. A reading started on the view only waits in the
 * fake background work until the test runs it, so a test can look at the screen during a reading
 * or let an older answer arrive late. A manifest is opened before a response, because the response
 * is compared against it. The remaining tests call the free helpers directly with tables of inputs
 * and expected results.
 */
#include "internal/gui/manifestview/view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/app/verify/verify.h"
#include "internal/gui/manifestview/fixtures_test.h"
#include "internal/gui/screentest/screentest.h"


// An apostrophe inside a quoted word of the shown command line: PowerShell
// doubles it on Windows, a POSIX shell closes the quote around an escaped one.
#ifdef _WIN32
#define QUOTED_APOSTROPHE "''"
#else
// The doubled backslash is one character in the compiled string, so a file named it's.json is
// expected as '/data/it'\''s.json' in a POSIX shell.
#define QUOTED_APOSTROPHE "'\\''"
#endif
namespace vesk::manifestview {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using fixtures::English;
using fixtures::Files;
using fixtures::Replies;

// Builds one customer entry whose ID comes from its row, field and applied state, so two entries
// alike in all three would share an ID. An applied entry carries a value before and after that
// differ in the last digit, 9 to 8; one not applied carries a failure kind and reason instead.
manifest::Defect Entry(int64_t row, bool applied = true, std::string field = "pesel") {
  manifest::Defect d;
  d.ID = "customer-" + std::to_string(row) + "-" + field + (applied ? "" : "-not");
  d.Location.Entity = "customer";
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  d.Mutator = "L3.checksum.off_by_one";
  d.Layer = "L3";
  d.Applied = applied;
  if (applied) {
    d.ValueBefore = "44051401359";
    d.HasValueBefore = true;
    d.ValueAfter = "44051401358";
    d.HasValueAfter = true;
  } else {
    d.FailureKind = manifest::FailureKind("unimplemented");
    d.FailureReason = "the catalog has no such damage yet";
  }
  // Each entry expects a rejection, so in these tests a reply of "rejected" agrees and "accepted"
  // counts as a disagreement.
  d.Expectation = "rejection";
  d.Confidence = "hard";
  d.Rationale = "a reason";
  return d;
}

// Wraps entries in a run whose counts fit them. The rows argument is both the run's total and the
// customer table's size, and tests that reckon unanswered rows depend on its default of 200.
manifest::Manifest Made(std::vector<manifest::Defect> defects, std::string seed = "7", int64_t rows = 200) {
  manifest::Run run;
  run.GeneratedAt = "2025-01-01T00:00:00Z";
  run.Seed = std::move(seed);
  run.Locale = "pl-PL";
  run.CatalogVersion = "0.1";
  run.Recipe = "shop";
  run.RowsTotal = rows;
  run.Entities = {{"customer", rows}};
  std::set<int64_t> changed;
  for (const auto& d : defects) {
    // The set counts a row once however many applied entries it has. Rows 3 and 5 applied and row
    // 9 not applied give RowsMutated 2. This has to happen before the entries are moved away
    // below.
    if (d.Applied) changed.insert(d.Location.Row);
  }
  run.RowsMutated = static_cast<int64_t>(changed.size());
  auto [m, problems] = manifest::New("0.2", std::move(run), std::move(defects));
  // The first problem is read only when the check fails, so front() is not called on an empty
  // list. The check does not stop the test: the manifest is returned either way.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return m;
}

// What the presenter asked of the widgets.
struct Recorded : Surface {
  // Requests are kept as text in the order they came, so a test can check both what was asked and
  // its sequence. Tests clear the list just before the step they examine.
  std::vector<std::string> calls;
  void SelectCell(int p, int c) override { calls.push_back("select " + std::to_string(p) + "," + std::to_string(c)); }
  void Unselect() override { calls.push_back("unselect"); }
  void ScrollToCell(int p, int c) override {
    calls.push_back("scroll " + std::to_string(p) + "," + std::to_string(c));
  }
  void ScrollTableTop() override { calls.push_back("top"); }
  void RefreshTable() override { calls.push_back("refresh"); }
  void RedrawCell(int p, int c) override { calls.push_back("cell " + std::to_string(p) + "," + std::to_string(c)); }
  void DetailTop() override { calls.push_back("detail top"); }
  void ConfirmCopy() override { calls.push_back("confirm"); }
};

using Picker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;

// One view with everything it talks to. The view gets plain pointers to the clipboard and the
// face, so both are declared before it and outlast the bench's hold on it. The change callback
// captures this, so a bench has to stay where it was built.
struct Bench {
  Files files;
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<Picker> picker = std::make_shared<Picker>();
  Recorded face;
  std::shared_ptr<View> view;
  std::vector<unsigned> told;

  Bench() {
    // The manifest most tests use: entries 0 and 1 are applied on rows 3 and 5, entry 2 is not
    // applied on row 9. Positions, counts and filter orders throughout the tests follow from this
    // arrangement.
    files.manifests["/data/run/expectation-manifest.json"] = Made({Entry(3), Entry(5), Entry(9, false)});
    files.manifests["/data/other.json"] = Made({Entry(4)}, "11");
    files.manifests["/data/none.json"] = Made({});
    // Row 5 is accepted although a rejection was expected, which gives exactly one disagreement;
    // all.json answers the same two rows and agrees on both.
    files.responses["/data/resp.json"] = Replies({{3, "rejected"}, {5, "accepted"}});
    files.responses["/data/all.json"] = Replies({{3, "rejected"}, {5, "rejected"}});
    // These replies name the table "orders", which the manifest does not list, so the file reads
    // as a response but cannot be compared.
    files.responses["/data/wrong.json"] = Replies({{3, "rejected"}}, "orders");
    // The face and the change callback are attached only after the view exists, so told and the
    // recorded calls hold nothing from its construction.
    view = NewView(English(), picker, files.Read(), work.Read(), &clipboard);
    view->Face = &face;
    view->Changed = [this](unsigned c) { told.push_back(c); };
  }
  // Starts the reading and runs all waiting work, so the answer has reached the screen on return.
  // Tests that need the state during a reading call ReadManifest themselves.
  void Open(const std::string& path) {
    view->ReadManifest(path);
    work.RunAll();
  }
  // Used after Open, since the reading compares against the manifest open at that time.
  void Respond(const std::string& path) {
    view->ReadResponse(path);
    work.RunAll();
  }
  std::string BlocksText() const {
    std::string out;
    for (const auto& b : view->Blocks()) out += b.Words + b.Said.Text + b.Rest + "|";
    return out;
  }
};

// Has to stay the same path as the key under which Bench stores its three-entry manifest.
const char* kManifest = "/data/run/expectation-manifest.json";

// Everything on screen that shows a manifest: none of it may stay when no
// manifest is open.
void ExpectNothingOfAManifest(const View& v) {
  // The manifest step's own facts, the card and the foot are not checked here, because they differ
  // between the two uses: a plain sentence at the start, a failure after a manifest that could not
  // be read.
  EXPECT_FALSE(v.HasPromise());
  EXPECT_FALSE(v.HasResponse());
  EXPECT_FALSE(v.RespondEnabled());
  EXPECT_EQ(v.TallyNow().Legend, English().T("manifest.legend.mark"));
  EXPECT_THAT(v.TallyNow().Parts, IsEmpty());
  EXPECT_EQ(v.AreaNow(), Area::Guide);
  EXPECT_FALSE(v.TableBuilt());
  EXPECT_FALSE(v.FilterShown());
  EXPECT_THAT(v.FilterLabels(), IsEmpty());
  EXPECT_FALSE(v.CommandNow().Shown);
  EXPECT_EQ(v.CommandNow().Line, "");
  // The model is checked beside the visible parts, so rows left over from a closed manifest are
  // caught even when no table shows them.
  EXPECT_TRUE(v.Model().Rows.empty());
  EXPECT_EQ(v.ManifestPath(), "");
  EXPECT_EQ(v.ResponseFacts().Words, English().T("manifest.response.wait"));
}

// The foot is hidden although the entry card is the current one: which card is chosen and whether
// it is shown are separate states.
TEST(ResultsView, StartsWithNothingOpen) {
  Bench b;
  const View& v = *b.view;
  ExpectNothingOfAManifest(v);
  EXPECT_TRUE(v.OpenEnabled());
  EXPECT_EQ(v.ManifestFacts().Form, Facts::Short);
  EXPECT_EQ(v.ManifestFacts().Words, "No manifest is open yet.");
  EXPECT_EQ(v.ResponseFacts().Words, "Needs a manifest first.");
  EXPECT_FALSE(v.FootShown());
  EXPECT_EQ(v.Showing(), cardEntry);
  ASSERT_EQ(v.Blocks().size(), 1u);
  EXPECT_EQ(v.Blocks()[0].Words, English().T("manifest.detail.wait"));
}

// Follows one opening through its three states: the dialog asked, the file being read, and the
// manifest shown.
TEST(ResultsView, ChoosingAManifestReadsItInTheBackground) {
  Bench b;
  b.view->ChooseManifest();
  ASSERT_EQ(b.picker->Asks().size(), 1u);
  const pick::Ask& ask = b.picker->Asks()[0];
  EXPECT_EQ(ask.Kind, pick::Kind::File);
  EXPECT_EQ(ask.Title, "Open a manifest");
  ASSERT_EQ(ask.Sorts.size(), 1u);
  EXPECT_THAT(ask.Sorts[0].Patterns, ElementsAre("*.json"));
  EXPECT_EQ(ask.In, "");

  // A second dialog is refused while one is open.
  b.view->ChooseResponse();
  EXPECT_EQ(b.picker->Asks().size(), 1u);

  b.picker->Choose(kManifest);
  const View& v = *b.view;
  // The work has been queued but not run, so this is the screen during the reading: both step
  // buttons are off, the band names the new file and nothing counts as open yet.
  EXPECT_EQ(v.Reading(), kManifest);
  EXPECT_FALSE(v.OpenEnabled());
  EXPECT_FALSE(v.RespondEnabled());
  EXPECT_EQ(v.ManifestFacts().File, "expectation-manifest.json");
  EXPECT_EQ(v.ManifestFacts().Words, "reading");
  ASSERT_EQ(v.Blocks().size(), 1u);
  EXPECT_EQ(v.Blocks()[0].Words, English().T("manifest.reading"));
  EXPECT_FALSE(v.HasPromise());

  b.work.RunAll();
  EXPECT_TRUE(v.HasPromise());
  EXPECT_EQ(v.Reading(), "");
  EXPECT_TRUE(v.OpenEnabled());
  EXPECT_TRUE(v.RespondEnabled());
  EXPECT_EQ(v.Opened(), 1);
  // The number of entries includes the one that was not applied, so it is 3 and not 2.
  EXPECT_EQ(v.ManifestFacts(), (Facts{Facts::Named, "expectation-manifest.json", "3 entries · seed 7 · pl-PL",
                                      "text.secondary", "", "", "", false}));
  EXPECT_EQ(v.ResponseFacts().Words, "A JSON file your own test writes about each row.");
  EXPECT_TRUE(v.ResponseFacts().FormatButton);
  EXPECT_EQ(v.AreaNow(), Area::Table);
  EXPECT_EQ(v.TableRows(), 3);
  EXPECT_TRUE(v.FootShown());
  // Opening a manifest chooses no entry, so the card asks for one.
  EXPECT_EQ(v.Blocks()[0].Words, English().T("manifest.detail.select"));
  // The last change drew every part, in the screen's order.
  ASSERT_FALSE(b.told.empty());
  // All seven bits together, 127. A part added to Change that is also redrawn on opening has to be
  // added here, since the comparison is exact.
  EXPECT_EQ(b.told.back(), View::Band | View::TallyOf | View::Filter | View::Entries | View::Card |
                               View::CommandOf | View::Foot);
}

TEST(ResultsView, CancellingEitherDialogChangesNothing) {
  Bench b;
  b.view->ChooseManifest();
  b.picker->Cancel();
  EXPECT_EQ(b.work.Waiting(), 0u);
  ExpectNothingOfAManifest(*b.view);
  b.Open(kManifest);
  // The count is taken before the dialog opens, so neither asking nor cancelling may announce a
  // change.
  auto told = b.told.size();
  b.view->ChooseResponse();
  EXPECT_EQ(b.picker->Asks().back().Title, "Open the response of your application");
  b.picker->Cancel();
  EXPECT_EQ(b.work.Waiting(), 0u);
  EXPECT_EQ(b.told.size(), told);
  EXPECT_FALSE(b.view->HasResponse());
}

TEST(ResultsView, TheBandTellsWhatIsOpen) {
  Bench b;
  b.Open("/data/other.json");
  // A single entry takes the singular form, and the seed shows that the words come from this
  // manifest and not from a fixed text.
  EXPECT_EQ(b.view->ManifestFacts().Words, "1 entry · seed 11 · pl-PL");
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  const View& v = *b.view;
  EXPECT_TRUE(v.HasResponse());
  EXPECT_EQ(v.Answered(), 2);
  EXPECT_EQ(v.ResponseFacts().File, "resp.json");
  EXPECT_EQ(v.ResponseFacts().Words, "2 of 200 rows answered");
  // Row 5 was accepted though it should have been rejected; nothing unanswered
  // among the damaged rows, but the other 198 rows were never answered.
  EXPECT_EQ(v.ResponseFacts().VerdictIcon, "circle-alert");
  // The run has 200 rows and the response answers 2, which leaves 198. This takes the verdict's
  // place ahead of the one disagreement that the same pair of files gives in the tally.
  EXPECT_EQ(v.ResponseFacts().VerdictWords, "198 never answered");
  EXPECT_EQ(v.ResponseFacts().VerdictInk, "state.danger");
  EXPECT_FALSE(v.ResponseFacts().FormatButton);
}

TEST(ResultsView, AResponseAnsweringEveryRowAndAgreeingSaysSo) {
  Bench b;
  // The run is made only two rows long so that two replies answer all of it. With the default of
  // 200 rows the verdict would be about rows never answered.
  manifest::Manifest small = Made({Entry(1), Entry(2)}, "7", 2);
  b.files.manifests["/data/small.json"] = small;
  b.files.responses["/data/ok.json"] = Replies({{1, "rejected"}, {2, "rejected"}});
  b.Open("/data/small.json");
  b.Respond("/data/ok.json");
  EXPECT_EQ(b.view->ResponseFacts().VerdictIcon, "check");
  EXPECT_EQ(b.view->ResponseFacts().VerdictWords, "no disagreement");
  EXPECT_EQ(b.view->ResponseFacts().VerdictInk, "state.success");
  // A count of zero disagreements stays in the quiet ink; the danger ink appears only with a count
  // above zero, as the tally test shows.
  EXPECT_EQ(b.view->TallyNow().Parts,
            (std::vector<tallyPart>{{"2 of 2 compared", "text.secondary"},
                                    {"0 disagree", "text.secondary"},
                                    {"0 not settled", "text.secondary"}}));
}

TEST(ResultsView, TheTallyInItsThreeForms) {
  const auto& text = English();
  manifest::Manifest none = Made({});
  manifest::Manifest one = Made({Entry(3), Entry(9, false)});
  Screen empty;
  struct Case {
    const char* name;
    bool hasPromise;
    const manifest::Manifest* m;
    std::vector<tallyPart> parts;
  };
  // Both cases have a manifest and no response. With one entry applied and one not, the pieces are
  // 2 ordered, 1 applied and 1 not applied, and only a count above zero turns the last piece to
  // the warning ink.
  std::vector<Case> cases = {
      {"no defects", true, &none,
       {{"0 ordered", "text.secondary"}, {"0 applied", "text.secondary"}, {"0 not applied", "text.secondary"}}},
      {"one not applied", true, &one,
       {{"2 ordered", "text.secondary"}, {"1 applied", "text.secondary"}, {"1 not applied", "state.warning"}}},
  };
  for (const auto& c : cases) {
    Tally t = Tallied(text, c.hasPromise, false, *c.m, empty);
    EXPECT_EQ(t.Legend, "") << c.name;
    EXPECT_EQ(t.Parts, c.parts) << c.name;
  }
  // A manifest has to be passed even here, but with hasPromise false it adds no pieces and only
  // the legend is filled.
  Tally legend = Tallied(text, false, false, none, empty);
  EXPECT_EQ(legend.Legend, "~ marks an expectation that depends on the rules of your application");
  EXPECT_THAT(legend.Parts, IsEmpty());

  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  // Rows 3 and 5 are compared out of three entries, and the acceptance of row 5 is the one
  // disagreement.
  EXPECT_EQ(b.view->TallyNow().Parts, (std::vector<tallyPart>{{"2 of 3 compared", "text.secondary"},
                                                               {"1 disagree", "state.danger"},
                                                               {"0 not settled", "text.secondary"}}));
}

TEST(ResultsView, TheVerifyLine) {
  const auto& text = English();
  struct Case {
    std::string manifest, response;
    bool has;
    std::string line;
  };
  // A path is quoted only when it needs it: the space and the apostrophe bring quotes, the plain
  // paths stay bare. An empty path falls back to the example name, for the response even when one
  // is said to be open.
  std::vector<Case> cases = {
      {"/data/m.json", "", false, "vesk verify /data/m.json your-response.json"},
      {"", "", false, "vesk verify expectation-manifest.json your-response.json"},
      {"/data/my runs/m.json", "/data/r.json", true, "vesk verify '/data/my runs/m.json' /data/r.json"},
      {"/data/m.json", "/data/it's.json", true, "vesk verify /data/m.json '/data/it" QUOTED_APOSTROPHE "s.json'"},
      // A response path not known keeps the example name.
      {"/data/m.json", "", true, "vesk verify /data/m.json your-response.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyLine(text, c.manifest, c.response, c.has), c.line) << c.manifest;
}

TEST(ResultsView, CopyIsOfferedOnlyOnceARealResponseIsCompared) {
  Bench b;
  EXPECT_FALSE(b.view->CommandNow().Shown);
  b.Open(kManifest);
  Command c = b.view->CommandNow();
  EXPECT_TRUE(c.Shown);
  EXPECT_EQ(c.Line, "vesk verify /data/run/expectation-manifest.json your-response.json");
  EXPECT_FALSE(c.Copy);
  EXPECT_TRUE(c.Note);
  // The earlier check shows Copy off, and this call shows that the method itself refuses too, so a
  // shortcut that bypasses the button copies nothing.
  b.view->CopyCommand();  // refused while the line names the example
  EXPECT_THAT(b.clipboard.Put(), IsEmpty());

  b.Respond("/data/resp.json");
  c = b.view->CommandNow();
  EXPECT_EQ(c.Line, "vesk verify /data/run/expectation-manifest.json /data/resp.json");
  EXPECT_TRUE(c.Copy);
  EXPECT_FALSE(c.Note);
  b.view->CopyCommand();
  // Exactly one line was put, so the refused attempt above left nothing behind.
  EXPECT_THAT(b.clipboard.Put(), ElementsAre(c.Line));
  EXPECT_EQ(b.face.calls.back(), "confirm");

  // Another manifest forgets the response: back to the example name.
  b.Open("/data/other.json");
  EXPECT_EQ(b.view->CommandNow().Line, "vesk verify /data/other.json your-response.json");
  EXPECT_FALSE(b.view->CommandNow().Copy);
}

TEST(ResultsView, WithoutAClipboardCopyDoesNothing) {
  Files files;
  files.manifests["/m.json"] = Made({Entry(3)});
  files.responses["/r.json"] = Replies({{3, "rejected"}});
  screentest::FakeWork work;
  Recorded face;
  auto view = NewView(English(), std::make_shared<Picker>(), files.Read(), work.Read(), nullptr);
  view->Face = &face;
  view->ReadManifest("/m.json");
  work.RunAll();
  view->ReadResponse("/r.json");
  work.RunAll();
  // Copy has to be on at this point, otherwise the missing confirmation below would prove nothing
  // about the missing clipboard.
  ASSERT_TRUE(view->CommandNow().Copy);
  view->CopyCommand();
  EXPECT_THAT(face.calls, ::testing::Not(::testing::Contains("confirm")));
}

// Two manifest readings overlap. Asked counts both, while Opened rises only for the one that
// reaches the screen, so it ends at 1.
TEST(ResultsView, OnlyTheNewestReadingChangesTheScreen) {
  Bench b;
  b.view->ReadManifest(kManifest);
  b.view->ReadManifest("/data/other.json");
  EXPECT_EQ(b.view->Asked(), 2);
  // The first reading answers late: nothing changes.
  ASSERT_TRUE(b.work.RunNext());
  EXPECT_FALSE(b.view->HasPromise());
  EXPECT_EQ(b.view->Reading(), "/data/other.json");
  EXPECT_FALSE(b.view->OpenEnabled());
  EXPECT_EQ(b.view->ManifestFacts().Words, "reading");
  ASSERT_TRUE(b.work.RunNext());
  EXPECT_EQ(b.view->ManifestPath(), "/data/other.json");
  EXPECT_EQ(b.view->Opened(), 1);
}

TEST(ResultsView, AStaleCrashChangesNothing) {
  Bench b;
  b.Open(kManifest);
  // A path in this set makes its reader crash instead of returning a failure.
  b.files.crashing.insert("/data/broken.json");
  b.view->ReadManifest("/data/broken.json");
  b.view->ReadResponse("/data/resp.json");
  ASSERT_TRUE(b.work.RunNext());  // the crash of the older reading
  EXPECT_FALSE(b.view->Unread().has_value());
  EXPECT_EQ(b.view->Reading(), "/data/resp.json");
  EXPECT_NE(b.view->Showing(), cardUnread);
  EXPECT_TRUE(b.view->HasPromise());
  // The response is still compared with the manifest opened at the start, which shows that the
  // dropped crash neither closed it nor ended the newer reading.
  b.work.RunAll();
  EXPECT_TRUE(b.view->HasResponse());
}

// A crash while reading says nothing about the file, so the manifest already open stays and only
// the failure is shown. An ordinary failure to read closes the old manifest, as the next test
// shows.
TEST(ResultsView, ACrashKeepsTheOpenManifest) {
  Bench b;
  b.Open(kManifest);
  b.files.crashing.insert("/data/broken.json");
  b.Open("/data/broken.json");
  const View& v = *b.view;
  EXPECT_TRUE(v.HasPromise());
  EXPECT_TRUE(v.RespondEnabled());
  EXPECT_EQ(v.ManifestPath(), kManifest);
  EXPECT_EQ(v.Showing(), cardUnread);
  ASSERT_TRUE(v.Unread().has_value());
  EXPECT_EQ(v.ManifestFacts().Form, Facts::Failure);
  EXPECT_EQ(v.ManifestFacts().File, "broken.json");
  EXPECT_THAT(v.ManifestFacts().Words, HasSubstr("could not be read: internal defect"));
  EXPECT_EQ(v.AreaNow(), Area::Table);
}

TEST(ResultsView, AFailedReadAfterAGoodOneLeavesNothingOfTheOldManifest) {
  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  // A chosen entry and a compared response are set up first, so that there is something of every
  // kind to be cleared.
  b.view->Selected(1, 0);
  int made = b.view->TableMade();
  b.Open("/data/missing.json");
  const View& v = *b.view;
  ExpectNothingOfAManifest(v);
  // TableMade is compared for a difference and not for an exact step, since all the face needs is
  // that the number changed when the table has to be rebuilt.
  EXPECT_NE(v.TableMade(), made);
  EXPECT_FALSE(v.HasSelected());
  EXPECT_EQ(v.ManifestFacts().Form, Facts::Failure);
  EXPECT_EQ(v.ManifestFacts().File, "missing.json");
  // The band already shows the file's name, so the path at the start of the sentence becomes "it".
  // The card below keeps the full path and closes the sentence with a period.
  EXPECT_EQ(v.ManifestFacts().Words,
            "could not be read: it is not a manifest. Choose the manifest a run wrote");
  EXPECT_EQ(v.Showing(), cardUnread);
  EXPECT_TRUE(v.FootShown());
  EXPECT_EQ(v.HeadingNow().Title, "Why the file could not be read");
  ASSERT_EQ(v.Blocks().size(), 1u);
  EXPECT_EQ(v.Blocks()[0].Form, Block::Told);
  EXPECT_EQ(v.Blocks()[0].Said.Text,
            "This file could not be read as a manifest: /data/missing.json is not a manifest. Choose the manifest a "
            "run wrote.");
  EXPECT_EQ(v.Blocks()[0].Said.Color, "state.danger");
  // A response is refused while nothing is open.
  b.view->ChooseResponse();
  b.picker->Choose("/data/resp.json");
  // No work may be queued, so the chosen file is not even read.
  EXPECT_EQ(b.work.Waiting(), 0u);
}

TEST(ResultsView, AFailedResponseLeavesTheEarlierResults) {
  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  // A copy is taken because TallyNow returns a reference to the view's own tally, which would
  // otherwise be compared with itself.
  Tally before = b.view->TallyNow();
  b.Respond("/data/wrong.json");  // rows of a table the manifest does not list
  const View& v = *b.view;
  EXPECT_TRUE(v.HasResponse());
  EXPECT_EQ(v.ResponsePath(), "/data/resp.json");
  EXPECT_EQ(v.TallyNow(), before);
  EXPECT_EQ(v.ResponseFacts().Form, Facts::Failure);
  EXPECT_EQ(v.ResponseFacts().File, "wrong.json");
  // The format button had gone once resp.json was compared and comes back beside the failure,
  // although the earlier results stay open.
  EXPECT_TRUE(v.ResponseFacts().FormatButton);
  EXPECT_THAT(v.ResponseFacts().Words, HasSubstr("could not be read: the response record cannot be put beside"));
  // The failure belongs to the response step alone; the manifest step keeps its file and facts.
  EXPECT_EQ(v.ManifestFacts().Form, Facts::Named);
  EXPECT_THAT(v.Blocks()[0].Said.Text, HasSubstr("This file could not be used as the response of your application: "));
}

// A response opened after another takes the model over in place: every
// answer the first gave goes, and the model is the one built with the second.
TEST(ResultsView, AResponseAfterAnotherLeavesTheModelBuiltWithTheSecond) {
  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  // The first response has to leave a disagreement, or a leftover answer could not be told from a
  // fresh model.
  ASSERT_EQ(b.view->Model().Disagreed, 1);  // row 5 accepted a rejection
  b.Respond("/data/all.json");
  const View& v = *b.view;
  ASSERT_TRUE(v.HasResponse());
  const manifest::Manifest& promised = b.files.manifests[kManifest];
  // The expected model is built from nothing with the second response only, so anything the view
  // carries over from the first shows up as a difference.
  auto report = verify::Compare(promised, b.files.responses["/data/all.json"]);
  ASSERT_TRUE(report);
  const Comparison with{b.files.responses["/data/all.json"], std::move(*report)};
  const Screen want = Build(English(), promised, &with);
  const Screen& got = v.Model();
  // The sizes have to match before the loop, which indexes both lists by the same number.
  ASSERT_EQ(got.Rows.size(), want.Rows.size());
  for (size_t i = 0; i < want.Rows.size(); ++i) {
    EXPECT_EQ(got.Rows[i].Cells(), want.Rows[i].Cells()) << i;
    EXPECT_EQ(got.Rows[i].Detail(), want.Rows[i].Detail()) << i;
    EXPECT_EQ(got.Rows[i].Trouble, want.Rows[i].Trouble) << i;
  }
  EXPECT_EQ(got.Disagreed, 0);
  EXPECT_EQ(got.Agreed, want.Agreed);
  EXPECT_EQ(got.Compared, want.Compared);
  EXPECT_EQ(got.Unsettled, want.Unsettled);
  EXPECT_EQ(got.Unanswered, want.Unanswered);
  EXPECT_EQ(v.Answered(), 2);
  EXPECT_EQ(v.TallyNow(), Tallied(English(), true, true, promised, want));
}

// The band's one line after the file's name: the sentence's path is not
// said again, its lines and runs of blanks become single spaces.
TEST(ResultsView, TheFailureLineDoesNotNameTheFileAgain) {
  struct Case {
    const char* says;
    const char* path;
    const char* words;
  };
  // The path is replaced only where it stands as a whole: r.json.part merely begins with r.json
  // and is left alone. A path at the start becomes "it", one further on is dropped with its blank,
  // and an empty path changes nothing. The line break and two blanks before "row 3" shrink to one
  // space.
  const Case cases[] = {
      {"/d/r.json is written to version 9.0", "/d/r.json", "it is written to version 9.0"},
      {"cannot read the manifest /d/m.json: open: no such file", "/d/m.json", "cannot read the manifest: open: no such file"},
      {"C:\\out\\r.json cannot be compared:\n  row 3 is answered twice", "C:\\out\\r.json",
       "it cannot be compared: row 3 is answered twice"},
      {"/d/r.json.part is not a record", "/d/r.json", "/d/r.json.part is not a record"},
      {"the dialog broke", "", "the dialog broke"},
      {"internal defect: the run stopped", "/d/r.json", "internal defect: the run stopped"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureWords(c.says, c.path), c.words) << c.says;
}

// The dialog failed before any file was chosen, so the band has no name to show. The foot still
// opens, though no manifest is open, because the card has to explain the failure.
TEST(ResultsView, ADialogFailureNamesNoFile) {
  Bench b;
  b.view->ChooseManifest();
  b.picker->Fail(fault::New(fault::Kind::Runtime, "the dialog broke"));
  EXPECT_EQ(b.view->ManifestFacts().Form, Facts::Failure);
  EXPECT_EQ(b.view->ManifestFacts().File, "");
  EXPECT_EQ(b.view->Showing(), cardUnread);
  EXPECT_TRUE(b.view->FootShown());
}

TEST(ResultsView, AnotherManifestForgetsTheResponse) {
  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  b.view->Toggle(cardUnanswered);
  EXPECT_EQ(b.view->Showing(), cardUnanswered);
  // A response still on its way when another manifest is shown is dropped.
  b.view->ReadResponse("/data/all.json");
  ASSERT_TRUE(b.work.Finish());
  b.view->ReadManifest("/data/other.json");
  b.work.RunAll();
  const View& v = *b.view;
  EXPECT_FALSE(v.HasResponse());
  EXPECT_EQ(v.ResponsePath(), "");
  EXPECT_EQ(v.ResponseFacts().Words, "A JSON file your own test writes about each row.");
  // The card of unanswered rows was open, but without a response it has nothing to list, so the
  // card returns to the entry.
  EXPECT_EQ(v.Showing(), cardEntry);
  EXPECT_EQ(v.ManifestPath(), "/data/other.json");
}

TEST(ResultsView, TheCardButtonsToggle) {
  Bench b;
  b.Open(kManifest);
  // An entry is chosen first, so that going back shows its heading block and not the sentence
  // asking for a choice.
  b.view->Selected(0, 0);
  b.view->Toggle(cardRun);
  EXPECT_EQ(b.view->Showing(), cardRun);
  EXPECT_EQ(b.view->HeadingNow().Run, "Back to the entry");
  b.view->Toggle(cardRun);
  EXPECT_EQ(b.view->Showing(), cardEntry);
  EXPECT_EQ(b.view->HeadingNow().Run, "About this run");
  EXPECT_EQ(b.view->Blocks()[0].Form, Block::Heading);

  // A failure while the format card shows switches to the failure; the next
  // reading to the entry.
  b.view->Toggle(cardFormat);
  b.Open("/data/missing.json");
  EXPECT_EQ(b.view->Showing(), cardUnread);
  b.view->ReadManifest(kManifest);
  // Checked before the queued work runs: the failure card gives way as soon as a new reading
  // starts, not when it answers.
  EXPECT_EQ(b.view->Showing(), cardEntry);
}

// A card stays only while something on screen can close it: the format
// card's button leaves the band once a response is compared, and the card
// goes back to the entry then; where the button stays, so does the card.
TEST(ResultsView, TheFormatCardLeavesWithItsButton) {
  struct Case {
    const char* what;
    std::string response;
    cardShows after;
  };
  const std::vector<Case> cases = {
      {"a response compared", "/data/resp.json", cardEntry},
      {"a response that fails, beside which the button stays", "/data/missing.json", cardUnread},
  };
  for (const auto& c : cases) {
    // Each case gets its own bench, so the card left by one cannot decide the next.
    Bench b;
    b.Open(kManifest);
    b.view->Toggle(cardFormat);
    ASSERT_EQ(b.view->Showing(), cardFormat);
    b.Respond(c.response);
    EXPECT_EQ(b.view->Showing(), c.after) << c.what;
  }
}

TEST(ResultsView, ChoosingAnEntryReadsItOut) {
  Bench b;
  b.Open(kManifest);
  b.face.calls.clear();
  b.view->Selected(1, 2);
  EXPECT_TRUE(b.view->HasSelected());
  EXPECT_EQ(b.view->SelectedEntry(), 1);
  // A first choice has no earlier cell to redraw, and since the table itself made the selection,
  // the view does not ask it to select again.
  EXPECT_THAT(b.face.calls, ElementsAre("cell 1,2"));
  ASSERT_GE(b.view->Blocks().size(), 2u);
  EXPECT_EQ(b.view->Blocks()[0].Words, "L3.checksum.off_by_one");
  // The entry's number counts from one, so position 1 reads as entry 2 of 3.
  EXPECT_EQ(b.view->Blocks()[0].Rest, " · customer   row 5   pesel · entry 2 of 3");

  // The same cell again changes nothing.
  auto told = b.told.size();
  b.view->Selected(1, 2);
  EXPECT_EQ(b.told.size(), told);

  // Another card open: the same cell brings the entry back, scrolled to its top.
  b.view->Toggle(cardRun);
  b.face.calls.clear();
  b.view->Selected(1, 2);
  EXPECT_EQ(b.view->Showing(), cardEntry);
  EXPECT_THAT(b.face.calls, ::testing::Contains("detail top"));

  // Moving elsewhere redraws the old cell and the new one.
  b.face.calls.clear();
  b.view->Highlighted(2, 2);
  // When the keyboard moves, the view asks the table to select the new cell. Then the old cell is
  // redrawn to lose its emphasis and the new one to gain it.
  EXPECT_THAT(b.face.calls, ElementsAre("select 2,2", "cell 1,2", "cell 2,2"));
  EXPECT_EQ(b.view->SelectedEntry(), 2);
  // A position outside the listing is ignored.
  b.view->Selected(7, 0);
  EXPECT_EQ(b.view->SelectedEntry(), 2);
}

TEST(ResultsView, OnlyTheHighlightedCellIsEmphasisedWhileTheTableHasTheKeyboard) {
  Bench b;
  b.Open(kManifest);
  b.view->Selected(1, 3);
  // The cell is highlighted, yet without the keyboard in the table it is not emphasised.
  EXPECT_FALSE(b.view->Emphasised(1, 3));
  b.view->TableFocus(true);
  // All twelve cells are checked, so emphasis on the whole row or column would fail as well.
  for (int p = 0; p < 3; ++p) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(b.view->Emphasised(p, c), p == 1 && c == 3) << p << "," << c;
  }
  b.view->TableFocus(false);
  EXPECT_FALSE(b.view->Emphasised(1, 3));
}

TEST(ResultsView, TheCellsAndHeaders) {
  Bench b;
  b.Open(kManifest);
  const View& v = *b.view;
  EXPECT_EQ(v.HeaderText(0), "Damage");
  EXPECT_EQ(v.HeaderText(3), "Outcome");
  // The table has four columns, 0 to 3. A column past them gives an empty heading, and a position
  // past the last row gives an empty cell further down.
  EXPECT_EQ(v.HeaderText(4), "");
  EXPECT_EQ(v.Cell(0, 0).Text, "L3.checksum.off_by_one");
  EXPECT_EQ(v.Cell(0, 1).Color, "text.secondary");
  EXPECT_EQ(v.Cell(2, 3).Text, "not built yet");
  EXPECT_EQ(v.Cell(2, 3).Color, "state.warning");
  EXPECT_EQ(v.Cell(3, 0).Text, "");
  b.Respond("/data/resp.json");
  EXPECT_EQ(v.Cell(1, 3).Text, "accepted");
  EXPECT_EQ(v.Cell(1, 3).Color, "state.danger");
}

TEST(ResultsView, AManifestWithoutEntriesShowsAnEmptyTable) {
  Bench b;
  b.Open("/data/none.json");
  // A manifest with no entries still gets the table. The nothing-listed card appears when a filter
  // leaves nothing, as the filter tests show.
  EXPECT_EQ(b.view->AreaNow(), Area::Table);
  EXPECT_EQ(b.view->TableRows(), 0);
}


TEST(ResultsFilter, TheChoicesOfferedAndTheirCounts) {
  Bench b;
  b.Open(kManifest);
  EXPECT_THAT(b.view->FilterLabels(), ElementsAre("All entries", "Problems first", "Not applied (1)"));
  EXPECT_EQ(b.view->FilterChosen(), "All entries");
  b.Respond("/data/resp.json");
  // The two choices about answers appear only with a response, and they are offered even at a
  // count of zero.
  EXPECT_THAT(b.view->FilterLabels(),
              ElementsAre("All entries", "Problems first", "Disagree (1)", "Not settled (0)", "Not applied (1)"));
}

TEST(ResultsFilter, AChoiceNoLongerOfferedFallsBackToAllEntries) {
  Bench b;
  b.Open(kManifest);
  b.view->ShowOnly(ShowNotSettled);  // not offered without a response
  EXPECT_EQ(b.view->Chosen(), ShowAll);
  b.Respond("/data/resp.json");
  // The picked text has to be the whole label, count included, because the face hands back the
  // label it was given.
  b.view->FilterPicked("Not settled (0)");
  EXPECT_EQ(b.view->Chosen(), ShowNotSettled);
  EXPECT_EQ(b.view->AreaNow(), Area::NothingListed);
  EXPECT_THAT(b.view->NothingListed(),
              ElementsAre("Every answer could be compared with what the manifest expects.",
                          "Choose All entries under Show to see every entry."));
  b.Open("/data/other.json");
  // The new manifest forgets the response, so Not settled is no longer offered and the choice
  // falls back; otherwise the list would stay empty under a filter the chooser does not show.
  EXPECT_EQ(b.view->Chosen(), ShowAll);
  EXPECT_EQ(b.view->FilterChosen(), "All entries");
  EXPECT_EQ(b.view->TableRows(), 1);
  EXPECT_EQ(b.view->AreaNow(), Area::Table);
}

TEST(ResultsFilter, TheChosenEntryKeepsItsHighlightAcrossAChoice) {
  Bench b;
  b.Open(kManifest);
  b.Respond("/data/resp.json");
  b.view->Selected(2, 1);  // entry 2, not applied
  b.face.calls.clear();
  b.view->ShowOnly(ShowProblemsFirst);  // disagree (1), then not applied (2), then the rest (0)
  // The order holds entry numbers by position. Entry 2 therefore moves from position 2 to position
  // 1, and the highlight follows it and keeps its column 1.
  EXPECT_EQ(b.view->Listing().order, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(b.view->Highlight(), (std::pair<int, int>{1, 1}));
  EXPECT_THAT(b.face.calls, ::testing::Contains("select 1,1"));
  EXPECT_THAT(b.face.calls, ::testing::Contains("scroll 1,1"));
  // The entry is still number 3 of 3: the card counts its place in the manifest, not its position
  // in the filtered table.
  EXPECT_EQ(b.view->Blocks()[0].Rest, " · customer   row 9   pesel · entry 3 of 3");

  // A choice that leaves it out drops the highlight and asks for an entry.
  b.face.calls.clear();
  b.view->ShowOnly(ShowDisagree);
  EXPECT_FALSE(b.view->HasHighlight());
  EXPECT_THAT(b.face.calls, ElementsAre("unselect", "refresh", "top"));
  EXPECT_EQ(b.view->Blocks()[0].Words, English().T("manifest.detail.select"));
  // All entries brings it back at its place there.
  b.view->ShowOnly(ShowAll);
  EXPECT_TRUE(b.view->HasHighlight());
  // The entry stayed chosen while it was hidden, so it returns at position 2. Its column was
  // dropped with the highlight, so it comes back at column 0 and not at 1.
  EXPECT_EQ(b.view->Highlight(), (std::pair<int, int>{2, 0}));
  EXPECT_EQ(b.view->Blocks()[0].Form, Block::Heading);

  // With another card open the card stays; the table only scrolls.
  b.view->Toggle(cardRun);
  b.face.calls.clear();
  b.view->ShowOnly(ShowNotApplied);
  EXPECT_EQ(b.view->Showing(), cardRun);
  // Entry 2 is the only one not applied and so sits at position 0. While another card is open the
  // table scrolls to it but does not select it, since selecting would bring the entry card back.
  EXPECT_THAT(b.face.calls, ElementsAre("unselect", "refresh", "scroll 0,0"));
  // The choice already chosen changes nothing.
  auto told = b.told.size();
  b.view->ShowOnly(ShowNotApplied);
  EXPECT_EQ(b.told.size(), told);
}

TEST(ResultsFilter, AModelThatKeepsTheOrderLeavesTheTableAlone) {
  Bench b;
  b.Open(kManifest);
  b.view->Selected(0, 0);
  // Cleared after the choice, so that only requests made by the new model count. The same order
  // means the user's place in the table is neither scrolled nor selected anew.
  b.face.calls.clear();
  b.Respond("/data/all.json");  // All entries lists the same three entries
  EXPECT_THAT(b.face.calls, IsEmpty());
}

TEST(ResultsDetail, TheHeadingButtonsAndTheirCounts) {
  Bench b;
  b.Open(kManifest);
  EXPECT_FALSE(b.view->HeadingNow().OffersLimits);
  EXPECT_FALSE(b.view->HeadingNow().OffersUnanswered);
  b.Respond("/data/resp.json");
  Heading h = b.view->HeadingNow();
  ASSERT_TRUE(h.OffersUnanswered);
  EXPECT_EQ(h.Unanswered, "Rows never answered (198)");
  EXPECT_EQ(h.Title, "Chosen entry");
  // Whether the comparison has limits depends on what it reports, so this part runs only when the
  // button is offered.
  if (h.OffersLimits) {
    EXPECT_EQ(h.Limits, "What this comparison could not see (" + std::to_string(b.view->Model().Limits.size()) + ")");
    b.view->Toggle(cardLimits);
    EXPECT_EQ(b.view->HeadingNow().Limits, "Back to the entry");
    EXPECT_EQ(b.view->HeadingNow().Title, "What this comparison could not see");
  }
  b.view->Toggle(cardUnanswered);
  EXPECT_EQ(b.view->HeadingNow().Unanswered, "Back to the entry");
  EXPECT_EQ(b.view->Blocks()[0].Words, English().T("manifest.unanswered.said"));
  EXPECT_EQ(b.view->Blocks()[1].Said.Color, "state.danger");
  // While a file is read the heading names the entry whatever the card.
  b.view->ReadManifest("/data/other.json");
  EXPECT_EQ(b.view->HeadingNow().Title, "Chosen entry");
  // The earlier response is still open during the reading, so the button keeps its count of 198.
  // It does not say "Back to the entry", although the unanswered card was the last one opened.
  EXPECT_EQ(b.view->HeadingNow().Unanswered, "Rows never answered (198)");
}

TEST(ResultsDetail, TheRunAndFormatCards) {
  Bench b;
  b.view->Toggle(cardRun);
  // Before a manifest the run card has two blocks, a waiting sentence and the ten fields without
  // values. Once one is open the sentence goes and the form is the only block.
  ASSERT_EQ(b.view->Blocks().size(), 2u);
  EXPECT_EQ(b.view->Blocks()[0].Words, English().T("manifest.run.wait"));
  EXPECT_EQ(b.view->Blocks()[1].Fields.size(), 10u);
  EXPECT_EQ(b.view->Blocks()[1].Fields[0].Value, "");
  b.Open(kManifest);  // the run card stays open and fills in
  EXPECT_EQ(b.view->Showing(), cardRun);
  ASSERT_EQ(b.view->Blocks().size(), 1u);
  ASSERT_EQ(b.view->Blocks()[0].Form, Block::Envelope);
  EXPECT_EQ(b.view->Blocks()[0].Fields[1].Value, "7");
  b.view->Toggle(cardFormat);
  ASSERT_EQ(b.view->Blocks().size(), 5u);
  EXPECT_EQ(b.view->Blocks()[1].Form, Block::Example);
  // No line of the example response may use the word "entity", so the check covers each line and
  // not just the first.
  for (const auto& line : b.view->Blocks()[1].Lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("entity")));
}

TEST(ResultsDetail, TheEnvelopeSplitsIntoThreeColumns) {
  auto fields = [](int n) {
    std::vector<Field> f;
    for (int i = 0; i < n; ++i) f.push_back({"l" + std::to_string(i), ""});
    return f;
  };
  struct Case {
    int n;
    std::vector<size_t> columns;
  };
  // Each column takes the number of fields divided by three, rounded up, and the last takes what
  // is left. Ten fields give 4, 4 and 2; four fields give 2 and 2 with no third column, and no
  // fields give no columns.
  for (const auto& c : std::vector<Case>{{0, {}}, {1, {1}}, {2, {1, 1}}, {4, {2, 2}}, {9, {3, 3, 3}},
                                          {10, {4, 4, 2}}, {11, {4, 4, 3}}, {14, {5, 5, 4}}}) {
    std::vector<size_t> got;
    for (const auto& col : Envelope(fields(c.n))) got.push_back(col.size());
    EXPECT_EQ(got, c.columns) << c.n;
  }
  auto split = Envelope(fields(4));
  // Fields run down a column before the next one starts: with two to a column, l0 and l1 fill the
  // first and l2 heads the second.
  EXPECT_EQ(split[1][0].Label, "l2");
}

TEST(ResultsDetail, MarkedSegmentsSkipMarksOutOfOrderOrOverlapping) {
  struct Case {
    const char* name;
    std::vector<Mark> marks;
    std::vector<Segment> segments;
  };
  // A mark covers the characters from its first number up to but not including its second. A mark
  // that starts before the end of the last one used is skipped, so after 1 to 4 the mark 3 to 6
  // goes and 6 to 8 stays. Empty marks and marks past the text are skipped without moving that
  // end, which is why 0 to 1 still counts after 5 to 99.
  std::vector<Case> cases = {
      {"none", {}, {{"abcdefgh", false}}},
      {"in order", {{1, 2}, {4, 6}}, {{"a", false}, {"b", true}, {"cd", false}, {"ef", true}, {"gh", false}}},
      {"out of order", {{4, 6}, {1, 2}}, {{"abcd", false}, {"ef", true}, {"gh", false}}},
      {"overlapping", {{1, 4}, {3, 6}, {6, 8}}, {{"a", false}, {"bcd", true}, {"ef", false}, {"gh", true}}},
      {"empty and past the end", {{2, 2}, {5, 99}, {0, 1}}, {{"a", true}, {"bcdefgh", false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkedSegments(Line{"abcdefgh", "", c.marks}), c.segments) << c.name;
  }
}

TEST(ResultsFacts, TheFileIsNamedByItsLastPiece) {
  struct Case {
    std::string path, name;
  };
  // A separator at the end is ignored, so "run/" gives "run", while a path that is only a
  // separator stays as it is. Windows splits at both kinds of slash; elsewhere a backslash is an
  // ordinary character of the name.
  std::vector<Case> cases = {
      {"/tmp/run/expectation-manifest.json", "expectation-manifest.json"},
      {"run/", "run"},
      {"plain.json", "plain.json"},
      {"/", "/"},
#ifdef _WIN32
      {"Z:\\tmp\\run\\expectation-manifest.json", "expectation-manifest.json"},
      {"C:\\users\\me/mixed\\odp \u0142\u0105ka.json", "odp \u0142\u0105ka.json"},
      {"C:\\run\\", "run"},
#else
      {"odd\\name.json", "odd\\name.json"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(FileName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace vesk::manifestview
