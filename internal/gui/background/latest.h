// A question asked again and again where only the newest answer counts:
// asking anew stops the read that runs, keeps at most one question waiting,
// and drops every answer of a stopped read. On the drawing thread only.
#pragma once

#include <functional>
#include <memory>

#include "internal/gui/background/background.h"

namespace vesk::background {

class Latest {
 public:
  // The read receives the question's own Stopper and may poll it to end
  // early; it gives the action to run on the drawing thread, or none.
  using Reader = std::function<Action(Stopper& stale)>;

  // Runs questions through read; in the program ReadInBackground.
  explicit Latest(background::Read read);

  // Asks a question. While a read runs, that read is stopped and this
  // question waits (replacing any question already waiting). The action
  // read or crashed gives runs only if the question was not stopped by then.
  void Ask(Reader read, Crashed crashed);
  // Stops the running read and drops the waiting question: no answer comes.
  // A question asked afterwards waits for the stopped read to report back.
  void Forget();

  // Whether a read runs, and whether a question waits.
  bool Running() const;
  bool Waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

inline Latest NewLatest(background::Read read) { return Latest(std::move(read)); }

}  // namespace vesk::background
