// Work off the drawing thread. The drawing thread owns every widget; slow
// work runs as a job on a thread of its own and hands its result back to the
// drawing thread. Screens receive these means as one Work record.
//
// Every runner comes in two forms: the public one hands back through the
// toolkit's run-on-drawing-thread queue; the lower-case one takes the
// hand-back as a parameter, so it runs (and is tested) without a window.
//
// The window program wires it up once, on the drawing thread:
//   auto closing = NewClosing(WindowOf(window), WatchForClosing);   // closing.h
//   Work work{InBackground, ProduceInBackground, ReadInBackground,
//             closing->Holder(), closing->Asker(), EveryMoment};
//   Action endOnSignal = EndLoopOnSignals([window] { window->Close(); });
//   Action stopTidying = TidyWhenLeftAlone();                         // tidy.h
//   ... the event loop ...
//   stopTidying(); endOnSignal();
// and links vesk_background_allocations, the allocation functions whose
// running total the tidying reads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/fault/fault.h"
#include "internal/produce/produce.h"
#include "internal/take/take.h"

namespace vesk::background {

// An operation with nothing in and nothing out; an empty one means "none".
using Action = std::function<void()>;
// Queues an action on the drawing thread and returns without waiting for it.
using OnTheDrawingThread = std::function<void(Action)>;

// The toolkit's hand-back, for the running application.
OnTheDrawingThread DrawingThread();

// How often a screen looks at a running job's progress.
inline constexpr std::chrono::milliseconds progressLook{250};

// The cause of every failure a Stopper reports: screens test a run's
// failure for it to tell a stop from the window from any other failure.
inline constexpr fault::Mark ErrStopped{"stopped from the window"};

// The stop signal of one job and its count of records written. It is the
// halt the engines poll and the counter the dataset writers tell. The screen
// that starts the job owns it; the job's thread only tests it and counts.
class Stopper final : public generate::Halt, public dataset::Counter {
 public:
  Stopper() = default;
  Stopper(const Stopper&) = delete;
  Stopper& operator=(const Stopper&) = delete;

  // Raises the signal; a second call does nothing. Any thread.
  void Stop() { stopping_.store(true, std::memory_order_release); }
  // Whether Stop was called. Any thread, never waits.
  bool Asked() const { return stopping_.load(std::memory_order_acquire); }
  // Nothing while the signal is down; once it is up, a new INTERRUPTED
  // failure "the run ended early" caused by ErrStopped on every call.
  fault::Status Stopped() override;
  // One more record written; on the writing thread.
  void Wrote() override { written_.fetch_add(1, std::memory_order_relaxed); }
  int64_t Written() const { return written_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> written_{0};
};

// A new Stopper, not asked, with the count at 0. Shared, because the job's
// thread holds it as long as the screen does.
std::shared_ptr<Stopper> NewStopper();

// What a person is asked before the window closes: it calls goOn or stay,
// at once or later. One with nothing to ask calls goOn at once.
using Question = std::function<void(Action goOn, Action stay)>;

// A job's work and what takes its answer, for the damaging of a file handed
// in (take) and for a generation run (produce).
template <class T>
using Job = std::function<fault::Result<T>()>;
template <class T>
using Done = std::function<void(fault::Result<T>)>;
// A read gives the action to run on the drawing thread (or none); crashed
// gives the action for a read that crashed.
using Reading = std::function<Action()>;
using Crashed = std::function<Action(const fault::Error&)>;

// The members of Work, each a type of its own.
using Run = std::function<void(Job<take::Result> work, Done<take::Result> done)>;
using Produce = std::function<void(Job<produce::Written> work, Done<produce::Written> done)>;
using Read = std::function<void(Reading read, Crashed crashed)>;
// Registers a job that must not be cut off; gives letGo, called once it ended.
using Hold = std::function<Action(Action stop)>;
// Registers a question asked before the window closes.
using AskFirst = std::function<void(Question question)>;
// Runs look on the drawing thread every progressLook; gives stop.
using Every = std::function<Action(Action look)>;

// The six operations every screen receives. Hold and Every may be left
// empty; screens test them before use.
struct Work {
  background::Run Run;
  background::Produce Produce;
  background::Read Read;
  background::Hold Hold;
  background::AskFirst AskFirst;
  background::Every Every;
};

// Job runners. All but ReadHere return at once; each job gets a thread of
// its own, nothing is pooled or limited.

// Runs work on a new thread, then hands done(answer) back to the drawing
// thread. A crash in work becomes the RUNTIME "internal defect" failure.
void InBackground(Job<take::Result> work, Done<take::Result> done);
void ProduceInBackground(Job<produce::Written> work, Done<produce::Written> done);
// Runs read on a new thread; if it crashes, crashed runs there instead.
// The action either gives, when not empty, is handed back to the drawing
// thread, so read and crashed must not touch widgets.
void ReadInBackground(Reading read, Crashed crashed);
// The same contract at once on the caller's thread, for where no window
// exists: read, then its action. Nothing is caught; crashed never runs.
void ReadHere(Reading read, Crashed crashed);
// look on the drawing thread every progressLook until stop is called. A look
// handed back before stop may still run once after it.
Action EveryMoment(Action look);

// The work in a try: its answer, or the failure made of its crash.
template <class T>
fault::Result<T> caught(const std::function<fault::Result<T>()>& work) {
  try {
    return work();
  } catch (...) {
    return fault::Fail(fault::FromPanic(std::current_exception()));
  }
}

// Starts work on a new thread and hands done(answer) back once.
template <class T>
void startAndAnswer(Job<T> work, Done<T> done, OnTheDrawingThread hand) {
  std::thread([work = std::move(work), done = std::move(done), hand = std::move(hand)]() mutable {
    auto answer = std::make_shared<fault::Result<T>>(caught<T>(work));
    work = nullptr;  // what the work held goes with its thread
    hand([done = std::move(done), answer] { done(std::move(*answer)); });
  }).detach();
}

void readInBackground(Reading read, Crashed crashed, OnTheDrawingThread hand);
Action every(std::chrono::steady_clock::duration interval, Action look, OnTheDrawingThread hand);

// Signals. SIGINT and SIGTERM are caught by the program while anyone below
// listens, and get their earlier handling back when nobody does.

// The closing's watch: calls asked on the drawing thread the first time a
// signal arrives, until released; gives release. While any such watch is
// registered, a signal does not end the loop (see EndLoopOnSignals).
Action WatchForClosing(Action asked);
Action watchForClosing(Action asked, OnTheDrawingThread hand);
// The standing reaction of the window: a signal that arrives while no
// closing watch is registered calls end on the drawing thread (which ends the
// event loop), without asking. Gives release.
Action EndLoopOnSignals(Action end);
Action endLoopOnSignals(Action end, OnTheDrawingThread hand);
#ifdef _WIN32
// The console control handler that stands for the signals on Windows: Ctrl+C
// and Ctrl+Break as the interrupt, a closed console, log-off and shut-down as
// the termination. Whether the event was taken; without a listener it is
// not, and the system's own handling ends the process. Never returns for the
// termination events.
bool consoleEvent(unsigned long event);
#endif

}  // namespace vesk::background
