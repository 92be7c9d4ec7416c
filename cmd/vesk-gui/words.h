// The catalogue the window's start-up speaks with.
#pragma once

#include "cmd/vesk-gui/launch.h"

namespace vesk::guientry {

// The English texts of the keys the start-up uses.
Words englishWords();

}  // namespace vesk::guientry
