// The damage run: started off the drawing thread through Work's Run, stopped
// through its Stopper, and ended on the drawing thread.
#include <chrono>
#include <utility>

#include "internal/gui/takeview/takeview.h"

namespace vesk::takeview {

bool Presenter::RefusedNow() const {
  if (!opened_ || !s_.described) return true;
  return RefusalNow().has_value();
}

void Presenter::Start() {
  if (!opened_ || Busy() || ReadingNow() || !s_.work.Run) return;
  if (RefusedNow()) return;
  // A file changed since it was read is read again first, so that the run,
  // the facts and the card are of the file as it is now.
  if (opened_->Changed()) {
    ForgetLastRun();
    std::weak_ptr<Presenter> weak = weak_from_this();
    readAgain([weak] {
      if (auto self = weak.lock()) self->run();
    });
    return;
  }
  run();
}

void Presenter::run() {
  if (!opened_ || Busy() || ReadingNow() || !s_.work.Run || RefusedNow()) return;
  const take::Settings asked = Asked();
  ranInto_ = asked.Out;
  if (openFolder_) openFolder_->Forget();
  halt_ = background::NewStopper();
  progress_ = damageparts::NewProgress(s_.text, opened_->Table().Rows);
  looking_ = progress_->Follow(s_.work.Every, halt_);
  stage_ = stageRunning;
  tell(Run);
  std::weak_ptr<Presenter> weak = weak_from_this();
  if (s_.work.Hold) {
    letGo_ = s_.work.Hold([weak] {
      if (auto self = weak.lock()) self->Stop();
    });
  }
  // The job keeps what it needs; the screen only shares the halt with it.
  auto opened = opened_;
  auto described = s_.described;
  auto halt = halt_;
  s_.work.Run(
      [opened, described, halt, asked]() -> fault::Result<take::Result> {
        return opened->Corrupt(asked, *described, *halt, std::chrono::system_clock::now());
      },
      [weak](fault::Result<take::Result> answer) {
        if (auto self = weak.lock()) self->finished(std::move(answer));
      });
}

void Presenter::Stop() {
  if (stage_ != stageRunning || !halt_) return;
  halt_->Stop();
  stage_ = stageStopping;
  tell(Run);
}

void Presenter::finished(fault::Result<take::Result> answer) {
  if (looking_) looking_();
  looking_ = nullptr;
  progress_.reset();
  halt_.reset();
  if (answer) {
    result_ = std::move(*answer);
    failed_.reset();
    stage_ = stageWritten;
    if (openFolder_) openFolder_->Wrote();
  } else {
    result_.reset();
    failed_ = answer.error();
    if (fault::Is(*failed_, background::ErrStopped)) {
      stage_ = stageStopped;
      if (openFolder_) openFolder_->Forget();
    } else {
      stage_ = stageFailed;
      std::weak_ptr<Presenter> weak = weak_from_this();
      if (openFolder_) {
        openFolder_->Failed([weak] {
          if (auto self = weak.lock()) self->tell(Run);
        });
      }
    }
  }
  tell(Run);
  if (letGo_) std::exchange(letGo_, nullptr)();
  // The file changed under the run: what the screen says of it is read again,
  // and the failure stays in view.
  if (failed_ && fault::Is(*failed_, sourcecsv::ErrChanged) && !ReadingNow()) readAgain(nullptr);
}

}  // namespace vesk::takeview
