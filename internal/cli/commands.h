// The command table and what a command's body receives. Commands register a
// row into a `table` (see verbs.cpp); each row parses the command's own flags
// anywhere among its arguments and runs its body.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/flags/flags.h"
#include "internal/cli/channels.h"
#include "internal/cli/exitcode.h"

namespace vesk::cli {

// The switches every command understands.
struct crossCutting {
  bool json = false;
  bool quiet = false;
  bool verbose = false;

  // Each switch becomes true when the command's switch of that name is.
  void merge(const crossCutting& command);
};

// The storage of the cross-cutting switches in one flag set.
struct crossCuttingFlags {
  bool& json;
  bool& quiet;
  bool& verbose;
  crossCutting value() const { return {json, quiet, verbose}; }
};

// Declares "no-color", "json", "quiet", "verbose" in this order.
crossCuttingFlags declareCrossCutting(flags::Set& set);

struct flagDoc {
  std::string shown;
  std::vector<std::string> names;
  std::string what;
};

struct commandDoc {
  std::string name;
  std::string summary;
  std::string arguments;
  std::string what;
  std::string input;
  std::string example;
  std::vector<flagDoc> flags;
};

const std::vector<flagDoc>& reportFlagDocs();
const std::vector<flagDoc>& crossCuttingFlagDocs();
// The report flags followed by the cross-cutting flags.
const std::vector<flagDoc>& flagDocs();

// Every spelling of every document, sorted by bytes, joined with ", ".
std::string spellingsOf(std::span<const flagDoc> docs);
// The cross-cutting documents followed by the command's own.
std::string acceptedFlagsOf(std::span<const flagDoc> own);

template <class Own>
struct parsed {
  const flags::Set& set;
  std::vector<std::string> rest;
  Own own;
  crossCutting flags;
};

// The record of a command without flags of its own.
struct noFlags {};
inline noFlags noOwnFlags(flags::Set&) { return {}; }

// One row of the command table.
struct verb {
  std::function<int(streams&, std::span<const std::string>, crossCutting&)> run;
};

// The "try:" text of a flag error, from the command's set and its arguments.
using insteadOfFlags = std::function<std::string(const flags::Set&, std::span<const std::string>)>;

// Sorts the arguments into flags and the rest, flags anywhere until "--",
// then parses the flags with the set.
struct anywhere {
  std::vector<std::string> rest;
  fault::Status parsedFlags;
};
anywhere parseAnywhere(flags::Set& set, std::span<const std::string> arguments);
bool takesNextArgument(const flags::Set& set, std::string_view argument);

// The text up to its first line break, white space trimmed.
std::string firstLine(std::string_view text);
// The refusal of a parser failure.
problem flagFailure(const fault::Error& parserError, std::string allowed, std::string instead);

// Sets the log level from the switches; refuses quiet and verbose together
// (printed, false).
bool applyVerbosity(streams& s, const crossCutting& switches);

// The switches "help" and "h" of a command's set.
struct verbHelp {
  bool& help;
  bool& h;
  bool given() const { return help || h; }
};
verbHelp declareVerbHelp(flags::Set& set);

// A row for a command: its word, its own flag documents, the operation that
// declares its flags (giving its `own` record of references into the set), its
// body and the printer of its own help. `instead` gives the "try:" of a flag
// error; left empty it is "vesk help " and the word.
template <class Own>
verb verbOf(std::string word, std::vector<flagDoc> own, std::function<Own(flags::Set&)> declare,
            std::function<int(streams&, parsed<Own>&)> body, std::function<int(streams&)> help,
            insteadOfFlags instead = {}) {
  std::string allowed = acceptedFlagsOf(own);
  return verb{[word = std::move(word), allowed = std::move(allowed), declare = std::move(declare),
               body = std::move(body), help = std::move(help),
               instead = std::move(instead)](streams& s, std::span<const std::string> arguments,
                                             crossCutting& global) -> int {
    flags::Set set(word);
    const crossCuttingFlags mine = declareCrossCutting(set);
    Own ownFlags = declare(set);
    const verbHelp asked = declareVerbHelp(set);
    anywhere sorted = parseAnywhere(set, arguments);
    if (!sorted.parsedFlags) {
      std::string tryText = instead ? instead(set, arguments) : "vesk help " + word;
      return usage(s, flagFailure(sorted.parsedFlags.error(), allowed, std::move(tryText)));
    }
    if (asked.given()) return help(s);
    global.merge(mine.value());
    if (!applyVerbosity(s, global)) return codeUsage;
    parsed<Own> p{set, std::move(sorted.rest), std::move(ownFlags), global};
    return body(s, p);
  }};
}

// Every command of this build, with its documentation, and the reports.
class table {
 public:
  // A command word and its row; matched exactly, case included.
  void add(std::string word, verb row);
  // The documents keep their order; their names are the known commands.
  void document(commandDoc doc);
  const verb* find(std::string_view word) const;
  const commandDoc* docOf(std::string_view word) const;
  const std::vector<commandDoc>& docs() const { return docs_; }

  // Printers of the reports asked for without a command; an empty one is a
  // report this build does not carry.
  std::function<void(streams&)> help;
  std::function<void(streams&, bool json)> version;
  std::function<void(streams&, bool json)> license;

 private:
  std::vector<commandDoc> docs_;
  std::map<std::string, verb, std::less<>> verbs_;
};

// The documented command names sorted by bytes.
std::vector<std::string> knownCommands(const table& t);

size_t editDistance(std::string_view from, std::string_view to);
// The candidate nearest the lowered word when it is near enough; empty if none.
std::string nearestOf(std::string_view typed, std::span<const std::string> candidates);
std::string nearestCommand(const table& t, std::string_view typed);

// The "try:" of a flag error of the help command.
std::string helpInsteadOf(const flags::Set& set, std::span<const std::string> arguments,
                          std::span<const std::string> known);

// The rows of this build.
const table& verbs();

}  // namespace vesk::cli
