/*
 * Takes pickers from a request to its answer, and checks the path helpers beneath them. The system
 * dialog is a lambda that returns whatever answer the test has set, and the background read is a
 * list of jobs the test runs by hand, so each test decides when the dialog ends and when its
 * answer arrives. In most picker tests the toolkit's dialogs and the program's own save dialog are
 * fakes that record what they were shown and let the test reply. The fixture shares these parts
 * between its pickers, so a job's number counts the requests of all of them.
 */
#include "internal/gui/pick/pick.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "internal/gui/outward/jobs_test.h"
#include "internal/gui/pick/fakes_test.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/table.h"

namespace vesk::pick {

// Stands outside the unnamed namespace, so other test sources can link to it. The catalogue is
// copied once, on the first call, and the reference stays good until the program ends.
const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

namespace {

namespace fs = std::filesystem;
using testjobs::Jobs;

// Unquoted is tried with both rules on whatever system runs the test, while PathTyped can only be
// checked against the rule of the system it was built for.
TEST(PathTyped, QuotesRoundAWholePathAreDroppedOnWindowsOnly) {
  struct Case {
    std::string typed;
    std::string windows;  // the path on Windows; elsewhere always as typed
  };
  // The short rows mark the edge: two quotes with nothing between them give an empty path, but a
  // single quote cannot open and close at once and stays as typed. A quote at one end only is kept
  // as well.
  const Case cases[] = {
      {R"("Z:\tmp\quoted out")", R"(Z:\tmp\quoted out)"},  // Explorer's "Copy as path"
      {R"(  "C:\data"  )", R"(C:\data)"},
      {R"("\\server\share\out")", R"(\\server\share\out)"},
      {R"("relative\out")", R"(relative\out)"},
      {R"("")", ""},
      {R"(C:\plain)", R"(C:\plain)"},
      {R"("C:\only one)", R"("C:\only one)"},
      {R"(C:\only one")", R"(C:\only one")"},
      {R"("C:\a" "C:\b")", R"("C:\a" "C:\b")"},  // two paths, not one in quotes
      {R"(")", R"(")"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unquoted(c.typed, true), c.windows) << c.typed;
    EXPECT_EQ(Unquoted(c.typed, false), c.typed) << c.typed;
#ifdef _WIN32
    EXPECT_EQ(PathTyped(c.typed), c.windows) << c.typed;
#else
    EXPECT_EQ(PathTyped(c.typed), c.typed) << c.typed;
#endif
  }
}

// A running headless application whose preferences live in a folder of the
// test's own.
struct Picking : ::testing::Test {
  // The process id in the folder's name keeps test programs running side by side apart, and the
  // folder is emptied first in case an earlier process with the same id left one behind.
  void SetUp() override {
    root = fs::temp_directory_path() / ("vesk-pick-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "config");
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // Made only after XDG_CONFIG_HOME points into the test's folder, so that the application
    // cannot come up with the preferences of whoever runs the tests.
    auto made = toolkit::NewHeadless("org.example.picktest", {900, 700});
    ASSERT_TRUE(made) << made.error().Text();
    headless = std::move(*made);
  }
  void TearDown() override {
    // The fake faces keep the replies, which hold their dialog.
    faces->saves.clear();
    faces->replaces.clear();
    // The application goes before the folder that holds its preferences is removed.
    headless = {};
    fs::remove_all(root);
  }

  // The lambda reads system and crash when the job runs, not when the picker is made or asked. A
  // test may therefore set the dialog's answer after Pick, as long as it does so before Run or
  // Finish. The fakes are shared with the picker, so what it opens can be seen through the
  // fixture.
  Means means() {
    return {jobs.Read(),
            [this](const chooser::Question& q) {
              questions.push_back(q);
              // Thrown after the question is recorded, as if the dialog had been asked for and
              // then failed while open.
              if (crash) throw std::runtime_error("dialog thread fell over");
              return system;
            },
            dialogs, faces, 32};
  }
  std::shared_ptr<Picker> picker() { return On(English(), headless.window, means()); }

  fs::path root;
  toolkit::Headless headless;
  Jobs jobs;
  std::vector<chooser::Question> questions;
  // Unanswered stands for a system dialog that could not be used, so a test that leaves this alone
  // gets the fallback dialogs.
  chooser::Answer system{"", chooser::Outcome::Unanswered};
  bool crash = false;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeFaces> faces = std::make_shared<FakeFaces>();
  Answers answers;
};

TEST_F(Picking, OneRequestAtATimePerPicker) {
  auto first = picker(), second = picker();
  Answers refused;
  EXPECT_TRUE(first->Pick({Kind::File, "", {}, "/", ""}, answers.Take()));
  EXPECT_FALSE(first->Pick({Kind::File, "", {}, "/", ""}, refused.Take()));
  // This request becomes job 1, which is not run here, so nothing calls the temporary Answers
  // after it is gone.
  EXPECT_TRUE(second->Pick({Kind::Folder, "", {}, "/", ""}, Answers().Take())) << "another screen's picker is free";
  // Set after the requests were made; job 0 belongs to the first picker and picks this answer up
  // when it runs.
  system = {"/data/a.csv", chooser::Outcome::Chosen};
  jobs.Run(0);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, "/data/a.csv");
  EXPECT_FALSE(answers.got[0].failure);
  EXPECT_TRUE(refused.got.empty());
  EXPECT_TRUE(first->Pick({Kind::File, "", {}, "/", ""}, answers.Take())) << "free again once answered";
}

// Between the system dialog's going and its answer's coming, which on a busy
// machine may be a while, a new request is taken and asked once that answer
// is in; while the dialog shows, or with one taken already, it is refused.
TEST_F(Picking, ARequestWhileTheAnswerIsOnItsWayIsAskedAfterIt) {
  struct Case {
    const char* what;
    std::string first;  // what the first dialog gives; empty: cancelled
  };
  for (const Case& c : {Case{"cancelled", ""}, Case{"chosen", "/data/a.csv"}}) {
    SCOPED_TRACE(c.what);
    auto p = picker();
    Answers first, second, refused;
    // Both lists start empty for each case, because the checks below count from job 0 and question
    // 0.
    jobs.jobs.clear();
    questions.clear();
    ASSERT_TRUE(p->Pick({Kind::File, "Open", {}, "/", ""}, first.Take()));
    EXPECT_FALSE(p->Answering());
    EXPECT_FALSE(p->Pick({Kind::NewFile, "", {}, "/", ""}, refused.Take())) << "the first dialog still shows";
    system = {c.first, chooser::Outcome::Chosen};
    // Finish runs only the background half: the dialog has given its answer, but the picker does
    // not have it until Report. That gap is the one Answering tells of.
    jobs.Finish(0);
    EXPECT_TRUE(p->Answering());
    ASSERT_TRUE(p->Pick({Kind::NewFile, "Save as", {}, "/", ""}, second.Take()));
    EXPECT_FALSE(p->Pick({Kind::Folder, "", {}, "/", ""}, refused.Take())) << "one is waiting already";
    EXPECT_EQ(jobs.jobs.size(), 1u) << "nothing more is asked before the answer is in";
    // One Report does two things in order: it hands the first answer over, then asks the waiting
    // request, which shows up as job 1.
    jobs.Report(0);
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_EQ(first.got[0].path, c.first);
    ASSERT_EQ(jobs.jobs.size(), 2u) << "the waiting request was not asked";
    EXPECT_TRUE(second.got.empty());
    system = {"/data/b.yaml", chooser::Outcome::Chosen};
    jobs.Run(1);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].Title, "Save as");
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_EQ(second.got[0].path, "/data/b.yaml");
    EXPECT_TRUE(refused.got.empty());
    EXPECT_FALSE(p->Answering());
  }
}

