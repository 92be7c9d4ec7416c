/*
 * Drives the screen that opens a manifest, compares a response with it and shows the entries,
 * facts, tally, filter and command line. A read is a job handed to load_; it returns an action
 * that takes the result into the View's members. The draw methods then rebuild the texts from
 * those members, and tell reports through Changed which parts changed. Two counters guard the
 * shared state: asked_ drops the outcome of a superseded read, and opened_ drops a comparison made
 * for a manifest since replaced.
 */
#include "internal/gui/manifestview/view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/responsejson/reader.h"
#include "internal/app/verify/verify.h"
#include "internal/commandline/commandline.h"

namespace vesk::manifestview {
namespace {

constexpr const char* kSecondary = "text.secondary";
constexpr const char* kWarning = "state.warning";
constexpr const char* kDanger = "state.danger";
constexpr const char* kSuccess = "state.success";

// One empty Kept that outlives the calls, so Promised can hand out a reference with no manifest
// open.
const View::Kept& noManifest() {
  static const View::Kept none;
  return none;
}

// Every run of white space made one space, so a failure stays on one line.
std::string oneLine(std::string_view words) {
  std::string out;
  bool blank = false;
  for (char c : words) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      blank = true;
      continue;
    }
    // The space is written only once another character follows, so white space at both ends
    // vanishes: " a \n b " gives "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

// The two streaming slots answer nullopt on failure and drop the reason; openManifest and
// ReadResponse then turn to the whole-file slots, whose result carries the error.
Readers FileReaders() {
  return Readers{
      [](const std::string& path) { return manifestjson::Load(path); },
      [](const std::string& path) { return responsejson::Load(path); },
      [](const std::string& path, const std::function<void(manifest::Defect)>& each) -> std::optional<ManifestOutline> {
        auto got = manifestjson::LoadEach(path, each);
        if (!got) return std::nullopt;
        return ManifestOutline{std::move(got->SpecVersion), std::move(got->Run)};
      },
      [](const std::string& path,
         const std::function<bool(const response::Row&)>& each) -> std::optional<ResponseOutline> {
        auto got = responsejson::Stream(path, each);
        if (!got) return std::nullopt;
        return ResponseOutline{std::move(got->SpecVersion), got->HasRowsTotal};
      }};
}

namespace {

// The manifest read in one pass, each entry going into the model and the
// comparison's store as it is read; where the reading a piece at a time
// gives nothing, the whole reader says why, or reads it.
struct openedManifest {
  std::shared_ptr<const View::Kept> kept;
  Screen model;
};
// Fails only when the whole reader fails; a stream that gives nothing just leads there.
fault::Result<openedManifest> openManifest(const Readers& read, const i18n::Catalogue& text, const std::string& path) {
  auto kept = std::make_shared<View::Kept>();
  // Optional so that emplace can start it afresh when a streamed read fails partway.
  std::optional<Making> making;
  making.emplace(text);
  // Both ways of reading go through add, so the store, the model and the two counts take in the
  // same entries in the same order.
  const auto add = [&](const manifest::Defect& d) {
    kept->Comparing.Add(d);
    making->Add(d);
    ++kept->Requested;
    kept->Applied += d.Applied ? 1 : 0;
  };
  std::optional<ManifestOutline> outline;
  // With no ManifestEach set, outline stays empty and the whole reader is used.
  if (read.ManifestEach) outline = read.ManifestEach(path, [&](manifest::Defect d) { add(d); });
  if (!outline) {
    // What was handed over goes.
    *kept = View::Kept{};
    // Without a fresh builder and an emptied Kept, entries streamed before the failure would count
    // twice when the whole reader adds them again.
    making.emplace(text);
    auto got = read.Manifest(path);
    if (!got) return fault::Fail(got.error());
    for (const auto& d : got->Entries()) add(d);
    outline = ManifestOutline{got->SpecVersion(), got->Envelope()};
  }
  // A dataset too large to compare a row at a time is compared whole.
  kept->Comparing.Seal(outline->Run, outline->SpecVersion);
  openedManifest out;
  // Done and Seal read outline, so both must come before the two moves below, which take its
  // contents away.
  out.model = making->Done(outline->SpecVersion, outline->Run);
  kept->SpecVersion = std::move(outline->SpecVersion);
  kept->Run = std::move(outline->Run);
  out.kept = std::move(kept);
  return out;
}

// A fact without a verdict or a format button.
Facts Fact(Facts::Kind form, std::string file, std::string words, std::string ink) {
  Facts f;
  f.Form = form;
  f.File = std::move(file);
  f.Words = std::move(words);
  f.Ink = std::move(ink);
  return f;
}

}  // namespace

// Gives the last piece of a path, ignoring separators at its end. For "/a/b/" end drops from 5 to
// 4, the last slash before it is at 2, and one character from 3 is left: "b". An empty path gives
// an empty name.
std::string FileName(const std::string& path) {
  // Windows takes either slash between a path's pieces.
#ifdef _WIN32
  constexpr const char* kSeparators = "/\\";
#else
  constexpr const char* kSeparators = "/";
#endif
  const auto separator = [&](char c) { return std::strchr(kSeparators, c) != nullptr; };
  size_t end = path.size();
  while (end > 1 && separator(path[end - 1])) --end;
  size_t slash = path.find_last_of(kSeparators, end == 0 ? 0 : end - 1);
  if (slash == std::string::npos) return path.substr(0, end);
  // A path made of separators alone, such as "/", ends here and is given as its first character,
  // because end stops at 1.
  if (slash + 1 >= end) return path.substr(0, end);
  return path.substr(slash + 1, end - slash - 1);
}

// The clipboard is a plain pointer that may be null; otherwise it must live as long as CopyCommand
// can be called.
View::View(i18n::Catalogue text, std::shared_ptr<pick::Picker> picker, Readers read, background::Read load,
           toolkit::Clipboard* clipboard)
    : text_(std::move(text)),
      picker_(std::move(picker)),
      read_(std::move(read)),
      load_(std::move(load)),
      clipboard_(clipboard) {}

// The View must be held by a shared_ptr before anything is chosen or read: those methods call
// weak_from_this, and with an empty weak pointer their callbacks would do nothing. A listener put
// on Changed after this returns misses the first Draw.
std::shared_ptr<View> NewView(i18n::Catalogue text, std::shared_ptr<pick::Picker> picker, Readers read,
                              background::Read load, toolkit::Clipboard* clipboard) {
  auto view = std::make_shared<View>(std::move(text), std::move(picker), std::move(read), std::move(load), clipboard);
  view->Draw();
  return view;
}

const View::Kept& View::Promised() const { return promised_ ? *promised_ : noManifest(); }

void View::tell(unsigned changes) {
  if (Changed && changes) Changed(changes);
}

// ---- Choosing and reading --------------------------------------------------------

void View::ChooseManifest() {
  if (!picker_) return;
  pick::Ask ask{pick::Kind::File, text_.T("pick.manifest.title"), {pick::JSON(text_)}, "", ""};
  // A weak pointer, so an open picker does not keep the View alive and an answer that comes after
  // the View is gone is dropped.
  std::weak_ptr<View> weak = weak_from_this();
  picker_->Pick(std::move(ask), [weak](const std::string& path, const std::optional<fault::Error>& failure) {
    auto self = weak.lock();
    if (!self) return;
    if (failure) {
      // No file was reached, so the name is emptied and failureFact shows none; triedWhat_ still
      // tells drawBand which of the two facts carries the failure.
      self->tried_.clear();
      self->triedWhat_ = theManifest;
      self->unreadable(*failure);
      return;
    }
    if (!path.empty()) self->ReadManifest(path);
  });
}

void View::ChooseResponse() {
  if (!picker_) return;
  pick::Ask ask{pick::Kind::File, text_.T("pick.response.title"), {pick::JSON(text_)}, "", ""};
  std::weak_ptr<View> weak = weak_from_this();
  picker_->Pick(std::move(ask), [weak](const std::string& path, const std::optional<fault::Error>& failure) {
    auto self = weak.lock();
    if (!self) return;
    if (failure) {
      self->tried_.clear();
      self->triedWhat_ = theResponse;
      self->unreadable(*failure);
      return;
    }
    // hasPromise_ is looked at when the answer arrives, since closeManifest may have run while the
    // picker was open.
    if (!path.empty() && self->hasPromise_) self->ReadResponse(path);
  });
}

// The job has its own copies of the readers, texts and path, and touches the View only in the
// action it returns. An earlier manifest stays open until that action runs.
void View::ReadManifest(const std::string& path) {
  std::weak_ptr<View> weak = weak_from_this();
  Readers read = read_;
  i18n::Catalogue text = text_;
  startReading(path, theManifest, [weak, read, text, path]() -> background::Action {
    auto got = openManifest(read, text, path);
    if (!got) {
      return [weak, failure = got.error()] {
        if (auto self = weak.lock()) {
          // closeManifest goes first: its Draw sets footShown_ to false, and unreadable then sets
          // it to true.
          self->closeManifest();
          self->unreadable(failure);
        }
      };
    }
    // Behind a shared_ptr the action can be copied without copying the model, and the model can
    // still be moved out although the lambda's captures are const.
    auto opened = std::make_shared<openedManifest>(std::move(*got));
    return [weak, opened, path] {
      if (auto self = weak.lock()) self->showManifest(opened->kept, std::move(opened->model), path);
    };
  });
}

// Compares a response with the open manifest without touching the model while the job runs: the
// job judges a copy of the rows and hands back a Judgment, which Apply takes into screen_. The
// value of opened_ noted here must still hold by then, since another manifest would have other
// rows.
void View::ReadResponse(const std::string& path) {
  std::weak_ptr<View> weak = weak_from_this();
  Readers read = read_;
  i18n::Catalogue text = text_;
  std::shared_ptr<const Kept> promised = promised_;
  // An empty Kept lets the job use promised without a null check when no manifest is open.
  if (!promised) promised = std::make_shared<const Kept>();
  // The entries of the open model, which nothing changes: the comparison's
  // answers for them are worked out here and taken into the model in place.
  Screen base;
  base.Rows = screen_->Rows;
  int64_t opened = opened_;
  auto job = [weak, read, text, path, promised, base = std::move(base), opened]() -> background::Action {
    // The rows are fed as they are read into a copy of the manifest's store;
    // where that reading gives nothing, the whole record is read and
    // compared, and its failure, if any, told.
    verify::Streamed comparing = promised->Comparing;
    int64_t answered = 0;
    std::optional<ResponseOutline> outline;
    if (read.ResponseEach) {
      outline = read.ResponseEach(path, [&](const response::Row& row) {
        // Counted before Add, so a row for which Add returns false is counted too.
        ++answered;
        return comparing.Add(row);
      });
    }
    // Stays empty when the reader gave no outline or Done gave no report; both lead to the whole
    // read below.
    std::optional<verify::Report> streamed;
    if (outline) streamed = comparing.Done(outline->SpecVersion, outline->HasRowsTotal);
    auto judged = std::make_shared<Judgment>();
    std::optional<fault::Error> failure;
    if (streamed) {
      *judged = Judge(text, base, *streamed, Answering{[&comparing](std::string_view entity, int64_t row) {
                        return comparing.Answered(entity, row);
                      }});
    } else {
      auto got = read.Response(path);
      if (!got) {
        return [weak, failure = got.error()] {
          if (auto self = weak.lock()) self->unreadable(failure);
        };
      }
      // Replaces the count a partial stream may have left, and must be taken before Compare is
      // given the record by move.
      answered = static_cast<int64_t>(got->Rows.size());
      auto report = promised->Comparing.Compare(std::move(*got));
      if (!report) {
        failure = report.error();
      } else {
        const verify::Report& r = *report;
        *judged = Judge(text, base, r, Answering{[&r](std::string_view entity, int64_t row) {
                          return r.Answered(entity, row);
                        }});
      }
    }
    return [weak, judged, failure, path, opened, answered] {
      auto self = weak.lock();
      if (!self || self->opened_ != opened) return;
      if (!failure && !Apply(*self->screen_, std::move(*judged))) return;
      self->showCompared(answered, failure, path);
    };
  };
  startReading(path, theResponse, std::move(job));
}

// Shows that a path is being read and hands the job to load_. Each call takes a new number from
// asked_, and an outcome with an older number is dropped: if reads 1 and 2 overlap, only 2 reaches
// the screen, whichever ends first.
void View::startReading(const std::string& path, document what, background::Reading job) {
  ++asked_;
  int64_t number = asked_;
  reading_ = path;
  readingWhat_ = what;
  tried_ = path;
  triedWhat_ = what;
  unread_.reset();
  // unread_ was just cleared, so the card that tells of it cannot stay.
  if (showing_ == cardUnread) showing_ = cardEntry;
  freeze();
  drawBand();
  drawDetail();
  tell(Band | Card);

  std::weak_ptr<View> weak = weak_from_this();
  if (!load_) return;
  load_(
      [weak, number, job = std::move(job)]() -> background::Action {
        // The job's own action is kept here and run by the wrapper below, after the number has
        // been checked.
        background::Action then = job();
        return [weak, number, then = std::move(then)] {
          auto self = weak.lock();
          if (!self || self->asked_ != number) return;
          // Cleared before the job's action runs, because drawBand shows the reading words for as
          // long as reading_ is set.
          self->reading_.clear();
          self->thaw();
          if (then) {
            then();
          } else {
            self->drawBand();
            self->drawDetail();
            self->tell(Band | Card);
          }
        };
      },
      [weak, number](const fault::Error& crash) -> background::Action {
        return [weak, number, crash] {
          auto self = weak.lock();
          if (!self || self->asked_ != number) return;
          self->reading_.clear();
          self->thaw();
          self->unreadable(crash);
        };
      });
}

// Keeps the failure and turns the card to it. tried_ and triedWhat_ must be set before the call,
// because drawBand takes the file name and the place of the failure from them.
void View::unreadable(fault::Error failure) {
  unread_ = std::move(failure);
  showing_ = cardUnread;
  if (Face) Face->DetailTop();
  drawBand();
  drawDetail();
  // Set by hand because a failure shows the foot even with no manifest open, where Draw would hide
  // it.
  footShown_ = true;
  tell(Band | Card | Foot);
}

// A manifest that failed to read leaves nothing of the one open before: its
// table, tally, filter and command line go with it, so nothing on the screen
// names a file the screen says is not open.
void View::closeManifest() {
  hasPromise_ = false;
  respondEnabled_ = false;
  promised_.reset();
  hasResponse_ = false;
  manifestPath_.clear();
  responsePath_.clear();
  answered_ = 0;
  // An empty Screen and not a null pointer, since relist and the draw methods use screen_ without
  // a check.
  screen_ = std::make_shared<Screen>();
  selected_ = 0;
  hasSelected_ = hasHighlight_ = tableFocused_ = false;
  entries_ = false;
  // Goes up here and in showManifest, where screen_ is replaced; a comparison changes the model in
  // place and leaves it alone.
  ++tableMade_;
  // Needs the new screen_ and hasResponse_: the list is built from the one, and the filters on
  // offer depend on the other.
  relist();
  Draw();
}

void View::freeze() {
  openEnabled_ = false;
  respondEnabled_ = false;
}

void View::thaw() {
  openEnabled_ = true;
  // Taken from hasPromise_ and not simply switched on, so a response cannot be chosen with no
  // manifest open.
  respondEnabled_ = hasPromise_;
}

// Makes a freshly read manifest the open one and forgets the response compared with the one
// before. Raising opened_ makes a comparison still under way for the old rows go unused.
void View::showManifest(std::shared_ptr<const Kept> manifest, Screen screen, const std::string& path) {
  ++opened_;
  promised_ = std::move(manifest);
  hasPromise_ = true;
  manifestPath_ = path;
  hasResponse_ = false;
  responsePath_.clear();
  answered_ = 0;
  screen_ = std::make_shared<Screen>(std::move(screen));
  // These cards may have been opened for the screen just replaced.
  if (showing_ == cardLimits || showing_ == cardUnanswered) showing_ = cardEntry;
  respondEnabled_ = true;
  selected_ = 0;
  hasSelected_ = hasHighlight_ = tableFocused_ = false;
  entries_ = false;
  ++tableMade_;
  relist();
  Draw();
}

void View::showCompared(int64_t answered, std::optional<fault::Error> failure, const std::string& path) {
  if (failure) {
    // A picker's failure may have changed both of these while the read ran, so they are set again
    // for this path.
    tried_ = path;
    triedWhat_ = theResponse;
    unreadable(std::move(*failure));
    return;
  }
  hasResponse_ = true;
  responsePath_ = path;
  answered_ = answered;
  // The format card's button leaves the band once a response is compared:
  // the card goes with it, so no card stays that nothing on screen closes.
  if ((showing_ == cardLimits && screen_->Limits.empty()) || (showing_ == cardUnanswered && screen_->NeverAnswered == 0) ||
      showing_ == cardFormat) {
    showing_ = cardEntry;
  }
  // The old list is copied before relist replaces it, because refit compares the two. A comparison
  // can move rows even with the filter unchanged, for example under ShowProblemsFirst.
  listing before = list_;
  relist();
  refit(before);
  Draw();
}

// ---- The card state ---------------------------------------------------------------

void View::show(cardShows card) {
  showing_ = card;
  if (entries_ && Face) Face->Unselect();
  if (Face) Face->DetailTop();
  drawDetail();
  tell(Card);
}

void View::showEntry() {
  showing_ = cardEntry;
  if (entries_ && hasSelected_) {
    // -1 when the filter hides the selected entry; the card then turns to the entry with no cell
    // selected.
    int p = list_.position(selected_);
    if (p >= 0) {
      // The column is kept only if the highlight is on the entry's present row; otherwise the
      // first column is taken.
      int column = (hasHighlight_ && highlight_.first == p) ? highlight_.second : 0;
      if (Face) Face->SelectCell(p, column);
      choose(p, column);
    }
  }
  if (Face) Face->DetailTop();
  // choose returns early when the cell has not changed, since showing_ is already cardEntry, so
  // the card has to be drawn here.
  drawDetail();
  tell(Card);
}

// Asking for the card already in view goes back to the entry.
void View::Toggle(cardShows card) {
  if (showing_ == card) {
    showEntry();
  } else {
    show(card);
  }
}

// ---- Choosing an entry --------------------------------------------------------------

void View::Selected(int position, int column) { choose(position, column); }

// Unlike Selected, this moves the table's own selection as well.
void View::Highlighted(int position, int column) {
  if (Face) Face->SelectCell(position, column);
  choose(position, column);
}

void View::TableFocus(bool has) { tableFocused_ = has; }

// Takes a position in the filtered list, not an index into Rows; entry turns the one into the
// other. A position outside the list changes nothing.
void View::choose(int position, int column) {
  if (position < 0 || position >= list_.rows()) return;
  int e = list_.entry(position);
  std::pair<int, int> cell{position, column};
  // A repeat of the current cell ends here, unless another card is in view: then readOut must
  // bring the entry's card back.
  if (hasHighlight_ && highlight_ == cell && hasSelected_ && selected_ == e && showing_ == cardEntry) return;
  std::pair<int, int> old = highlight_;
  bool had = hasHighlight_;
  highlight_ = cell;
  hasHighlight_ = true;
  if (Face) {
    // Emphasised answers from highlight_, so the cell left and the cell entered are both redrawn,
    // and only after highlight_ has changed.
    if (had && old != cell) Face->RedrawCell(old.first, old.second);
    Face->RedrawCell(cell.first, cell.second);
  }
  readOut(e);
}

// entry is an index into Rows. The card goes to its top only when it comes from another kind of
// card, not when one entry follows another.
void View::readOut(int entry) {
  if (entry < 0 || entry >= static_cast<int>(screen_->Rows.size())) return;
  if (showing_ != cardEntry) {
    showing_ = cardEntry;
    if (Face) Face->DetailTop();
  }
  selected_ = entry;
  hasSelected_ = true;
  drawDetail();
  tell(Card);
}

Line View::Cell(int position, int column) const { return CellLine(*screen_, list_, position, column); }

bool View::Emphasised(int position, int column) const {
  return tableFocused_ && hasHighlight_ && highlight_ == std::pair<int, int>{position, column};
}

// ---- The filter -------------------------------------------------------------------

std::vector<Show> Offered(bool hasResponse) {
  // relist and ShowOnly both hold chosen_ to this list, so the two filters left out below cannot
  // be in force without a response.
  if (hasResponse) return {ShowAll, ShowProblemsFirst, ShowDisagree, ShowNotSettled, ShowNotApplied};
  return {ShowAll, ShowProblemsFirst, ShowNotApplied};
}

// The counts come from all rows of the model, not from the list in view: three disagreeing rows
// give a label ending in " (3)". FilterPicked finds a filter by this text, so the offered labels
// must differ from one another.
std::string ShowLabel(const i18n::Catalogue& text, const Screen& screen, Show show) {
  switch (show) {
    case ShowAll:
      return text.T("manifest.filter.all");
    case ShowProblemsFirst:
      return text.T("manifest.filter.problems-first");
    case ShowDisagree:
      return text.T("manifest.filter.disagree") + " (" + std::to_string(screen.Counted(Disagrees)) + ")";
    case ShowNotSettled:
      return text.T("manifest.filter.not-settled") + " (" + std::to_string(screen.Counted(NotSettled)) + ")";
    case ShowNotApplied:
      return text.T("manifest.filter.not-applied") + " (" + std::to_string(screen.Counted(NotApplied)) + ")";
  }
  return text.T("manifest.filter.all");
}

void View::relist() {
  auto offered = Offered(hasResponse_);
  // A filter no longer on offer falls back to ShowAll, for example ShowDisagree after another
  // manifest is opened.
  if (std::find(offered.begin(), offered.end(), chosen_) == offered.end()) chosen_ = ShowAll;
  list_ = listed(chosen_, *screen_);
}

// A filter already chosen or not on offer changes nothing and tells nothing. The old list is kept
// until refit has carried the selection over to the new one.
void View::ShowOnly(Show show) {
  if (!hasPromise_ || show == chosen_) return;
  auto offered = Offered(hasResponse_);
  if (std::find(offered.begin(), offered.end(), show) == offered.end()) return;
  listing before = list_;
  chosen_ = show;
  list_ = listed(chosen_, *screen_);
  refit(before);
  drawFilter();
  drawEntries();
  drawDetail();
  tell(Filter | Entries | Card);
}

// picked must be a label as ShowLabel gives it now; one with an outdated count matches nothing and
// is ignored.
void View::FilterPicked(const std::string& picked) {
  for (Show s : Offered(hasResponse_)) {
    if (ShowLabel(text_, *screen_, s) == picked) {
      ShowOnly(s);
      return;
    }
  }
}

// Carries the selection from the old list to list_ by entry, not by position. If entry 5 was at
// position 5 under ShowAll and is the first to disagree, ShowDisagree moves the highlight to
// position 0. If the entry is no longer listed, the highlight goes but selected_ stays, so a later
// filter that lists it finds it again.
void View::refit(const listing& before) {
  if (!entries_) return;
  if (list_.same(before)) return;
  if (Face) Face->Unselect();
  int p = hasSelected_ ? list_.position(selected_) : -1;
  if (p >= 0) {
    int column = hasHighlight_ ? highlight_.second : 0;
    // Set before the table is refreshed, so Emphasised already answers for the new position.
    highlight_ = {p, column};
    hasHighlight_ = true;
    if (Face) Face->RefreshTable();
    // With another card in view the table only scrolls, because choose would turn that card back
    // to the entry.
    if (showing_ != cardEntry) {
      if (Face) Face->ScrollToCell(p, column);
    } else {
      if (Face) {
        Face->SelectCell(p, column);
        Face->ScrollToCell(p, column);
      }
      choose(p, column);
    }
    return;
  }
  hasHighlight_ = false;
  if (Face) {
    Face->RefreshTable();
    Face->ScrollTableTop();
  }
}

std::string View::FilterChosen() const { return ShowLabel(text_, *screen_, chosen_); }

void View::drawFilter() {
  filterLabels_.clear();
  if (!hasPromise_) return;
  for (Show s : Offered(hasResponse_)) filterLabels_.push_back(ShowLabel(text_, *screen_, s));
}

// drawEntries asks for Area::NothingListed only when there are rows and none is listed. ShowAll
// lists them all, so it needs no words of its own and first stays empty.
std::vector<std::string> View::NothingListed() const {
  std::string first;
  switch (chosen_) {
    case ShowDisagree:
      first = text_.T("manifest.filter.none.disagree");
      break;
    case ShowNotSettled:
      first = text_.T("manifest.filter.none.not-settled");
      break;
    case ShowNotApplied:
      first = text_.T("manifest.filter.none.not-applied");
      break;
    default:
      break;
  }
  return {first, text_.T("manifest.filter.none.after")};
}

// ---- Drawing ---------------------------------------------------------------------

void View::Draw() {
  // The parts are rebuilt from members that must be settled by now: drawEntries reads list_, so
  // relist has to come before Draw when the rows or the filter change. Changed is called once,
  // after all parts are ready.
  drawBand();
  drawTally();
  drawFilter();
  drawEntries();
  drawDetail();
  drawCommand();
  footShown_ = hasPromise_;
  tell(Band | TallyOf | Filter | Entries | Card | CommandOf | Foot);
}

// Whether the path at that place is the whole path, not the start of a
// longer name (its working copy, say).
bool wholePath(std::string_view words, size_t at, size_t length) {
  const size_t end = at + length;
  if (end == words.size()) return true;
  const char next = words[end];
  if (next == ' ' || next == ':' || next == ',' || next == ';') return true;
  // A full stop ends the path only before a space or at the end of the words: with the path
  // "a.json", "a.json. Then" counts and "a.json.bak" does not.
  return next == '.' && (end + 1 == words.size() || words[end + 1] == ' ');
}

// Takes the path out of a failure's words, as failureFact gives the file name beside them. With
// the path "/a/m.json", "/a/m.json is empty" becomes "it is empty", and "cannot open /a/m.json: no
// entry" becomes "cannot open: no entry".
std::string FailureWords(std::string_view says, std::string_view path) {
  std::string words = oneLine(says);
  // An empty path is found at every place, so the loop below would never end.
  if (path.empty()) return words;
  if (words.starts_with(path) && words.size() > path.size() && words[path.size()] == ' ') {
    words.replace(0, path.size(), "it");
  }
  for (size_t at = words.find(path); at != std::string::npos; at = words.find(path, at)) {
    if (!wholePath(words, at, path.size())) {
      at += path.size();
      continue;
    }
    // The space before the path goes with it, so no double space or space before a colon is left
    // behind.
    const size_t from = at > 0 && words[at - 1] == ' ' ? at - 1 : at;
    words.erase(from, at + path.size() - from);
    at = from;
  }
  return words;
}

Facts View::failureFact() const {
  Facts f;
  f.Form = Facts::Failure;
  // Named after the path last tried; manifestPath_ and responsePath_ are set only once a file has
  // opened or been compared.
  f.File = FileName(tried_);
  f.Words = text_.T("manifest.facts.unreadable") + ": " +
            (unread_ ? FailureWords(fault::Says(*unread_), tried_) : std::string());
  f.Ink = kDanger;
  return f;
}

// Each of the two facts takes the first state that fits: a read under way, a failure, the open
// file, then a hint. A response that fails to read therefore hides the facts of the one compared
// before it until another read clears unread_.
void View::drawBand() {
  Facts m;
  if (!reading_.empty() && readingWhat_ == theManifest) {
    m = Fact(Facts::Named, FileName(reading_), text_.T("manifest.facts.reading"), kSecondary);
  } else if (unread_ && triedWhat_ == theManifest) {
    m = failureFact();
  } else if (hasPromise_) {
    const auto& run = Promised().Run;
    std::string words = text_.Counted(Promised().Requested, "manifest.facts.entry", "manifest.facts.entries") +
                        " · " + text_.T("manifest.facts.seed") + " " + run.Seed + " · " + run.Locale;
    m = Fact(Facts::Named, FileName(manifestPath_), words, kSecondary);
  } else {
    m = Fact(Facts::Short, "", text_.T("manifest.empty"), "");
  }

  Facts r;
  if (!reading_.empty() && readingWhat_ == theResponse) {
    r = Fact(Facts::Named, FileName(reading_), text_.T("manifest.facts.reading"), kSecondary);
  } else if (unread_ && triedWhat_ == theResponse) {
    r = failureFact();
    r.FormatButton = true;
  } else if (hasPromise_ && hasResponse_) {
    // answered_ counts rows read from the response, while RowsTotal is what the manifest's run
    // states, so the two numbers come from different files.
    std::string words = std::to_string(answered_) + " " + text_.T("manifest.facts.of") + " " +
                        std::to_string(Promised().Run.RowsTotal) + " " + text_.T("manifest.facts.answered");
    r = Fact(Facts::Named, FileName(responsePath_), words, kSecondary);
    // Rows never answered outrank agreement; when neither holds, the fact carries no verdict.
    if (screen_->NeverAnswered > 0) {
      r.VerdictIcon = "circle-alert";
      r.VerdictWords = std::to_string(screen_->NeverAnswered) + " " + text_.T("manifest.facts.never-answered");
      r.VerdictInk = kDanger;
    } else if (screen_->Agreed) {
      r.VerdictIcon = "check";
      r.VerdictWords = text_.T("manifest.facts.agreed");
      r.VerdictInk = kSuccess;
    }
  } else if (hasPromise_) {
    r = Fact(Facts::Short, "", text_.T("manifest.format.about"), "");
    r.FormatButton = true;
  } else {
    r = Fact(Facts::Short, "", text_.T("manifest.response.wait"), "");
  }
  manifestFacts_ = std::move(m);
  responseFacts_ = std::move(r);
}

Tally Tallied(const i18n::Catalogue& text, bool hasPromise, bool hasResponse, const manifest::Manifest& promised,
              const Screen& screen) {
  return Tallied(text, hasPromise, hasResponse, promised.Requested(), promised.Applied(), screen);
}

// Without a manifest there is only the legend; without a response the counts come from the
// manifest; after a comparison they come from the screen.
Tally Tallied(const i18n::Catalogue& text, bool hasPromise, bool hasResponse, int64_t ordered, int64_t applied,
              const Screen& screen) {
  Tally t;
  if (!hasPromise) {
    t.Legend = text.T("manifest.legend.mark");
    return t;
  }
  // A lit count takes its ink only above zero. With 10 ordered and 8 applied, the third piece is 2
  // in kWarning; with 10 applied it is 0 in kSecondary.
  auto piece = [&](int64_t n, const char* key, bool lit, const char* ink) {
    t.Parts.push_back({std::to_string(n) + " " + text.T(key), lit && n > 0 ? ink : kSecondary});
  };
  if (!hasResponse) {
    piece(ordered, "manifest.tally.ordered", false, kSecondary);
    piece(applied, "manifest.tally.applied", false, kSecondary);
    piece(ordered - applied, "manifest.tally.not-applied", true, kWarning);
    return t;
  }
  t.Parts.push_back({std::to_string(screen.Compared) + " " + text.T("manifest.facts.of") + " " +
                         std::to_string(screen.Rows.size()) + " " + text.T("manifest.tally.compared"),
                     kSecondary});
  piece(screen.Disagreed, "manifest.tally.disagree", true, kDanger);
  piece(static_cast<int64_t>(screen.Unsettled.size()), "manifest.tally.not-settled", true, kWarning);
  return t;
}

void View::drawTally() {
  tally_ = Tallied(text_, hasPromise_, hasResponse_, Promised().Requested, Promised().Applied, *screen_);
}

void View::drawEntries() {
  if (hasPromise_) {
    // show, showEntry and refit leave the table alone while entries_ is false.
    entries_ = true;
    // A manifest without rows still gets the table; NothingListed is for a filter that hides every
    // row there is.
    area_ = (!screen_->Rows.empty() && list_.rows() == 0) ? Area::NothingListed : Area::Table;
  } else {
    entries_ = false;
    area_ = Area::Guide;
  }
}

// A column's place in this list is the number HeaderText looks up, and Cell takes the same
// numbering, so moving a column here alone would part the headers from their cells.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = {
      {"manifest.column.mutator", "manifest.wait.mutator"},
      {"manifest.column.place", "manifest.wait.place"},
      {"manifest.column.expect", "manifest.wait.expect"},
      {"manifest.column.status", "manifest.wait.status"},
  };
  return columns;
}

