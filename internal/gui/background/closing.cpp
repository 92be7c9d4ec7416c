/*
 * Decides when a guarded window may close. A close request or a signal asks every held job to
 * stop; the last letGo then either starts the questions or closes the window, depending on who
 * asked last. The questions run as a chain, each goOn starting the next, and goNow ends it for
 * good. Callbacks given out to the window, the watch, jobs and questions hold this object weakly,
 * so late calls do nothing.
 */
#include "internal/gui/background/closing.h"

#include "internal/gui/toolkit/app.h"

namespace vesk::background {

Window WindowOf(std::weak_ptr<toolkit::AppWindow> window) {
  return Window{
      [window] {
        if (auto w = window.lock()) w->Close();
      },
      [window](Action intercept) {
        if (auto w = window.lock()) w->SetCloseIntercept(std::move(intercept));
      },
  };
}

std::shared_ptr<Closing> NewClosing(Window window, Watch watch) {
  return std::shared_ptr<Closing>(new Closing(std::move(window), std::move(watch)));
}

// Holds a strong reference, so whoever keeps the returned function keeps the closing alive.
background::Hold Closing::Holder() {
  return [self = shared_from_this()](Action stop) { return self->Hold(std::move(stop)); };
}

background::AskFirst Closing::Asker() {
  return [self = shared_from_this()](Question q) { self->AskFirst(std::move(q)); };
}

// Touches the window only when the guarded state changes, so further holds or questions do not set
// the intercept again.
void Closing::cover() {
  const bool guard = !held_.empty() || !questions_.empty();
  if (guard == covered_) return;
  covered_ = guard;
  if (!window_.SetCloseIntercept) return;
  if (!guard) {
    window_.SetCloseIntercept(nullptr);
    return;
  }
  window_.SetCloseIntercept([self = weak_from_this()] {
    if (auto c = self.lock()) c->personLeaves();
  });
}

Action Closing::Hold(Action stop) {
  const uint64_t number = ++next_;
  held_.push_back({number, stop});
  if (held_.size() == 1) {
    cover();
    if (watch_) {
      release_ = watch_([self = weak_from_this()] {
        if (auto c = self.lock()) c->systemLeaves();
      });
    }
  }
  if (leaving_ && stop) stop();
  return [self = weak_from_this(), number] {
    if (auto c = self.lock()) c->letGo(number);
  };
}

void Closing::AskFirst(Question question) {
  questions_.push_back(std::move(question));
  cover();
}

void Closing::letGo(uint64_t number) {
  auto it = held_.begin();
  while (it != held_.end() && it->number != number) ++it;
  if (it == held_.end()) return;
  held_.erase(it);
  if (!held_.empty()) return;
  cover();
  if (release_) {
    // Moved out and cleared before the call, so the watch already counts as gone while its release
    // runs.
    const Action release = std::move(release_);
    release_ = nullptr;
    release();
  }
  if (!leaving_) return;
  leaving_ = false;
  if (person_asked_) {
    person_asked_ = false;
    ask(0);
  } else {
    goNow();
  }
}

void Closing::goNow() {
  gone_ = true;
  if (window_.Close) window_.Close();
}

void Closing::stopAll() {
  // A stop may let its job go at once and change the list.
  const auto held = held_;
  for (const auto& h : held) {
    if (h.stop) h.stop();
  }
}

void Closing::personLeaves() {
  if (asking_ || gone_) return;
  if (held_.empty()) {
    ask(0);
    return;
  }
  leaving_ = true;
  person_asked_ = true;
  stopAll();
}

void Closing::systemLeaves() {
  if (gone_) return;
  if (!held_.empty()) {
    leaving_ = true;
    // Drops a person's pending request, so letGo closes the window without the questions.
    person_asked_ = false;
    stopAll();
    return;
  }
  goNow();
}

void Closing::ask(size_t at) {
  if (gone_) return;
  if (at == questions_.size()) {
    asking_ = false;
    if (!held_.empty()) {
      // A job started while the questions were open: it ends first, and the
      // window closes then without asking again.
      leaving_ = true;
      stopAll();
      return;
    }
    goNow();
    return;
  }
  asking_ = true;
  // Shared by both answers: whichever comes first counts, and later calls are ignored.
  auto answered = std::make_shared<bool>(false);
  // Copied because a question may register another, which can reallocate the list while this one
  // runs.
  const Question question = questions_[at];
  question(
      [self = weak_from_this(), answered, at] {
        if (*answered) return;
        *answered = true;
        if (auto c = self.lock()) c->ask(at + 1);
      },
      [self = weak_from_this(), answered] {
        if (*answered) return;
        *answered = true;
        if (auto c = self.lock()) c->asking_ = false;
      });
}

}  // namespace vesk::background
