/*
 * Runs jobs, tickers and signal listeners on other threads and checks that what they hand back
 * reaches the drawing thread, once and unchanged. Some tests use a FakeDrawing, whose queue runs
 * only while the test thread pumps it with RunUntil or RunFor, so that thread is the drawing
 * thread. The others open a headless window and block in the app's Run until a callback closes it.
 * Counters without a lock belong to the drawing thread, while values shared with a job are atomic
 * or read only after an atomic or a join. The last part differs by platform: console events on
 * Windows, POSIX signals elsewhere.
 */
#include "internal/gui/background/background.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/gui/background/drawing_test.h"
#include "internal/gui/toolkit/headless.h"

namespace vesk::background {
namespace {

using namespace std::chrono_literals;

// Ends in a colon and a space, so a row's own text can be appended directly to build the whole
// expected message.
constexpr std::string_view kDefect = "internal defect: the run stopped unexpectedly: ";

// Each row throws a different kind of value inside the job; all must come back through the
// ordinary answer callback as a Runtime error.
TEST(Jobs, ACrashAnswersOnceWithTheDefect) {
  // Longer than what the message keeps: of the 250 characters, the first 200 are expected,
  // followed by the shortening mark.
  const std::string long_text(250, 'x');
  struct Row {
    std::string name;
    std::function<void()> crash;
    std::string said;  // the text after the defect's words
  };
  const std::vector<Row> rows = {
      {"exception", [] { throw std::runtime_error("index out of range"); }, "index out of range"},
      {"long text", [&] { throw std::logic_error(long_text); }, std::string(200, 'x') + "... (shortened)"},
      {"thrown text", [] { throw std::string("bad state"); }, "bad state"},
      {"anything else", [] { throw 42; }, "unknown crash"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeDrawing drawing;
    const auto drawing_thread = std::this_thread::get_id();
    int answers = 0;
    bool on_drawing = false;
    // Starts as a success, so the has_value check below passes only if a failure was really
    // delivered.
    fault::Result<take::Result> got = take::Result{};
    startAndAnswer<take::Result>(
        [&]() -> fault::Result<take::Result> {
          row.crash();
          return take::Result{};
        },
        [&](fault::Result<take::Result> answer) {
          ++answers;
          on_drawing = std::this_thread::get_id() == drawing_thread;
          got = std::move(answer);
        },
        drawing.Hand());
    ASSERT_TRUE(drawing.RunUntil([&] { return answers > 0; }));
    drawing.RunFor(50ms);  // nothing more arrives
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(on_drawing);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind(), fault::Kind::Runtime);
    EXPECT_EQ(got.error().Text(), std::string(kDefect) + row.said);
    // The thrown value survives only as text; no underlying error is attached.
    EXPECT_EQ(got.error().Unwrap(), nullptr);
  }
}

// A job that returns normally, with a value or with a failure, must not gain the defect's wording
// or lose its kind.
TEST(Jobs, AnAnswerAndAFailurePassThroughUntouched) {
  FakeDrawing drawing;
  std::vector<fault::Result<produce::Written>> got;
  startAndAnswer<produce::Written>(
      [] {
        produce::Written w;
        w.Rows = 12;
        w.Files = {"people.csv", "run-note.json"};
        return fault::Result<produce::Written>(w);
      },
      [&](fault::Result<produce::Written> a) { got.push_back(std::move(a)); }, drawing.Hand());
  startAndAnswer<produce::Written>(
      [] { return fault::Result<produce::Written>(fault::Fail(fault::New(fault::Kind::IO, "disk full"))); },
      [&](fault::Result<produce::Written> a) { got.push_back(std::move(a)); }, drawing.Hand());
  ASSERT_TRUE(drawing.RunUntil([&] { return got.size() == 2; }));
  // The two jobs may finish in either order, so results are told apart by success rather than by
  // their position in the list.
  int answers = 0, failures = 0;
  for (const auto& g : got) {
    if (g) {
      ++answers;
      EXPECT_EQ(g->Rows, 12);
      EXPECT_EQ(g->Files, (std::vector<std::string>{"people.csv", "run-note.json"}));
    } else {
      ++failures;
      EXPECT_EQ(g.error().Text(), "disk full");
      EXPECT_EQ(g.error().kind(), fault::Kind::IO);
    }
  }
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(failures, 1);
}

// Both the read and its crash handler run on the job's thread; only the action they return is run
// on the drawing thread. An empty action means there is nothing to run.
TEST(Jobs, AReadHandsBackOnlyTheActionItGives) {
  struct Row {
    std::string name;
    bool crash;
    bool gives;  // read or crashed gives an action
    int ran;     // actions run on the drawing thread
  };
  const std::vector<Row> rows = {
      {"read with an action", false, true, 1},
      {"read without one", false, false, 0},
      {"crashed with an action", true, true, 1},
      {"crashed without one", true, false, 0},
  };
  FakeDrawing drawing;
  const auto drawing_thread = std::this_thread::get_id();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The job's thread touches the test's state through these alone, and
    // `finished` last.
    std::atomic<bool> finished{false};
    std::atomic<bool> crashed_on_drawing{false};
    std::string failure;
    int ran = 0;  // drawing thread only
    // Copied into the job by value, so its thread does not reach into the row.
    const bool crash = row.crash, gives = row.gives;
    readInBackground(
        [&, crash, gives]() -> Action {
          if (crash) throw std::runtime_error("no such column");
          Action act = gives ? Action([&] { ++ran; }) : Action();
          finished = true;
          return act;
        },
        [&, gives](const fault::Error& e) -> Action {
          crashed_on_drawing = std::this_thread::get_id() == drawing_thread;
          // A plain string is enough here: it is written before the atomic store to `finished`,
          // and the test reads it only after seeing that store.
          failure = e.Text();
          Action act = gives ? Action([&] { ++ran; }) : Action();
          finished = true;
          return act;
        },
        drawing.Hand());
    // Where an action is given, `finished` is not enough, since the action still has to travel to
    // the drawing thread. Where none is given, `finished` is all there is to wait for.
    ASSERT_TRUE(drawing.RunUntil([&] { return finished.load() && (!gives || ran > 0); }));
    // Leaves time for an unwanted or repeated action to arrive before the count is compared.
    drawing.RunFor(50ms);
    EXPECT_EQ(ran, row.ran);
    EXPECT_FALSE(crashed_on_drawing.load());
    if (row.crash) {
      EXPECT_EQ(failure, std::string(kDefect) + "no such column");
    }
  }
}

// The read and its action both run inside the call, so the log is complete on return with no queue
// to pump. An exception passes straight to the caller, and the crash handler stays unused.
TEST(Jobs, ReadHereRunsAtOnceAndCatchesNothing) {
  std::vector<std::string> log;
  ReadHere(
      [&]() -> Action {
        log.push_back("read");
        return [&] { log.push_back("action"); };
      },
      [&](const fault::Error&) -> Action {
        log.push_back("crashed");
        return {};
      });
  EXPECT_EQ(log, (std::vector<std::string>{"read", "action"}));

  log.clear();
  EXPECT_THROW(ReadHere([]() -> Action { throw std::runtime_error("boom"); },
                        [&](const fault::Error&) -> Action {
                          log.push_back("crashed");
                          return {};
                        }),
               std::runtime_error);
  EXPECT_TRUE(log.empty());
}

// Stopped gives a success while work may go on and a failure once Stop was called. The failure is
// matched against ErrStopped by identity, not by its kind and wording.
TEST(Stopper, StopsOnceAndSaysSoEveryTime) {
  auto s = NewStopper();
  EXPECT_FALSE(s->Asked());
  EXPECT_TRUE(s->Stopped().has_value());
  EXPECT_EQ(s->Written(), 0);
  s->Stop();
  s->Stop();
  EXPECT_TRUE(s->Asked());
  // Asked twice because the stop must persist; reading it does not use it up.
  for (int i = 0; i < 2; ++i) {
    const fault::Status st = s->Stopped();
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().message(), "the run ended early");
    EXPECT_EQ(st.error().kind(), fault::Kind::Interrupted);
    EXPECT_EQ(st.error().instead(), "");
    EXPECT_TRUE(fault::Is(st.error(), ErrStopped));
  }
  // Any other failure is no stop from the window.
  EXPECT_FALSE(fault::Is(fault::New(fault::Kind::Interrupted, "the run ended early"), ErrStopped));
}

