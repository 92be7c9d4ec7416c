#include "internal/gui/background/closing.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/gui/background/drawing_test.h"
#include "internal/gui/toolkit/headless.h"

namespace vesk::background {
namespace {

// A window, a signal watch, jobs and questions, all writing what happens to
// them into one log.
struct Scene {
  std::vector<std::string> log;
  // What the close button runs; while empty, the button closes the window directly.
  Action intercept;
  bool closed = false;
  Action asked;          // the running watch's reaction, empty when none runs
  bool fired = false;    // the running watch has reacted
  // The letGo of each held job, by the job's name in the steps.
  std::map<std::string, Action> let_go;
  std::map<std::string, std::pair<Action, Action>> answers;  // goOn, stay of the latest asking
  std::shared_ptr<Closing> closing;

  // The callbacks capture this object's address, so a Scene has to stay where it was built.
  Scene() {
    Window window{
        [this] {
          closed = true;
          log.push_back("closed");
        },
        [this](Action a) {
          // An empty action means the intercept is being removed, which the log shows under its
          // own word.
          log.push_back(a ? "intercept" : "unintercept");
          intercept = std::move(a);
        },
    };
    Watch watch = [this](Action a) -> Action {
      log.push_back("watch");
      asked = std::move(a);
      // Every new watch may react once, even if an earlier one has fired.
      fired = false;
      return [this] {
        log.push_back("release");
        // Marks that no watch runs, so the next signal takes the loop's branch.
        asked = nullptr;
      };
    };
    closing = NewClosing(window, watch);
  }

