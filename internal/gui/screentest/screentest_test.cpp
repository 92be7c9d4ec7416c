/*
 * Checks the kit's fakes by driving each one as a screen's test would. The FakeWork tests look at
 * the state between the steps, queued, finished, delivered, because a screen's tests rely on being
 * able to stop there. The asker, picker and folder tests check what is refused as well as what is
 * answered. The last tests use the headless window with real labels and entries, so they cover
 * focus, typing and layout too.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "internal/gui/parts/question.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::screentest {
namespace {

TEST(FakeWork, AReadWaitsUntilTheTestRunsItAndItsAnswerUntilDelivered) {
  FakeWork work;
  std::vector<std::string> log;
  // The log shows which half has run: the outer function is the job, the function it returns is
  // the answer. Finish adds "read" and Deliver adds "answer".
  work.Work().Read(
      [&]() -> Action {
        log.push_back("read");
        return [&] { log.push_back("answer"); };
      },
      [](const fault::Error&) -> Action { return nullptr; });
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(work.Waiting(), 1u);
  ASSERT_TRUE(work.Finish());
  EXPECT_EQ(log, (std::vector<std::string>{"read"}));
  EXPECT_EQ(work.Handed(), 1u);
  EXPECT_EQ(work.Deliver(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"read", "answer"}));
  // The queue is empty by now, so there is nothing to finish.
  EXPECT_FALSE(work.RunNext());
}

TEST(FakeWork, ACrashBecomesTheInternalDefectAsInTheWindow) {
  FakeWork work;
  std::string said;
  work.Read()([]() -> Action { throw std::runtime_error("boom"); },
              [&](const fault::Error& e) -> Action {
                // The text is copied into the answer, because the error is passed by reference and
                // the answer runs later, in Deliver.
                return [&said, text = e.Text()] { said = text; };
              });
  work.RunAll();
  EXPECT_NE(said.find("internal defect"), std::string::npos) << said;
  EXPECT_NE(said.find("boom"), std::string::npos) << said;

  bool failed = false;
  // Run has no crash handler: the exception reaches done as a result without a value.
  work.Work().Run([]() -> fault::Result<take::Result> { throw std::runtime_error("run"); },
                  [&](fault::Result<take::Result> r) { failed = !r.has_value(); });
  work.RunAll();
  EXPECT_TRUE(failed);
}

TEST(FakeWork, TheRealLatestOverItTakesOnlyTheNewestAnswer) {
  FakeWork work;
  auto latest = LatestOver(work);
  std::vector<int> answered;
  for (int i = 1; i <= 3; ++i) {
    // Each answer captures its own i by value, so the list shows which of the three requests got
    // through.
    latest.Ask([&answered, i](background::Stopper&) -> Action { return [&answered, i] { answered.push_back(i); }; },
               [](const fault::Error&) -> Action { return nullptr; });
  }
  work.RunAll();
  // The first was running when the others came: stopped; the second waited
  // and was replaced by the third.
  EXPECT_EQ(answered, (std::vector<int>{3}));
}

TEST(FakeWork, EveryTicksUntilStoppedAndHoldsAreLetGo) {
  FakeWork work;
  auto w = work.Work();
  int looked = 0;
  Action stop = w.Every([&] { ++looked; });
  work.Tick();
  work.Tick();
  EXPECT_EQ(looked, 2);
  stop();
  // A second stop erases an id that is already gone and changes nothing.
  stop();
  work.Tick();
  EXPECT_EQ(looked, 2);
  EXPECT_EQ(work.Ticking(), 0);

  bool stopped = false;
  Action letGo = w.Hold([&] { stopped = true; });
  EXPECT_EQ(work.Held(), 1);
  // Stopping does not let go: the held work still counts until letGo is called, which brings Held
  // from 1 to 0.
  work.StopHeld();
  EXPECT_TRUE(stopped);
  letGo();
  EXPECT_EQ(work.Held(), 0);
  // The question is just recorded. Its body would run if a test called it from Questions.
  w.AskFirst([](Action goOn, Action) { goOn(); });
  EXPECT_EQ(work.Questions().size(), 1u);
}

TEST(FakeAsker, AnsweringClosesTheQuestionBeforeTheReplyRunsAndEscapeGivesTheFirst) {
  FakeAskerOf<parts::Reply> asker;
  auto ask = asker.Asker();
  std::string did;
  // The second reply asks again from inside its own action, which works because Answer closes the
  // old question first. Were it closed afterwards, the new question would be lost.
  ask("Unsaved", "Keep the text?", {{"Cancel", [&] { did = "cancel"; }}, {"Discard", [&] {
                                      did = "discard";
                                      ask("Again", "Sure?", {{"No", nullptr}, {"Yes", nullptr}});
                                    }}});
  ASSERT_TRUE(asker.Open());
  EXPECT_EQ(asker.Words(), (std::vector<std::string>{"Cancel", "Discard"}));
  // Two replies have the places 0 and 1. Place 2 is refused and leaves the question open for the
  // next call.
  EXPECT_FALSE(asker.Answer(2));
  EXPECT_TRUE(asker.Answer(1));
  EXPECT_EQ(did, "discard");
  // The reply asked the next question, which is now open.
  ASSERT_TRUE(asker.Open());
  EXPECT_EQ(asker.Question().Title, "Again");
  // Escape gives the reply at place 0, "No", whose action is empty; the question closes all the
  // same.
  EXPECT_TRUE(asker.Escape());
  EXPECT_FALSE(asker.Open());
  EXPECT_EQ(asker.History().size(), 2u);
}

TEST(FakePicker, OnePickAtATimeAnsweredWhenTheTestChooses) {
  FakePickerOf<pick::Picker, pick::Ask, pick::Answer> picker;
  std::vector<std::string> got;
  auto answer = [&](const std::string& path, const std::optional<fault::Error>& failure) {
    got.push_back(failure ? "failed: " + failure->Text() : path);
  };
  EXPECT_TRUE(picker.Pick({pick::Kind::File, "Open", {{"Recipes", {"*.yaml"}}}, "", ""}, answer));
  // Refused because the first pick is still open; the refused ask is not kept, so Asks holds one
  // entry.
  EXPECT_FALSE(picker.Pick({pick::Kind::Folder, "Another", {}, "", ""}, answer));
  ASSERT_EQ(picker.Asks().size(), 1u);
  EXPECT_EQ(picker.Asks()[0].Title, "Open");
  EXPECT_TRUE(picker.Choose("/tmp/a.yaml"));
  // Choose has closed the pick, so there is nothing to cancel and got receives no second entry.
  EXPECT_FALSE(picker.Cancel());
  EXPECT_TRUE(picker.Pick({pick::Kind::NewFile, "", {}, "", "out.json"}, answer));
  EXPECT_TRUE(picker.Cancel());
  EXPECT_TRUE(picker.Pick({}, answer));
  EXPECT_TRUE(picker.Fail(fault::New(fault::Kind::IO, "no dialog")));
  picker.Refusing = true;
  EXPECT_FALSE(picker.Pick({}, answer));
  // Three picks were taken and each answered once: the path, the empty path of Cancel, and the
  // failure. The refused picks left no trace.
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a.yaml", "", "failed: no dialog"}));
}

TEST(FakeFolders, FilesAndFoldersAreWhatTheTestDeclares) {
  FakeFolders folders;
  // Declares the folder too, which is why HasFolder finds it without AddFolder.
  folders.AddFile("/out", "people.csv");
  folders.AddFile("/out", "manifest.json");
  EXPECT_TRUE(folders.HasFolder("/out"));
  EXPECT_FALSE(folders.HasFolder("/elsewhere"));
  // The answer follows the order of the names asked for, not the order in which the files were
  // added.
  EXPECT_EQ(folders.FilesThere("/out", {"orders.csv", "manifest.json", "people.csv"}),
            (std::vector<std::string>{"manifest.json", "people.csv"}));
  folders.RemoveFile("/out", "people.csv");
  EXPECT_EQ(folders.FilesThere("/out", {"people.csv"}), std::vector<std::string>{});
  EXPECT_TRUE(folders.ShowFolder("/out"));
  folders.ShowRefusal = fault::New(fault::Kind::IO, "no file manager");
  EXPECT_FALSE(folders.ShowFolder("/out"));
  // Both calls are listed, the refused one included.
  EXPECT_EQ(folders.Shown(), (std::vector<std::string>{"/out", "/out"}));
}

TEST(Monospaced, EveryCodePointIsOneAdvance) {
  auto m = Monospaced(8, 17);
  // Six code points at 8 each make 48; the text size 13 plays no part.
  EXPECT_EQ(m("PL-000", 13, {}).width, 48);
  // Seven bytes but four code points, so 4 × 8 = 32.
  EXPECT_EQ(m("Łódź", 20, {}).width, 32);
  // Empty text is still one line high.
  EXPECT_EQ(m("", 13, {}).height, 17);
}

TEST(Headless, AWindowWithTheWindowsLookAndAFakeClock) {
  auto h = Headless({400, 300});
  ASSERT_TRUE(h) << h.error().Text();
  auto label = std::make_shared<toolkit::Label>("Quick value");
  // Show also takes one step, so the content has been laid out before the checks.
  Show(*h, label);
  EXPECT_GT(label->MinSize().width, 0);
  EXPECT_EQ(h->window->GetCanvas().GetSize().width, 400);
}

// Typed text arrives whole, letters beyond ASCII included, and Tab walks the
// fields in their order and round again.
TEST(Headless, TheKeyboardTypesAndTabsAsAPersonDoes) {
  auto h = Headless({400, 300});
  ASSERT_TRUE(h) << h.error().Text();
  auto first = std::make_shared<toolkit::Entry>();
  auto second = std::make_shared<toolkit::Entry>();
  Show(*h, toolkit::NewVBox({first, second}));
  auto& canvas = h->window->GetCanvas();
  canvas.Focus(first);
  Type(canvas, "Łódź 7");
  EXPECT_EQ(first->Text(), "Łódź 7");
  Key(canvas, "BackSpace");
  EXPECT_EQ(first->Text(), "Łódź ");
  // TabRoad notes the focus before each press. Three presses from first give first, second, first,
  // and the third press leaves the focus on second.
  const std::vector<toolkit::Object> road = TabRoad(canvas, 3);
  EXPECT_EQ(road, (std::vector<toolkit::Object>{first, second, first}));
  EXPECT_EQ(canvas.Focused(), second);
}

}  // namespace
}  // namespace vesk::screentest
