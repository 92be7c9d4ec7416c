// Animations: a tick function called on the drawing thread with the fraction
// done, shaped by a curve. The ends are exact: the forward leg ends on a tick
// of exactly 1.0, and a reversing animation ends on a tick of exactly 0.0.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk::toolkit {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;

// Where time comes from: the system's steady clock in a window, a clock the
// test moves in the headless driver.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Clock::time_point Now() const = 0;
};

class SystemTime : public TimeSource {
 public:
  Clock::time_point Now() const override { return Clock::now(); }
};

class FakeTime : public TimeSource {
 public:
  Clock::time_point Now() const override;
  void Advance(Duration by);

 private:
  mutable std::mutex mu_;
  Clock::time_point now_{};
};

using Curve = std::function<float(float)>;
float AnimationLinear(float fraction);
float AnimationEaseInOut(float fraction);

class Animator;

class Animation : public std::enable_shared_from_this<Animation> {
 public:
  Animation(Duration duration, std::function<void(float)> tick) : duration(duration), tick(std::move(tick)) {}

  // Starts (or restarts from the beginning) on the running application's
  // animator; without an application nothing runs.
  void Start();
  void Stop();
  bool Running() const { return running_; }

  Duration duration;
  std::function<void(float)> tick;
  Curve curve = AnimationLinear;
  bool auto_reverse = false;

 private:
  friend class Animator;
  // Ticks for the time given; false once the animation has ended.
  bool Step(Clock::time_point now);

  bool running_ = false;
  bool turned_ = false;
  Clock::time_point started_{};
  Animator* animator_ = nullptr;
};

// Runs the animations of one application, ticked by its loop.
class Animator {
 public:
  explicit Animator(const TimeSource& time) : time_(time) {}
  // Animations that outlive their application stop, so a later Stop or
  // Start does not reach a gone animator.
  ~Animator();
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;
  void Start(const std::shared_ptr<Animation>& a);
  void Stop(const std::shared_ptr<Animation>& a);
  // Ticks every running animation once at the present time.
  void Tick();
  bool Busy() const { return !running_.empty(); }

 private:
  const TimeSource& time_;
  std::vector<std::shared_ptr<Animation>> running_;
};

}  // namespace vesk::toolkit
