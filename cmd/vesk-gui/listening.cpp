/*
 * Captures the toolkit's log while passing it on, then picks the stated causes out of it. The log
 * sink and the Listening object share one locked buffer, which done() reads after putting the
 * former sink back.
 */
#include "cmd/vesk-gui/listening.h"

#include <mutex>

#include "internal/text/text.h"

namespace vesk::guientry {

size_t ToolkitWords::Write(std::string_view bytes) {
  // The size check also keeps the subtraction from wrapping below zero.
  if (kept_.size() < toolkitWordsKept) kept_.append(bytes.substr(0, toolkitWordsKept - kept_.size()));
  return bytes.size();
}

std::vector<std::string> ToolkitWords::causes() const {
  std::vector<std::string> out;
  std::string_view rest = kept_;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    if (const size_t at = line.find("Cause:"); at != std::string_view::npos) {
      const std::string_view cause = text::TrimSpace(line.substr(at + 6));
      if (!cause.empty()) out.emplace_back(cause);
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

// The log may be written from any thread.
struct Listening::Shared {
  std::mutex mu;
  ToolkitWords said;
};

Listening::Listening() : shared_(std::make_shared<Shared>()) {
  logged_ = toolkit::SetLogSink(nullptr);
  // The sink holds its own reference to the shared state, so the buffer lives as long as the sink
  // does.
  toolkit::SetLogSink([shared = shared_, logged = logged_](std::string_view line) {
    {
      std::lock_guard lock(shared->mu);
      shared->said.Write(line);
      shared->said.Write("\n");
    }
    // Called after the lock is released, so a former sink that logs again cannot deadlock on mu.
    if (logged) logged(line);
  });
}

Listening::~Listening() { done(); }

std::vector<std::string> Listening::done() {
  // The destructor calls this again; without the flag it would overwrite a sink installed since.
  if (!listening_) return {};
  listening_ = false;
  toolkit::SetLogSink(logged_);
  std::lock_guard lock(shared_->mu);
  return shared_->said.causes();
}

}  // namespace vesk::guientry