// On gives a picker even for a null window, so a screen can call Pick without checking for one;
// the request is refused before any background read is started.
TEST_F(Picking, WithoutAWindowNothingIsTaken) {
  auto nowhere = On(English(), nullptr, means());
  EXPECT_FALSE(nowhere->Pick({Kind::File, "", {}, "", ""}, answers.Take()));
  EXPECT_TRUE(jobs.jobs.empty());
}

TEST_F(Picking, TheSystemDialogIsAskedTheRequestOffTheDrawingThread) {
  auto p = picker();
  ASSERT_TRUE(p->Pick({Kind::NewFile, "Save the license report", {JSON(English())}, Rooted("/srv"), "vesk-license-report.json"},
                      answers.Take()));
  EXPECT_TRUE(questions.empty()) << "the dialog waits on a background read";
  system = {Rooted("/srv/r.json"), chooser::Outcome::Chosen};
  // With the two halves run apart, the checks in between show that the question is put in the
  // background half and the answer is held back until Report.
  jobs.Finish(0);
  ASSERT_EQ(questions.size(), 1u);
  const chooser::Question& q = questions[0];
  EXPECT_EQ(q.Kind, chooser::Kind::NewFile);
  EXPECT_EQ(q.Parent, 0u) << "a headless window has no native handle";
  EXPECT_EQ(q.Title, "Save the license report");
  ASSERT_EQ(q.Sorts.size(), 1u);
  EXPECT_EQ(q.Sorts[0].Name, "JSON files");
  EXPECT_EQ(q.Sorts[0].Patterns, std::vector<std::string>{"*.json"});
  EXPECT_EQ(q.Everything, "All files");
  EXPECT_EQ(q.In, Rooted("/srv"));
  EXPECT_EQ(q.Name, "vesk-license-report.json");
  EXPECT_TRUE(answers.got.empty()) << "answered on the drawing thread";
  jobs.Report(0);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, Rooted("/srv/r.json"));
}

