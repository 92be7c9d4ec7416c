/*
 * Drives the Presenter without a window: a test writes small CSV files to a temporary folder,
 * hands their paths in through Open, Dropped or the picker, and then looks at the state and the
 * texts. Reads wait in the fake work until RunAll, or Finish followed by Deliver, so what is
 * checked before that call is the state during a read and what is checked after it is the outcome.
 * The Screen also records the paths that reached the reader and the redraws asked for, which shows
 * reads that were skipped or repeated. A failed read ends in one of two ways: the plan box tells
 * it, or, for a dropped file with another to fall back on, a question does.
 */
#include "internal/gui/takeview/takeview.h"

#include <gtest/gtest.h>

#include "internal/gui/prose/prose.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;

// Three records of two columns; other files here differ in shape where the counts must tell which
// file was read.
const char* const kSmall = "id,name\n1,Anna\n2,Jan\n3,Ewa\n";
// The reader refuses a header without records, so this stands for a file that exists but cannot be
// opened.
const char* const kHeaderOnly = "id,name\n";

TEST(TakeFile, NothingChosenSaysSo) {
  Screen s;
  EXPECT_EQ(s.view->FactsLine(), (Facts{Facts::None, "", "No file yet. Choose one, or drop it onto this window.", "text.primary"}));
  EXPECT_EQ(s.view->Box().Kind, PlanBox::Wait);
  EXPECT_EQ(s.view->Box().Paragraphs.at(0),
            "Choose a file, and this says what a run would do with it before anything is written.");
  EXPECT_EQ(s.view->Card().Kind, FileCard::Waiting);
  EXPECT_EQ(s.view->Chosen().PerRow, "exactly_one");
  // Empty only as long as no file gives a folder: Asked, checked in the next test, fills it in
  // from the open file.
  EXPECT_EQ(s.view->Chosen().Out, "");
}

TEST(TakeFile, AReadShowsBeingReadThenTheCounts) {
  Folder f;
  Screen s;
  auto a = f.Put("orders.csv", kSmall);
  s.view->Open(a);
  EXPECT_EQ(s.view->FactsLine(), (Facts{Facts::Reading, "orders.csv", "\u00b7 being read", "text.secondary"}));
  EXPECT_EQ(s.view->Box().Kind, PlanBox::Reading);
  // The reading view leaves the file card as it was.
  ASSERT_EQ(s.drawn.size(), 1u);
  EXPECT_EQ(s.drawn[0], Presenter::Reading);
  EXPECT_EQ(s.view->Opened(), nullptr);

  s.work.RunAll();
  EXPECT_EQ(s.view->FactsLine(), (Facts{Facts::Open, "orders.csv", "\u00b7 3 records \u00b7 2 columns", "text.secondary"}));
  EXPECT_EQ(s.view->Path(), a);
  EXPECT_FALSE(s.view->ReadingNow());
  EXPECT_EQ(s.view->Box().Kind, PlanBox::Plan);
  EXPECT_EQ(s.drawn.back(), Presenter::Full);
  // The output folder is the file's own.
  EXPECT_EQ(s.view->Asked().Out, f.dir.string());
}

TEST(TakeFile, OnlyTheNewestChoiceIsReadToTheEnd) {
  Folder f;
  Screen s;
  // One record in c against three in a and b, so the facts line at the end can only have come from
  // c.
  auto a = f.Put("a.csv", kSmall), b = f.Put("b.csv", kSmall), c = f.Put("c.csv", "x,y\n1,2\n");
  s.view->Open(a);
  s.view->Open(b);
  s.view->Open(c);
  EXPECT_EQ(s.view->ReadingPath(), c);
  s.work.RunAll();
  // a was started and stopped; b waited and was replaced before it began.
  EXPECT_EQ(*s.reads, (std::vector<std::string>{a, c}));
  EXPECT_EQ(s.view->Path(), c);
  EXPECT_FALSE(s.view->Unread().has_value());
  EXPECT_EQ(s.view->FactsLine().Words, "\u00b7 1 record \u00b7 2 columns");
}

