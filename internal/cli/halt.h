// The stop controls the console hands the engines: the signal halt of a
// writing phase, and the halt that never stops for everything else.
#pragma once

#include <csignal>
#ifndef _WIN32
#include <signal.h>
#endif

#include <memory>

#include "internal/app/generate/ports.h"
#include "internal/fault/fault.h"

namespace vesk::cli {

// For planning and for the dry run, which write nothing and so are not worth
// stopping cleanly: an interrupt there ends the process by default.
class NeverStops final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// The halt of one writing phase. While it listens, the first interrupt or
// termination signal is recorded and the run stops at its next poll; later
// ones change nothing, so the run's tidy-up always finishes and the run ends
// with the first signal's code. Only one halt listens at a time: the console
// writes once per run.
class halt final : public generate::Halt {
 public:
  halt(const halt&) = delete;
  halt& operator=(const halt&) = delete;
  ~halt() override { release(); }

  // No failure until a signal has arrived; afterwards, and after release, the
  // stop failure of that signal. Never waits.
  fault::Status Stopped() override;
  // Ends the listening and gives the signals back their earlier handling.
  // Later calls do nothing.
  void release();
  // The signal taken, 0 for none.
  int received() const;

 private:
  friend std::unique_ptr<halt> watchSignals();
  halt() = default;

#ifndef _WIN32
  struct sigaction earlierInt_ {};
  struct sigaction earlierTerm_ {};
#endif
  bool listening_ = false;
  int received_ = 0;
};

// A new halt, already listening.
std::unique_ptr<halt> watchSignals();

#ifdef _WIN32
// The console control handler of a listening halt, given one event: Ctrl+C
// and Ctrl+Break are the interrupt, closing the console, logging off and
// shutting down the termination signal. Every event while a halt listens is
// taken (true), the first being the stop; a termination event never returns,
// so that the system waits while the run stops and tidies up. Events while no
// halt listens are left to the system's default handling (false), which ends
// the process.
bool consoleEvent(unsigned long event);
#endif

// What a run stopped by the signal ends with: TERMINATED for the termination
// signal, INTERRUPTED for any other.
fault::Error stopFailure(int signal);

}  // namespace vesk::cli
