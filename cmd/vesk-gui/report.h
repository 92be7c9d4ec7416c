// How the window's start-up reports what ends it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cmd/vesk-gui/launch.h"

namespace vesk::guientry {

using Dialog = std::function<void(const std::string& title, const std::string& message)>;

// The message and a line end on the channel; the box too when nobody hears
// the channel.
void aloud(bool heard, const Writer& channel, const Dialog& dialog, const std::string& title,
           const std::string& message);

// The window-did-not-open message: what happened, the reasons the window
// system gave, the renderer's sentence and what to do.
std::string notOpened(const Words& text, const std::vector<std::string>& causes, const std::string& renderer);

// A crash on the entry's thread, as the person reads it.
std::string crashMessage(std::exception_ptr caught);

}  // namespace vesk::guientry
