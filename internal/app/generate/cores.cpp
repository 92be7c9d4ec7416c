#include <sched.h>

#include <algorithm>

#include "internal/app/generate/draw.h"

namespace vesk::generate {

// The processors this process may run on, not the machine's: a run confined
// to a few cores must not start a thread for every core there is.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace vesk::generate
