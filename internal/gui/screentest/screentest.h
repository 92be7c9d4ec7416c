// The screen test kit: what a screen's tests stand in for the window with.
//
// A screen keeps its logic in a presenter that runs without a window. Its
// tests hand it these fakes instead of the frame's services, drive it by its
// operations, and look at its state:
//
//   screentest::FakeWork work;                 // Work, Latest and Every
//   screentest::FakeClipboard clipboard;
//   auto view = quickview::NewPresenter(text, &clipboard, work.Work().Read, ...);
//   work.RunAll();                             // the background reads end now
//   EXPECT_EQ(clipboard.Last(), "...");
//
// - FakeWork: every job of Run, Produce and Read waits in a queue until the
//   test runs it (RunNext, RunAll, or Finish then Deliver to let the job end
//   before its answer reaches the drawing thread). Hold, AskFirst and Every
//   are recorded; Tick runs every live Every look once. The real Latest over
//   FakeWork's Read is the fake of Latest (LatestOver).
// - FakeClipboard: the window's clipboard, keeping every text put on it.
// - Monospaced: text measuring at a fixed advance per code point, for logic
//   that breaks or sizes text without FreeType.
// - FakeAskerOf: the question asker (title, sentence, replies);
//   the test answers the open question by its place, or with Escape.
// - FakePickerOf: the file and folder picker; one pick at a time,
//   answered when the test chooses a path, cancels or fails.
// - FakeFolders / FoldersAs: the file manager behind the folder buttons and
//   the files-in-the-way watcher: folders and files the test declares, and
//   the folders it was asked to show.
// - Headless, Show, Key, Type, TabRoad: the screen on the toolkit's headless
//   window with the window's look, driven by the keyboard as a person would.
// - Shooter (shot.h, over picture::Shooter): the real window through the
//   toolkit's GLFW driver with the window's look, on the display the
//   environment gives (xvfb-run on Linux); draws a screen and compares its
//   picture with the reference PNG kept beside its tests. Headless is the
//   same without a display, on the fake clock.
//
// The asker, the picker and the folders are templates over the window's own
// types, so a screen's tests use the fakes with those:
//   FakeAskerOf<parts::Reply>, FakePickerOf<pick::Picker, pick::Ask, pick::Answer>,
//   FoldersAs<outward::FileManager>.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/background/latest.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::screentest {

using background::Action;

// ---- Work ---------------------------------------------------------------------

class FakeWork {
 public:
  FakeWork();
  FakeWork(const FakeWork&) = delete;
  FakeWork& operator=(const FakeWork&) = delete;

  // The six operations, all bound to this fake. Jobs handed to them once the
  // fake is gone are dropped; Every must not be called then.
  background::Work Work();
  background::Read Read();

  // Jobs started and not yet run, oldest first.
  size_t Waiting() const { return jobs_->size(); }
  // Answers of finished jobs not yet handed to the drawing thread.
  size_t Handed() const { return handed_->size(); }

  // Runs the oldest job to its end; its answer waits for Deliver. A crash
  // inside the job becomes the frame's internal defect failure, as in the
  // window. False when no job waits.
  bool Finish();
  // Runs every waiting answer, as the drawing thread would; gives how many.
  int Deliver();
  // Finish, then Deliver.
  bool RunNext();
  // Runs jobs and answers until nothing waits, also those they start.
  int RunAll();

  // Held work not yet let go, and the stops it registered.
  int Held() const;
  // Calls the stop of every held work, as closing the window does.
  void StopHeld();
  // The questions registered for the closing.
  const std::vector<background::Question>& Questions() const { return *questions_; }

  // Looks registered through Every and not stopped.
  int Ticking() const;
  // Runs every live look once, as 250 ms on the drawing thread would.
  void Tick();

 private:
  struct Held_ {
    Action stop;
    bool let_go = false;
  };
  // A job: it runs (off the drawing thread in the window) and gives what
  // runs afterwards on the drawing thread.
  using Job = std::function<Action()>;
  std::shared_ptr<std::deque<Job>> jobs_;
  std::shared_ptr<std::deque<Action>> handed_;
  std::shared_ptr<std::vector<Held_>> held_;
  std::shared_ptr<std::vector<background::Question>> questions_;
  std::shared_ptr<std::map<int, Action>> looks_;
  int next_look_ = 0;
};

// The newest-wins queue over the fake's reads.
inline background::Latest LatestOver(FakeWork& work) { return background::NewLatest(work.Read()); }

// ---- Clipboard ------------------------------------------------------------------

class FakeClipboard : public toolkit::Clipboard {
 public:
  std::string Content() const override { return put_.empty() ? std::string() : put_.back(); }
  void SetContent(const std::string& text) override { put_.push_back(text); }
  // Every text put, in order.
  const std::vector<std::string>& Put() const { return put_; }
  std::string Last() const { return Content(); }

 private:
  std::vector<std::string> put_;
};

// ---- Text measuring ---------------------------------------------------------------

// The shape of toolkit::MeasureText: a line's size at a text size and style.
using Measure = std::function<toolkit::Size(std::string_view text, float size, toolkit::TextStyle style)>;

// Every code point (an invalid byte counting as one) is advance wide at any
// size and style; every line is line high.
Measure Monospaced(float advance, float line = 16);

// ---- The question asker ---------------------------------------------------------

template <class ReplyT>
class FakeAskerOf {
 public:
  struct Asked {
    std::string Title;
    std::string Sentence;
    std::vector<ReplyT> Replies;
    bool Answered = false;
  };
  // The asker's operation: shows a question; one stays open at a time, a
  // new one replacing it unanswered, as the window's asking does.
  using Ask = std::function<void(const std::string& title, const std::string& sentence, std::vector<ReplyT> replies)>;

