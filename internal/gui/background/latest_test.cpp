#include "internal/gui/background/latest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "internal/gui/background/drawing_test.h"

namespace vesk::background {
namespace {

using namespace std::chrono_literals;

// A Read that keeps its jobs until the test runs them, one step at a time:
// Finish runs the job's read (as its thread would), Report hands the action
// it gave to the drawing thread (as the test's own thread).
struct Jobs {
  struct Job {
    Reading read;
    Crashed crashed;
    Action report;
  };
  std::vector<Job> jobs;

  background::Read Read() {
    return [this](Reading read, Crashed crashed) { jobs.push_back({std::move(read), std::move(crashed), {}}); };
  }
  void Finish(size_t i) {
    try {
      jobs.at(i).report = jobs.at(i).read();
    } catch (...) {
      jobs.at(i).report = jobs.at(i).crashed(fault::FromPanic(std::current_exception()));
    }
  }
  void Report(size_t i) {
    ASSERT_TRUE(jobs.at(i).report) << "the read always reports back";
    jobs.at(i).report();
  }
};

// A question that notes its stop signal and says its name when acted on.
Latest::Reader Named(std::vector<std::string>& acted, std::vector<Stopper*>& stoppers, std::string name) {
  return [&acted, &stoppers, name](Stopper& stale) -> Action {
    stoppers.push_back(&stale);
    return [&acted, name] { acted.push_back(name); };
  };
}

Crashed NoCrash() {
  return [](const fault::Error&) -> Action { return {}; };
}

TEST(Latest, OnlyTheNewestOfThreeQuickQuestionsIsActedOn) {
  Jobs jobs;
  Latest latest = NewLatest(jobs.Read());
  std::vector<std::string> acted;
  std::vector<Stopper*> stoppers;
  latest.Ask(Named(acted, stoppers, "A"), NoCrash());
  latest.Ask(Named(acted, stoppers, "B"), NoCrash());
  latest.Ask(Named(acted, stoppers, "C"), NoCrash());
  ASSERT_EQ(jobs.jobs.size(), 1u);  // only A runs; C waits, B was dropped
  EXPECT_TRUE(latest.Running());
  EXPECT_TRUE(latest.Waiting());
  jobs.Finish(0);
  ASSERT_EQ(stoppers.size(), 1u);
  EXPECT_TRUE(stoppers[0]->Asked());  // A was stopped
  jobs.Report(0);
  ASSERT_EQ(jobs.jobs.size(), 2u);  // A's report started C
  EXPECT_FALSE(latest.Waiting());
  jobs.Finish(1);
  EXPECT_FALSE(stoppers[1]->Asked());
  jobs.Report(1);
  EXPECT_EQ(acted, (std::vector<std::string>{"C"}));
  EXPECT_FALSE(latest.Running());
}

TEST(Latest, AnAnswerThatArrivesAfterANewerQuestionIsDropped) {
  Jobs jobs;
  Latest latest(jobs.Read());
  std::vector<std::string> acted;
  std::vector<Stopper*> stoppers;
  latest.Ask(Named(acted, stoppers, "A"), NoCrash());
  jobs.Finish(0);  // done before anyone stopped it ...
  latest.Ask(Named(acted, stoppers, "B"), NoCrash());
  jobs.Report(0);  // ... but its report comes after B was asked
  jobs.Finish(1);
  jobs.Report(1);
  EXPECT_EQ(acted, (std::vector<std::string>{"B"}));
}

TEST(Latest, ForgetDropsTheAnswerAndTheWaitingQuestion) {
  Jobs jobs;
  Latest latest(jobs.Read());
  std::vector<std::string> acted;
  std::vector<Stopper*> stoppers;
  latest.Ask(Named(acted, stoppers, "A"), NoCrash());
  latest.Ask(Named(acted, stoppers, "B"), NoCrash());
  latest.Forget();
  EXPECT_FALSE(latest.Waiting());
  EXPECT_TRUE(latest.Running());  // until the stopped read reports back
  latest.Ask(Named(acted, stoppers, "C"), NoCrash());
  EXPECT_EQ(jobs.jobs.size(), 1u);  // C waits for A
  jobs.Finish(0);
  jobs.Report(0);
  ASSERT_EQ(jobs.jobs.size(), 2u);
  jobs.Finish(1);
  jobs.Report(1);
  EXPECT_EQ(acted, (std::vector<std::string>{"C"}));

  latest.Ask(Named(acted, stoppers, "D"), NoCrash());
  latest.Forget();
  jobs.Finish(2);
  jobs.Report(2);
  EXPECT_EQ(acted, (std::vector<std::string>{"C"}));
  EXPECT_FALSE(latest.Running());
}

TEST(Latest, ACrashedReadIsActedOnOnlyIfNotStopped) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "not stopped");
    Jobs jobs;
    Latest latest(jobs.Read());
    std::vector<std::string> acted;
    latest.Ask([](Stopper&) -> Action { throw std::runtime_error("bad file"); },
               [&](const fault::Error& e) -> Action { return [&acted, t = e.Text()] { acted.push_back(t); }; });
    if (stopped) latest.Forget();
    jobs.Finish(0);
    jobs.Report(0);
    if (stopped) {
      EXPECT_TRUE(acted.empty());
    } else {
      EXPECT_EQ(acted, (std::vector<std::string>{"internal defect: the run stopped unexpectedly: bad file"}));
    }
  }
}

// The same three questions on real threads: A reads until it is stopped.
TEST(Latest, ThreeQuestionsOnRealThreads) {
  FakeDrawing drawing;
  Latest latest([&](Reading read, Crashed crashed) {
    readInBackground(std::move(read), std::move(crashed), drawing.Hand());
  });
  std::vector<std::string> acted;
  std::atomic<int> reads_started{0};
  const auto question = [&](std::string name, bool until_stopped) -> Latest::Reader {
    return [&, name, until_stopped](Stopper& stale) -> Action {
      ++reads_started;
      while (until_stopped && !stale.Asked()) std::this_thread::sleep_for(1ms);
      return [&acted, name] { acted.push_back(name); };
    };
  };
  latest.Ask(question("A", true), NoCrash());
  latest.Ask(question("B", true), NoCrash());
  latest.Ask(question("C", false), NoCrash());
  ASSERT_TRUE(drawing.RunUntil([&] { return !acted.empty(); }));
  drawing.RunFor(30ms);
  EXPECT_EQ(acted, (std::vector<std::string>{"C"}));
  EXPECT_EQ(reads_started.load(), 2);  // B never ran
  EXPECT_FALSE(latest.Running());
}

}  // namespace
}  // namespace vesk::background
