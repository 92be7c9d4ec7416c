// Choosing, reading, reading again and dropping files.
#include <utility>

#include "internal/gui/prose/prose.h"
#include "internal/gui/takeview/takeview.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::takeview {

void Presenter::Choose() {
  // Without a picker there is nothing to ask, and while the presenter is busy the file must stay
  // as it is. Open checks Busy again, since the answer may come much later.
  if (!s_.picker || Busy()) return;
  pick::Ask ask{pick::Kind::File, s_.text.T("pick.damage.title"), {pick::Text(s_.text)}, "", ""};
  // The picker may answer after the presenter is gone, so it holds only a weak pointer.
  std::weak_ptr<Presenter> weak = weak_from_this();
  s_.picker->Pick(std::move(ask), [weak](const std::string& path, const std::optional<fault::Error>& failure) {
    auto self = weak.lock();
    if (!self) return;
    if (failure) {
      self->showUnreadable(*failure);
      return;
    }
    // An empty path without a failure means that nothing was picked, and the screen stays as it
    // was.
    if (path.empty()) return;
    self->Open(path);
  });
}

void Presenter::ChooseDirectory() {
  if (!s_.picker || Busy()) return;
  pick::Ask ask{pick::Kind::Folder, s_.text.T("pick.out.title"), {}, chosen_.Out, ""};
  std::weak_ptr<Presenter> weak = weak_from_this();
  s_.picker->Pick(std::move(ask), [weak](const std::string& path, const std::optional<fault::Error>& failure) {
    auto self = weak.lock();
    // The output folder changes only when a path really came back; otherwise the earlier choice
    // stands.
    if (!self || failure || path.empty()) return;
    self->SetOut(path);
    self->tell(OutField);
  });
}

void Presenter::Open(const std::string& path) {
  if (Busy()) return;
  std::weak_ptr<Presenter> weak = weak_from_this();
  startReading(path, [weak, path](fault::Result<take::Opened> got) {
    auto self = weak.lock();
    if (!self) return;
    // Taken out and emptied at once, so that one answer uses up the drop. A later failure of a
    // file opened in another way is then not mistaken for a refused drop.
    Dropping drop = std::exchange(self->drop_, Dropping{});
    if (!got) {
      // A dropped file that fails while something else stays leaves the
      // screen as it was and says why.
      bool leaves_in_place =
          drop.path == path && path != self->path_ && (self->opened_ != nullptr || !drop.back.empty());
      if (leaves_in_place) {
        self->refuseDrop(drop, got.error());
        return;
      }
      self->opened_.reset();
      self->path_.clear();
      self->ForgetLastRun();
      self->showUnreadable(got.error());
      return;
    }
    // Reading the same path again through Open keeps the last run; only another file makes it
    // void.
    if (path != self->path_) self->ForgetLastRun();
    self->opened_ = std::make_shared<take::Opened>(std::move(*got));
    self->path_ = path;
    self->redraw();
  });
}

void Presenter::startReading(const std::string& path, Answer answer) {
  reading_ = path;
  tried_ = path;
  unread_.reset();
  drawReading();
  // The read keeps the settings of this moment; later changes ask anew.
  take::Settings copy = chosen_;
  std::weak_ptr<Presenter> weak = weak_from_this();
  auto open = s_.openFile;
  // The outer function reads with copies alone and touches no member. What it returns changes the
  // presenter, and only if the presenter still exists.
  reads_.Ask(
      [open, path, copy, weak, answer](background::Stopper& stale) -> background::Action {
        auto got = std::make_shared<fault::Result<take::Opened>>(open(path, copy, stale));
        return [weak, got, answer] {
          auto self = weak.lock();
          if (!self) return;
          // Cleared before the answer is called, because the answer may start another read, as
          // refuseDrop does, and clearing afterwards would wipe that read's path.
          self->reading_.clear();
          if (*got) {
            self->unread_.reset();
          } else {
            self->unread_ = got->error();
          }
          answer(std::move(*got));
        };
      },
      [weak, answer](const fault::Error& crash) -> background::Action {
        // A crash reaches the same answer as an ordinary failure, so callers have one failing path
        // to handle.
        return [weak, answer, crash] {
          auto self = weak.lock();
          if (!self) return;
          self->reading_.clear();
          self->unread_ = crash;
          answer(fault::Fail(crash));
        };
      });
}

void Presenter::Reopen() {
  tell(Command);
  // If b.csv is being read while a.csv is still shown, the new settings must go to b.csv. It is
  // opened anew, and a.csv is not read again.
  if (ReadingNow() && reading_ != path_) {
    Open(std::string(reading_));
    return;
  }
  if (path_.empty()) return;
  if (!Busy()) ForgetLastRun();
  readAgain(nullptr);
}

// After a failure the open file is dropped but path_ stays, so a later Reopen can try the same
// file with other settings. `then` runs only after a good read, once the screen is drawn.
void Presenter::readAgain(std::function<void()> then) {
  std::weak_ptr<Presenter> weak = weak_from_this();
  startReading(path_, [weak, then = std::move(then)](fault::Result<take::Opened> got) {
    auto self = weak.lock();
    if (!self) return;
    if (got) {
      self->opened_ = std::make_shared<take::Opened>(std::move(*got));
    } else {
      self->opened_.reset();
    }
    self->redraw();
    if (got && then) then();
  });
}

void Presenter::Dropped(const std::vector<std::string>& files) {
  if (files.empty() || Busy()) return;
  std::string path = Cleaned(files.front());
  // A chain of drops falls back to the file read before the first of them.
  std::string back = reading_;
  // Say a.csv is being read when b.csv is dropped: the fallback is a.csv. If c.csv is dropped
  // while b.csv is still being read, the fallback stays a.csv, not the unproven b.csv.
  if (!drop_.path.empty() && back == drop_.path) back = drop_.back;
  drop_ = {path, back};
  Open(path);
}

void Presenter::refuseDrop(const Dropping& drop, const fault::Error& failure) {
  // The failed file is not the one that stays, so its error must not remain on the screen; the
  // message below tells it instead.
  unread_.reset();
  std::string stays;
  if (!drop.back.empty()) {
    stays = drop.back;
    // The drop interrupted this file's read, so it has to be started again. With no such file, the
    // one already open needs only a redraw.
    Open(drop.back);
  } else {
    stays = path_;
    redraw();
  }
  if (!s_.ask) return;
  const auto& t = s_.text;
  s_.ask(t.T("take.drop.not-opened"), toolkit::Isolated(BaseName(stays)) + " " + t.T("take.drop.kept") + " " + prose::Told(failure),
         {parts::Reply{t.T("toolkit.ok"), nullptr}});
}

}  // namespace vesk::takeview