// A sink that refuses every third record.
class Picky : public dataset::Sink {
 public:
  fault::Status Begin(const dataset::Table&) override { return {}; }
  fault::Status End(const dataset::Table&) override { return {}; }
  fault::Status Finish() override { return {}; }
  fault::Status Write(const dataset::Record&) override {
    // The count goes up before the test, so calls 3, 6, 9 and so on fail. Of 3000 calls, 1000 fail
    // and 2000 succeed.
    if (++calls_ % 3 == 0) return fault::Fail(fault::New(fault::Kind::IO, "no room"));
    return {};
  }

 private:
  int calls_ = 0;
};

// The writer thread counts through the same object that the test thread reads and stops, so this
// covers both directions between the two threads.
TEST(Stopper, CountsWhatTheEngineWritesOnAnotherThreadAndHaltsIt) {
  auto s = NewStopper();
  generate::Halt& halt = *s;
  std::atomic<bool> go_on{true};
  // The stopper is captured by value, which shares its ownership with the thread; the rest is
  // captured by reference and stays valid because of the join below.
  std::thread writer([&, s] {
    // As the engines wrap their sinks: with the halt they were given.
    auto sink = dataset::CountedBy(std::static_pointer_cast<dataset::Sink>(std::make_shared<Picky>()), &halt);
    // Results are dropped on purpose, as every third write is meant to fail.
    for (int i = 0; i < 3000; ++i) (void)sink->Write(dataset::Record{});
    // Then it runs until the window stops it, polling the halt as the engine does.
    while (halt.Stopped()) {
    }
    // Reached only after the halt has reported a stop, so a false value shows that the polling
    // loop really ended.
    go_on = false;
  });
  while (s->Written() < 2000) std::this_thread::yield();
  // The 2000th success is call 2999, so at most the failing call 3000 is still to come and the
  // count can no longer change.
  s->Stop();
  writer.join();
  EXPECT_EQ(s->Written(), 2000);  // failed writes are not counted
  EXPECT_FALSE(go_on.load());
}

