// The window program's entry: its exit code, and a crash on the entry's
// thread reported as the person reads it.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cmd/vesk-gui/entry.h"
#include "cmd/vesk-gui/report.h"
#include "cmd/vesk-gui/words.h"

int main(int argc, char** argv) {
  using namespace vesk::guientry;
#ifdef SIGXFSZ
  // A run's write past the file size limit fails with its own error, which
  // the screen tells, rather than ending the window.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const auto desktop = thisDesktop();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args, *desktop, shipped());
  } catch (...) {
    const Console console = desktop->speakThroughParentConsole();
    aloud(
        console.heard, [](std::string_view b) { std::fwrite(b.data(), 1, b.size(), stderr); },
        [&](const std::string& title, const std::string& message) { desktop->showInDialog(title, message); },
        englishWords()("window.title"), crashMessage(std::current_exception()));
    return failed;
  }
}
