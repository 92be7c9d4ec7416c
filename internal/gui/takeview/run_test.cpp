#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "internal/adapter/store/disk.h"
#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"

namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;

std::string TenRecords() {
  std::string out = "id,name,city\n";
  for (int i = 1; i <= 10; ++i) out += std::to_string(i) + ",Anna" + std::to_string(i) + ",Krakow\n";
  return out;
}

// A file open, with L2 ticked and every record chosen.
void Ready(Screen& s, const std::string& path) {
  s.view->Open(path);
  s.work.RunAll();
  s.view->SetLayer("L2", true);
  s.view->SetShare("100%");
}

// Ten records in people.csv, made ready as above; its path.
std::string ReadyWithTen(Screen& s, const Folder& f) {
  auto path = f.Put("people.csv", TenRecords());
  Ready(s, path);
  return path;
}

TEST(TakeRun, NothingStartsUntilARunIsAllowed) {
  struct Case {
    const char* name;
    std::function<void(Screen&, const Folder&, const std::string&)> arrange;
  };
  const Case cases[] = {
      {"no file", [](Screen&, const Folder&, const std::string&) {}},
      {"no kind of damage",
       [](Screen& s, const Folder&, const std::string& path) {
         s.view->Open(path);
         s.work.RunAll();
       }},
      {"a read under way",
       [](Screen& s, const Folder&, const std::string& path) {
         Ready(s, path);
         s.view->SetSeed("other");
       }},
      {"the copy would be the file itself",
       [](Screen& s, const Folder& f, const std::string&) {
         // The manifest written beside it would take its name.
         Ready(s, f.Put("expectation-manifest.json", TenRecords()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    auto path = f.Put("people.csv", TenRecords());
    c.arrange(s, f, path);
    const size_t waiting = s.work.Waiting();
    EXPECT_TRUE(s.view->RefusedNow() || s.view->ReadingNow());
    s.view->Start();
    EXPECT_EQ(s.view->StageNow(), stageReady);
    EXPECT_EQ(s.work.Waiting(), waiting);
  }
}

TEST(TakeRun, ARunWritesTheCopyAndItsManifest) {
  Folder f;
  Screen s;
  auto path = ReadyWithTen(s, f);
  ASSERT_FALSE(s.view->RefusedNow());
  s.view->Start();
  EXPECT_EQ(s.view->StageNow(), stageRunning);
  EXPECT_TRUE(s.view->Busy());
  EXPECT_FALSE(s.view->ControlsEnabled());
  ASSERT_NE(s.view->ProgressLine(), nullptr);
  EXPECT_EQ(s.view->ProgressLine()->OnScreen().Value.Text, "0 of 10");
  EXPECT_EQ(s.work.Held(), 1);
  EXPECT_EQ(s.view->RanInto(), f.dir.string());
  // While it runs, files are neither opened nor dropped.
  s.view->Dropped({path});
  s.view->Open(path);
  EXPECT_EQ(s.work.Waiting(), 1u);

  s.work.RunAll();
  EXPECT_EQ(s.view->StageNow(), stageWritten);
  EXPECT_EQ(s.work.Held(), 0);
  EXPECT_EQ(s.view->ProgressLine(), nullptr);
  ASSERT_TRUE(s.view->LastResult().has_value());
  EXPECT_EQ(s.view->LastResult()->Written,
            (std::vector<std::string>{"people.corrupted.csv", "expectation-manifest.json"}));
  EXPECT_TRUE(std::filesystem::exists(f.dir / "people.corrupted.csv"));
  EXPECT_TRUE(std::filesystem::exists(f.dir / "expectation-manifest.json"));
  EXPECT_TRUE(s.view->ControlsEnabled());

  // A setting changed brings the plan back.
  s.view->SetLayer("L3", true);
  EXPECT_EQ(s.view->StageNow(), stageReady);
  EXPECT_FALSE(s.view->LastResult().has_value());
}

void Append(const std::string& path, std::string_view lines) {
  std::ofstream(path, std::ios::binary | std::ios::app) << lines;
}

// A file that changes on disk is read again before the next run, whether it
// changed before the press or under the run itself; once it stops changing
// the run writes the copy of the file as it is now.
TEST(TakeRun, AFileChangedOnDiskIsReadAgainBeforeItRuns) {
  struct Case {
    const char* name;
    bool underTheRun;  // changed between the press and the run's reading
    int readsBeforeWritten;
  };
  const Case cases[] = {
      {"changed before the press", false, 2},
      {"changed under the run", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    auto path = ReadyWithTen(s, f);
    ASSERT_EQ(s.view->FactsLine().Words, "\u00b7 10 records \u00b7 3 columns");
    if (!c.underTheRun) Append(path, "11,Ola,Gdansk\n12,Ewa,Lodz\n");
    s.view->Start();
    if (c.underTheRun) {
      EXPECT_EQ(s.view->StageNow(), stageRunning);
      Append(path, "11,Ola,Gdansk\n12,Ewa,Lodz\n");
      s.work.RunAll();
      // The refusal stays in view while the file is read again.
      EXPECT_EQ(s.view->StageNow(), stageFailed);
      ASSERT_TRUE(s.view->Failed().has_value());
      EXPECT_TRUE(fault::Is(*s.view->Failed(), sourcecsv::ErrChanged));
      EXPECT_EQ(s.view->FactsLine().Words, "\u00b7 12 records \u00b7 3 columns");
      ASSERT_TRUE(s.view->Card().Account.has_value());
      EXPECT_EQ(s.view->Card().Account->Counts, "12 records \u00b7 3 columns");
      EXPECT_FALSE(s.view->ReadingNow());
      s.view->Start();
    } else {
      // Read again first: no run yet, the facts say that it is being read.
      EXPECT_TRUE(s.view->ReadingNow());
      EXPECT_EQ(s.view->StageNow(), stageReady);
    }
    s.work.RunAll();
    EXPECT_EQ(static_cast<int>(s.reads->size()), c.readsBeforeWritten);
    EXPECT_EQ(s.view->StageNow(), stageWritten);
    EXPECT_EQ(s.view->FactsLine().Words, "\u00b7 12 records \u00b7 3 columns");
    {
      // Closed before the next run, which replaces it: Windows keeps an open file in place.
      std::ifstream copy(f.dir / "people.corrupted.csv", std::ios::binary);
      std::string line;
      int lines = 0;
      while (std::getline(copy, line)) ++lines;
      EXPECT_EQ(lines, 13);
    }
    // A file that has not changed since is not read again.
    s.view->SetOverwrite(true);
    s.view->Start();
    s.work.RunAll();
    EXPECT_EQ(static_cast<int>(s.reads->size()), c.readsBeforeWritten);
    EXPECT_EQ(s.view->StageNow(), stageWritten) << (s.view->Failed() ? s.view->Failed()->Text() : "");
  }
}

TEST(TakeRun, StoppedRunsLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> stop;
  };
  const Case cases[] = {
      {"the Stop button",
       [](Screen& s) {
         s.view->Stop();
         EXPECT_EQ(s.view->StageNow(), stageStopping);
         s.view->Stop();  // once only
         EXPECT_EQ(s.view->StageNow(), stageStopping);
       }},
      {"the window closing", [](Screen& s) { s.work.StopHeld(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    ReadyWithTen(s, f);
    s.view->Start();
    c.stop(s);
    s.work.RunAll();
    EXPECT_EQ(s.view->StageNow(), stageStopped);
    EXPECT_EQ(s.work.Held(), 0);
    ASSERT_TRUE(s.view->Failed().has_value());
    EXPECT_TRUE(fault::Is(*s.view->Failed(), background::ErrStopped));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(f.dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"people.csv"}));
  }
}

TEST(TakeRun, AFileInTheWayFailsTheRunAndNamesTheReplaceBox) {
  Folder f;
  Screen s;
  screentest::FakeFolders disk;
  auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  auto folders = std::make_shared<outward::Folders>(
      outward::NewFolders(testing::English(), manager, s.work.Read(), [](const std::string&, const std::string&) {}));
  s.Rebuild(folders);
  auto path = f.Put("people.csv", TenRecords());
  f.Put("people.corrupted.csv", "already here\n");
  Ready(s, path);
  s.view->Start();
  s.work.RunAll();
  EXPECT_EQ(s.view->StageNow(), stageFailed);
  ASSERT_TRUE(s.view->Failed().has_value());
  ASSERT_NE(s.view->Watcher(), nullptr);
  auto said = s.view->Watcher()->Failure(*s.view->Failed(), "Replace files already there");
  EXPECT_NE(said.find("Delete it, choose another directory, or tick Replace files already there."), std::string::npos)
      << said;
  // The folder is not known to the fake file manager: no open-folder button.
  EXPECT_FALSE(s.view->FolderButton()->Shown());
  EXPECT_EQ(std::filesystem::file_size(f.dir / "people.corrupted.csv"), 13u);
}

// A folder on a disk mounted read-only: nothing new can be made in it.
class ReadOnly final : public store::Disk {
 public:
  std::expected<int, std::error_code> CreateNew(const std::string&, mode_t) override {
    return std::unexpected(std::make_error_code(std::errc::read_only_file_system));
  }
} readOnly;

// The run's failures say what went wrong with the file or folder the person
// chose, in words, with what to try, and never name a hidden working file.
TEST(TakeRun, FailuresNameWhatWasChosenWithWhatToDo) {
  struct Case {
    const char* what;
    std::function<void(const Folder&, const std::string& source, Screen&)> spoil;
    std::function<std::string(const Folder&, const std::string& source)> said;
  };
  const Case cases[] = {
      {"the folder is read-only",
       [](const Folder&, const std::string&, Screen&) { store::Install(&readOnly); },
       [](const Folder& f, const std::string&) {
         return "cannot write " + (f.dir / "expectation-manifest.json").string() +
                ", because the folder is read-only. Choose a folder this account can write to";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    Screen s;
    auto path = ReadyWithTen(s, f);
    c.spoil(f, path, s);
    s.view->Start();
    s.work.RunAll();
    store::Install(nullptr);
    EXPECT_EQ(s.view->StageNow(), stageFailed);
    ASSERT_TRUE(s.view->Failed().has_value());
    // The failure and its try sentence, as the result card shows them.
    const std::string said = fault::Says(*s.view->Failed());
    EXPECT_NE(said.find(c.said(f, path)), std::string::npos) << said;
    EXPECT_EQ(said.find(".part"), std::string::npos) << said;
    EXPECT_EQ(said.find(".claim"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace vesk::takeview