// The ticker must look on the drawing thread, survive a second stop, and leave nothing behind in
// the queue.
TEST(Every, LooksOnTheDrawingThreadUntilStopped) {
  FakeDrawing drawing;
  const auto drawing_thread = std::this_thread::get_id();
  int looks = 0, elsewhere = 0;
  Action stop = every(
      5ms,
      [&] {
        ++looks;
        if (std::this_thread::get_id() != drawing_thread) ++elsewhere;
      },
      drawing.Hand());
  ASSERT_TRUE(drawing.RunUntil([&] { return looks >= 5; }));
  stop();
  stop();
  drawing.RunFor(10ms);  // a look handed back before stop may still run
  // Taken after the short grace period. The next 60ms would hold about twelve more looks at 5ms
  // each if the ticker were still going.
  const int seen = looks;
  drawing.RunFor(60ms);
  EXPECT_EQ(looks, seen);
  EXPECT_EQ(drawing.Queued(), 0u);
  EXPECT_EQ(elsewhere, 0);
}

TEST(Every, EveryMomentIsAQuarterOfASecond) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  const auto began = std::chrono::steady_clock::now();
  int looks = 0;
  std::chrono::steady_clock::duration third{};
  // Declared ahead of its assignment because the callback captures it by reference and calls it
  // from within a look.
  Action stop;
  stop = EveryMoment([&] {
    if (++looks == 3) {
      third = std::chrono::steady_clock::now() - began;
      // Stopping from inside a look is allowed; closing the window then lets Run return.
      stop();
      h->window->Close();
    }
  });
  h->app->Run();
  EXPECT_EQ(looks, 3);
  // Only a lower bound, with 20ms of tolerance, so a slow machine cannot fail it. At a quarter of
  // a second per look, the third comes no sooner than 730ms.
  EXPECT_GE(third, 3 * progressLook - 20ms);
}

