// What the damage engine needs of the identifier schemes: finding one by its
// identifier. The value source answers it; the engine's own look-up by name
// forwards every question here unchanged.
#pragma once

#include <memory>
#include <string_view>

#include "internal/domain/provider/provider.h"

namespace vesk::corrupt {

class Providers {
 public:
  virtual ~Providers() = default;
  // The scheme whose ID is exactly name; null when no scheme has it.
  virtual std::shared_ptr<const provider::Provider> ProviderNamed(std::string_view name) const = 0;
};

}  // namespace vesk::corrupt
