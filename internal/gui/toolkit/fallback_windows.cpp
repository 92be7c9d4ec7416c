// The Windows finder: the faces of the system's fonts folder. Until that
// folder is read here, a Windows build knows no system face, and characters
// the embedded faces lack show as their code-point notation.
#include "internal/gui/toolkit/fallback.h"

namespace vesk::toolkit {

std::unique_ptr<FallbackFinder> SystemFallbacks() { return NoFallbacks(); }

}  // namespace vesk::toolkit