// Every result handed back from many threads at once arrives on the drawing
// thread exactly once, each thread's in the order it posted them.
TEST(HandBack, EightThreadsOfTenThousandResultsEachArriveOnce) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  constexpr int kThreads = 8, kEach = 10000;
  const auto drawing_thread = std::this_thread::get_id();
  // One list per posting thread, filled without a lock because only posted actions touch it.
  std::vector<std::vector<int>> seen(kThreads);  // drawing thread only
  int total = 0, elsewhere = 0;
  const OnTheDrawingThread hand = DrawingThread();
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Thread number and index are copied into the action, since the loop has moved on by the
        // time it runs.
        hand([&, t, i] {
          if (std::this_thread::get_id() != drawing_thread) ++elsewhere;
          seen[t].push_back(i);
          // The last of 8 * 10000 = 80000 arrivals closes the window and so ends Run. A lost
          // result would leave the loop running.
          if (++total == kThreads * kEach) h->window->Close();
        });
      }
    });
  }
  // The loop drains the queue while the threads are still posting; the joins come after it.
  h->app->Run();
  for (auto& p : posters) p.join();
  EXPECT_EQ(total, kThreads * kEach);
  EXPECT_EQ(elsewhere, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    // Order is required within one thread only; results of different threads may interleave
    // freely.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

// Runs 60 jobs through each of the three runners. Slots 0 to 59 belong to InBackground, 60 to 119
// to ProduceInBackground and 120 to 179 to ReadInBackground.
TEST(HandBack, JobsOfThePublicRunnersAnswerOnTheDrawingThread) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  constexpr int kJobs = 60;
  const auto drawing_thread = std::this_thread::get_id();
  std::vector<int> answered(3 * kJobs, 0);
  int total = 0, elsewhere = 0;
  // Shared by all three kinds of job; it counts without a lock because it is expected on the
  // drawing thread, and the 180th answer closes the window.
  const auto note = [&](int slot) {
    if (std::this_thread::get_id() != drawing_thread) ++elsewhere;
    ++answered[slot];
    if (++total == 3 * kJobs) h->window->Close();
  };
  for (int i = 0; i < kJobs; ++i) {
    // The answer must carry the job's own number. If job 7 came back wrong, slot 0 would be
    // counted twice and slot 7 not at all.
    InBackground(
        [i] {
          take::Result r;
          r.Out = std::to_string(i);
          return fault::Result<take::Result>(r);
        },
                 [&, i](fault::Result<take::Result> r) { note(r && r->Out == std::to_string(i) ? i : 0); });
    // Odd jobs throw and must arrive as failures, even ones carry their number in Rows. Job 7 is
    // noted in slot 67 when it fails as expected, and in slot 60 if it brings a value.
    ProduceInBackground(
        [i]() -> fault::Result<produce::Written> {
          if (i % 2) throw std::runtime_error("odd");
          produce::Written w;
          w.Rows = i;
          return w;
        },
        [&, i](fault::Result<produce::Written> r) { note(kJobs + ((i % 2) ? (!r ? i : 0) : (r ? r->Rows : 0))); });
    // The slot is noted by the returned action, not by the read itself, so it counts what was
    // handed back.
    ReadInBackground([&, i]() -> Action { return [&, i] { note(2 * kJobs + i); }; },
                     [](const fault::Error&) -> Action { return {}; });
  }
  h->app->Run();
  EXPECT_EQ(elsewhere, 0);
  // The total alone would not notice one job answering twice while another stays silent; the slots
  // do.
  for (size_t i = 0; i < answered.size(); ++i) EXPECT_EQ(answered[i], 1) << "slot " << i;
}

#ifdef _WIN32
// The console's control events stand for the signals: the handler the system
// would run is called as the system runs it, on a thread of its own.
TEST(ConsoleEvents, AClosingWatchTakesTheFirstEventAndHoldsOffTheLoopsEnd) {
  for (const unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    FakeDrawing drawing;
    int asked = 0, ended = 0;
    // Registered first, yet the closing watch below goes before it: the loop's end is reached only
    // when no watch is in place.
    Action end = endLoopOnSignals([&] { ++ended; }, drawing.Hand());
    Action release = watchForClosing([&] { ++asked; }, drawing.Hand());
    // A closed console's handler never returns; the program ends first.
    std::thread([event] { consoleEvent(event); }).detach();
    ASSERT_TRUE(drawing.RunUntil([&] { return asked == 1; })) << event;
    // This handler call returns, so it can be joined, unlike the first one. The watch has already
    // reacted, so neither counter may move.
    std::thread([] { consoleEvent(CTRL_C_EVENT); }).join();
    drawing.RunFor(100ms);
    EXPECT_EQ(asked, 1) << event;
    EXPECT_EQ(ended, 0) << event;
    // Released twice to show that the second call is harmless.
    release();
    release();
    // Nothing held: an event ends the loop at once.
    EXPECT_TRUE(consoleEvent(CTRL_BREAK_EVENT));
    ASSERT_TRUE(drawing.RunUntil([&] { return ended == 1; })) << event;
    EXPECT_EQ(asked, 1) << event;
    end();
  }
}

