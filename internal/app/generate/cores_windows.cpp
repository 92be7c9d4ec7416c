#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <bit>

#include "internal/app/generate/draw.h"

namespace vesk::generate {

// The processors of the process's affinity mask (its processor group).
int Cores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  return std::max(1, std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace vesk::generate