TEST_F(Picking, ACancelledSystemDialogAnswersNothingAndShowsNoOtherDialog) {
  auto p = picker();
  // An empty path with Chosen means the person cancelled, which is a complete answer. Only
  // Unanswered may lead to a second dialog; otherwise someone who has just cancelled would be
  // asked again.
  system = {"", chooser::Outcome::Chosen};
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, "", ""}, answers.Take()));
  jobs.Run(0);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, "");
  EXPECT_FALSE(answers.got[0].failure);
  EXPECT_TRUE(dialogs->opened.empty());
  EXPECT_TRUE(faces->saves.empty());
}

// An exception in the background read comes back as a failure with an empty path, and the request
// counts as answered: the last Pick would be refused if the picker still held it open.
TEST_F(Picking, ACrashWhileTheSystemDialogShowsIsARuntimeFailure) {
  auto p = picker();
  crash = true;
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, "", ""}, answers.Take()));
  jobs.Run(0);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, "");
  ASSERT_TRUE(answers.got[0].failure);
  EXPECT_EQ(fault::KindOf(*answers.got[0].failure), fault::Kind::Runtime);
  EXPECT_EQ(answers.got[0].failure->Text(), "internal defect: the run stopped unexpectedly: dialog thread fell over");
  EXPECT_TRUE(p->Pick({Kind::File, "", {}, "", ""}, answers.Take()));
}