// The handler's result tells Windows whether the event was dealt with; false passes it on to the
// next handler, in the end the system's own.
TEST(ConsoleEvents, WithNobodyListeningTheSystemsHandlingIsBack) {
  EXPECT_FALSE(consoleEvent(CTRL_C_EVENT));
  // The hand drops every action, since only the handler's return value matters here.
  Action release = watchForClosing([] {}, [](Action) {});
  EXPECT_TRUE(consoleEvent(CTRL_C_EVENT));
  release();
  EXPECT_FALSE(consoleEvent(CTRL_C_EVENT));
  EXPECT_FALSE(consoleEvent(CTRL_CLOSE_EVENT));
}

TEST(ConsoleEvents, AnEventWhileIdleEndsTheLoop) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  // Held weakly so that the listener does not keep the window alive.
  std::weak_ptr<toolkit::HeadlessWindow> w = h->window;
  Action release = EndLoopOnSignals([w] {
    if (auto win = w.lock()) win->Close();
  });
  // The short sleep gives Run time to start, so the event meets an idle loop.
  std::thread sender([] {
    std::this_thread::sleep_for(20ms);
    consoleEvent(CTRL_C_EVENT);
  });
  h->app->Run();  // returns once the window has closed
  sender.join();
  EXPECT_TRUE(h->window->Closed());
  release();
}
#else
// Signals are sent to this process; a listener is registered at each send,
// so the default action never ends the test.
TEST(Signals, AClosingWatchTakesTheFirstSignalAndHoldsOffTheLoopsEnd) {
  FakeDrawing drawing;
  int asked = 0, ended = 0;
  // Both listeners are in place at once; while the watch is registered, signals go to it and the
  // loop's end is held off.
  Action end = endLoopOnSignals([&] { ++ended; }, drawing.Hand());
  Action release = watchForClosing([&] { ++asked; }, drawing.Hand());
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  // Waits until the first signal has been handled, so the second surely meets a watch that has
  // fired.
  ASSERT_TRUE(drawing.RunUntil([&] { return asked == 1; }));
  // A second signal meets a watch that has fired: held work is still ending.
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  // Gives a wrong second reaction time to show up before the counters are read.
  drawing.RunFor(100ms);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ended, 0);
  release();
  release();
  // Nothing held: a signal ends the loop at once.
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  ASSERT_TRUE(drawing.RunUntil([&] { return ended == 1; }));
  EXPECT_EQ(asked, 1);
  end();
}

// Compares the SIGTERM handler before, during and after a watch: releasing the last listener must
// put back what was installed earlier.
TEST(Signals, WithNobodyListeningTheEarlierHandlingIsBack) {
  // With a null new action, sigaction only reports the current handling and changes nothing.
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  Action release = watchForClosing([] {}, [](Action) {});
  struct sigaction during {};
  ::sigaction(SIGTERM, nullptr, &during);
  EXPECT_NE(during.sa_handler, before.sa_handler);
  release();
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(Signals, ASignalWhileIdleEndsTheLoop) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  std::weak_ptr<toolkit::HeadlessWindow> w = h->window;
  Action release = EndLoopOnSignals([w] {
    if (auto win = w.lock()) win->Close();
  });
  // The delay lets the loop go idle first, so the signal has to wake it.
  std::thread sender([] {
    std::this_thread::sleep_for(20ms);
    ::kill(::getpid(), SIGINT);
  });
  h->app->Run();  // returns once the window has closed
  sender.join();
  EXPECT_TRUE(h->window->Closed());
  release();
}

#endif

}  // namespace
}  // namespace vesk::background
