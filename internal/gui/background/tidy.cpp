/*
 * Counts the program's allocated bytes and uses their growth to tell when the window is left
 * alone, then draws one frame and gives free heap memory back. Allocating threads feed a shared
 * total; a detached thread reads it at each tick and passes it to a small state machine, whose
 * answer selects the frame or the release. That state machine needs no lock because a single
 * thread owns it. Stopping ends the ticks first, then waits for the thread.
 */
#include "internal/gui/background/tidy.h"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "internal/gui/toolkit/object.h"

namespace vesk::background {

namespace {

// Each thread counts on its own and adds to the shared total in pieces, so
// an allocation costs no shared write; the total lags by less than a piece
// a thread, far below the budget.
constexpr uint64_t kPiece = 64 * 1024;
constinit std::atomic<uint64_t> total{0};
// Bytes not yet added to total. Constant initialization lets allocations made during static
// start-up be counted too.
constinit thread_local uint64_t pending = 0;

}  // namespace

void countAllocated(uint64_t bytes) noexcept {
  pending += bytes;
  // With 40 KiB pending, another 40 KiB adds all 80 KiB at once, not just one piece.
  if (pending >= kPiece) {
    total.fetch_add(pending, std::memory_order_relaxed);
    pending = 0;
  }
}

uint64_t allocatedSoFar() { return total.load(std::memory_order_relaxed); }

void releaseFreeMemory() {
#ifdef _WIN32
  ::_heapmin();
#else
  ::malloc_trim(0);
#endif
}

tidy newTidy(uint64_t allocated, TidyTime now) {
  tidy t;
  t.quiet.push_back({now, allocated});
  t.used = true;
  return t;
}

step tidy::look(uint64_t allocated, TidyTime now) {
  if (framed) {
    // With ticks at 5, 10, ... after the start and little allocated, the frame comes at 70, the
    // ticks at 75 and 80 do nothing, and 85 releases. Allocation during this wait is not looked
    // at.
    if (now - *framed < tidySettle) return stepNothing;
    framed.reset();
    used = false;
    settling = true;
    return stepRelease;
  }
  // The tick after a release starts a new baseline, so what the frame and the release allocated
  // does not count as use.
  if (settling) {
    settling = false;
    quiet.assign(1, {now, allocated});
    return stepNothing;
  }
  quiet.push_back({now, allocated});
  // Keep the newest reading that is at least tidyQuiet old, or the oldest.
  while (quiet.size() > 2 && now - quiet[1].at >= tidyQuiet) quiet.erase(quiet.begin());
  const reading& first = quiet.front();
  // Growth is measured across the kept readings only, so a slow trickle of 1 MiB a minute does not
  // restart the quiet time.
  if (allocated - first.allocated >= tidyBudget) {
    used = true;
    quiet.assign(1, {now, allocated});
    return stepNothing;
  }
  if (used && now - first.at >= tidyQuiet) {
    framed = now;
    return stepFrame;
  }
  return stepNothing;
}

namespace {

struct Tidying {
  std::mutex mu;
  std::condition_variable ended_cv;
  bool stopped = false;
  bool ended = false;
};

// The system clock's ticks, every interval until stopped.
struct Ticks {
  std::mutex mu;
  std::condition_variable wake;
  bool stopped = false;
  TidyTime next;
};

}  // namespace

Action tidyWhenLeftAlone(std::function<uint64_t()> allocated, TidyTime began,
                         std::function<std::optional<TidyTime>()> looks, Action stopLooking, Action frame,
                         Action release) {
  auto state = std::make_shared<Tidying>();
  std::thread([state, allocated, began, looks, frame, release] {
    try {
      tidy t = newTidy(allocated(), began);
      while (const auto now = looks()) {
        {
          // Checked again after the wait, so a tick that raced with the stop is not acted on.
          std::lock_guard lock(state->mu);
          if (state->stopped) break;
        }
        switch (t.look(allocated(), *now)) {
          case stepFrame: frame(); break;
          case stepRelease: release(); break;
          case stepNothing: break;
        }
      }
    } catch (...) {
      // The window goes on without tidying.
    }
    {
      // Reached after a crash as well; otherwise stop would wait forever.
      std::lock_guard lock(state->mu);
      state->ended = true;
    }
    state->ended_cv.notify_all();
  }).detach();
  // Must not be called from the tidying's own callbacks: it would wait for the thread it runs on.
  return [state, stopLooking = std::move(stopLooking)] {
    {
      std::lock_guard lock(state->mu);
      if (state->stopped) return;
      state->stopped = true;
    }
    // Called without the lock, which the thread needs to get on and end.
    if (stopLooking) stopLooking();
    std::unique_lock lock(state->mu);
    state->ended_cv.wait(lock, [&] { return state->ended; });
  };
}

Action TidyWhenLeftAlone() {
  auto ticks = std::make_shared<Ticks>();
  const TidyTime began = TidyClock::now();
  ticks->next = began + tidyLook;
  auto nothing = std::make_shared<toolkit::Rectangle>();
  const OnTheDrawingThread hand = DrawingThread();
  return tidyWhenLeftAlone(
      allocatedSoFar, began,
      [ticks]() -> std::optional<TidyTime> {
        std::unique_lock lock(ticks->mu);
        if (ticks->wake.wait_until(lock, ticks->next, [&] { return ticks->stopped; })) return std::nullopt;
        const TidyTime at = ticks->next;
        ticks->next += tidyLook;
        // Missed ticks are skipped, not made up in a burst: a tick due at 5 but handled at 17 is
        // followed by one at 22.
        if (const auto now = TidyClock::now(); ticks->next <= now) ticks->next = now + tidyLook;
        return at;
      },
      [ticks] {
        {
          std::lock_guard lock(ticks->mu);
          ticks->stopped = true;
        }
        ticks->wake.notify_all();
      },
      [hand, nothing] {
        // Draws one frame and changes nothing visible.
        hand([nothing] { nothing->Refresh(); });
      },
      releaseFreeMemory);
}

}  // namespace vesk::background
