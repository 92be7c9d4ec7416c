// In-memory channels and an invocation driven without a process, for the
// console's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/cli/cli.h"

namespace vesk::cli::clitest {

// Keeps every write; from the write numbered failFrom (counted from 0) on,
// every write fails as a closed pipe would.
class MemoryWriter final : public Writer {
 public:
  explicit MemoryWriter(size_t failFrom = SIZE_MAX) : failFrom_(failFrom) {}
  fault::Status Write(std::string_view bytes) override {
    if (writes.size() + refused >= failFrom_) {
      ++refused;
      return fault::Fail(fault::Plain("Broken pipe"));
    }
    writes.emplace_back(bytes);
    return {};
  }
  std::string all() const {
    std::string out;
    for (const auto& w : writes) out += w;
    return out;
  }
  std::vector<std::string> writes;
  size_t refused = 0;

 private:
  size_t failFrom_;
};

struct Ran {
  int code = -1;
  std::string out;
  std::string err;
};

inline const table& emptyTable() {
  static const table t;
  return t;
}

inline Ran RunWith(const table& commands, std::vector<std::string> args, bool terminal = false,
                   bool noColor = false, size_t stdoutFailsFrom = SIZE_MAX) {
  auto out = std::make_shared<MemoryWriter>(stdoutFailsFrom);
  auto err = std::make_shared<MemoryWriter>();
  Environment env;
  env.Args = std::move(args);
  env.Stdout = out;
  env.Stderr = err;
  env.StderrIsTerminal = terminal;
  env.NoColorRequested = noColor;
  Ran r;
  r.code = Run(env, commands);
  r.out = out->all();
  r.err = err->all();
  return r;
}

}  // namespace vesk::cli::clitest
