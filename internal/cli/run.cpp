/*
 * Turns a command line into an exit code: the global switches are parsed first, then the remaining
 * words go to a verb of the command table, or, when there are none, the requested reports are
 * printed. FromProcess fills an Environment that holds the output writers, and dispatch lends them
 * to its streams as raw pointers, so the Environment must live for the whole call. Run encloses
 * dispatch in a catch-all, which turns an escaping exception into an error text and codeRuntime.
 * The version and licence printers each offer a JSON form and a prose form.
 */
#include <cstdlib>
#include <exception>

#include <sys/stat.h>

#include "internal/cli/cli.h"
#include "internal/adapter/json/writer.h"
#include "internal/fault/fault.h"
#include "internal/version/version.h"

namespace vesk::cli {

// std::exit runs static destructors and atexit handlers but does not unwind the stack, so local
// objects of the callers are not destroyed.
void Environment::Exit(int code) const { std::exit(code); }

#ifndef _WIN32
// Any character device counts, so /dev/null gives true as well, while a pipe or a regular file
// gives false. A closed descriptor makes fstat fail and gives false too.
bool isTerminal(int fd) {
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return S_ISCHR(st.st_mode);
}
#endif

Environment FromProcess(std::vector<std::string> args, int stdoutFd, int stderrFd, const Lookup& lookup) {
  Environment env;
  env.Args = std::move(args);
  env.Stdout = std::make_shared<FileWriter>(stdoutFd);
  env.Stderr = std::make_shared<FileWriter>(stderrFd);
  env.StderrIsTerminal = isTerminal(stderrFd);
  // An empty lookup function is allowed and means the variable is not set.
  const char* noColor = lookup ? lookup("NO_COLOR") : nullptr;
  // Only a non-empty value counts, whatever it says: NO_COLOR=0 asks for no colour, and NO_COLOR=
  // does not.
  env.NoColorRequested = noColor != nullptr && noColor[0] != '\0';
  return env;
}

namespace {

struct invocation {
  bool showVersion = false;
  bool showLicense = false;
  bool help = false;
  bool helpShort = false;
  crossCutting global;

  // The two help switches ask for the same report and count once: --help -h gives 1, --help
  // --version gives 2.
  int reportsAsked() const { return ((help || helpShort) ? 1 : 0) + (showVersion ? 1 : 0) + (showLicense ? 1 : 0); }
};

// The storage of the global switches in the global flag set.
struct invocationFlags {
  bool& showVersion;
  bool& showLicense;
  bool& help;
  bool& helpShort;
  crossCuttingFlags global;

