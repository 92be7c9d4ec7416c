/*
 * Turns elapsed time into calls of an animation's tick function. Animation::Start hands the object
 * to the current application's animator, which stamps the start time and holds it by shared
 * pointer. Animator::Tick then reads the clock once and steps the running animations until Step
 * reports the end.
 */
#include "internal/gui/toolkit/animation.h"

#include <algorithm>

#include "internal/gui/toolkit/app.h"

namespace vesk::toolkit {

Clock::time_point FakeTime::Now() const {
  std::lock_guard lock(mu_);
  return now_;
}

void FakeTime::Advance(Duration by) {
  std::lock_guard lock(mu_);
  now_ += by;
}

float AnimationLinear(float fraction) { return fraction; }

// The halves meet at t = 0.5, where both formulas give 0.5.
float AnimationEaseInOut(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }

void Animation::Start() {
  if (App* app = CurrentApp()) app->GetDriver().Animations().Start(shared_from_this());
}

void Animation::Stop() {
  if (animator_ != nullptr) animator_->Stop(shared_from_this());
}

bool Animation::Step(Clock::time_point now) {
  const double d = static_cast<double>(duration.count());
  const double t = static_cast<double>((now - started_).count());
  const auto at = [&](double f) { return curve ? curve(static_cast<float>(f)) : static_cast<float>(f); };
  // The ends are ticked as literal 1 and 0, whatever the curve gives there.
  if (!turned_) {
    // A duration of zero or less ends here, before the division by d below.
    if (d <= 0 || t >= d) {
      // Set before the tick, because a tick that restarts the animation clears it again.
      turned_ = true;
      tick(1.0f);
      if (!auto_reverse) return false;
      // One late step can cover both legs: with d = 750 ms and t = 2000 ms it ticks 1 and then 0.
      if (t >= 2 * d) {
        tick(0.0f);
        return false;
      }
      return true;
    }
    tick(at(t / d));
    return true;
  }
  if (t >= 2 * d) {
    tick(0.0f);
    return false;
  }
  // The way back runs the curve from 1 down: with d = 750 and t = 900 the fraction is 0.8.
  tick(at(1 - (t - d) / d));
  return true;
}

Animator::~Animator() {
  for (const auto& a : running_) {
    a->running_ = false;
    a->animator_ = nullptr;
  }
}

void Animator::Start(const std::shared_ptr<Animation>& a) {
  // A restart must not leave the animation in the list twice, or it would tick twice per round.
  std::erase(running_, a);
  a->running_ = true;
  a->turned_ = false;
  a->started_ = time_.Now();
  a->animator_ = this;
  running_.push_back(a);
}

void Animator::Stop(const std::shared_ptr<Animation>& a) {
  a->running_ = false;
  a->animator_ = nullptr;
  std::erase(running_, a);
}

void Animator::Tick() {
  const auto now = time_.Now();
  // A tick may start or stop animations, so walk a copy.
  const auto batch = running_;
  for (const auto& a : batch) {
    // An earlier tick in this round may have stopped this one, which the copy still holds.
    if (!a->running_ || a->animator_ != this) continue;
    if (!a->Step(now)) {
      // Not if the tick restarted it.
      if (a->started_ <= now && a->turned_) Stop(a);
    }
  }
}

}  // namespace vesk::toolkit
