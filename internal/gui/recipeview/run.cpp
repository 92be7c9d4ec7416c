// The generation run of the recipe screen: when it may start, what the write
// is handed, the card while it runs and after it ended.
#include <utility>

#include "internal/adapter/store/store.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::recipeview {

// Start leaves quietly when this is false. The order matters: answer_ is dereferenced only after
// checked_ has held, so the stage and check tests must stay in front of it.
bool View::canRun() const {
  // A crashed check judged nothing: its empty answer is no report to run on.
  return !busy(stage_) && !checking_ && checked_ && !crashed_ && answer_->Report.Usable() && !answer_->Refused &&
         folderKnown();
}

// With "out" typed, this holds once a home folder or a recipe path is known. An empty field fails
// whatever else is known.
bool View::folderKnown() const {
  const std::string typed = typedFolder();
  if (typed.empty()) return false;
  // With no home folder known and no recipe file to stand beside, a relative
  // folder would be taken against whatever folder the program started in.
  return store::Rooted(typed) || !home_.empty() || !kept_.Path.empty();
}

// Gathers what the write gets besides the recipe text. The folder is tested again here, so a
// caller that skipped canRun gets a Config error instead of settings.
fault::Result<produce::Settings> View::runSettings() const {
  produce::Settings s;
  if (!folderKnown()) return fault::Fail(fault::New(fault::Kind::Config, text_.T("recipe.need-directory")));
  s.Into = into();
  s.Replace = replace_->Checked;
  s.Manifest = form_;
  return s;
}

// Covers the inputs a run reads its settings from. The generate and stop buttons are switched
// through keys_ instead.
void View::setControls(bool usable) {
  if (usable) {
    out_->Enable();
    choose_->Enable();
    replace_->Enable();
    manifest_->Enable();
  } else {
    out_->Disable();
    choose_->Disable();
    replace_->Disable();
    manifest_->Disable();
  }
}

void View::Start() {
  if (!canRun()) return;
  auto settings = runSettings();
  // No job has been handed out yet, so finished will not be called. This branch must therefore set
  // the failed state and draw by itself.
  if (!settings) {
    openFolder_->Forget();
    written_ = {};
    failed_ = settings.error();
    ranInto_.clear();
    stage_ = stageFailed;
    draw();
    return;
  }
  std::string recipe = editor_->Text();
  ranInto_ = settings->Into;
  openFolder_->Forget();
  halt_ = background::NewStopper();
  progress_ = damageparts::NewProgress(text_, answer_->Sample.Total);
  // finished calls looking_ to end the following, so without a timer an empty action takes its
  // place.
  looking_ = work_.Every ? progress_->Follow(work_.Every, halt_) : background::Action([] {});
  if (!looking_) looking_ = [] {};
  stage_ = stageRunning;
  setControls(false);
  draw();
  keys_->Begin(stop_, {generate_});
  std::weak_ptr<View> weak = weak_from_this();
  // The hold is taken before Produce, so letGo_ is already set when finished looks for it.
  if (work_.Hold) {
    letGo_ = work_.Hold([weak] {
      if (auto s = weak.lock()) s->Stop();
    });
  }
  // The job captures copies and not the view, so it can outlive the view, and the stopper stays
  // alive after finished resets halt_.
  auto write = write_;
  auto halt = halt_;
  work_.Produce(
      [write, recipe = std::move(recipe), settings = *settings, halt]() { return write(recipe, settings, *halt); },
      [weak](fault::Result<produce::Written> result) {
        if (auto s = weak.lock()) s->finished(std::move(result));
      });
}

// Only asks the write to stop. The stage stays at stopping until finished brings the result, and a
// second call does nothing.
void View::Stop() {
  if (stage_ != stageRunning || !halt_) return;
  halt_->Stop();
  stage_ = stageStopping;
  draw();
}

// The result decides the closing stage, not the stop request: a write that succeeds after Stop was
// pressed still ends as written.
void View::finished(fault::Result<produce::Written> result) {
  // The following ends before the progress it reports to is dropped.
  if (looking_) looking_();
  looking_ = nullptr;
  progress_.reset();
  halt_.reset();
  if (result) {
    written_ = std::move(*result);
    failed_.reset();
    stage_ = stageWritten;
    openFolder_->Wrote();
  } else {
    written_ = {};
    failed_ = result.error();
    // A stopped write comes back as an error too, and is sorted out here so that it isn't shown as
    // a failure.
    if (fault::Is(*failed_, background::ErrStopped)) {
      stage_ = stageStopped;
      openFolder_->Forget();
    } else {
      stage_ = stageFailed;
      std::weak_ptr<View> weak = weak_from_this();
      openFolder_->Failed([weak] {
        if (auto s = weak.lock()) s->draw();
      });
    }
  }
  setControls(true);
  draw();
  keys_->End(generate_, {stop_});
  // Emptied before the call, so the release runs once even if it leads back into this view.
  auto letGo = std::move(letGo_);
  letGo_ = nullptr;
  if (letGo) letGo();
}

Blocks View::runningContent() const {
  Blocks inner{paragraph(text_.T(stage_ == stageStopping ? "recipe.stopping" : "recipe.writing"))};
  if (progress_) inner.push_back(of(Block::Kind::Progress));
  return {marked("info", "text.accent", column("tight", std::move(inner)))};
}

Blocks View::outcome() const {
  if (stage_ == stageWritten) {
    // Names ranInto_, the folder fixed at the start, because the field can be edited again once
    // the run has ended.
    Blocks out{told("check", "state.success", text_.T("recipe.result.written")),
               paragraph(toolkit::IsolatedList(written_.Files) + " " + text_.T("recipe.in") + " " + toolkit::Isolated(ranInto_)), of(Block::Kind::Opener),
               fact(text_, "recipe.result.rows", std::to_string(written_.Rows))};
    if (written_.Damaged) {
      Block counts = of(Block::Kind::Counts);
      counts.lines = damageparts::Counts(text_, written_.Counts, written_.Oversized, {"recipe.result.none"});
      out.push_back(std::move(counts));
    } else if (!form_.empty()) {
      out.push_back(formUnused());
    }
    return out;
  }
  if (stage_ == stageStopped) return {marked("info", "text.accent", paragraph(text_.T("recipe.run-stopped")))};
  Blocks out;
  // Failure gets the label of the replace option along with the error, for use in its wording.
  if (failed_) {
    out.push_back(marked("triangle-alert", "state.warning",
                         paragraph(inTheWay_->Failure(*failed_, text_.T("recipe.replace")))));
  }
  out.push_back(paragraph(text_.T("recipe.run-failed")));
  if (openFolder_->Shown()) out.push_back(of(Block::Kind::Opener));
  return out;
}

void View::chooseDirectory() {
  if (busy(stage_)) return;
  pick::Ask ask;
  ask.Kind = pick::Kind::Folder;
  ask.Title = text_.T("pick.out.title");
  ask.In = typedFolder();
  std::weak_ptr<View> weak = weak_from_this();
  picker_->Pick(std::move(ask), [weak](const std::string& path, const std::optional<fault::Error>& failure) {
    auto s = weak.lock();
    // A failure or an empty path leaves the typed folder as it was.
    if (!s || failure || path.empty()) return;
    s->out_->SetText(path);
  });
}

}  // namespace vesk::recipeview