  // Copies the switches out of the flag set. It has to be called after Parse, because before that
  // the references still show the defaults.
  invocation value() const { return {showVersion, showLicense, help, helpShort, global.value()}; }
};

// The result refers into the set, so the set must outlive it, and the switches must be declared
// before Parse can recognise them.
invocationFlags declareFlags(flags::Set& set) {
  bool& showVersion = set.Switch("version");
  bool& showLicense = set.Switch("license");
  bool& help = set.Switch("help");
  bool& helpShort = set.Switch("h");
  return {showVersion, showLicense, help, helpShort, declareCrossCutting(set)};
}

// Works on the raw arguments, because the answer is needed even when parsing failed and the
// failure itself has to be printed. It looks past the command word too, up to a "--". The last
// readable mention wins: --no-color --no-color=false leaves colour on.
bool colorTurnedOff(std::span<const std::string> arguments) {
  bool off = false;
  for (const auto& a : arguments) {
    if (a == "--") break;
    const size_t eq = a.find('=');
    // Without an equals sign eq is npos, and substr then takes the whole argument as the name.
    const std::string_view name = std::string_view(a).substr(0, eq);
    if (name != "-no-color" && name != "--no-color") continue;
    if (eq == std::string::npos) {
      off = true;
      continue;
    }
    bool value = false;
    // A value that cannot be read as true or false leaves the earlier answer standing.
    if (flags::ParseTruth(std::string_view(a).substr(eq + 1), value)) off = value;
  }
  return off;
}

std::string acceptedInvocations(const table& t) {
  std::string out;
  // The last command gets a comma as well, because the flag spellings follow it.
  for (const auto& k : knownCommands(t)) out += k + ", ";
  return out + spellingsOf(flagDocs());
}

int reportParseFailure(streams& s, const fault::Error& err) {
  return usage(s, flagFailure(err, spellingsOf(flagDocs()), "vesk --help lists every flag this build accepts"));
}

int unknownCommand(streams& s, const table& t, const std::string& word) {
  std::string allowed;
  for (const auto& k : knownCommands(t)) allowed += (allowed.empty() ? "" : ", ") + k;
  problem p{"unknown command " + word, "this build does not define that command", allowed, "vesk --help"};
  // A close match replaces both the reason and the suggested command; otherwise the general advice
  // set above stays.
  if (const std::string near = nearestCommand(t, word); !near.empty()) {
    p.why = "this build does not define that command, and " + near + " is one small edit away";
    p.instead = "vesk " + near;
  }
  return usage(s, p);
}

// words must not be empty, which dispatch checks. A report switch beside a command is refused
// before the command is looked up, so even an unknown word gets that message first.
int runCommand(streams& s, const table& t, std::span<const std::string> words, invocation& inv) {
  if (inv.reportsAsked() > 0) {
    return usage(s, {"a command and a report were asked for at once",
                     "answering one would leave the other unanswered",
                     "a command, or one of --help, --license and --version", "run them as two commands"});
  }
  s.verb = words[0];
  const verb* v = t.find(words[0]);
  if (v == nullptr) return unknownCommand(s, t, words[0]);
  return v->run(s, words.subspan(1), inv.global);
}

// Refuses --json where the answer could not be one document.
bool unusableJSON(streams& s, const invocation& inv) {
  // A true result means the refusal has been printed and the caller only has to return codeUsage.
  // With no report asked for the answer is false, and runReports goes on to its "no command given"
  // message.
  if (!inv.global.json) return false;
  const int asked = inv.reportsAsked();
  if (asked > 1) {
    usage(s, {"--json was given with more than one report",
              "each report is its own document, and printing two of them on one channel gives a reader that stops "
              "after the first",
              "one report at a time: --json with --version, or --json with --license",
              "run the tool twice, once for each report"});
    return true;
  }
  if (asked == 1 && (inv.help || inv.helpShort)) {
    usage(s, {"--json was given, but the requested output has no machine readable form",
              "--version and --license print machine readable output, and the other reports are prose",
              "--json with --version, or --json with --license", "drop --json to get the readable form"});
    return true;
  }
  return false;
}

// A report this build was put together without.
fault::Error notCarried(std::string_view report) {
  return fault::New(fault::Kind::Runtime, "this build does not carry the " + std::string(report));
}

int runReports(streams& s, const table& t, const invocation& inv) {
  if (unusableJSON(s, inv)) return codeUsage;
  const bool help = inv.help || inv.helpShort;
  // All three checks come before the first print, so a run asking for two reports never prints one
  // and then fails on the other.
  if (help && !t.help) return fail(s, notCarried("general help"));
  if (inv.showVersion && !t.version) return fail(s, notCarried("version report"));
  if (inv.showLicense && !t.license) return fail(s, notCarried("licence report"));
  bool printed = false;
  if (help) {
    t.help(s);
    printed = true;
  }
  if (inv.showVersion) {
    // The separator appears only between reports. With --json a single report gets this far, so no
    // stray line lands beside the document.
    if (printed) s.emit("");
    t.version(s, inv.global.json);
    printed = true;
  }
  if (inv.showLicense) {
    if (printed) s.emit("");
    t.license(s, inv.global.json);
    printed = true;
  }
  if (printed) return finish(s, codeOK);
  return usage(s, {"no command given", "a command says what to do, and this run said nothing", acceptedInvocations(t),
                   "vesk --help"});
}

int dispatch(const Environment& env, const table& t) {
  flags::Set set("vesk");
  const invocationFlags given = declareFlags(set);
  const fault::Status parsedFlags = set.Parse(env.Args);
  const std::vector<std::string> words = set.Args();

  streams s;
  s.data = env.Stdout.get();
  s.log = env.Stderr.get();
  // Settled before the parse result is examined, since a parse failure is printed through these
  // same streams. All three conditions have to allow colour.
  s.color = env.StderrIsTerminal && !colorTurnedOff(env.Args) && !env.NoColorRequested;

  if (!parsedFlags) return reportParseFailure(s, parsedFlags.error());
  invocation inv = given.value();
  if (!applyVerbosity(s, inv.global)) return codeUsage;
  if (!words.empty()) return runCommand(s, t, words, inv);
  return runReports(s, t, inv);
}

// An exception_ptr can only be inspected by throwing it again and catching by type. A null pointer
// or an unlisted type gives "unknown crash"; a thrown null char pointer gives an empty text.
std::string crashText(std::exception_ptr caught) {
  try {
    if (caught) std::rethrow_exception(caught);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text != nullptr ? text : "";
  } catch (...) {
  }
  return "unknown crash";
}

}  // namespace

// Writes directly to the Environment's writer, because the streams inside dispatch are gone after
// unwinding. Failed writes are ignored, as no channel is left to report them on.
int reportCrash(const Environment& env, std::string_view crash) {
  if (env.Stderr) {
    (void)env.Stderr->Write("error: internal defect: the run stopped unexpectedly\n");
    (void)env.Stderr->Write("       " + plain(crash) + "\n");
    (void)env.Stderr->Write("       try: report this together with the command that produced it\n");
  }
  return codeRuntime;
}

int Run(const Environment& env, const table& commands) {
  try {
    return dispatch(env, commands);
  } catch (...) {
    // Everything between the crash and here has unwound and cleaned up.
    return reportCrash(env, crashText(std::current_exception()));
  }
}

int Run(const Environment& env) {
  const table* commands = nullptr;
  try {
    // Obtaining the table may throw as well, and the other Run has not been entered yet, so this
    // needs its own handler.
    commands = &verbs();
  } catch (...) {
    return reportCrash(env, crashText(std::current_exception()));
  }
  return Run(env, *commands);
}

void printVersion(streams& s, bool machineReadable) {
  const version::Set v = version::Current();
  if (machineReadable) {
    json::Writer w(json::Style::Document);
    w.BeginObject();
    w.Key("tool");
    w.String(v.Tool);
    w.Key("catalog");
    w.String(v.Catalog);
    w.Key("manifest_format");
    w.String(v.Manifest);
    w.Key("recipe_schema");
    w.String(v.Recipe);
    w.EndObject();
    s.emit(w.Take());
    return;
  }
  s.emit("vesk " + v.Tool);
  s.emit("corruption catalog " + v.Catalog);
  s.emit("manifest format " + v.Manifest);
  s.emit("recipe schema " + v.Recipe);
}

// Puts the command line's own notices in place of those in the general report. Both output forms
// start from this, so they carry the same notices.
license::Report licenseReport() {
  license::Report r = license::Current();
  r.ThirdPartyNotices = std::string(license::CommandLineNotices());
  return r;
}

std::string renderLicense(const license::Report& r) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += '\n';
  };
  line("vesk " + r.Tool);
  line("Author: " + r.Author);
  line("");
  line("Code: " + r.Code.License);
  line("Specification: " + r.Spec.License);
  if (!r.Spec.Scope.empty()) line("  " + r.Spec.Scope);
  line("");
  line("Third party components:");
  // Each of the three lists states its emptiness in words, so a bare heading is not mistaken for a
  // lost list.
  if (r.Components.empty()) line("  None. This build links no module outside the platform's standard library.");
  for (const auto& c : r.Components) {
    line("  " + c.Module + " " + c.Version);
    line("    " + c.License + "  " + c.Source);
  }
  line("");
  line("Reference data built into this binary:");
  if (r.Data.empty()) line("  None. This build carries no reference lists.");
  for (const auto& g : license::BySource(r.Data)) {
    line("  " + g.Project + " " + g.Version);
    line("    " + g.License + "  " + g.Source);
    for (const auto& l : g.Lists) line("      " + l);
  }
  line("");
  line("Fonts and icons built into the window binary:");
  if (r.Embedded.empty()) line("  None. This build embeds no typeface or icon set.");
  for (const auto& a : r.Embedded) {
    line("  " + a.Asset + " " + a.Version);
    line("    " + a.License + "  " + a.Source);
  }
  line("");
  line(r.Notices.GeneratedData);
  line("");
  line(r.Notices.SyntheticData);
  line("");
  // The trailing line ends are cut from a view, leaving the report untouched. Notices ending in
  // "\r\n\n" lose all three characters, so the text does not end in blank lines of its own.
  std::string_view notices = r.ThirdPartyNotices;
  while (notices.ends_with('\n') || notices.ends_with('\r')) notices.remove_suffix(1);
  out += notices;
  return out;
}

void printLicense(streams& s, bool machineReadable) {
  const license::Report r = licenseReport();
  s.emit(machineReadable ? license::JSON(r) : renderLicense(r));
}

}  // namespace vesk::cli
