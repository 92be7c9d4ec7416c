// The window program's command line and the words it answers it with.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/flags/flags.h"
#include "internal/fault/fault.h"

namespace vesk::guientry {

inline constexpr int failed = 1;
inline constexpr int wrongInvocation = 2;

// A catalogue's text of a key.
using Words = std::function<std::string(std::string_view key)>;
// Takes bytes as they are; a line is written with its own "\n".
using Writer = std::function<void(std::string_view bytes)>;

// What the command line asked for.
struct Launch {
  bool catalogue = false;
  bool softwareGL = false;
  bool help = false;
  std::vector<std::string> given;  // the arguments as given, for a second start
};

// Reads the flags; help goes to out. A refusal's text is the four lines
// the person is shown.
fault::Result<Launch> arguments(std::span<const std::string> args, const Writer& out);

// "error: " + what, why, the allowed flags and where to look, as four lines.
fault::Error refusal(std::string_view what, std::string_view why, const flags::Set& flags);

}  // namespace vesk::guientry
