/*
 * Gives start-up the do-nothing facilities wherever desktop_windows.cpp is not linked.
 */
#include "cmd/vesk-gui/desktop.h"

namespace vesk::guientry {

// Each call makes a new object, owned by the caller.
std::unique_ptr<Desktop> thisDesktop() { return std::make_unique<OtherSystems>(); }

}  // namespace vesk::guientry