std::string View::HeaderText(int column) const {
  if (column < 0 || column >= static_cast<int>(Columns().size())) return "";
  return text_.T(Columns()[static_cast<size_t>(column)].Name);
}

// The position is checked against the list and the index against the rows, so a list made for a
// larger model gives an empty Line and does not read past Rows.
Line CellLine(const Screen& screen, const listing& list, int position, int column) {
  if (position < 0 || position >= list.rows()) return {};
  int e = list.entry(position);
  if (e < 0 || e >= static_cast<int>(screen.Rows.size())) return {};
  return screen.Rows.Cell(static_cast<size_t>(e), column);
}

// ---- The command band ------------------------------------------------------------

std::string VerifyLine(const i18n::Catalogue& text, const std::string& manifestPath, const std::string& responsePath,
                       bool hasResponse) {
  commandline::Line line("verify");
  line.Argument(manifestPath.empty() ? std::string("expectation-manifest.json") : manifestPath);
  // Until a response is compared the second argument is only a text in its place, which is why
  // drawCommand allows copying just with a real response path.
  line.Argument(hasResponse && !responsePath.empty() ? responsePath : text.T("manifest.command.response"));
  return line.String();
}

void View::drawCommand() {
  Command c;
  if (hasPromise_) {
    c.Shown = true;
    c.Line = VerifyLine(text_, manifestPath_, responsePath_, hasResponse_);
    c.Copy = hasResponse_ && !responsePath_.empty();
    c.Note = !c.Copy;
  }
  command_ = std::move(c);
}

void View::CopyCommand() {
  // Copy is checked here as well, so a call made while the line has no response path puts nothing
  // on the clipboard and confirms nothing.
  if (!clipboard_ || command_.Line.empty() || !hasResponse_ || !command_.Copy) return;
  clipboard_->SetContent(command_.Line);
  if (Face) Face->ConfirmCopy();
}

}  // namespace vesk::manifestview
