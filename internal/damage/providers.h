// The look-up of identifier schemes the damage run hands the engine. It is the
// engine's own interface; the value source implements it.
#pragma once

#include "internal/app/corrupt/providers.h"

namespace vesk::damage {

using Providers = corrupt::Providers;

}  // namespace vesk::damage
