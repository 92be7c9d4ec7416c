// The toolkit's log captured during the first showing, for the reasons the
// window system gave when no window opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/toolkit/app.h"

namespace vesk::guientry {

inline constexpr size_t toolkitWordsKept = 4096;

// Keeps the first toolkitWordsKept bytes written to it and drops the rest.
class ToolkitWords {
 public:
  // Every byte counts as written.
  size_t Write(std::string_view bytes);
  const std::string& kept() const { return kept_; }
  // The text after the first "Cause:" of every line that has one, trimmed,
  // when not empty; in order.
  std::vector<std::string> causes() const;

 private:
  std::string kept_;
};

// From listen() until done(), every line of the toolkit's log goes to the
// capture first and to the writer it had before as well.
class Listening {
 public:
  Listening();
  ~Listening();
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  // Gives the log back its writer; the causes heard meanwhile.
  std::vector<std::string> done();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  toolkit::LogSink logged_;
  bool listening_ = true;
};

}  // namespace vesk::guientry
