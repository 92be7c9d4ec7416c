/*
 * Keeps the settings chosen on screen and turns them, with the state of the open file, into what
 * the screen shows. Seed, separator and locale affect how the file is read, so changing them goes
 * through Reopen, while the other setters only report a changed setting. FactsLine, Card and Box
 * each derive their answer afresh from the same state, and a reading under way comes before the
 * rest in all three. Plans, like runs, use Asked() rather than the raw choices.
 */
#include "internal/gui/takeview/takeview.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "internal/gui/prose/prose.h"

namespace vesk::takeview {

// The reader is made from s_, since services has been moved from by then. Members are initialised
// in the order the class declares them, so s_ has to stay declared before reads_.
Presenter::Presenter(Services services)
    : s_(std::move(services)), reads_(background::NewLatest(s_.work.Read)), chosen_(take::Defaults()) {
  // The controls start from these: one defect a record, written beside the file.
  chosen_.PerRow = "exactly_one";
  // Empty stands for the file's own directory, which Asked() fills in once a path is known.
  chosen_.Out.clear();
}



// The folder opener is wired up after construction because its callback needs a weak pointer to
// the finished object. A shared one would make the presenter keep itself alive through
// openFolder_. Without folders, openFolder_ stays unset, hence the tests for it elsewhere.
std::shared_ptr<Presenter> NewPresenter(Services services) {
  // Copied out first, because services is moved into the presenter on the next line.
  auto folders = services.folders;
  auto p = std::make_shared<Presenter>(std::move(services));
  if (folders) {
    std::weak_ptr<Presenter> weak = p;
    p->openFolder_ = folders->Opener([weak] {
      auto self = weak.lock();
      return self ? self->ranInto_ : std::string();
    });
    p->inTheWay_ = folders->InTheWay();
  }
  return p;
}

take::Settings Presenter::Asked() const { return chosen_.Beside(path_); }

// Does nothing during a run, whose stage and outcome must not be wiped from under it.
void Presenter::ForgetLastRun() {
  if (Busy()) return;
  stage_ = stageReady;
  result_.reset();
  failed_.reset();
  if (openFolder_) openFolder_->Forget();
}

void Presenter::showUnreadable(fault::Error failure) {
  unread_ = std::move(failure);
  redraw();
}

std::string Shape(const i18n::Catalogue& text, int64_t records, int64_t columns) {
  return text.Counted(records, "take.count.record", "take.count.records") + " \u00b7 " +
         text.Counted(columns, "take.count.column", "take.count.columns");
}

// The order of the tests is the rule: a reading under way hides an earlier failure, and a failure
// hides a file that is still open. Each state names its own path: the one being read, the one
// tried, or the one open.
Facts Presenter::FactsLine() const {
  const auto& t = s_.text;
  if (ReadingNow()) return {Facts::Reading, BaseName(reading_), "\u00b7 " + t.T("take.file.reading"), "text.secondary"};
  if (unread_) return {Facts::Unreadable, BaseName(tried_), "\u00b7 " + t.T("take.file.unreadable"), "state.danger"};
  if (opened_) {
    auto table = opened_->Table();
    return {Facts::Open, BaseName(path_),
            "\u00b7 " + Shape(t, table.Rows, static_cast<int64_t>(table.Columns.size())), "text.secondary"};
  }
  return {Facts::None, "", t.T("take.file.none"), "text.primary"};
}

FileCard Presenter::Card() const {
  const auto& t = s_.text;
  FileCard card;
  card.Title = t.T("take.heading.file");
  if (ReadingNow()) {
    card.Kind = FileCard::Reading;
    card.Words = t.T("take.reading");
  } else if (opened_) {
    card.Kind = FileCard::Open;
    card.Account = AccountOf(t, *opened_);
  } else {
    card.Kind = FileCard::Waiting;
    card.Words = t.T("take.file.wait");
  }
  return card;
}

// The Plan kind carries no words; the plan itself comes from PlanNow.
PlanBox Presenter::Box() const {
  const auto& t = s_.text;
  if (ReadingNow()) return {PlanBox::Reading, {t.T("take.reading")}};
  // The failure is said whole, with what to try, as every other failure is.
  if (unread_) return {PlanBox::Unreadable, {t.T("take.unreadable") + " " + prose::Told(*unread_), t.T("take.drop")}};
  if (opened_) return {PlanBox::Plan, {}};
  return {PlanBox::Wait, {t.T("take.plan.wait")}};
}

fault::Result<take::Plan> Presenter::PlanNow() const {
  if (!opened_ || !s_.described) return fault::Fail(fault::New(fault::Kind::Runtime, "no file is open"));
  return opened_->Plan(Asked(), *s_.described);
}

// An unchanged seed returns early, which spares a needless reading of the file.
void Presenter::SetSeed(std::string seed) {
  if (seed == chosen_.Seed) return;
  chosen_.Seed = std::move(seed);
  Reopen();
}

void Presenter::SetDelimiter(std::string delimiter) {
  if (delimiter == chosen_.Delimiter) return;
  chosen_.Delimiter = std::move(delimiter);
  Reopen();
}

// The file's inference and its value source come from the locale, so a
// change of it reads the file again as the seed does.
void Presenter::SetLocale(std::string locale) {
  if (locale == chosen_.Locale) return;
  chosen_.Locale = std::move(locale);
  Reopen();
}

// Compared after PathTyped, so typing the same directory in another way changes nothing.
void Presenter::SetOut(std::string typed) {
  std::string out = pick::PathTyped(typed);
  if (out == chosen_.Out) return;
  chosen_.Out = std::move(out);
  settingChanged();
}

// Does nothing when the layer is already as asked, so a code is never listed twice, and the erase
// below always has a valid position.
void Presenter::SetLayer(const std::string& code, bool on) {
  auto& layers = chosen_.Layers;
  auto at = std::find(layers.begin(), layers.end(), code);
  if (on == (at != layers.end())) return;
  if (on) {
    layers.push_back(code);
    // The controls' order, whatever the order of the ticks.
    std::vector<std::string> ordered;
    // Rebuilt from Layers(): L3 ticked before L2 still gives L2, L3. A code that Layers() does not
    // list is dropped here.
    for (const auto& l : Layers()) {
      if (std::find(layers.begin(), layers.end(), l) != layers.end()) ordered.push_back(l);
    }
    layers = std::move(ordered);
  } else {
    layers.erase(at);
  }
  settingChanged();
}

void Presenter::SetShare(std::string share) {
  chosen_.Rows = std::move(share);
  settingChanged();
}

void Presenter::SetOverwrite(bool on) {
  if (on == chosen_.Overwrite) return;
  chosen_.Overwrite = on;
  settingChanged();
}

std::vector<std::string> Presenter::Layers() const {
  return s_.described ? take::LayersIn(*s_.described) : std::vector<std::string>{};
}

// Works on the text alone, without looking at the disk: "data/./in/../out/" becomes "data/out". A
// lone "/" keeps its slash, and an empty path stays empty instead of becoming ".".
std::string Cleaned(std::string_view path) {
  if (path.empty()) return {};
  const std::u8string normal = std::filesystem::path(std::u8string(path.begin(), path.end())).lexically_normal().u8string();
  auto clean = std::string(normal.begin(), normal.end());
  if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

// "/x/a.csv" gives "a.csv"; a path that ends in a separator gives an empty name.
std::string BaseName(std::string_view path) {
  // From UTF-8 and back: a narrow string is read in the ANSI code page on Windows.
  const std::u8string name = std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace vesk::takeview
