#include "internal/cli/halt.h"

#include <atomic>

namespace vesk::cli {

#ifndef _WIN32
namespace {

// The one thing the handler touches besides sigaction: a lock-free atomic is
// safe to store from a signal handler.
std::atomic<int> taken{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
  // The first signal is the stop. Later ones, while the run tidies up, are
  // taken and dropped: ending the process there would leave its working
  // files behind.
  int none = 0;
  taken.compare_exchange_strong(none, signal);
}

}  // namespace
#endif

fault::Error stopFailure(int signal) {
  if (signal == SIGTERM) {
    return fault::New(fault::Kind::Terminated,
                      "stopped by the system before the dataset was complete. No output file was left behind and the "
                      "temporary files this run made are gone");
  }
  return fault::New(fault::Kind::Interrupted,
                    "stopped before the dataset was complete. No output file was left behind and the temporary "
                    "files this run made are gone");
}

#ifndef _WIN32
std::unique_ptr<halt> watchSignals() {
  std::unique_ptr<halt> h(new halt());
  taken.store(0);
  struct sigaction catching {};
  catching.sa_handler = onStopSignal;
  // Both blocked while the handler runs; writes interrupted by a signal
  // resume.
  sigemptyset(&catching.sa_mask);
  sigaddset(&catching.sa_mask, SIGINT);
  sigaddset(&catching.sa_mask, SIGTERM);
  catching.sa_flags = SA_RESTART;
  sigaction(SIGINT, &catching, &h->earlierInt_);
  sigaction(SIGTERM, &catching, &h->earlierTerm_);
  h->listening_ = true;
  return h;
}

int halt::received() const { return listening_ ? taken.load() : received_; }
#endif

fault::Status halt::Stopped() {
  const int signal = received();
  if (signal == 0) return {};
  return fault::Fail(stopFailure(signal));
}

#ifndef _WIN32
void halt::release() {
  if (!listening_) return;
  sigaction(SIGINT, &earlierInt_, nullptr);
  sigaction(SIGTERM, &earlierTerm_, nullptr);
  received_ = taken.load();
  listening_ = false;
}
#endif

}  // namespace vesk::cli
