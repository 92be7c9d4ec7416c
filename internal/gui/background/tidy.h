// Tidying when the window is left alone: the allocation total is read every
// 5 seconds; once the program has been used and then left alone for 70
// seconds, one frame is drawn, and at least 12 seconds later free memory is
// returned to the system. Only 2 MiB of new allocation counts as use again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "internal/gui/background/background.h"

namespace vesk::background {

using TidyClock = std::chrono::steady_clock;
using TidyTime = TidyClock::time_point;

inline constexpr std::chrono::seconds tidyLook{5};
inline constexpr std::chrono::seconds tidyQuiet{70};
inline constexpr std::chrono::seconds tidySettle{12};
inline constexpr uint64_t tidyBudget = 2097152;

// A reading of the allocation total: bytes allocated since the start, a
// running total that never falls (not the bytes in use).
struct reading {
  TidyTime at;
  uint64_t allocated = 0;
};

enum step { stepNothing = 0, stepFrame = 1, stepRelease = 2 };

// The tidying's state; it belongs to the tidying's thread alone.
struct tidy {
  std::vector<reading> quiet;  // oldest first
  bool used = false;           // used since the last release
  std::optional<TidyTime> framed;
  bool settling = false;  // a release has just happened

  // What to do at this reading.
  step look(uint64_t allocated, TidyTime now);
};

// Used since start, so the window is tidied once after being left alone.
tidy newTidy(uint64_t allocated, TidyTime now);

// Starts tidying for the window: ticks every tidyLook on the system's clock;
// the frame is a refresh handed to the drawing thread, the release returns
// free heap memory to the system. Gives stop; a second call does nothing.
Action TidyWhenLeftAlone();

// The same with everything passed in. looks waits for the next tick and
// gives its time, or nothing once the ticks have ended; stopLooking ends
// them. On its own thread: allocated, looks, frame and release. A crash ends
// the tidying silently. stop waits for the thread to end.
Action tidyWhenLeftAlone(std::function<uint64_t()> allocated, TidyTime began,
                         std::function<std::optional<TidyTime>()> looks, Action stopLooking, Action frame,
                         Action release);

// The bytes the program has allocated so far, as counted by its own
// allocation functions (allocations.cpp, linked into the window program);
// 0 where they are not linked.
uint64_t allocatedSoFar();
// Hands the heap's unused memory back to the system.
void releaseFreeMemory();

// Adds to the total; the allocation functions call it.
void countAllocated(uint64_t bytes) noexcept;

}  // namespace vesk::background
