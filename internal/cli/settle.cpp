/*
 * Passes a decoded recipe by move through validate::ReadBy, with a value source built afresh for
 * each call.
 */
#include "internal/cli/settle.h"

#include "internal/adapter/values/values.h"
#include "internal/app/validate/readby.h"

namespace vesk::cli {

recipeyaml::Result settle(recipeyaml::Result read) {
  const values::Source generators = values::New("en-US", "");
  return validate::ReadBy(std::move(read), generators);
}

}  // namespace vesk::cli
