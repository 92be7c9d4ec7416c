#include "internal/gui/background/latest.h"

#include <optional>

namespace vesk::background {

struct Latest::State : std::enable_shared_from_this<Latest::State> {
  struct Waiting {
    Reader read;
    Crashed crashed;
  };

  background::Read read;
  std::shared_ptr<Stopper> asking;
  std::optional<Waiting> waiting;

  void run(Reader question, Crashed crashed) {
    auto stale = NewStopper();
    asking = stale;
    auto self = shared_from_this();
    read(
        [self, stale, question = std::move(question)]() -> Action {
          return self->after(stale, question(*stale));
        },
        [self, stale, crashed = std::move(crashed)](const fault::Error& failure) -> Action {
          return self->after(stale, crashed ? crashed(failure) : Action());
        });
  }

  // Built on the read's thread; everything in it runs on the drawing thread,
  // where the test for a stop is made, so an answer that finished just
  // before a newer question came is dropped too.
  Action after(std::shared_ptr<Stopper> stale, Action act) {
    return [self = shared_from_this(), stale = std::move(stale), act = std::move(act)] {
      self->asking = nullptr;
      if (act && !stale->Asked()) act();
      if (self->waiting) {
        Waiting next = std::move(*self->waiting);
        self->waiting.reset();
        self->run(std::move(next.read), std::move(next.crashed));
      }
    };
  }
};

Latest::Latest(background::Read read) : state_(std::make_shared<State>()) { state_->read = std::move(read); }

void Latest::Ask(Reader read, Crashed crashed) {
  if (state_->asking) {
    state_->asking->Stop();
    state_->waiting = State::Waiting{std::move(read), std::move(crashed)};
    return;
  }
  state_->run(std::move(read), std::move(crashed));
}

void Latest::Forget() {
  if (state_->asking) state_->asking->Stop();
  state_->waiting.reset();
}

bool Latest::Running() const { return state_->asking != nullptr; }
bool Latest::Waiting() const { return state_->waiting.has_value(); }

}  // namespace vesk::background
