/*
 * Holds the parts from which a command row is run: declaring the shared switches, sorting
 * arguments into flags and the rest, turning parser errors into printable refusals, and looking up
 * rows and documents. A set's flags must be declared before parseAnywhere, which asks the set
 * whether a flag takes a value. Suggestions for mistyped words come from an edit distance with a
 * limit that depends on the candidate's length. The flag documents are built once and shared by
 * reference.
 */
#include "internal/cli/commands.h"

#include <algorithm>

#include "internal/text/text.h"

namespace vesk::cli {

// Switches only ever turn on here. A quiet already set and a verbose from the command therefore
// both survive, and applyVerbosity can refuse the pair.
void crossCutting::merge(const crossCutting& command) {
  json = json || command.json;
  quiet = quiet || command.quiet;
  verbose = verbose || command.verbose;
}

// The returned references point into the set's storage, so they must not outlive it, and they show
// the given switches only after the set has parsed.
crossCuttingFlags declareCrossCutting(flags::Set& set) {
  // Colour is decided from the raw arguments; the switch is only accepted.
  set.Switch("no-color");
  bool& json = set.Switch("json");
  bool& quiet = set.Switch("quiet");
  bool& verbose = set.Switch("verbose");
  return {json, quiet, verbose};
}

verbHelp declareVerbHelp(flags::Set& set) {
  bool& help = set.Switch("help");
  bool& h = set.Switch("h");
  return {help, h};
}

// Checks for the conflict before touching the level, so a refusal leaves it as it was. With
// neither switch given the level also stays unchanged.
bool applyVerbosity(streams& s, const crossCutting& switches) {
  if (switches.quiet && switches.verbose) {
    usage(s, {"--quiet and --verbose were both given", "one asks for less log output and the other for more",
              "one of the two, or neither", "drop the flag you did not mean"});
    return false;
  }
  if (switches.quiet) s.level = verbosity::levelQuiet;
  if (switches.verbose) s.level = verbosity::levelVerbose;
  return true;
}

const std::vector<flagDoc>& reportFlagDocs() {
  static const std::vector<flagDoc> docs = {
      {"--version", {"--version"}, "Print the four version numbers this build speaks."},
      {"--license", {"--license"}, "Print the licenses of this tool and of everything inside it."},
  };
  return docs;
}

const std::vector<flagDoc>& crossCuttingFlagDocs() {
  static const std::vector<flagDoc> docs = {
      {"--json",
       {"--json"},
       "Print machine readable output. Supported by --version, --license, validate and generate. One report at a "
       "time."},
      {"--no-color", {"--no-color"}, "Turn color off even when the output is a terminal."},
      {"--quiet", {"--quiet"}, "Print failures only on the log channel."},
      {"--verbose", {"--verbose"}, "Print progress detail on the log channel."},
      {"-h, --help", {"-h", "--help"}, "Print this text."},
  };
  return docs;
}

const std::vector<flagDoc>& flagDocs() {
  // The lambda runs once, on first use, and extends a copy, so the report documents themselves
  // stay as they are.
  static const std::vector<flagDoc> docs = [] {
    std::vector<flagDoc> all = reportFlagDocs();
    const auto& cc = crossCuttingFlagDocs();
    all.insert(all.end(), cc.begin(), cc.end());
    return all;
  }();
  return docs;
}

namespace {

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ", ";
    out += i;
  }
  return out;
}

}  // namespace

std::string spellingsOf(std::span<const flagDoc> docs) {
  std::vector<std::string> all;
  for (const auto& d : docs) all.insert(all.end(), d.names.begin(), d.names.end());
  // Byte order puts "--" ahead of "-h", because "-" sorts before letters. The shared flags come
  // out as "--help, --json, --no-color, --quiet, --verbose, -h".
  std::sort(all.begin(), all.end());
  return joined(all);
}

std::string acceptedFlagsOf(std::span<const flagDoc> own) {
  std::vector<flagDoc> docs = crossCuttingFlagDocs();
  docs.insert(docs.end(), own.begin(), own.end());
  return spellingsOf(docs);
}

// Accepts one or two leading dashes. For "--out=x" the name looked up is "out=x", which is not a
// defined flag, so the answer is false.
bool takesNextArgument(const flags::Set& set, std::string_view argument) {
  std::string_view name = argument;
  if (name.starts_with('-')) name.remove_prefix(1);
  if (name.starts_with('-')) name.remove_prefix(1);
  // Not cut at "=": a flag that carries its value never takes the next one.
  return set.Defined(name) && !set.IsSwitch(name);
}

// With json a switch, the arguments a --json b -- -c give the flag list --json and the rest a, b,
// -c. The "--" itself is dropped, and both lists keep their order.
anywhere parseAnywhere(flags::Set& set, std::span<const std::string> arguments) {
  std::vector<std::string> flagList;
  anywhere out;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--") {
      out.rest.insert(out.rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    }
    // A lone "-" is not a flag and goes to the rest.
    if (a.size() > 1 && a[0] == '-') {
      flagList.push_back(a);
      // The value moves along with its flag, even when it starts with a dash or is "--". A flag at
      // the very end goes in without one, leaving the parser to judge it.
      if (takesNextArgument(set, a) && i + 1 < arguments.size()) flagList.push_back(arguments[++i]);
      continue;
    }
    out.rest.push_back(a);
  }
  out.parsedFlags = set.Parse(flagList);
  return out;
}

