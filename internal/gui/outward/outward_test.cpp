/*
 * Checks how a folder is opened after a run, how files already in the way are found and worded,
 * and how the two web links open, with fakes that record their calls. The fixture sends background
 * work through a queue, so a test decides when a job runs and can look at the state before it. Run
 * takes a job through its work and its report, while Finish and Report take these steps one at a
 * time. Done jobs stay in the list, so job numbers keep counting up through a test.
 */
#include "internal/gui/outward/outward.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "internal/adapter/store/store.h"
#include "internal/gui/outward/jobs_test.h"
#include "internal/gui/toolkit/app.h"

// A folder that is whole on this system.
#ifdef _WIN32
#define SRV_OUT "C:\\srv\\out"
#define SEP "\\"
#else
// Literals, so that SRV_OUT SEP "second" joins into "/srv/out/second" at compile time, also in the
// middle of a longer message.
#define SRV_OUT "/srv/out"
#define SEP "/"
#endif

namespace vesk::outward {
namespace {

using testjobs::Jobs;

const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

// A file manager told what to answer; it notes what it was asked.
struct FakeManager final : FileManager {
  std::map<std::string, std::vector<std::string>> present;  // dir -> names there
  std::map<std::string, bool> folders;
  fault::Status showing;
  bool crash = false;
  // Noted before the crash check, so a call that throws still leaves its folder here.
  std::vector<std::string> shown, looked;

  std::vector<std::string> FilesThere(const std::string& dir, const std::vector<std::string>& names) override {
    looked.push_back(dir);
    if (crash) throw std::runtime_error("disk gone");
    std::vector<std::string> out;
    // The names asked for lead the outer loop, so the answer keeps the order of the question: with
    // run.txt and people.csv there, asking for people.csv, manifest.json and run.txt gives
    // people.csv, then run.txt.
    for (const auto& n : names) {
      for (const auto& p : present[dir]) {
        if (p == n) out.push_back(n);
      }
    }
    return out;
  }
  bool HasFolder(const std::string& dir) override {
    if (crash) throw std::runtime_error("disk gone");
    return folders[dir];
  }
  fault::Status ShowFolder(const std::string& dir) override {
    shown.push_back(dir);
    if (crash) throw std::runtime_error("shell gone");
    return showing;
  }
};

struct Told {
  std::string title, message;
  bool operator==(const Told&) const = default;
};

struct Fixture : ::testing::Test {
  // Shared with the code under test, so a test can change the answers after Make.
  std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
  Jobs jobs;
  std::vector<Told> told;
  std::vector<std::pair<std::string, Action>> buttons;  // label and press of every button made

  // The callbacks write into this fixture, and a test presses a button by calling the action kept
  // in buttons. The maker hands back a null object, so no real widget is needed.
  Folders Make() {
    return NewFolders(
        English(), manager, jobs.Read(), [this](const std::string& t, const std::string& m) { told.push_back({t, m}); },
        [this](const std::string& label, const std::string& icon, Action tapped) -> toolkit::Object {
          EXPECT_EQ(icon, "folder-open");
          buttons.emplace_back(label, std::move(tapped));
          return nullptr;
        });
  }
};

using OpenerTest = Fixture;

TEST_F(OpenerTest, PressingShowsTheFolderWhereGivesThenAndTellsARefusal) {
  Folders folders = Make();
  std::string where = SRV_OUT SEP "first";
  // The folder is asked for at the press, not when the opener is made: where changes in between,
  // and the second value is the one shown.
  Opener opener = folders.Opener([&] { return where; });
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].first, "Open folder");
  EXPECT_FALSE(opener.Shown());
  EXPECT_EQ(opener.Told(), 0);

  where = SRV_OUT SEP "second";
  buttons[0].second();
  ASSERT_EQ(jobs.jobs.size(), 1u);
  EXPECT_TRUE(manager->shown.empty()) << "nothing reaches outside on the drawing thread";
  jobs.Run(0);
  EXPECT_EQ(manager->shown, std::vector<std::string>{SRV_OUT SEP "second"});
  EXPECT_TRUE(told.empty());

