// The corrupt command: a comma-separated file this tool did not make,
// surveyed, its columns worked out from their values, and damaged into a
// copy beside the expectation manifest; or, with --dry-run, what a run would
// choose, order and write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/adapter/flags/flags.h"
#include "internal/cli/commands.h"
#include "internal/cli/refusal.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/take/settings.h"
#include "internal/take/take.h"

namespace vesk::cli {

// The most columns, and the most relations, named one by one.
inline constexpr int64_t ColumnsListed = take::ColumnsListed;
// The share shown when --rows is not given.
inline constexpr std::string_view defaultShareShown = "5%";

struct takeFlags {
  std::string& out;
  std::string& seed;
  std::string& layers;
  std::string& rows;
  std::string& perRow;
  std::string& exclude;
  std::string& delimiter;
  std::string& locale;
  bool& overwrite;
  bool& dryRun;
  std::string& manifest;

  take::Settings settings() const;
};

takeFlags declareCorrupt(flags::Set& set);
int corruptWith(streams& s, parsed<takeFlags>& p);
int corruptFile(streams& s, const std::string& path, const takeFlags& own);

// The words of each refusal kind of the engine, by kind.
extern const std::array<refusalWords, 9> refusalSays;
problem refusalOf(const take::Refusal& refusal);

void sayWhatWasWorkedOut(streams& s, const take::Opened& opened, bool dryRun);
void sayHowManyMore(streams& s, int64_t count, std::string_view word, bool dryRun);
fault::Status sayWhatWouldHappen(streams& s, const take::Opened& opened, const takeFlags& own,
                                 const catalog::Catalog& described);
void sayWhatWouldBeChosen(streams& s, const corrupt::Expected& expected, const take::Settings& settings);
// A warning for each name of --exclude-fields that names no column of the file at path.
void sayUnmatched(streams& s, const std::vector<std::string>& names, const std::string& path);
int writeDamaged(streams& s, take::Opened& opened, const takeFlags& own, const catalog::Catalog& described);

// The row of the command table.
verb corruptVerb();

}  // namespace vesk::cli
