/*
 * Drives the presenter through its setters and checks the settings it keeps, whether it reads the
 * file again, and what the plan card says. Each test builds its own Screen, whose queued work
 * moves only when RunAll is called. A test that needs an open file therefore calls Open and then
 * RunAll before it relies on what was read. The plan card is asked for afresh after each change,
 * since PlanCardNow makes a new value from the settings of that moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;

// Three records, so a share of 100% shows as "3 of 3" on the card and 0% picks none.
const char* const kFile = "id,name\n1,Anna\n2,Jan\n3,Ewa\n";

// What each control's change does: the seed, the separator and (mended) the
// locale read the file again; every other one plans again without reading.
TEST(TakeControls, TheChangeTable) {
  // One row per control: the change to make, a check that the setting was stored, and whether the
  // change must start a read.
  struct Case {
    const char* name;
    std::function<void(Presenter&)> change;
    std::function<bool(const take::Settings&)> set;
    bool reads;
  };
  // The kinds row expects L2 beside L3 because the loop ticks L2 before any change. The row for
  // columns to leave alone shows the typed list being tidied: " id , ,name," becomes id and name,
  // with the blanks trimmed and the empty entries dropped.
  const Case cases[] = {
      {"kinds", [](Presenter& p) { p.SetLayer("L3", true); },
       [](const take::Settings& s) { return s.Layers == std::vector<std::string>{"L2", "L3"}; }, false},
      {"share", [](Presenter& p) { p.SetShare("50%"); }, [](const take::Settings& s) { return s.Rows == "50%"; }, false},
      {"per record", [](Presenter& p) { p.SetPerRowLabel("Any number"); },
       [](const take::Settings& s) { return s.PerRow == "any"; }, false},
      {"columns to leave alone", [](Presenter& p) { p.SetExclude(" id , ,name,"); },
       [](const take::Settings& s) { return s.ExcludeFields == std::vector<std::string>{"id", "name"}; }, false},
      {"extra form", [](Presenter& p) { p.SetManifestChoice("csv"); },
       [](const take::Settings& s) { return s.Manifest == "csv"; }, false},
      {"no extra form", [](Presenter& p) { p.SetManifestChoice("none"); },
       [](const take::Settings& s) { return s.Manifest.empty(); }, false},
      {"write to", [](Presenter& p) { p.SetOut("out"); }, [](const take::Settings& s) { return s.Out == "out"; }, false},
      {"replace", [](Presenter& p) { p.SetOverwrite(true); }, [](const take::Settings& s) { return s.Overwrite; }, false},
      {"seed", [](Presenter& p) { p.SetSeed("9"); }, [](const take::Settings& s) { return s.Seed == "9"; }, true},
      {"separator", [](Presenter& p) { p.SetDelimiter(";"); }, [](const take::Settings& s) { return s.Delimiter == ";"; },
       true},
      {"locale", [](Presenter& p) { p.SetLocale("pl-PL"); }, [](const take::Settings& s) { return s.Locale == "pl-PL"; },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder and screen for each row, so no row sees the settings or the reads of the one
    // before it.
    Folder f;
    Screen s;
    s.view->Open(f.Put("a.csv", kFile));
    s.work.RunAll();
    s.view->SetLayer("L2", true);
    // Counted after the first read is done, so the difference at the end is due to the change
    // alone.
    const size_t before = s.reads->size();
    c.change(*s.view);
    EXPECT_TRUE(c.set(s.view->Chosen()));
    // Asked before the queue runs, while a read that the change started is still pending; after
    // RunAll it would be over and the check would miss it.
    EXPECT_EQ(s.view->ReadingNow(), c.reads);
    s.work.RunAll();
    // One more read for the seed, the separator and the locale, and the same number as before for
    // the others.
    EXPECT_EQ(s.reads->size(), before + (c.reads ? 1 : 0));
  }
}

// No file is opened here: the ticked kinds are kept in order even before there is anything to
// plan. L4 is ticked first and still comes out after L2.
TEST(TakeControls, KindsFollowTheCatalogOrderWhateverTheOrderOfTicking) {
  Screen s;
  s.view->SetLayer("L4", true);
  s.view->SetLayer("L2", true);
  EXPECT_EQ(s.view->Chosen().Layers, (std::vector<std::string>{"L2", "L4"}));
}

TEST(TakeControls, ThePlanCard) {
  Folder f;
  Screen s;
  // A pretend disk stands behind the folder look, so the test decides what is "already there"
  // without writing a copy. The source file itself is a real one, in the test's own folder.
  screentest::FakeFolders disk;
  auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  auto folders = std::make_shared<outward::Folders>(
      outward::NewFolders(testing::English(), manager, s.work.Read(), [](const std::string&, const std::string&) {}));
  // The screen is built again with these folders before Open, so that the presenter under test is
  // the one that looks at the pretend disk.
  s.Rebuild(folders);
  auto path = f.Put("a.csv", kFile);
  s.view->Open(path);
  s.work.RunAll();
  EXPECT_FALSE(s.view->PlanCardNow().has_value());  // no kind ticked: the refusal card instead
  s.view->SetLayer("L2", true);
  s.view->SetShare("100%");
  s.view->SetManifestChoice("csv");
  auto card = s.view->PlanCardNow();
  ASSERT_TRUE(card.has_value());
  // Checked before the first line is read, as indexing an empty list would be undefined.
  ASSERT_FALSE(card->Lines.empty());
  EXPECT_EQ(std::get<damageparts::PairLine>(card->Lines[0]).Value.Text, "3 of 3");
  // The copy, the manifest and its csv form are joined as a sentence, followed by the folder. No
  // output folder was set, and the card names the source's own folder.
  EXPECT_EQ(card->Writes, "a.corrupted.csv, expectation-manifest.json and expectation-manifest.csv in " + f.dir.string());
  EXPECT_EQ(card->There, "");

  // The copy already in the folder: the warning, worded by the replace box.
  disk.AddFile(f.dir.string(), "a.corrupted.csv");
  // A changed share makes the presenter plan again, and the queue is run before the card is asked
  // for, so that a look at the folder has the chance to finish.
  s.view->SetShare("99%");
  s.work.RunAll();
  card = s.view->PlanCardNow();
  EXPECT_EQ(card->There,
            "Already in this folder: a.corrupted.csv. A run stops without writing anything unless you tick Replace files "
            "already there.");
  // Only the wording turns on the replace box; the file found is the same, so the card still names
  // it.
  s.view->SetOverwrite(true);
  card = s.view->PlanCardNow();
  EXPECT_EQ(card->There,
            "Already in this folder: a.corrupted.csv. A run replaces what is there, because you ticked Replace files "
            "already there.");

  // A share that picks no record.
  s.view->SetShare("0%");
  card = s.view->PlanCardNow();
  // Two lines exactly: the count of chosen records, then the warning in place of the number of
  // defects.
  ASSERT_EQ(card->Lines.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<damageparts::WarningLine>(card->Lines[1]));
}

// The card's sentence reads left to right, its words where they stand,
// whatever script the file's name or its folder begins in; each name reads
// as it does alone.
TEST(TakeControls, ThePlanCardsSentenceStaysLeftToRightAroundAnyName) {
  struct Case {
    const char* what;
    std::string name;  // the file's, without ".csv"
    std::string folder;
  };
  // The right-to-left name stands at the start of the sentence in the middle rows and at its end,
  // in the folder, in the last row. An empty folder means the test's own folder is used.
  const Case cases[] = {
      {"Latin", "people", ""},
      {"Hebrew", "\u05d0\u05e0\u05e9\u05d9\u05dd-\u05e0\u05d0\u05e1", ""},
      {"Arabic with a space", "\u0645\u062d\u0645\u062f \u0639\u0644\u064a", ""},
      {"Hebrew with digits", "\u05e9\u05dc\u05d5\u05dd 12", ""},
      {"a Hebrew folder", "people", "\u05ea\u05d9\u05e7\u05d9\u05d4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    Screen s;
    const std::string dir = c.folder.empty() ? f.dir.string() : f.dir.string() + "/" + c.folder;
    // The card shows the folder in the system's own separators.
    const std::string shown = c.folder.empty() ? dir : f.dir.string() +
                                   static_cast<char>(std::filesystem::path::preferred_separator) + c.folder;
    // Built from a u8string so that the bytes are read as UTF-8 on every system; a plain narrow
    // string would be read in the system's own encoding on Windows and could name another folder.
    std::filesystem::create_directories(std::filesystem::path(std::u8string(dir.begin(), dir.end())));
    const std::string file = dir + "/" + c.name + ".csv";
    std::ofstream(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary) << kFile;
    s.view->Open(file);
    s.work.RunAll();
    s.view->SetLayer("L2", true);
    auto card = s.view->PlanCardNow();
    ASSERT_TRUE(card.has_value());
    // Each name is put in its seen order alone and then joined with the English words. The whole
    // sentence must come out the same, which fails if a name pulls a neighbouring word or full
    // stop to its other side.
    EXPECT_EQ(screentest::SeenFromTheLeft(card->Writes),
              screentest::SeenFromTheLeft(c.name + ".corrupted.csv") + " and expectation-manifest.json in " +
                  screentest::SeenFromTheLeft(shown));
  }
}

}  // namespace
}  // namespace vesk::takeview
