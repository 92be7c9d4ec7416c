// The catalogue the window's start-up speaks with.
#pragma once

#include "cmd/vesk-gui/launch.h"
#include "internal/adapter/i18n/i18n.h"

namespace vesk::guientry {

// The catalogue's texts by key; the catalogue is shared, not copied.
Words wordsOf(const i18n::Catalogue& catalogue);

// The built-in English catalogue's words; a build whose catalogue cannot be
// read speaks in keys.
Words englishWords();

}  // namespace vesk::guientry
