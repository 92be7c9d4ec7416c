// The console program's entry: the facts of the process handed to one
// invocation, and its exit code.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal/adapter/provider/us/postal.h"
#include "internal/cli/cli.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe must show up as a failed write, which the
  // run reports with its own exit code, not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  // The postal register is built before any command runs; a build that cannot
  // build it is broken, and says so before doing anything else.
  if (const auto started = vesk::us::StartPostal(); !started) {
    std::fprintf(stderr, "vesk: %s\n", started.error().Text().c_str());
    return 1;
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const vesk::cli::Environment env =
      vesk::cli::FromProcess(std::move(args), 1, 2, [](const char* name) { return std::getenv(name); });
  env.Exit(vesk::cli::Run(env));
}
