// SIGINT and SIGTERM for the window, and on Windows the console's control
// events in their place. The handler only writes the signal's number into a
// pipe; one dispatching thread reads it and hands the reaction to the drawing
// thread (on Windows the system runs the handler on a thread of its own,
// which hands it over itself). While a closing watch is registered, the
// closing decides (held work is stopped and allowed to end first); otherwise
// the standing reaction ends the loop. With nobody listening the signals have
// their earlier handling.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "internal/gui/background/background.h"

namespace vesk::background {
namespace {

struct Listener {
  uint64_t id = 0;
  bool closing = false;  // a closing watch; otherwise the standing reaction
  bool fired = false;    // a closing watch reacts to its first signal only
  Action act;
  OnTheDrawingThread hand;
};

std::mutex mu;
std::vector<Listener> listeners;  // under mu
uint64_t last_id = 0;             // under mu

// Under mu, with somebody listening.
void deliverLocked() {
  bool closing = false;
  for (auto& l : listeners) {
    if (!l.closing) continue;
    closing = true;
    if (l.fired) continue;
    l.fired = true;
    l.hand(l.act);
  }
  if (closing) return;
  for (auto& l : listeners) l.hand(l.act);
}

#ifdef _WIN32

bool installed = false;

BOOL WINAPI onConsoleEvent(DWORD event) { return consoleEvent(event) ? TRUE : FALSE; }

void startDispatching() {}
bool ready() { return true; }

// Under mu.
void install() {
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  installed = true;
}

// Under mu.
void uninstall() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  installed = false;
}

#else

struct sigaction earlier_int {};  // under mu, while installed
struct sigaction earlier_term {};
bool installed = false;

// Written once, before the handler is first installed.
int pipe_read = -1;
volatile sig_atomic_t pipe_write = -1;

extern "C" void onSignal(int signal) {
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(signal);
  // The write end does not block: with the pipe full, the signals already in
  // it say enough.
  [[maybe_unused]] const ssize_t n = ::write(pipe_write, &b, 1);
  errno = saved;
}

void dispatch() {
  for (;;) {
    unsigned char b = 0;
    const ssize_t n = ::read(pipe_read, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    std::unique_lock lock(mu);
    if (listeners.empty()) {
      // Everyone let go between the signal and now: its earlier handling,
      // which is back in place.
      lock.unlock();
      ::raise(b);
      continue;
    }
    deliverLocked();
  }
}

void startDispatching() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pipe_read = fds[0];
    pipe_write = fds[1];
    std::thread(dispatch).detach();
  });
}

bool ready() { return pipe_read >= 0; }

// Under mu.
void install() {
  struct sigaction catching {};
  catching.sa_handler = onSignal;
  sigemptyset(&catching.sa_mask);
  sigaddset(&catching.sa_mask, SIGINT);
  sigaddset(&catching.sa_mask, SIGTERM);
  catching.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &catching, &earlier_int);
  ::sigaction(SIGTERM, &catching, &earlier_term);
  installed = true;
}

// Under mu.
void uninstall() {
  ::sigaction(SIGINT, &earlier_int, nullptr);
  ::sigaction(SIGTERM, &earlier_term, nullptr);
  installed = false;
}

#endif

Action listen(bool closing, Action act, OnTheDrawingThread hand) {
  startDispatching();
  uint64_t id = 0;
  {
    std::lock_guard lock(mu);
    id = ++last_id;
    listeners.push_back({id, closing, false, std::move(act), std::move(hand)});
    if (!installed && ready()) install();
  }
  return [id] {
    std::lock_guard lock(mu);
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
      if (it->id != id) continue;
      listeners.erase(it);
      if (listeners.empty() && installed) uninstall();
      return;
    }
  };
}

}  // namespace

#ifdef _WIN32
bool consoleEvent(unsigned long event) {
  {
    std::lock_guard lock(mu);
    // Nobody listening: the system's own handling, which ends the process.
    if (listeners.empty()) return false;
    deliverLocked();
  }
  // The system ends the process as soon as the handler of a closed console,
  // a log-off or a shut-down returns; so it never returns, and the program
  // ends when its loop has (or when the system's own time is up).
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::Sleep(INFINITE);
  return true;
}
#endif

Action watchForClosing(Action asked, OnTheDrawingThread hand) { return listen(true, std::move(asked), std::move(hand)); }
Action WatchForClosing(Action asked) { return watchForClosing(std::move(asked), DrawingThread()); }

Action endLoopOnSignals(Action end, OnTheDrawingThread hand) { return listen(false, std::move(end), std::move(hand)); }
Action EndLoopOnSignals(Action end) { return endLoopOnSignals(std::move(end), DrawingThread()); }

}  // namespace vesk::background