  Ask Asker() {
    return [this](const std::string& title, const std::string& sentence, std::vector<ReplyT> replies) {
      asked_.push_back({title, sentence, std::move(replies), false});
      open_ = static_cast<int>(asked_.size()) - 1;
    };
  }

  bool Open() const { return open_ >= 0; }
  // The open question; call only while Open.
  const Asked& Question() const { return asked_.at(static_cast<size_t>(open_)); }
  // Every question asked, in order.
  const std::vector<Asked>& History() const { return asked_; }
  // The words of the open question's replies, in order.
  std::vector<std::string> Words() const {
    std::vector<std::string> out;
    if (Open()) {
      for (const auto& r : Question().Replies) out.push_back(r.Words);
    }
    return out;
  }
  // Answers the open question with the reply at that place: the question
  // closes first, then the reply's action runs (and may ask the next one).
  // False when none is open or the place is outside its replies.
  bool Answer(size_t at) {
    if (!Open()) return false;
    auto& q = asked_.at(static_cast<size_t>(open_));
    if (at >= q.Replies.size()) return false;
    q.Answered = true;
    open_ = -1;
    auto act = q.Replies[at].Do;
    if (act) act();
    return true;
  }
  // Escape gives the first reply.
  bool Escape() { return Answer(0); }

 private:
  std::vector<Asked> asked_;
  int open_ = -1;
};

// ---- The picker --------------------------------------------------------------------

// A picker of the base's shape: Pick(ask, answered) gives false while a pick
// is open (or while Refusing), else keeps the ask and waits for the test.
template <class Base, class AskT, class AnswerT>
class FakePickerOf final : public Base {
 public:
  bool Pick(AskT ask, AnswerT answered) override {
    if (Refusing || open_) return false;
    asks_.push_back(std::move(ask));
    open_ = std::move(answered);
    return true;
  }

  // No pick is taken while this is set, as without a window.
  bool Refusing = false;

  bool Open() const { return static_cast<bool>(open_); }
  // Every ask taken, in order.
  const std::vector<AskT>& Asks() const { return asks_; }
  // The person chose the path.
  bool Choose(const std::string& path) { return answer(path, std::nullopt); }
  // The person gave up: the empty path.
  bool Cancel() { return answer("", std::nullopt); }
  // The dialog failed.
  bool Fail(fault::Error failure) { return answer("", std::optional<fault::Error>(std::move(failure))); }

 private:
  bool answer(const std::string& path, const std::optional<fault::Error>& failure) {
    if (!open_) return false;
    auto answered = std::move(open_);
    open_ = nullptr;
    answered(path, failure);
    return true;
  }
  std::vector<AskT> asks_;
  AnswerT open_;
};

// ---- Folders -------------------------------------------------------------------------

// The file system and file manager as the window's folder buttons ask them:
// folders and files are what the test declares; everything else is absent.
class FakeFolders {
 public:
  // A folder, and files standing in it (its folder declared too).
  void AddFolder(const std::string& dir);
  void AddFile(const std::string& dir, const std::string& name);
  void RemoveFile(const std::string& dir, const std::string& name);
  // ShowFolder fails with this while set.
  std::optional<fault::Error> ShowRefusal;

  // Those of names, in their order, that stand as files in dir.
  std::vector<std::string> FilesThere(const std::string& dir, const std::vector<std::string>& names) const;
  bool HasFolder(const std::string& dir) const;
  fault::Status ShowFolder(const std::string& dir);
  // Every folder asked to be shown, in order (also refused ones).
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  std::set<std::string> folders_;
  std::set<std::pair<std::string, std::string>> files_;
  std::vector<std::string> shown_;
};

// The fake behind a file-manager interface of that shape (FilesThere,
// HasFolder, ShowFolder); the fake must outlive it.
template <class Manager>
class FoldersAs final : public Manager {
 public:
  explicit FoldersAs(FakeFolders& folders) : folders_(folders) {}
  std::vector<std::string> FilesThere(const std::string& dir, const std::vector<std::string>& names) override {
    return folders_.FilesThere(dir, names);
  }
  bool HasFolder(const std::string& dir) override { return folders_.HasFolder(dir); }
  fault::Status ShowFolder(const std::string& dir) override { return folders_.ShowFolder(dir); }

 private:
  FakeFolders& folders_;
};

// ---- A headless window ------------------------------------------------------------------

// The toolkit's headless application with the window's look, a window of that
// size showing nothing yet, and its fake clock; text is measured on the
// embedded fonts as in the window.
fault::Result<toolkit::Headless> Headless(toolkit::Size size);
// Shows the content on the headless window and lays it out (one step).
void Show(toolkit::Headless& on, toolkit::Object content);

// The keyboard as a person uses it: the key (a toolkit key name) pressed and
// let go; each code point of the text typed.
void Key(toolkit::Canvas& on, std::string_view name, toolkit::Modifier mods = toolkit::ModNone);
void Type(toolkit::Canvas& on, std::string_view text);
// What holds the keyboard before each of that many presses of Tab, the
// first being what holds it now.
std::vector<toolkit::Object> TabRoad(toolkit::Canvas& on, int presses);

// What an area of lines shows wrong where it stands: each line in view cut at
// its top or its foot, and a clip that does not end at the last whole line;
// empty when it shows whole lines only.
std::string CutLines(const toolkit::Scroll& area);

// A line's characters as a person sees them from the left (each right-to-left
// run read backwards), the isolates around names left out.
std::string SeenFromTheLeft(std::string_view line);

}  // namespace vesk::screentest
