// The damage lines of a written run.
#include "internal/cli/generate.h"

namespace vesk::cli {

damageCounts countsOf(const produce::Written& written) { return written.Counts; }

// Lines keep a fixed order: the damage summary, present only for a damaged run, then the oversize
// lines, then at most one line about an unused form. With nothing to tell, the result is empty.
std::vector<std::string> damageTold(const recipe::Recipe& rec, const produce::Written& written,
                                    const produce::Settings& settings) {
  std::vector<std::string> lines;
  if (written.Damaged) lines = summaryOf(written.Counts, settings.Manifest);
  for (auto& line : oversizeLines(written.Oversized)) lines.push_back(std::move(line));
  if (std::string unused = unusedForm(rec, settings); !unused.empty()) lines.push_back(std::move(unused));
  return lines;
}

}  // namespace vesk::cli