  const std::string body = "Your system did not open this folder. You can open it yourself in a file manager:";
  const std::string missing =
      "This folder is not there any more, so there is nothing to open. It may have been moved or deleted since the run:";
  // The first row wraps NoFolder in another failure and expects the wording for a missing folder,
  // without the part on what the system reported; the other two expect that part with the
  // failure's own text.
  const struct {
    const char* what;
    fault::Status showing;
    bool crash;
    std::string message;
  } table[] = {
      {"deleted since the run", fault::Fail(fault::Wrap(fault::Kind::IO, NoFolder(), "looking")), false,
       missing + "\n\n" SRV_OUT SEP "second"},
      {"refused by the desktop", fault::Fail(fault::New(fault::Kind::IO, "xdg-open did not open the folder")), false,
       body + "\n\n" SRV_OUT SEP "second\n\nWhat the system reported:\nxdg-open did not open the folder"},
      {"the job crashed", {}, true,
       body + "\n\n" SRV_OUT SEP "second\n\nWhat the system reported:\ninternal defect: the run stopped unexpectedly: shell gone"},
  };
  for (const auto& row : table) {
    manager->showing = row.showing;
    manager->crash = row.crash;
    told.clear();
    buttons[0].second();
    // Each press adds a job at the end, so the last one belongs to this row. Work and report are
    // run apart to show that the message comes from the report.
    jobs.Finish(jobs.jobs.size() - 1);
    EXPECT_TRUE(told.empty()) << "told on the drawing thread only";
    jobs.Report(jobs.jobs.size() - 1);
    EXPECT_EQ(told, (std::vector<Told>{{"The folder did not open", row.message}})) << row.what;
  }
}

TEST_F(OpenerTest, ARelativeFolderIsShownWhole) {
  Folders folders = Make();
  Opener opener = folders.Opener([] { return "out/run"; });
  buttons[0].second();
  jobs.Run(0);
  // Built from parts, so the separators are the platform's own, and compared as UTF-8 bytes, which
  // string() does not promise on Windows.
  const std::u8string want = (std::filesystem::current_path() / "out" / "run").u8string();
  EXPECT_EQ(manager->shown, std::vector<std::string>{std::string(want.begin(), want.end())});
}

TEST_F(OpenerTest, AFailedRunShowsTheButtonOnlyWhenItsFolderIsThereAndNothingCameBetween) {
  Folders folders = Make();
  Opener opener = folders.Opener([] { return SRV_OUT; });
  int known = 0;

  manager->folders[SRV_OUT] = true;
  // Failed queues a look at the folder; the button and the callback wait for that job.
  opener.Failed([&] { ++known; });
  EXPECT_FALSE(opener.Shown());
  jobs.Run(0);
  EXPECT_TRUE(opener.Shown());
  EXPECT_EQ(known, 1);

  // Not there: stays hidden.
  manager->folders[SRV_OUT] = false;
  // The button still shows from the first failure, so this one has to take it away, and the
  // callback stays uncalled.
  opener.Failed([&] { ++known; });
  jobs.Run(1);
  EXPECT_FALSE(opener.Shown());
  EXPECT_EQ(known, 1);

  // A late answer after Wrote or Forget changes nothing.
  manager->folders[SRV_OUT] = true;
  opener.Failed([&] { ++known; });
  opener.Forget();
  jobs.Run(2);
  EXPECT_FALSE(opener.Shown());
  opener.Failed([&] { ++known; });
  // Wrote shows the button by itself, so Forget hides it again; a late answer let through would
  // then turn Shown true.
  opener.Wrote();
  opener.Forget();
  jobs.Run(3);
  EXPECT_FALSE(opener.Shown());
  EXPECT_EQ(known, 1);

  // Two failures: only the second one's answer counts.
  opener.Failed([&] { ++known; });
  // The second callback adds 10 where the first adds 1, so the total tells which one ran: 1 + 10
  // is 11, while both would give 12.
  opener.Failed([&] { known += 10; });
  jobs.Run(4);
  EXPECT_FALSE(opener.Shown());
  jobs.Run(5);
  EXPECT_TRUE(opener.Shown());
  EXPECT_EQ(known, 11);

  // A look that crashed shows the button all the same.
  manager->crash = true;
  // HasFolder throws inside the job, yet the callback runs and takes 11 to 12.
  opener.Failed([&] { ++known; });
  jobs.Run(6);
  EXPECT_TRUE(opener.Shown());
  EXPECT_EQ(known, 12);
}

