// Closing the window while jobs run or unsaved work is held. A person's close
// request first stops every held job and waits until the last has let go,
// then asks the registered questions in order; declining any keeps the
// window open, accepting the last closes it. A signal while work is held
// stops the work and closes the window once it has ended, without asking.
//
// Everything here is called on the drawing thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/gui/background/background.h"

namespace vesk::toolkit {
class AppWindow;
}

namespace vesk::background {

// What the closing needs of its window.
struct Window {
  // Closes the window.
  Action Close;
  // From now on a person's close request calls the action instead of
  // closing; an empty action removes the intercept.
  std::function<void(Action)> SetCloseIntercept;
};

// A toolkit window; the window is not kept alive by this.
Window WindowOf(std::weak_ptr<toolkit::AppWindow> window);

// Calls asked on the drawing thread when the system asks the program to end;
// gives release. WatchForClosing is the program's.
using Watch = std::function<Action(Action asked)>;

class Closing : public std::enable_shared_from_this<Closing> {
 public:
  // Registers a running job with the action that asks it to stop; gives
  // letGo, to call when the job has ended (a second call does nothing). A job
  // held while the window is on its way out is stopped at once.
  Action Hold(Action stop);
  // Registers a question asked before the window closes; never removed.
  void AskFirst(Question question);

  // The two members of Work bound to this closing.
  background::Hold Holder();
  background::AskFirst Asker();

  // Where it stands, for tests and the program's checks.
  size_t Held() const { return held_.size(); }
  bool Leaving() const { return leaving_; }
  bool PersonAsked() const { return person_asked_; }
  bool Asking() const { return asking_; }
  bool Gone() const { return gone_; }
  bool Watching() const { return static_cast<bool>(release_); }

 private:
  friend std::shared_ptr<Closing> NewClosing(Window window, Watch watch);
  Closing(Window window, Watch watch) : window_(std::move(window)), watch_(std::move(watch)) {}

  struct Holding {
    uint64_t number = 0;
    Action stop;
  };

  void letGo(uint64_t number);
  void cover();
  void personLeaves();
  void systemLeaves();
  void ask(size_t at);
  void stopAll();
  void goNow();

  Window window_;
  Watch watch_;
  std::vector<Holding> held_;
  uint64_t next_ = 0;
  bool leaving_ = false;
  bool person_asked_ = false;
  std::vector<Question> questions_;
  bool asking_ = false;
  bool gone_ = false;
  bool covered_ = false;
  Action release_;
};

// One per window; no intercept is set until something is held or asked.
std::shared_ptr<Closing> NewClosing(Window window, Watch watch);

}  // namespace vesk::background
