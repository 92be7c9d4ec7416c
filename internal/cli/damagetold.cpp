// The damage lines of a written run.
#include "internal/cli/generate.h"

namespace vesk::cli {

// The damage run is not in this build yet, so a written run carries no
// counts and never reports damage.
damageCounts countsOf(const produce::Written&) { return {}; }

std::vector<std::string> damageTold(const recipe::Recipe& rec, const produce::Written& written,
                                    const produce::Settings& settings) {
  std::vector<std::string> lines;
  if (written.Damaged) lines = summaryOf(countsOf(written), settings.Manifest);
  if (std::string unused = unusedForm(rec, settings); !unused.empty()) lines.push_back(std::move(unused));
  return lines;
}

}  // namespace vesk::cli