TEST_F(OpenerTest, WroteAndForgetShowAndHide) {
  Folders folders = Make();
  Opener opener = folders.Opener([] { return SRV_OUT; });
  opener.Wrote();
  EXPECT_TRUE(opener.Shown());
  opener.Forget();
  EXPECT_FALSE(opener.Shown());
  // Neither call needs a look at the disk, so no job was queued.
  EXPECT_TRUE(jobs.jobs.empty());
}

using InTheWayTest = Fixture;

TEST_F(InTheWayTest, TheNewestAnswerForTheSameQuestionIsKeptAndRedrawn) {
  Folders folders = Make();
  InTheWay way = folders.InTheWay();
  int redrawn = 0;
  const Action redraw = [&] { ++redrawn; };
  const std::vector<std::string> names{"people.csv", "manifest.json", "run.txt"};
  manager->present["/out"] = {"run.txt", "people.csv"};

  EXPECT_TRUE(way.Look("/out", names, redraw).empty());
  ASSERT_EQ(jobs.jobs.size(), 1u);
  jobs.Run(0);
  EXPECT_EQ(redrawn, 1);
  // Asked again: the last answer at once, and one more look.
  EXPECT_EQ(way.Look("/out", names, redraw), (std::vector<std::string>{"people.csv", "run.txt"}));
  ASSERT_EQ(jobs.jobs.size(), 2u);
  jobs.Run(1);
  EXPECT_EQ(redrawn, 1) << "the same answer draws nothing";

  // Another folder clears what was found; a stale answer for it is dropped.
  way.Look("/out", names, redraw);
  // Job 2 has not run yet, so this question waits and becomes job 3 when job 2 ends.
  EXPECT_TRUE(way.Look("/elsewhere", names, redraw).empty());
  jobs.Run(2);  // the question about /out, stopped by the newer one
  ASSERT_EQ(jobs.jobs.size(), 4u) << "the waiting question starts when the stopped one ends";
  EXPECT_EQ(redrawn, 1);
  manager->present["/elsewhere"] = {"manifest.json"};
  jobs.Run(3);
  EXPECT_EQ(redrawn, 2);
  EXPECT_EQ(way.Look("/elsewhere", names, redraw), std::vector<std::string>{"manifest.json"});

  // A crash leaves the last answer standing.
  manager->crash = true;
  jobs.Run(4);
  EXPECT_EQ(way.Look("/elsewhere", names, redraw), std::vector<std::string>{"manifest.json"});

  // Another list of names clears too.
  EXPECT_TRUE(way.Look("/elsewhere", {"manifest.json"}, redraw).empty());
}

TEST_F(InTheWayTest, AnEmptyFolderOrListAsksNothingAndClears) {
  Folders folders = Make();
  InTheWay way = folders.InTheWay();
  manager->present["/out"] = {"a.csv"};
  way.Look("/out", {"a.csv"}, nullptr);
  jobs.Run(0);
  EXPECT_TRUE(way.Look("", {"a.csv"}, nullptr).empty());
  EXPECT_TRUE(way.Look("/out", {}, nullptr).empty());
  EXPECT_EQ(jobs.jobs.size(), 1u);
  // Back to the first question: nothing is known until it is answered.
  EXPECT_TRUE(way.Look("/out", {"a.csv"}, nullptr).empty());
}

