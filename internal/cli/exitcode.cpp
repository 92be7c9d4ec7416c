/*
 * Turns a failure into an exit code and a printed problem with advice on what to do next. Commands
 * end through finish or finishFailed, which first check whether writing to standard output failed;
 * fail then finds the kind in exitTable and gets the advice from nextMoveFor. The same table is
 * the source of the exit code listing, so the codes returned and the codes explained stay in step.
 */
#include "internal/cli/exitcode.h"

#include <cstdio>

#include "internal/adapter/store/store.h"
#include "internal/domain/seed/seed.h"
#include "internal/text/text.h"

namespace vesk::cli {

using fault::Kind;

// The row count is part of the type, so a new row needs the number raised as well. Each failure
// kind should appear once, because the lookup stops at the first match.
const std::array<exitEntry, 9> exitTable = {{
    {codeOK, "OK", "the run succeeded", Kind::Unknown},
    {codeRuntime, "RUNTIME", "a tool failure that belongs nowhere else", Kind::Runtime},
    {codeUsage, "USAGE", "wrong invocation syntax or an unknown flag", Kind::Usage},
    {codeConfig, "CONFIG",
     "a document this run was given is not valid: a recipe, a policy, a manifest or a response record",
     Kind::Config},
    {codeExpectation, "EXPECTATION",
     "data was produced, but the application under test did not behave as the manifest says", Kind::Expectation},
    {codeData, "DATA", "the recipe is valid, but it cannot be satisfied", Kind::Data},
    {codeIO, "IO", "a read or a write failed", Kind::IO},
    {codeInterrupted, "INTERRUPTED", "stopped by the user", Kind::Interrupted},
    {codeTerminated, "TERMINATED", "stopped by the system", Kind::Terminated},
}};

namespace {

const exitEntry* entryOf(Kind kind) {
  // The success row carries Kind::Unknown. Without this test a failure that has no kind would
  // match it and end with the code for success.
  if (kind == Kind::Unknown) return nullptr;
  for (const auto& e : exitTable) {
    if (e.kind == kind) return &e;
  }
  return nullptr;
}

}  // namespace

// The order of the tests decides the advice: a taken target first, then what the failure itself
// suggests, then the pairs of kind and command, and last the kind alone.
std::string nextMoveFor(const fault::Error& failure, Kind kind, std::string_view command) {
  if (fault::Is(failure, store::ErrTaken)) {
    return "delete it, choose another directory with --out, or add --overwrite to replace it";
  }
  if (const std::string own = fault::InsteadOf(failure); !own.empty()) return own;
  const bool configOrData = kind == Kind::Config || kind == Kind::Data;
  if (kind == Kind::Config && command == "validate") {
    return "the message above is what this command found in the recipe. Change it there and run this again";
  }
  if (kind == Kind::Config && command == "generate") {
    return "vesk validate <recipe> reports every problem the recipe has at once";
  }
  if (configOrData && command == "verify") {
    return "check that each file is the document it is meant to be. The message above names which one and what "
           "was wrong with it";
  }
  if (kind == Kind::Data && (command == "validate" || command == "generate")) {
    return "the recipe is valid and cannot be satisfied, so change what it asks for";
  }
  if (kind == Kind::Data && command == "corrupt") {
    return "the file cannot be used as it stands, so change the file or the flags describing it";
  }
  // Takes the Config and Data failures that no command above claimed, such as Data from quick.
  if (configOrData) {
    return "check the flags of this command. vesk help " + std::string(command) +
           " lists them with what each one takes";
  }
  if (kind == Kind::IO) {
    // A file the run reads needs reading, not writing, rights.
    const fault::Error* first = fault::FirstFault(failure);
    // FirstFault can give null, and the advice about writing is then used.
    if (first != nullptr && first->Is(fault::ErrUnreadable)) {
      return "check the path exists and that this account may read it";
    }
    return "check the path exists and that this account may write there";
  }
  if (kind == Kind::Interrupted || kind == Kind::Terminated) {
    return "nothing was left behind, so the same command can simply be run again";
  }
  return "this is a defect in the tool rather than in anything you gave it. Report it with the command that caused "
         "it";
}

// s.verb must hold the command word by now, since the advice is chosen by it and may quote it.
int fail(streams& s, const fault::Error& failure) {
  const Kind kind = fault::KindOf(failure);
  if (const exitEntry* e = entryOf(kind)) {
    s.report({failure.Text(), "", "", nextMoveFor(failure, kind, s.verb)});
    return e->code;
  }
  s.report({"internal defect: a failure reached the surface without a kind: " + failure.Text(),
            "the exit code is a property of the failure, and this one carried none",
            "every failure inside this tool sets its kind where it happens",
            "report this together with the command that produced it"});
  return codeRuntime;
}

namespace {

// The kind IO leads to codeIO, and the advice attached here is found by nextMoveFor before its
// general advice about paths and rights.
fault::Error outputFailure(const fault::Error& cause) {
  return fault::Wrap(Kind::IO, cause, "cannot write to standard output")
      .DoInstead(
          "whatever the output was sent to stopped taking it, so what it received is cut short. Check the program "
          "reading it, or the room left on the disk it is written to");
}

}  // namespace

// Call this after the last emit: a write error recorded in the streams replaces the given code,
// even codeOK.
int finish(streams& s, int code) {
  if (s.dataErr) return fail(s, outputFailure(*s.dataErr));
  return code;
}

// Only one failure is printed. When output was lost, the command's own failure is dropped in
// favour of that one.
int finishFailed(streams& s, const fault::Error& failure) {
  if (s.dataErr) return fail(s, outputFailure(*s.dataErr));
  return fail(s, failure);
}

int usage(streams& s, const problem& p) {
  s.report(p);
  return codeUsage;
}

// An empty result means the seed is accepted; otherwise the caller gets a problem ready for usage.
std::optional<problem> seedRefused(std::string_view given) {
  if (!seed::TooLong(given)) return std::nullopt;
  return problem{
      "a seed longer than this tool takes: " + std::to_string(text::CountRunes(given)) + " characters",
      "a seed is hashed for every value produced, and past this length that hashing stops fitting in the space set "
      "aside for it, which costs an allocation on every value rather than on every run",
      std::to_string(seed::kLongest) + " characters or fewer",
      "shorten the seed, or leave it out and let the run draw one",
  };
}

std::string renderExitCodes() {
  std::string out;
  for (const auto& e : exitTable) {
    // The break goes between rows, so the text does not end with one.
    if (!out.empty()) out += '\n';
    char code[8];
    std::snprintf(code, sizeof code, "%3d", e.code);
    std::string name(e.name);
    // Names are padded to 12 and never cut, as the longest, INTERRUPTED and EXPECTATION, have 11
    // letters. DATA thus gets eight spaces, plus the one added below, which lines up the meanings.
    if (name.size() < 12) name.resize(12, ' ');
    out += "  " + std::string(code) + "  " + name + " " + std::string(e.meaning);
  }
  return out;
}

}  // namespace vesk::cli