TEST(TakeFile, AnOlderReadEndingAfterANewerOneChangesNothing) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall), b = f.Put("b.csv", "x\n1\n");
  s.view->Open(a);
  ASSERT_TRUE(s.work.Finish());  // a's read has ended, its answer not yet handed over
  // Opening b between the end of a's read and the handing over of its answer leaves no record at
  // which a could still be stopped; dropping the answer is all that keeps a off the screen.
  s.view->Open(b);
  s.work.Deliver();  // a's answer is dropped; b's read starts
  EXPECT_EQ(s.view->ReadingPath(), b);
  EXPECT_EQ(s.view->Opened(), nullptr);
  s.work.RunAll();
  EXPECT_EQ(s.view->Path(), b);
  EXPECT_EQ(s.view->FactsLine().Words, "\u00b7 1 record \u00b7 1 column");
}

TEST(TakeFile, AnUnreadableFileSaysTheFailureWithWhatToTry) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall), empty = f.Put("empty.csv", kHeaderOnly);
  s.view->Open(a);
  s.work.RunAll();
  s.view->Open(empty);
  s.work.RunAll();
  EXPECT_EQ(s.view->Opened(), nullptr);
  // A file opened by choice has nothing to fall back on, so a.csv is closed too. A failed second
  // read of the same file keeps its path instead.
  EXPECT_EQ(s.view->Path(), "");
  EXPECT_EQ(s.view->FactsLine(), (Facts{Facts::Unreadable, "empty.csv", "\u00b7 could not be read", "state.danger"}));
  auto box = s.view->Box();
  ASSERT_EQ(box.Kind, PlanBox::Unreadable);
  ASSERT_EQ(box.Paragraphs.size(), 2u);
  EXPECT_EQ(box.Paragraphs[0], "This file could not be read. " + prose::Told(*s.view->Unread()));
  EXPECT_NE(box.Paragraphs[0].find("has a header and no records"), std::string::npos) << box.Paragraphs[0];
  EXPECT_NE(box.Paragraphs[0].find("Give a file with at least one row of data"), std::string::npos) << box.Paragraphs[0];
  EXPECT_EQ(box.Paragraphs[1], "You can also drop a file onto this window.");
  EXPECT_FALSE(s.asker.Open());
}