TEST_F(InTheWayTest, AnAnswerThatArrivesWhileLookingIsNotRedrawn) {
  manager->present["/out"] = {"a.csv"};
  int redrawn = 0;
  // ReadHere does the work inside the call instead of queueing it, so the answer is in before Look
  // returns.
  Folders folders = NewFolders(English(), manager, background::ReadHere, nullptr, PlainButton);
  InTheWay way = folders.InTheWay();
  EXPECT_EQ(way.Look("/out", {"a.csv", "b.csv"}, [&] { ++redrawn; }), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(redrawn, 0) << "the caller draws what Look gives";
}

TEST_F(InTheWayTest, TheSentences) {
  Folders folders = Make();
  InTheWay way = folders.InTheWay();
  // Names are parted by commas with "and" before the last; the flag says whether the option is
  // ticked, and its label is put in as given.
  EXPECT_EQ(way.Said({"a.csv", "b.csv", "c.json"}, false, "Replace files"),
            "Already in this folder: a.csv, b.csv and c.json. A run stops without writing anything unless you tick "
            "Replace files.");
  EXPECT_EQ(way.Said({"a.csv"}, true, "Replace files"),
            "Already in this folder: a.csv. A run replaces what is there, because you ticked Replace files.");
  EXPECT_EQ(way.Said({"a.csv", "b.csv"}, true, "X"),
            "Already in this folder: a.csv and b.csv. A run replaces what is there, because you ticked X.");

  // ErrTaken sits on the inner failure, below the wrapping, and still has to be found: it is what
  // brings the advice to delete, choose or tick.
  const fault::Error taken = fault::Wrap(fault::Kind::IO,
                                          fault::New(fault::Kind::IO, "people.csv is already in /out").Marked(store::ErrTaken),
                                          "the run did not start");
  EXPECT_EQ(way.Failure(taken, "Replace files"),
            "The run did not start: people.csv is already in /out. Delete it, choose another directory, or tick "
            "Replace files.");
  const fault::Error other = fault::New(fault::Kind::IO, "the disk is full").DoInstead("free some room");
  EXPECT_EQ(way.Failure(other, "Replace files"), "The disk is full. Free some room.");
}

struct FakeDesktop final : Desktop {
  std::vector<std::string> opened;
  fault::Status answer;
  fault::Status OpenURL(const std::string& address) override {
    opened.push_back(address);
    return answer;
  }
};

TEST_F(Fixture, TheTwoLinksOpenOnlyTheirOwnSecureAddresses) {
  auto desktop = std::make_shared<FakeDesktop>();
  const Refused refused = [this](const std::string& t, const std::string& m) { told.push_back({t, m}); };
  auto links = linksTo(English(), desktop, jobs.Read(), refused, "https://example.org/project", "http://example.org/give");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Name, "GitHub");
  EXPECT_EQ(links[0].Icon, "code-xml");
  EXPECT_EQ(links[1].Name, "Donate");
  EXPECT_EQ(links[1].Icon, "heart");

  links[0].Open();
  EXPECT_TRUE(desktop->opened.empty());
  jobs.Run(0);
  EXPECT_EQ(desktop->opened, std::vector<std::string>{"https://example.org/project"});
  EXPECT_TRUE(told.empty());

  const std::string body = "Your system did not open this page in a browser. You can type the address into a browser yourself:";
  links[1].Open();
  jobs.Run(1);
  // The count stays at the one from job 0: the refusal comes before OpenURL, yet it is told in the
  // same form as one from the desktop.
  EXPECT_EQ(desktop->opened.size(), 1u) << "a plain http address is never handed over";
  EXPECT_EQ(told, (std::vector<Told>{{"The page did not open",
                                      body + "\n\nhttp://example.org/give\n\nWhat the system reported:\nthe address "
                                             "http://example.org/give is not an https address"}}));

  told.clear();
  desktop->answer = fault::Fail(fault::New(fault::Kind::Runtime, "xdg-open could not be started"));
  links[0].Open();
  jobs.Run(2);
  EXPECT_EQ(told, (std::vector<Told>{{"The page did not open",
                                      body + "\n\nhttps://example.org/project\n\nWhat the system reported:\nxdg-open "
                                             "could not be started"}}));
}

// An address that is not https is turned away at the press, so a wrong constant would otherwise
// come to light only when someone uses the link.
TEST(Links, TheBuiltInAddressesAreSecure) {
  EXPECT_TRUE(projectPage.starts_with("https://"));
  EXPECT_TRUE(supportPage.starts_with("https://"));
  EXPECT_TRUE(toolkit::CheckWebAddress(projectPage));
  EXPECT_TRUE(toolkit::CheckWebAddress(supportPage));
}

}  // namespace
}  // namespace vesk::outward
