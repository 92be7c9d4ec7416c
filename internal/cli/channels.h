// The console's two output channels of one invocation: data on standard
// output, the log on standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/fault/fault.h"

namespace vesk::cli {

// Where bytes go. One Write is one write of the whole text.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual fault::Status Write(std::string_view bytes) = 0;
};

// Unbuffered writes to a file descriptor; a failure carries the system's text.
class FileWriter final : public Writer {
 public:
  explicit FileWriter(int fd) : fd_(fd) {}
  fault::Status Write(std::string_view bytes) override;
  int fd() const { return fd_; }

 private:
  int fd_;
};

enum class verbosity : int {
  levelNormal = 0,
  levelQuiet = 1,
  levelVerbose = 2,
};

// A refusal or failure to be printed; every field but what may be empty.
struct problem {
  std::string what;
  std::string why;
  std::string allowed;
  std::string instead;
};

inline constexpr size_t batchBytes = 512;
inline constexpr char32_t replacement = 0xFFFD;

// A text with each control character (below 32, or 127 to 159) and each
// invalid byte as U+FFFD; a text without control characters stays as it is.
std::string plain(std::string_view text);

struct streams {
  Writer* data = nullptr;
  Writer* log = nullptr;
  bool color = false;
  verbosity level = verbosity::levelNormal;
  std::string verb;
  // The first failed write to data; kept so the run can end with it.
  std::optional<fault::Error> dataErr;
  std::string batch;

  void emit(std::string_view text);
  void emitBatched(std::string_view text);
  void flushBatch();
  void report(const problem& p);
  void warn(std::string_view text);
  void note(std::string_view text);
  void detail(std::string_view text);

 private:
  void writeData(std::string_view bytes);
  void writeLog(std::string_view line);
};

}  // namespace vesk::cli
