// A stand-in for the drawing thread: actions handed back from any thread
// queue up and run on the test's own thread when it drains the queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <algorithm>
#include <mutex>
#include <thread>

#include "internal/gui/background/background.h"

namespace vesk::background {

class FakeDrawing {
 public:
  OnTheDrawingThread Hand() {
    return [this](Action a) {
      // Told under the lock, so that the test may end (and this go) as soon
      // as it has taken the action.
      std::lock_guard lock(mu_);
      queue_.push_back(std::move(a));
      cv_.notify_all();
    };
  }

  // Runs queued actions on this thread until done() holds or the time is up;
  // gives done(). done() is looked at again every millisecond, for what a
  // job's thread changes without handing anything back.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (done()) return true;
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return false;
      Action next;
      {
        std::unique_lock lock(mu_);
        if (!cv_.wait_until(lock, std::min(end, now + std::chrono::milliseconds(1)),
                            [&] { return !queue_.empty(); })) {
          continue;
        }
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
  }

  // Runs whatever arrives within the time.
  void RunFor(std::chrono::milliseconds span) {
    RunUntil([] { return false; }, span);
  }

  size_t Queued() {
    std::lock_guard lock(mu_);
    return queue_.size();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Action> queue_;
};

}  // namespace vesk::background
