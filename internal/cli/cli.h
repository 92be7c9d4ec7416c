// The console program: the facts of the process, and one invocation from its
// arguments to the exit code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/cli/channels.h"
#include "internal/cli/commands.h"
#include "internal/license/license.h"

namespace vesk::cli {

struct Environment {
  std::vector<std::string> Args;  // without the program's own name
  std::shared_ptr<Writer> Stdout;
  std::shared_ptr<Writer> Stderr;
  bool StderrIsTerminal = false;
  bool NoColorRequested = false;

  // Ends the process with the code, nothing else.
  [[noreturn]] void Exit(int code) const;
};

// Reads a variable of the process's environment; null when it is not set.
using Lookup = std::function<const char*(const char*)>;

Environment FromProcess(std::vector<std::string> args, int stdoutFd, int stderrFd, const Lookup& lookup);

// A character device counts as a terminal; a missing file or a failed status
// query does not.
bool isTerminal(int fd);

// One invocation over this build's commands; a crash on the calling thread
// becomes the crash report and 1.
int Run(const Environment& env);
int Run(const Environment& env, const table& commands);

// Written straight to the process's standard error, never coloured or hidden.
int reportCrash(const Environment& env, std::string_view crash);

// The version report: four lines, or one JSON line.
void printVersion(streams& s, bool machineReadable);

// The registry's report with the console program's own notices text.
license::Report licenseReport();
// The licence report as prose, without a final line break.
std::string renderLicense(const license::Report& report);
// The licence report: prose, or one compact JSON line.
void printLicense(streams& s, bool machineReadable);

}  // namespace vesk::cli