std::string firstLine(std::string_view t) {
  if (const size_t nl = t.find('\n'); nl != std::string_view::npos) t = t.substr(0, nl);
  return std::string(text::TrimSpace(t));
}

// The case is chosen by phrases in the parser's message, so a change in that wording would send
// the error to the last branch. Only the first line of the message is shown.
problem flagFailure(const fault::Error& parserError, std::string allowed, std::string instead) {
  const std::string said = parserError.Text();
  problem p{firstLine(said), "", "", ""};
  if (said.find("invalid boolean value") != std::string::npos) {
    p.why = "that flag is a switch, so it is either given or not given and takes no value";
    p.allowed = "the flag on its own, such as --json";
    p.instead = "remove the equals sign and whatever follows it";
  } else if (said.find("flag needs an argument") != std::string::npos) {
    p.why = "that flag takes a value, and nothing came after it to be one";
    p.allowed = "the flag with its value after it, or written as --flag=value";
    p.instead = std::move(instead);
  } else {
    p.why = "this build does not define that flag";
    p.allowed = std::move(allowed);
    p.instead = std::move(instead);
  }
  return p;
}

// Adding a word again replaces its row, whereas document appends even when the name is already
// there, and docOf then returns the first.
void table::add(std::string word, verb row) { verbs_.insert_or_assign(std::move(word), std::move(row)); }

void table::document(commandDoc doc) { docs_.push_back(std::move(doc)); }

const verb* table::find(std::string_view word) const {
  auto it = verbs_.find(word);
  return it == verbs_.end() ? nullptr : &it->second;
}

// The pointer leads into the vector of documents, so a later call of document can invalidate it.
const commandDoc* table::docOf(std::string_view word) const {
  for (const auto& d : docs_) {
    if (d.name == word) return &d;
  }
  return nullptr;
}

// Names come from the documents, not the rows, so a row without a document can be found but is
// never suggested.
std::vector<std::string> knownCommands(const table& t) {
  std::vector<std::string> names;
  for (const auto& d : t.docs()) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the single-byte insertions, deletions and substitutions between two words, keeping two
// rows of the table. Before each round, prev[j] is the cost of turning the first i - 1 bytes of
// "from" into the first j of "to". From "jsn" to "json" is 1.
size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<size_t> prev(to.size() + 1), cur(to.size() + 1);
  for (size_t j = 0; j <= to.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= from.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= to.size(); ++j) {
      const size_t substitute = prev[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitute});
    }
    std::swap(prev, cur);
  }
  // The last swap moved the finished row into prev; for an empty "from" it is still the starting
  // row, giving the length of "to".
  return prev[to.size()];
}

std::string nearestOf(std::string_view typed, std::span<const std::string> candidates) {
  const std::string lowered = text::ToLower(typed);
  const std::string* best = nullptr;
  size_t bestDistance = 0;
  for (const auto& c : candidates) {
    const size_t d = editDistance(lowered, c);
    // The strict comparison lets the earlier candidate win a tie.
    if (best == nullptr || d < bestDistance) {
      best = &c;
      bestDistance = d;
    }
  }
  if (best == nullptr) return {};
  // One edit is allowed per three bytes of the candidate, at most two: "validate" allows 8 / 3 =
  // 2, "help" allows 1, and a two-letter word must match exactly.
  if (bestDistance <= std::min<size_t>(2, best->size() / 3)) return *best;
  return {};
}

std::string nearestCommand(const table& t, std::string_view typed) {
  const std::vector<std::string> known = knownCommands(t);
  return nearestOf(typed, known);
}

// Treats the first undefined flag as a possible command name. If "validate" is known, --validat=x
// is cut to "validat", one edit away, and gives "vesk help validate".
std::string helpInsteadOf(const flags::Set& set, std::span<const std::string> arguments,
                          std::span<const std::string> known) {
  std::vector<std::string> subjects(known.begin(), known.end());
  subjects.emplace_back("generators");
  for (const auto& a : arguments) {
    if (a == "--") break;
    if (a.size() <= 1 || a[0] != '-') continue;
    std::string_view name = a;
    name.remove_prefix(1);
    if (name.starts_with('-')) name.remove_prefix(1);
    if (const size_t eq = name.find('='); eq != std::string_view::npos) name = name.substr(0, eq);
    if (set.Defined(name)) continue;
    if (std::string near = nearestOf(name, subjects); !near.empty()) return "vesk help " + near;
    // Later flags are not tried: if the first undefined one resembles nothing, the general answer
    // below is used.
    break;
  }
  return "vesk help help";
}

}  // namespace vesk::cli