// The drops: what is open or read before, what is dropped, what stays.
TEST(TakeDrop, WhichFileStays) {
  struct Case {
    const char* name;
    bool open_a;         // a.csv is open before the drop
    bool reading_b;      // b.csv is being read (and not open) when dropping
    bool second_drop;    // a second unreadable file is dropped while the first is read
    std::string stays;   // the base name the question names; empty: no question
    std::string open_after;
  };
  const Case cases[] = {
      {"while a file is open", true, false, false, "a.csv", "a.csv"},
      {"while another file is read", false, true, false, "b.csv", "b.csv"},
      {"a chain of drops falls back to the file before them", false, true, true, "b.csv", "b.csv"},
      {"with nothing open or read", false, false, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    auto a = f.Put("a.csv", kSmall), b = f.Put("b.csv", kSmall);
    auto bad = f.Put("bad.csv", kHeaderOnly), worse = f.Put("worse.csv", kHeaderOnly);
    // Only a.csv is read to the end here; b.csv below is left waiting, so that the drop meets a
    // read under way.
    if (c.open_a) {
      s.view->Open(a);
      s.work.RunAll();
    }
    if (c.reading_b) s.view->Open(b);
    s.view->Dropped({bad});
    if (c.second_drop) {
      // The second drop must carry b over as the file to return to. Taking the file being read,
      // bad.csv, would fall back on one that cannot be opened.
      EXPECT_EQ(s.view->Drop(), (Dropping{bad, b}));
      s.view->Dropped({worse});
      EXPECT_EQ(s.view->Drop(), (Dropping{worse, b}));
    }
    // Where b.csv was being read, this also runs its second read: the drop had replaced the first,
    // so b has to be read again before it can be said to stay open.
    s.work.RunAll();
    EXPECT_EQ(BaseName(s.view->Path()), c.open_after);
    EXPECT_EQ(s.view->Drop(), Dropping{});
    if (c.stays.empty()) {
      EXPECT_FALSE(s.asker.Open());
      EXPECT_EQ(s.view->FactsLine().Kind, Facts::Unreadable);
      continue;
    }
    EXPECT_FALSE(s.view->Unread().has_value());
    EXPECT_EQ(s.view->FactsLine().Kind, Facts::Open);
    ASSERT_TRUE(s.asker.Open());
    EXPECT_EQ(s.asker.Question().Title, "The dropped file was not opened");
    const auto& said = s.asker.Question().Sentence;
    // Finding the text at position 0 means that the sentence begins with it.
    EXPECT_EQ(said.rfind(c.stays + " stays open. ", 0), 0u) << said;
    EXPECT_NE(said.find("Give a file with at least one row of data"), std::string::npos) << said;
    EXPECT_EQ(s.asker.Words(), (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(s.asker.Answer(0));
  }
}

TEST(TakeDrop, TheFirstOfSeveralFilesIsReadCleaned) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall), b = f.Put("b.csv", kSmall);
  // The folder sub is never made, so the path has to be cleaned as text before the reader gets it;
  // the list of reads then holds exactly a's path.
  auto messy = f.dir.string() + "//sub/../a.csv";
  s.view->Dropped({messy, b, b});
  s.work.RunAll();
  EXPECT_EQ(*s.reads, (std::vector<std::string>{a}));
  EXPECT_EQ(s.view->Path(), a);
  // An empty drop has no first file to take and must start no read.
  s.view->Dropped({});
  EXPECT_EQ(s.work.Waiting(), 0u);
}

TEST(TakeDrop, TheOpenFileDroppedAgainWhenItNoLongerReadsIsClosed) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall);
  s.view->Open(a);
  s.work.RunAll();
  // Writes over the open file in place, so the same path now fails to read.
  f.Put("a.csv", kHeaderOnly);
  s.view->Dropped({a});
  s.work.RunAll();
  EXPECT_EQ(s.view->Opened(), nullptr);
  EXPECT_EQ(s.view->FactsLine().Kind, Facts::Unreadable);
  // The file to fall back on would be the very one that failed, so no question says that it stays
  // open.
  EXPECT_FALSE(s.asker.Open());
}

// Seed, separator and locale are what the reader uses: each reads again.
TEST(TakeReopen, TheReaderSettingsReadTheFileAgain) {
  struct Case {
    const char* name;
    std::function<void(Presenter&)> change;
    std::function<std::string(const take::Settings&)> got;
    std::string want;
  };
  const Case cases[] = {
      {"seed", [](Presenter& p) { p.SetSeed("7"); }, [](const take::Settings& s) { return s.Seed; }, "7"},
      {"locale", [](Presenter& p) { p.SetLocale("pl-PL"); }, [](const take::Settings& s) { return s.Locale; }, "pl-PL"},
      {"separator", [](Presenter& p) { p.SetDelimiter(";"); }, [](const take::Settings& s) { return s.Delimiter; }, ";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    auto a = f.Put("a.csv", kSmall);
    s.view->Open(a);
    s.work.RunAll();
    c.change(*s.view);
    // Checked before the work runs: the change itself must start the read.
    EXPECT_TRUE(s.view->ReadingNow());
    s.work.RunAll();
    // With a semicolon the file still opens, its header being one column named "id,name", so all
    // three cases end with an open file.
    EXPECT_EQ(*s.reads, (std::vector<std::string>{a, a}));
    EXPECT_EQ(c.got(s.view->Chosen()), c.want);
    EXPECT_NE(s.view->Opened(), nullptr);
    EXPECT_EQ(s.view->Path(), a);
  }
}

TEST(TakeReopen, AFailedReadAgainKeepsThePath) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall);
  s.view->Open(a);
  s.work.RunAll();
  // A quote mark cannot serve as the separator, so the file fails to read though its bytes are
  // unchanged.
  s.view->SetDelimiter("\"");
  s.work.RunAll();
  EXPECT_EQ(s.view->Opened(), nullptr);
  // The kept path is what lets the next change of separator read the file again without a new
  // choice.
  EXPECT_EQ(s.view->Path(), a);
  EXPECT_EQ(s.view->FactsLine().Kind, Facts::Unreadable);
  s.view->SetDelimiter(",");
  s.work.RunAll();
  EXPECT_NE(s.view->Opened(), nullptr);
}

