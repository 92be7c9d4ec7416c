// How a run ends: a failure printed with a "try:" sentence for its kind and
// command, its kind turned into the exit code, and the crash report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "internal/cli/channels.h"
#include "internal/fault/fault.h"

namespace vesk::cli {

inline constexpr int codeOK = 0;
inline constexpr int codeRuntime = 1;
inline constexpr int codeUsage = 2;
inline constexpr int codeConfig = 3;
inline constexpr int codeExpectation = 4;
inline constexpr int codeData = 5;
inline constexpr int codeIO = 6;
inline constexpr int codeInterrupted = 130;
inline constexpr int codeTerminated = 143;

struct exitEntry {
  int code;
  std::string_view name;
  std::string_view meaning;
  fault::Kind kind;
};

extern const std::array<exitEntry, 9> exitTable;

// Prints the failure and gives its exit code.
int fail(streams& s, const fault::Error& failure);
// A run that succeeded, or ends with a code of its own: gives code unless a
// write to standard output failed on the way.
int finish(streams& s, int code);
// A run that failed: fail of the failure unless standard output failed.
int finishFailed(streams& s, const fault::Error& failure);
// A refusal of the command line: printed, and 2.
int usage(streams& s, const problem& p);

std::string nextMoveFor(const fault::Error& failure, fault::Kind kind, std::string_view command);

// The refusal of a seed longer than a seed may be; none when it is accepted.
std::optional<problem> seedRefused(std::string_view given);

// The exit-code lines of the general help, without a final line feed.
std::string renderExitCodes();

}  // namespace vesk::cli
