// The generate command: a recipe read and decoded, four settings replaced
// from the command line, the output form checked, the run planned and written
// under the signal halt, and the reports of the plan, the damage and the dry
// run.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/ports.h"
#include "internal/cli/commands.h"
#include "internal/damage/damage.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"
#include "internal/produce/produce.h"

namespace vesk::cli {

// The recipe read bound: one byte past the reader's limit, so that the
// reader sees every file that is over it.
inline constexpr size_t recipeBound = recipeyaml::MaxSize + 1;
inline constexpr std::string_view defaultLocale = "en-US";
inline constexpr std::string_view defaultFolder = ".";
inline constexpr std::string_view manifestName = damage::ManifestName;
inline constexpr std::string_view runNoteName = "run-note.json";
inline constexpr int64_t manifestReadLimit = damage::ReadBackLimit;

// Compared by identity against what readRecipe gives.
extern const fault::Mark errIsDirectory;

// The bytes of a recipe file: at most the bound after an optional UTF-8 byte
// order mark. A folder gives errIsDirectory; the system's failures come back
// as they are.
fault::Result<std::string> readRecipe(const std::string& path);

struct generateFlags {
  std::string& out;
  std::string& seed;
  std::string& format;
  std::string& dialect;
  bool& overwrite;
  bool& dryRun;
  std::string& manifest;
  std::set<std::string> given;

  // Records the flags that stood on the command line, with any value.
  void note(const flags::Set& set);
  bool wasGiven(std::string_view name) const { return given.contains(std::string(name)); }
};

generateFlags declareGenerate(flags::Set& set);
int generateWith(streams& s, parsed<generateFlags>& p);
int generateFrom(streams& s, const std::string& path, const generateFlags& own, const crossCutting& flags);
// The row of the command table.
verb generateVerb();

// The decoded recipe with its settled notes; usable false when something was
// refused, which has been printed and whose exit code is code.
struct readOut {
  recipe::Recipe recipe;
  std::vector<recipe::Unchecked> unchecked;
  int code = codeOK;
  bool usable = false;
};
readOut recipeAt(streams& s, const std::string& path);

// The flags given applied to the recipe, in the order seed, output.dir,
// output.format, output.dialect.
std::vector<produce::Override> overrides(recipe::Recipe& rec, const generateFlags& own);
fault::Status usableFormat(const recipe::Recipe& rec, const std::vector<produce::Override>& applied);
// The recipe's locale, or the default when it names none.
std::string_view localeOf(const recipe::Recipe& rec);

// Wording shared by the reports.
std::string counted(int64_t number, std::string_view word);
std::string listOf(const std::vector<std::string>& names);
// One note per file whose claim a run that no longer exists had left, and
// whose unfinished copy this run removed.
void sayTidied(streams& s, const std::vector<std::string>& finals);
std::string impliedLine(const generate::Implied& implied);
std::string uncheckedHeadline(size_t count, bool detailHidden);
void writeUnchecked(streams& s, const std::vector<recipe::Unchecked>& notes);

// The counts of a damage run, and a manifest file too large to read back.
using damageCounts = damage::Counts;
using oversize = damage::Oversize;

void writePlan(streams& s, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
               const std::vector<produce::Override>& applied, const crossCutting& flags, bool trial);
void writeJSONPlan(streams& s, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
                   const std::vector<produce::Override>& applied);
// The counts a written run carries.
damageCounts countsOf(const produce::Written& written);
// The damage lines of a written run: the summary when damage ran, the
// manifests too large to read back, the unused export form.
std::vector<std::string> damageTold(const recipe::Recipe& rec, const produce::Written& written,
                                    const produce::Settings& settings);
std::vector<std::string> summaryOf(const damageCounts& counts, std::string_view form);
std::vector<std::string> oversizeLines(const std::vector<oversize>& oversized);
// The line about an export form that has nothing to export; empty for none.
std::string unusedForm(const recipe::Recipe& rec, const produce::Settings& settings);
void sayNothingDamaged(streams& s, const damageCounts& counts, std::string_view raise);

// The names of the files a real run would write: the chosen writer run into
// memory over the plan cut to one row a table, then the manifest files when
// the policy damages, then the run note. Only the settings' form is read.
fault::Result<std::vector<std::string>> Files(const produce::Prepared& prepared, const produce::Settings& settings);
// What the policy would order; at most one line.
std::vector<std::string> plannedDamage(const recipe::Recipe& rec);
void sayWhatIsInTheWay(streams& s, const std::string& folder, const std::vector<std::string>& names, bool overwrite);
// Warns of manifest files in the folder that the run (or, with trial, a real
// run) does not write: they describe other data, and a run removes nothing it
// did not write.
void sayWhatIsLeftOver(streams& s, const std::string& folder, const std::vector<std::string>& names, bool trial);
// The dry run after planning: nothing is created on disk.
int dryRun(streams& s, const produce::Prepared& prepared, const produce::Settings& settings,
           const std::vector<recipe::Unchecked>& unchecked, const crossCutting& flags);

}  // namespace vesk::cli