// The system dialog is left Unanswered throughout. Each request still tries it first, which is why
// the jobs run from 0 to 3, one for each Pick.
TEST_F(Picking, AnUnusableSystemDialogFallsBackByKind) {
  auto p = picker();
  // A folder: the toolkit's folder dialog, dressed.
  ASSERT_TRUE(p->Pick({Kind::Folder, "Choose the folder to write into", {}, root.string(), ""}, answers.Take()));
  jobs.Run(0);
  ASSERT_EQ(dialogs->opened.size(), 1u);
  EXPECT_TRUE(dialogs->opened[0].folder);
  EXPECT_EQ(dialogs->opened[0].dress.Title, "Choose the folder to write into");
  EXPECT_EQ(dialogs->opened[0].dress.In, root.string());
  // The window's 900 by 700 less twice the major step of 32 each way, so 836 by 636.
  EXPECT_EQ(dialogs->opened[0].dress.Room, (toolkit::Size{900 - 64, 700 - 64}));
  dialogs->opened[0].answer(std::optional<fs::path>(root / "out"));
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, (root / "out").string());

  // A file: the toolkit's file dialog; a failure of it reaches the screen.
  ASSERT_TRUE(p->Pick({Kind::File, "", {Text(English())}, root.string(), ""}, answers.Take()));
  jobs.Run(1);
  ASSERT_EQ(dialogs->opened.size(), 2u);
  EXPECT_FALSE(dialogs->opened[1].folder);
  // The toolkit's answer has three forms, and the screen must be able to tell them apart: a path,
  // a failure as here, and a success holding no path, as in the next request, which means nothing
  // was chosen.
  dialogs->opened[1].answer(fault::Fail(fault::New(fault::Kind::IO, "the folder cannot be listed")));
  ASSERT_EQ(answers.got.size(), 2u);
  EXPECT_EQ(answers.got[1].path, "");
  ASSERT_TRUE(answers.got[1].failure);
  EXPECT_EQ(answers.got[1].failure->Text(), "the folder cannot be listed");

  // Nothing chosen in it.
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, root.string(), ""}, answers.Take()));
  jobs.Run(2);
  dialogs->opened[2].answer(std::optional<fs::path>());
  ASSERT_EQ(answers.got.size(), 3u);
  EXPECT_EQ(answers.got[2].path, "");
  EXPECT_FALSE(answers.got[2].failure);

  // A new file: the program's own save dialog with the offered path.
  ASSERT_TRUE(p->Pick({Kind::NewFile, "Save the recipe as", {Recipes(English())}, root.string(), "people.yaml"},
                      answers.Take()));
  jobs.Run(3);
  ASSERT_EQ(faces->saves.size(), 1u);
  EXPECT_EQ(faces->saves[0].sight.Title, "Save the recipe as");
  EXPECT_EQ(faces->saves[0].sight.Typed, (root / "people.yaml").string());
  faces->saves[0].acts.cancel();
  ASSERT_EQ(answers.got.size(), 4u);
  EXPECT_EQ(answers.got[3].path, "");
}

// The first table under an object.
std::shared_ptr<toolkit::Table> tableIn(const toolkit::Object& o) {
  // A null object gives null, so null children are passed over by the recursion itself. The search
  // goes depth first and counts the object it is given.
  if (!o) return nullptr;
  if (auto t = std::dynamic_pointer_cast<toolkit::Table>(o)) return t;
  for (const auto& c : o->Children()) {
    if (auto t = tableIn(c)) return t;
  }
  return nullptr;
}

// The toolkit's file and folder dialogs list their entries in a scroll area
// that a notch moves by the system's lines, as every other one does.
TEST_F(Picking, TheFallbackDialogsListTurnsByTheSystemsLinesPerNotch) {
  // Enough entries that seven rows of scrolling do not run into the end of the list, which would
  // cut the offset short.
  for (int i = 0; i < 60; ++i) fs::create_directories(root / ("folder" + std::to_string(100 + i)));
  // WheelLines is shared by the whole program, so the function found here is put back at the end
  // for the tests that follow.
  const auto kept = parts::WheelLines;
  auto& canvas = headless.window->GetCanvas();
  for (const bool folder : {false, true}) {
    // Two different counts, so that a fixed step per notch could not pass both.
    for (const int lines : {1, 7}) {
      SCOPED_TRACE(std::string(folder ? "folder" : "file") + " dialog, " + std::to_string(lines) + " lines");
      parts::WheelLines = [lines] { return lines; };
      const Dress dress{"", root.string(), {800, 600}};
      std::optional<fault::Result<std::optional<fs::path>>> got;
      auto answer = [&got](fault::Result<std::optional<fs::path>> r) { got = std::move(r); };
      if (folder) {
        ToolkitDialogs()->Folder(dress, answer, headless.window);
      } else {
        ToolkitDialogs()->File(dress, answer, headless.window);
      }
      ASSERT_FALSE(canvas.Overlays().empty());
      const auto list = tableIn(canvas.Overlays().back());
      ASSERT_TRUE(list);
      const auto at = *canvas.AbsolutePositionOf(*list);
      // The wheel acts on what lies under the pointer, so it is turned over the middle of the
      // list. The -1 is one notch down: with 7 lines the offset should become seven row heights.
      canvas.Wheel({at.x + list->GetSize().width / 2, at.y + list->GetSize().height / 2}, 0, -1);
      EXPECT_NEAR(list->ScrollArea()->Offset().y, static_cast<float>(lines) * list->RowHeight(), 0.5f);
      // Closes this round's dialog, so that the last overlay in the next round is the new
      // dialog's.
      canvas.KeyPress("Escape", toolkit::ModNone);
      EXPECT_TRUE(got.has_value()) << "Escape gives the dialog up";
    }
  }
  parts::WheelLines = kept;
}