TEST(TakeReopen, ASeparatorChangeDuringTheReadOfAnotherFileReadsThatFile) {
  Folder f;
  Screen s;
  // With a comma this file would have one column; the two columns expected below show that the
  // read used the new separator.
  auto a = f.Put("a.csv", kSmall), b = f.Put("b.csv", "x;y\n1;2\n");
  s.view->Open(a);
  s.work.RunAll();
  s.view->Open(b);
  s.view->SetDelimiter(";");
  s.work.RunAll();
  EXPECT_EQ(s.view->Path(), b);
  EXPECT_EQ(s.view->FactsLine().Words, "\u00b7 1 record \u00b7 2 columns");
  // The file being read goes before the open one when a setting asks for another read.
  EXPECT_EQ(s.reads->back(), b);
}

TEST(TakeChoose, ThePickersAnswers) {
  Folder f;
  Screen s;
  auto a = f.Put("a.csv", kSmall);
  s.view->Choose();
  ASSERT_TRUE(s.picker->Open());
  EXPECT_EQ(s.picker->Asks().back().Title, "Choose a file to damage");
  EXPECT_EQ(s.picker->Asks().back().Sorts, (std::vector<pick::Sort>{pick::Text(testing::English())}));
  s.picker->Cancel();
  EXPECT_EQ(s.work.Waiting(), 0u);
  EXPECT_EQ(s.view->FactsLine().Kind, Facts::None);

  s.view->Choose();
  // A failing picker is shown like an unreadable file, though no path was given; cancelling,
  // above, changes nothing.
  s.picker->Fail(fault::New(fault::Kind::IO, "the dialog went away"));
  EXPECT_EQ(s.view->FactsLine().Kind, Facts::Unreadable);

  s.view->Choose();
  s.picker->Choose(a);
  s.work.RunAll();
  EXPECT_EQ(s.view->Path(), a);

  s.view->ChooseDirectory();
  ASSERT_TRUE(s.picker->Open());
  EXPECT_EQ(s.picker->Asks().back().Kind, pick::Kind::Folder);
  EXPECT_EQ(s.picker->Asks().back().Title, "Choose the folder to write into");
  s.picker->Choose("/tmp/out");
  EXPECT_EQ(s.view->Chosen().Out, "/tmp/out");
  // The last redraw asked for covers the output field alone.
  EXPECT_EQ(s.drawn.back(), Presenter::OutField);
}

TEST(TakeChoose, WithoutAWindowNothingOpens) {
  screentest::FakeWork work;
  // No picker is given, so both buttons must return without asking; no opener is set either, as no
  // read may start.
  Services sv;
  sv.text = testing::English();
  sv.work = work.Work();
  auto p = NewPresenter(std::move(sv));
  p->Choose();
  p->ChooseDirectory();
  EXPECT_EQ(work.Waiting(), 0u);
}

TEST(TakeRead, ACrashedReadIsShownAsUnreadable) {
  screentest::FakeWork work;
  Services sv;
  sv.text = testing::English();
  sv.work = work.Work();
  sv.openFile = [](const std::string&, const take::Settings&, corrupt::Halt&) -> fault::Result<take::Opened> {
    // The reader throws instead of returning a failure. The exception must come back as an
    // ordinary failed read that carries its words, or the screen would go on saying that the file
    // is being read.
    throw std::runtime_error("the disk caught fire");
  };
  auto p = NewPresenter(std::move(sv));
  // The path need not exist, since this opener never looks at it; the name shown below is cut from
  // the path alone.
  p->Open("/x/a.csv");
  work.RunAll();
  ASSERT_TRUE(p->Unread().has_value());
  EXPECT_NE(p->Unread()->Text().find("the disk caught fire"), std::string::npos);
  EXPECT_EQ(p->FactsLine().Name, "a.csv");
  EXPECT_FALSE(p->ReadingNow());
}

}  // namespace
}  // namespace vesk::takeview
