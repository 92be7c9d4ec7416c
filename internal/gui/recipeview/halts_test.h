// Stop controls for the tests: one that never stops, one already stopped, and
// one that counts records like the window's stopper and stops after a number
// of them.
#pragma once

#include <atomic>
#include <cstdint>

#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/fault/fault.h"

namespace vesk::recipeview::testing {

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

inline fault::Error endedEarly() { return fault::New(fault::Kind::Interrupted, "the run ended early"); }

class AlreadyStopped final : public generate::Halt {
 public:
  fault::Status Stopped() override { return fault::Fail(endedEarly()); }
};

// Stops once `after` records were written (never for a negative count).
class CountingStop final : public generate::Halt, public dataset::Counter {
 public:
  explicit CountingStop(int64_t after = -1) : after_(after) {}
  fault::Status Stopped() override {
    ++polls_;
    if (after_ >= 0 && written_.load() >= after_) return fault::Fail(endedEarly());
    return {};
  }
  void Wrote() override { written_.fetch_add(1); }
  int64_t Written() const { return written_.load(); }
  int64_t Polls() const { return polls_; }

 private:
  int64_t after_;
  int64_t polls_ = 0;
  std::atomic<int64_t> written_{0};
};

}  // namespace vesk::recipeview::testing
