#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/adapter/values/values.h"
#include "internal/cli/help.h"

namespace vesk::cli {

std::string renderGenerators() {
  // The seed plays no part: nothing is drawn, only the registry is asked.
  const values::Source src = values::New("en-US", "help");
  const std::vector<std::string> locales = corpus::Locales();
  return renderGeneratorsOf(src, locales);
}

}  // namespace vesk::cli