  // A step is a verb and mostly a name, such as "hold a"; "close" and "signal" leave the name
  // empty.
  void Do(const std::string& step) {
    std::istringstream in(step);
    std::string verb, name;
    in >> verb >> name;
    if (verb == "hold" || verb == "hold!") {
      // hold! is a job whose stop lets it go at once.
      const bool at_once = verb == "hold!";
      // The stop looks up its letGo by name when it runs, because the entry is filled only after
      // Hold has returned. A "hold!" step therefore belongs before the close, not while leaving.
      let_go[name] = closing->Hold([this, name, at_once] {
        log.push_back("stop:" + name);
        if (at_once) let_go[name]();
      });
    } else if (verb == "letgo") {
      // An unknown name throws here instead of passing as a step without effect.
      let_go.at(name)();
    } else if (verb == "question") {
      closing->AskFirst([this, name](Action goOn, Action stay) {
        log.push_back("ask:" + name);
        answers[name] = {goOn, stay};
      });
    } else if (verb == "silent") {
      // Answers within the call and logs nothing, like a question that finds nothing to ask about.
      closing->AskFirst([](Action goOn, Action) { goOn(); });
    } else if (verb == "close") {
      // The person presses the window's close button.
      if (closed) return;
      if (intercept) {
        // Runs a copy, since the closing may remove or replace the intercept while it is running.
        const Action run = intercept;
        run();
      } else {
        // Closed without the closing's part in it, so its Gone stays false.
        closed = true;
        log.push_back("closed");
      }
    } else if (verb == "signal") {
      // A watch reacts to its first signal; with none running, the loop ends.
      if (asked) {
        if (!fired) {
          fired = true;
          // Copied for the same reason: a job that lets go at once releases the watch, which
          // empties `asked` during the call.
          const Action run = asked;
          run();
        }
      } else {
        log.push_back("loop-ends");
      }
    } else if (verb == "goOn") {
      answers.at(name).first();
    } else if (verb == "stay") {
      answers.at(name).second();
    } else {
      // Records the failure and leaves this step only; the remaining steps still run.
      FAIL() << "unknown step " << step;
    }
  }
};

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Each row plays its steps on a fresh Scene and compares the whole log, so an extra, missing or
// misplaced effect fails it.
TEST(Closing, StateTable) {
  struct Row {
    std::string name;
    std::vector<std::string> steps;
    std::string log;
    bool closed;
  };
  // Take the row with question q and held job a. The question logs "intercept", and the hold adds
  // only "watch", as the intercept is already set. The close logs "stop:a". Letting go logs
  // "release" without "unintercept", because the question still guards the window, and then
  // "ask:q". Going on logs "closed".
  const std::vector<Row> rows = {
      {"nothing held or asked closes at once", {"close"}, "closed", true},
      {"a question asked and accepted", {"question q", "close", "goOn q"}, "intercept ask:q closed", true},
      {"declining keeps it open; the next close asks again from the start",
       {"question q", "close", "stay q", "close", "goOn q"},
       "intercept ask:q ask:q closed",
       true},
      {"two questions in order, the second only after the first goes on",
       {"question q1", "question q2", "close", "goOn q1", "goOn q2"},
       "intercept ask:q1 ask:q2 closed",
       true},
      {"declining the second keeps it open, and asking starts over",
       {"question q1", "question q2", "close", "goOn q1", "stay q2", "close"},
       "intercept ask:q1 ask:q2 ask:q1",
       false},
      {"a question with nothing to ask", {"silent s", "close"}, "intercept closed", true},
      {"a close while asking is ignored", {"question q", "close", "close", "goOn q"}, "intercept ask:q closed", true},
      {"only the first answer of an asking counts",
       {"question q1", "question q2", "close", "goOn q1", "goOn q1", "stay q1", "goOn q2"},
       "intercept ask:q1 ask:q2 closed",
       true},
      {"stay after goOn does nothing",
       {"question q", "close", "goOn q", "stay q"},
       "intercept ask:q closed",
       true},
      {"a held job is stopped first; the questions come once it lets go",
       {"question q", "hold a", "close", "letgo a", "goOn q"},
       "intercept watch stop:a release ask:q closed",
       true},
      {"held without questions: closes when let go",
       {"hold a", "close", "letgo a"},
       "intercept watch stop:a unintercept release closed",
       true},
      {"a job that never lets go keeps it open; each close stops it again",
       {"hold a", "close", "close"},
       "intercept watch stop:a stop:a",
       false},
      {"waits for the last of two jobs",
       {"hold a", "hold b", "close", "letgo a", "letgo b"},
       "intercept watch stop:a stop:b unintercept release closed",
       true},
      {"a job held while leaving is stopped during its hold",
       {"hold a", "close", "hold b", "letgo a", "letgo b"},
       "intercept watch stop:a stop:b unintercept release closed",
       true},
      {"a stop that lets go at once",
       {"hold! a", "close"},
       "intercept watch stop:a unintercept release closed",
       true},
      {"letGo twice: the second does nothing",
       {"hold a", "hold b", "letgo a", "letgo a", "close"},
       "intercept watch stop:b",
       false},
      {"a hold registered while asking: stopped after the last goOn, closed when let go, not asked again",
       {"question q", "close", "hold a", "goOn q", "letgo a"},
       "intercept ask:q watch stop:a release closed",
       true},
      {"a signal while held stops the job and closes when let go, without asking",
       {"question q", "hold a", "signal", "letgo a"},
       "intercept watch stop:a release closed",
       true},
      {"a signal also overrides a person's close already waiting",
       {"question q", "hold a", "close", "signal", "letgo a"},
       "intercept watch stop:a stop:a release closed",
       true},
      {"a person's close after a signal stops again and brings the questions back",
       {"question q", "hold a", "signal", "close", "letgo a", "goOn q"},
       "intercept watch stop:a stop:a release ask:q closed",
       true},
      {"a second signal meets the watch that reacted already",
       {"hold a", "signal", "signal", "letgo a"},
       "intercept watch stop:a unintercept release closed",
       true},
      {"a signal while asking with a job held closes without waiting for the answer",
       {"question q", "close", "hold a", "signal", "letgo a", "goOn q", "stay q"},
       "intercept ask:q watch stop:a release closed",
       true},
      {"a signal while idle ends the loop, not watched here",
       {"question q", "signal"},
       "intercept loop-ends",
       false},
      {"the watch runs only while work is held, anew for the next first job",
       {"hold a", "letgo a", "hold b", "hold c", "letgo b", "signal", "letgo c"},
       "intercept watch unintercept release intercept watch stop:c unintercept release closed",
       true},
      {"with a question registered the intercept stays for good",
       {"question q", "hold a", "letgo a", "close", "stay q"},
       "intercept watch release ask:q",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    for (const auto& step : row.steps) s.Do(step);
    EXPECT_EQ(Joined(s.log), row.log);
    EXPECT_EQ(s.closed, row.closed);
    // Only a window closed through the closing counts as gone.
    EXPECT_EQ(s.closing->Gone(), row.closed && row.log != "closed");
  }
}

// Old answers and new holds must not close the window a second time or stop anything once it has
// gone.
TEST(Closing, AnswersAfterTheWindowIsGoneDoNothing) {
  Scene s;
  s.Do("question q1");
  s.Do("question q2");
  s.Do("close");
  // The pair of answers from the first asking, kept so that its goOn can be called again at the
  // end.
  const auto first = s.answers.at("q1");
  s.Do("goOn q1");
  s.Do("goOn q2");
  ASSERT_TRUE(s.closing->Gone());
  // Returns early in the Scene, as the window is already marked closed.
  s.Do("close");
  first.first();
  // Registering still works after the end: being the only job, it starts a watch, and letting go
  // at once releases it. Its stop is not called, because nothing is leaving any more.
  s.closing->Hold([&] { s.log.push_back("stop:late"); })();
  EXPECT_EQ(Joined(s.log), "intercept ask:q1 ask:q2 closed watch release");
}

// Uses the closing only through the functions in Work, as a window's parts do, and reads its state
// in between.
TEST(Closing, WorkMembersAreBoundToTheClosing) {
  Scene s;
  // As the window's assembly fills it.
  Work work{InBackground, ProduceInBackground, ReadInBackground, s.closing->Holder(), s.closing->Asker(), EveryMoment};
  work.AskFirst([&](Action goOn, Action) {
    s.log.push_back("ask");
    goOn();
  });
  // The question above has already set the intercept, so this hold adds only "watch" to the log.
  const Action let_go = work.Hold([&] { s.log.push_back("stop"); });
  EXPECT_EQ(s.closing->Held(), 1u);
  EXPECT_TRUE(s.closing->Watching());
  s.Do("close");
  EXPECT_TRUE(s.closing->Leaving());
  EXPECT_TRUE(s.closing->PersonAsked());
  // Everything follows within this call: the watch is released, the question is asked and accepts
  // at once, and the window closes.
  let_go();
  EXPECT_EQ(Joined(s.log), "intercept watch stop release ask closed");
}

// On a toolkit window: the close button goes through the intercept while
// something is guarded, and closes at once again when nothing is.
TEST(Closing, GuardsAToolkitWindow) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  // Without a watch, holds still guard the close button, and no signal is listened for.
  auto closing = NewClosing(WindowOf(h->window), nullptr);
  int stops = 0;
  Action let_go = closing->Hold([&] { ++stops; });
  h->window->AskToClose();
  EXPECT_FALSE(h->window->Closed());
  EXPECT_EQ(stops, 1);
  // With no questions registered, letting go of the last job goes straight to closing.
  let_go();
  EXPECT_TRUE(h->window->Closed());
  EXPECT_TRUE(closing->Gone());

  auto h2 = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h2);
  auto idle = NewClosing(WindowOf(h2->window), nullptr);
  idle->Hold([] {})();  // held and let go: the intercept is gone again
  h2->window->AskToClose();
  EXPECT_TRUE(h2->window->Closed());
  // The toolkit closed the window by itself, so the closing took no part and does not count it as
  // gone.
  EXPECT_FALSE(idle->Gone());
}

// The real signal watch under the closing: SIGTERM while a job is held stops
// the job, and the window closes once it has let go, without asking.
TEST(Closing, ASignalThroughTheRealWatch) {
  // Queues the watch's reaction until the test pumps it, so the closing is called on the test's
  // thread alone.
  FakeDrawing drawing;
  std::vector<std::string> log;
  Action intercept;
  Window window{[&] { log.push_back("closed"); }, [&](Action a) { intercept = std::move(a); }};
  auto closing = NewClosing(window, [&](Action asked) { return watchForClosing(std::move(asked), drawing.Hand()); });
  // Would leave "asked" in the log if a signal led to the questions.
  closing->AskFirst([&](Action, Action) { log.push_back("asked"); });
  Action let_go;
  let_go = closing->Hold([&] { log.push_back("stop"); });
#ifdef _WIN32
  // The console closed: its handler runs on a thread of the system's and
  // holds the system off for good.
  std::thread([] { consoleEvent(CTRL_CLOSE_EVENT); }).detach();
#else
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
#endif
  // The signal arrives in its own time. Neither the hold nor the question has logged anything, so
  // the first entry must come from the reaction.
  ASSERT_TRUE(drawing.RunUntil([&] { return !log.empty(); }));
  EXPECT_EQ(Joined(log), "stop");
  let_go();
  EXPECT_EQ(Joined(log), "stop closed");
  // Letting go of the only job also gave up the real watch, so later signals are no longer taken
  // by it.
  EXPECT_FALSE(closing->Watching());
}

}  // namespace
}  // namespace vesk::background
