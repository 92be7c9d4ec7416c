// The console program's entry: the facts of the process handed to one
// invocation, and its exit code.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "internal/adapter/winapi/winapi.h"
#endif

#include "internal/adapter/provider/us/postal.h"
#include "internal/cli/cli.h"

namespace {

#ifdef _WIN32
UINT earlierOutputPage = 0;

void restoreOutputPage() {
  if (earlierOutputPage != 0) SetConsoleOutputCP(earlierOutputPage);
}

// The arguments as typed, in UTF-8 whatever the code page.
std::vector<std::string> arguments(int, char**) {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide == nullptr) return args;
  for (int i = 1; i < n; ++i) args.push_back(vesk::winapi::Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

// Bytes go out as written: no line-end translation on the standard streams,
// and a console shows them as UTF-8.
void prepareStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                       GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
  if (console && GetConsoleOutputCP() != CP_UTF8) {
    earlierOutputPage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreOutputPage);
  }
}
#else
std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

void prepareStreams() {
  // A reader that closes the pipe must show up as a failed write, which the
  // run reports with its own exit code, not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  // A write past the file size limit must fail with its own error, which the
  // run tells and tidies up after, rather than end the process on the spot.
  std::signal(SIGXFSZ, SIG_IGN);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  prepareStreams();
  // The postal register is built before any command runs; a build that cannot
  // build it is broken, and says so before doing anything else.
  if (const auto started = vesk::us::StartPostal(); !started) {
    std::fprintf(stderr, "vesk: %s\n", started.error().Text().c_str());
    return 1;
  }
  const vesk::cli::Environment env =
      vesk::cli::FromProcess(arguments(argc, argv), 1, 2, [](const char* name) { return std::getenv(name); });
  env.Exit(vesk::cli::Run(env));
}