// With no system function there is nothing to wait for: the toolkit's dialog opens inside Pick
// itself and no job is queued.
TEST_F(Picking, WithoutASystemDialogTheFallbackComesAtOnce) {
  Means m = means();
  m.system = nullptr;
  auto p = On(English(), headless.window, m);
  ASSERT_TRUE(p->Pick({Kind::Folder, "", {}, "", ""}, answers.Take()));
  EXPECT_TRUE(jobs.jobs.empty());
  EXPECT_EQ(dialogs->opened.size(), 1u);
}

TEST_F(Picking, TheLastFolderIsWhereTheNextChoiceStarts) {
  auto p = picker();
  system = {Rooted("/data/in/people.csv"), chooser::Outcome::Chosen};
  // A relative start gives way to the folder of the last choice, and as this is the first choice
  // that folder is empty.
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, "relative/start", ""}, answers.Take()));
  jobs.Run(0);
  EXPECT_EQ(questions.back().In, "") << "nothing kept yet";
  EXPECT_EQ(lastFolder(), Rooted("/data/in"));

  system = {"", chooser::Outcome::Chosen};
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, "", ""}, answers.Take()));
  jobs.Run(1);
  EXPECT_EQ(questions.back().In, Rooted("/data/in"));
  EXPECT_EQ(lastFolder(), Rooted("/data/in")) << "a cancelled choice keeps it";

  system = {Rooted("/data/out"), chooser::Outcome::Chosen};
  ASSERT_TRUE(p->Pick({Kind::Folder, "", {}, "", ""}, answers.Take()));
  jobs.Run(2);
  EXPECT_EQ(lastFolder(), Rooted("/data/out")) << "a folder is kept itself";

  // An absolute start wins over the kept folder, which is /data/out by now.
  ASSERT_TRUE(p->Pick({Kind::File, "", {}, Rooted("/absolute/start"), ""}, answers.Take()));
  jobs.Run(3);
  EXPECT_EQ(questions.back().In, Rooted("/absolute/start"));
}

TEST(Pieces, PathsCleanedAndTheirFolders) {
  // The folder is cut off before cleaning, and the second row shows the difference: "//a//./b/"
  // ends in a separator, so its last element is empty and its folder is /a/b. Cleaning first would
  // have given /a.
  const struct {
    std::string path, cleaned, folder;
  } table[] = {
      {"/a/b/../c.json", Slashed("/a/c.json"), "/a/b/.."},
      {"//a//./b/", Slashed("/a/b"), "//a//./b"},
      {"/..", Slashed("/"), "/"},
      {"/", Slashed("/"), "/"},
      {"a/../../b", Slashed("../b"), "a/../.."},
      {"", ".", "."},
      {"name.json", "name.json", "."},
  };
  for (const auto& row : table) {
    EXPECT_EQ(clean(row.path), row.cleaned) << row.path;
    EXPECT_EQ(folderOf(row.path), clean(row.folder)) << row.path;
  }
}

