// The Windows form of the halt: the console's control events in place of the
// interrupt and termination signals.
#include <windows.h>

#include <atomic>

#include "internal/cli/halt.h"

namespace vesk::cli {

namespace {

// Set by the handler, which the system runs on a thread of its own.
std::atomic<int> taken{0};
std::atomic<bool> listening{false};

int signalOf(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    default:
      return SIGTERM;
  }
}

BOOL WINAPI onConsoleEvent(DWORD event) { return consoleEvent(event) ? TRUE : FALSE; }

}  // namespace

bool consoleEvent(unsigned long event) {
  if (!listening.load()) return false;
  const int signal = signalOf(event);
  // The first event is the stop; a later one must not end the process while
  // the run tidies up.
  int none = 0;
  taken.compare_exchange_strong(none, signal);
  // The system ends the process once the handler of a close, log-off or
  // shut-down returns, so it never does: the run stops at its next poll,
  // tidies up and exits (or the system's own time limit ends it).
  if (signal == SIGTERM) Sleep(INFINITE);
  return true;
}

std::unique_ptr<halt> watchSignals() {
  std::unique_ptr<halt> h(new halt());
  taken.store(0);
  listening.store(true);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  h->listening_ = true;
  return h;
}

int halt::received() const { return listening_ ? taken.load() : received_; }

void halt::release() {
  if (!listening_) return;
  listening.store(false);
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  received_ = taken.load();
  listening_ = false;
}

}  // namespace vesk::cli
