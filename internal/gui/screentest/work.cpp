/*
 * Runs the fakes' queues and drives the headless window. Work passes through two queues: Run,
 * Produce and Read add a job, Finish runs the oldest and puts its answer in the second queue, and
 * Deliver runs the answers. All of it happens on the calling thread, so a test decides the order.
 * The queues and lists sit behind shared pointers, because the functions handed out refer to them
 * and may be kept longer than the fake. The rest measures text, stands in for folders, presses
 * keys and reads back drawn lines.
 */
#include <algorithm>
#include <cmath>

#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/scroll.h"
#include "internal/gui/toolkit/text.h"
#include "internal/gui/toolkittheme/toolkittheme.h"
#include "internal/text/text.h"

namespace vesk::screentest {

FakeWork::FakeWork()
    : jobs_(std::make_shared<std::deque<Job>>()),
      handed_(std::make_shared<std::deque<Action>>()),
      held_(std::make_shared<std::vector<Held_>>()),
      questions_(std::make_shared<std::vector<background::Question>>()),
      looks_(std::make_shared<std::map<int, Action>>()) {}

background::Read FakeWork::Read() {
  // Weak: a job waiting in the queue may hold what holds this Read.
  std::weak_ptr<std::deque<Job>> weak = jobs_;
  return [weak](background::Reading read, background::Crashed crashed) {
    auto jobs = weak.lock();
    if (!jobs) return;
    // A throwing read arrives here as an error, and crashed then supplies the answer in its place.
    // Either way the job gives one action, which may be empty.
    jobs->push_back([read = std::move(read), crashed = std::move(crashed)]() -> Action {
      auto got = background::caught<Action>([&]() -> fault::Result<Action> { return read(); });
      return got ? std::move(*got) : crashed(got.error());
    });
  };
}

namespace {

// A job with a typed answer as one of the fake's jobs.
template <class T>
std::function<Action()> Answering(background::Job<T> work, background::Done<T> done) {
  return [work = std::move(work), done = std::move(done)]() -> Action {
    // The result is shared so that the action stays copyable, as std::function requires, even if
    // the result itself can only be moved.
    auto answer = std::make_shared<fault::Result<T>>(background::caught<T>(work));
    // Moves the result out, so the action is good for one run; Deliver takes it off the queue
    // before calling it.
    return [done, answer] { done(std::move(*answer)); };
  };
}

}  // namespace

background::Work FakeWork::Work() {
  background::Work w;
  std::weak_ptr<std::deque<Job>> jobs = jobs_;
  w.Run = [jobs](background::Job<take::Result> work, background::Done<take::Result> done) {
    if (auto q = jobs.lock()) q->push_back(Answering<take::Result>(std::move(work), std::move(done)));
  };
  w.Produce = [jobs](background::Job<produce::Written> work, background::Done<produce::Written> done) {
    if (auto q = jobs.lock()) q->push_back(Answering<produce::Written>(std::move(work), std::move(done)));
  };
  w.Read = Read();
  auto held = held_;
  w.Hold = [held](Action stop) -> Action {
    held->push_back({std::move(stop), false});
    // The place is kept rather than a reference, since a later Hold may move the vector's storage.
    // Entries are never removed, so the place stays right.
    const size_t at = held->size() - 1;
    return [held, at] { (*held)[at].let_go = true; };
  };
  auto questions = questions_;
  w.AskFirst = [questions](background::Question q) { questions->push_back(std::move(q)); };
  w.Every = [this](Action look) -> Action {
    // Ids are not reused, so calling an old stop again cannot remove a newer look.
    const int id = next_look_++;
    (*looks_)[id] = std::move(look);
    // The stop shares the map and not the fake, so it may be called after the fake is gone.
    auto looks = looks_;
    return [looks, id] { looks->erase(id); };
  };
  return w;
}

bool FakeWork::Finish() {
  if (jobs_->empty()) return false;
  Job job = std::move(jobs_->front());
  jobs_->pop_front();
  // A job may give an empty action. It then leaves nothing to deliver, yet still counts as
  // finished.
  if (Action act = job()) handed_->push_back(std::move(act));
  return true;
}

int FakeWork::Deliver() {
  int n = 0;
  while (!handed_->empty()) {
    Action act = std::move(handed_->front());
    // Taken off before it runs, so an answer that itself calls Deliver does not meet itself again.
    handed_->pop_front();
    act();
    ++n;
  }
  return n;
}

bool FakeWork::RunNext() {
  if (!Finish()) return false;
  // Delivers every waiting answer, not just this job's: after two calls of Finish, RunNext
  // delivers up to three.
  Deliver();
  return true;
}

// The number given counts jobs, not answers.
int FakeWork::RunAll() {
  int n = 0;
  while (RunNext()) ++n;
  Deliver();
  return n;
}

int FakeWork::Held() const {
  return static_cast<int>(std::count_if(held_->begin(), held_->end(), [](const Held_& h) { return !h.let_go; }));
}

void FakeWork::StopHeld() {
  // A stop may hold more work; only those held now are stopped.
  const size_t n = held_->size();
  for (size_t i = 0; i < n; ++i) {
    if (!(*held_)[i].let_go && (*held_)[i].stop) {
      // Copied before the call, because a stop that holds more work may move the vector and the
      // function with it. The entry is not marked as let go, so another StopHeld would call it
      // again.
      Action stop = (*held_)[i].stop;
      stop();
    }
  }
}

int FakeWork::Ticking() const { return static_cast<int>(looks_->size()); }

void FakeWork::Tick() {
  // A look may stop itself or another; each look live at the start runs once.
  std::vector<int> ids;
  // The map is ordered by id, so looks run in the order they were registered.
  for (const auto& [id, look] : *looks_) ids.push_back(id);
  for (int id : ids) {
    auto it = looks_->find(id);
    // An earlier look in this round has stopped this one.
    if (it == looks_->end()) continue;
    // Copied, because a look that stops itself erases its entry while it is still running.
    Action look = it->second;
    look();
  }
}

Measure Monospaced(float advance, float line) {
  return [advance, line](std::string_view text, float, toolkit::TextStyle) {
    return toolkit::Size{advance * static_cast<float>(text::CountRunes(text)), line};
  };
}

void FakeFolders::AddFolder(const std::string& dir) { folders_.insert(dir); }

void FakeFolders::AddFile(const std::string& dir, const std::string& name) {
  folders_.insert(dir);
  files_.insert({dir, name});
}

void FakeFolders::RemoveFile(const std::string& dir, const std::string& name) { files_.erase({dir, name}); }

std::vector<std::string> FakeFolders::FilesThere(const std::string& dir, const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  // Walks the names asked for, so their order is kept and a name given twice is returned twice.
  for (const auto& n : names) {
    if (files_.count({dir, n})) out.push_back(n);
  }
  return out;
}

bool FakeFolders::HasFolder(const std::string& dir) const { return folders_.count(dir) > 0; }

fault::Status FakeFolders::ShowFolder(const std::string& dir) {
  // Recorded before the refusal is checked, so Shown lists failed requests too.
  shown_.push_back(dir);
  if (ShowRefusal) return fault::Fail(*ShowRefusal);
  return {};
}

fault::Result<toolkit::Headless> Headless(toolkit::Size size) {
  auto h = toolkit::NewHeadless("dev.halvex.vesk", size);
  if (!h) return h;
  h->app->SetTheme(toolkittheme::NewVisual());
  return h;
}

void Show(toolkit::Headless& on, toolkit::Object content) {
  on.window->SetContent(std::move(content));
  on.driver->Step();
}

void Key(toolkit::Canvas& on, std::string_view name, toolkit::Modifier mods) {
  on.KeyPress(std::string(name), mods);
  on.KeyRelease(std::string(name), mods);
}

void Type(toolkit::Canvas& on, std::string_view typed) {
  // Moves on by the bytes of each code point: "Łódź 7" is nine bytes but makes six calls of
  // TypeRune.
  for (size_t i = 0; i < typed.size();) {
    const auto r = text::DecodeRune(typed, i);
    on.TypeRune(r.cp);
    i += static_cast<size_t>(r.len);
  }
}

std::vector<toolkit::Object> TabRoad(toolkit::Canvas& on, int presses) {
  std::vector<toolkit::Object> reached;
  for (int i = 0; i < presses; ++i) {
    // Noted before the press, so what the last Tab reaches is not in the list; ask Focused for it.
    reached.push_back(on.Focused());
    Key(on, toolkit::KeyTab);
  }
  return reached;
}

std::string SeenFromTheLeft(std::string_view line) {
  std::string out;
  // The runs come in the order they are seen, while the text inside each is still in its stored
  // order.
  for (const auto& run : toolkit::VisualRuns(line)) {
    const std::string_view part = line.substr(run.from, run.to - run.from);
    std::vector<std::string_view> clusters;
    std::size_t at = 0;
    for (std::size_t end : toolkit::ClusterEnds(part)) {
      clusters.push_back(part.substr(at, end - at));
      at = end;
    }
    // Whole clusters are reversed, not bytes or code points, so letters of several bytes stay
    // intact and combining marks stay with their letter.
    if (run.rtl) std::reverse(clusters.begin(), clusters.end());
    for (std::string_view c : clusters) {
      // Drops the isolate characters, which take part in ordering the runs but are not seen.
      if (c != "\u2068" && c != "\u2069") out += c;
    }
  }
  return out;
}

std::string CutLines(const toolkit::Scroll& area) {
  // Line positions are compared in the content's coordinates, where the view reaches from top to
  // top + shown.
  const float top = area.Offset().y, shown = area.ShownHeight();
  std::string wrong;
  if (std::abs(area.Drawn()->GetSize().height - shown) > 0.01f) wrong += "the clip does not end at the last whole line; ";
  for (const toolkit::LineSpan& l : toolkit::TextLines(area.Content())) {
    // Lines wholly outside the view are not cut. With top 0 and shown 32, a line from 32 to 48 is
    // skipped; the 0.01 absorbs rounding.
    if (l.bottom <= top + 0.01f || l.top >= top + shown - 0.01f) continue;
    // With shown 40 that same line is in view, and its bottom, 48, passes 40.01, so it is reported
    // as cut at the foot. A line cut at both ends is reported once, at the top.
    if (l.top < top - 0.01f || l.bottom > top + shown + 0.01f) {
      wrong += "the line at " + std::to_string(l.top) + " is cut " + (l.top < top - 0.01f ? "at the top" : "at the foot") + "; ";
    }
  }
  return wrong;
}

}  // namespace vesk::screentest