#ifdef _WIN32
// The Windows forms of the path pieces: drive letters and shares, both
// slashes, and what stands at a path named beyond ASCII, looked at through
// the wide calls.
TEST(Pieces, OnWindowsDrivesBothSlashesAndWideNames) {
  const struct {
    std::string path, cleaned, folder;
  } table[] = {
      {"C:\\a\\b\\..\\c.json", "C:\\a\\c.json", "C:\\a\\b\\.."},
      {"C:/a//./b/", "C:\\a\\b", "C:\\a\\b"},
      {"C:\\..", "C:\\", "C:\\"},
      {"\\\\host\\share\\x.json", "\\\\host\\share\\x.json", "\\\\host\\share\\"},
      {"name.json", "name.json", "."},
  };
  for (const auto& row : table) {
    EXPECT_EQ(clean(row.path), row.cleaned) << row.path;
    EXPECT_EQ(folderOf(row.path), clean(row.folder)) << row.path;
  }
  // A separator at the end of the folder is not doubled when the name is joined on. In the next
  // line an empty name gives the folder itself, with its slash turned round and none added at the
  // end.
  EXPECT_EQ(offered({Kind::NewFile, "", {}, "D:\\out\\", "report.json"}), "D:\\out\\report.json");
  EXPECT_EQ(offered({Kind::NewFile, "", {}, "D:/out", ""}), "D:\\out");

  const fs::path root = fs::temp_directory_path() / u8"vesk-pick-łąka";
  fs::remove_all(root);
  fs::create_directories(root / u8"zażółć");
  std::ofstream(root / u8"źdźbło.json") << "{}";
  // u8string yields char8_t, so its bytes are copied one by one into the plain UTF-8 string that
  // look takes.
  const auto at = [&](const std::u8string& rest) {
    const std::u8string whole = (root / rest).u8string();
    return std::string(whole.begin(), whole.end());
  };
  EXPECT_EQ(look(at(u8"źdźbło.json")), Found::isThere);
  EXPECT_EQ(look(at(u8"zażółć")), Found::isFolder);
  EXPECT_EQ(look(at(u8"zażółć\\nowy.json")), Found::free);
  EXPECT_EQ(look(at(u8"brak\\nowy.json")), Found::noFolder);
  // A file stands where the folder should be, so nothing can be written beneath it; this counts as
  // noFolder, just like a folder that does not exist.
  EXPECT_EQ(look(at(u8"źdźbło.json\\nowy.json")), Found::noFolder);
  // Through the wide forms and back, the text is the same.
  EXPECT_EQ(textOf(pathOf(at(u8"zażółć"))), at(u8"zażółć"));
  fs::remove_all(root);
}
#endif

TEST(Pieces, TheOfferedPathAndTheSorts) {
  EXPECT_EQ(offered({Kind::NewFile, "", {}, Rooted("/srv/out"), "report.json"}), Rooted("/srv/out/report.json"));
  EXPECT_EQ(offered({Kind::NewFile, "", {}, Rooted("/srv/out/"), ""}), Rooted("/srv/out"));
#ifdef _WIN32
  const wchar_t* home = ::_wgetenv(L"USERPROFILE");
  // Copied at once, because the pointer to the variable's value may not outlive the change made
  // next.
  const std::wstring saved = home ? home : L"";
  ::_wputenv_s(L"USERPROFILE", L"C:\\Users\\someone");
  EXPECT_EQ(offered({Kind::NewFile, "", {}, "", "report.json"}), "C:\\Users\\someone\\report.json");
  ::_wputenv_s(L"USERPROFILE", saved.c_str());
#else
  const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/someone", 1);
  // An empty start means the home folder here, not the last choice's. The folder need not exist,
  // since offered only puts the path together.
  EXPECT_EQ(offered({Kind::NewFile, "", {}, "", "report.json"}), "/home/someone/report.json");
  ::setenv("HOME", saved.c_str(), 1);
#endif

  EXPECT_EQ(JSON(English()), (Sort{"JSON files", {"*.json"}}));
  EXPECT_EQ(Recipes(English()), (Sort{"Recipes", {"*.yaml", "*.yml"}}));
  EXPECT_EQ(Text(English()), (Sort{"Comma separated text", {"*.csv", "*.tsv", "*.txt"}}));
}

// Runs outside the fixture because it needs no application at all. Without one, remember has
// nowhere to keep the folder and must do nothing, so the second look still finds it empty.
TEST(Pieces, NoRunningApplicationKeepsNoFolder) {
  ASSERT_EQ(toolkit::CurrentApp(), nullptr);
  EXPECT_EQ(lastFolder(), "");
  remember(Kind::Folder, "/x");
  EXPECT_EQ(lastFolder(), "");
}

}  // namespace
}  // namespace vesk::pick
