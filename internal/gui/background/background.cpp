#include "internal/gui/background/background.h"

#include <condition_variable>
#include <mutex>

#include "internal/gui/toolkit/app.h"

namespace vesk::background {

fault::Status Stopper::Stopped() {
  if (!Asked()) return {};
  return fault::Fail(fault::Wrap(fault::Kind::Interrupted, fault::Plain(std::string(ErrStopped.name)).Marked(ErrStopped),
                                 "the run ended early"));
}

std::shared_ptr<Stopper> NewStopper() { return std::make_shared<Stopper>(); }

OnTheDrawingThread DrawingThread() {
  return [](Action action) { toolkit::RunOnMain(std::move(action)); };
}

void InBackground(Job<take::Result> work, Done<take::Result> done) {
  startAndAnswer<take::Result>(std::move(work), std::move(done), DrawingThread());
}

void ProduceInBackground(Job<produce::Written> work, Done<produce::Written> done) {
  startAndAnswer<produce::Written>(std::move(work), std::move(done), DrawingThread());
}

void ReadInBackground(Reading read, Crashed crashed) {
  readInBackground(std::move(read), std::move(crashed), DrawingThread());
}

void ReadHere(Reading read, Crashed) {
  if (Action act = read()) act();
}

Action EveryMoment(Action look) { return every(progressLook, std::move(look), DrawingThread()); }

void readInBackground(Reading read, Crashed crashed, OnTheDrawingThread hand) {
  std::thread([read = std::move(read), crashed = std::move(crashed), hand = std::move(hand)]() mutable {
    auto got = caught<Action>([&]() -> fault::Result<Action> { return read(); });
    Action act = got ? std::move(*got) : crashed(got.error());
    // What the read held goes with its thread, before the answer is out.
    read = nullptr;
    crashed = nullptr;
    if (act) hand(std::move(act));
  }).detach();
}

namespace {

// What a ticker and its stop share. The hand-back happens under the lock, so
// once stop has returned no further look is handed back.
struct Ticker {
  std::mutex mu;
  std::condition_variable wake;
  bool done = false;
};

}  // namespace

Action every(std::chrono::steady_clock::duration interval, Action look, OnTheDrawingThread hand) {
  auto t = std::make_shared<Ticker>();
  std::thread([t, interval, look = std::move(look), hand = std::move(hand)] {
    using clock = std::chrono::steady_clock;
    auto next = clock::now() + interval;
    std::unique_lock lock(t->mu);
    while (!t->wake.wait_until(lock, next, [&] { return t->done; })) {
      hand(look);
      next += interval;
      // A late tick is not made up for: the next one is a whole interval on.
      if (const auto now = clock::now(); next <= now) next = now + interval;
    }
  }).detach();
  return [t] {
    {
      std::lock_guard lock(t->mu);
      if (t->done) return;
      t->done = true;
    }
    t->wake.notify_all();
  };
}

}  // namespace vesk::background
