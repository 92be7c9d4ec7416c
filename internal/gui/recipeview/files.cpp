// The recipe screen's file: Open, Save, Save as, a dropped file, the status
// line and the two questions (keep unsaved text, replace a file changed on
// disk). Reads go through the newest-wins queue; saves are held with the
// window's closing. Everything here runs on the drawing thread; the tasks get
// copies of what they need.
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::recipeview {

namespace {

// Paths are UTF-8 text; a path made from a narrow string on Windows reads
// it in the ANSI code page instead.
std::filesystem::path pathOf(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Goes through UTF-8 for the same reason as pathOf, so that a path survives the way there and back
// unchanged.
std::string textOf(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

std::string lastElement(const std::string& path) { return textOf(pathOf(path).filename()); }

// Whether the file can still be looked at; one that cannot is treated as
// changed, so a save never replaces it unasked.
bool examinable(const std::string& path) {
  // Called from the save task. The error_code overload reports a failure through ec where the
  // other one would throw.
  std::error_code ec;
  return std::filesystem::status(pathOf(path), ec).type() != std::filesystem::file_type::none && !ec;
}

// Puts a function that does nothing in place of an empty callback, so the code below can call done
// without testing it. A callback that is set passes through as it is.
View::Done once(View::Done done) {
  if (done) return done;
  return [](bool) {};
}

}  // namespace

// The View must already be owned by a shared_ptr, or weak_from_this gives an empty pointer and the
// buttons do nothing. The callbacks hold it weakly because the View owns the buttons, and a strong
// pointer would keep both alive for good.
void View::buildFile() {
  std::weak_ptr<View> weak = weak_from_this();
  openFile_ = parts::NewButton(text_.T("recipe.file.open"), [weak] {
    if (auto s = weak.lock()) s->chooseToOpen();
  });
  saveFile_ = parts::NewButton(text_.T("recipe.file.save"), [weak] {
    if (auto s = weak.lock()) s->Save();
  });
  saveFileAs_ = parts::NewButton(text_.T("recipe.file.save-as"), [weak] {
    if (auto s = weak.lock()) s->chooseToSave();
  });
  fileName_ = paint::Cut("");
  files_.emplace(background::NewLatest(work_.Read));
  if (work_.AskFirst) {
    work_.AskFirst([weak](background::Action goOn, background::Action stay) {
      auto s = weak.lock();
      if (!s) {
        // With the screen gone there is no text left to keep, so whoever asked may go on.
        if (goOn) goOn();
        return;
      }
      s->keepFirst(std::move(goOn), std::move(stay));
    });
  }
}

// Needs buildFile to have run, since the buttons and the status line placed here are made there.
toolkit::Object View::fileHeading(toolkit::Object step) {
  auto buttons = paint::Row("related", {openFile_, saveFile_, saveFileAs_});
  auto top = paint::TrailOrUnder("tight", paint::Middle(std::move(step)), buttons);
  const float lead = 22 + theme::StepOf("tight") - theme::StepOf("hairline");
  return toolkit::NewVBox({top, paint::Lead(paint::Space(lead, 0), fileName_)});
}

// Compares whole texts and keeps no flag, so an edit undone by hand counts as saved again. During
// a save the text being written counts as saved too, but anything typed after the save began does
// not.
bool View::unsaved() const {
  const std::string now = editor_->Text();
  if (saving_ && now == savingText_) return false;
  return now != kept_.Text;
}

// The order of the tests decides which state shows: a read under way hides a save, and both hide
// the kept file's own state. An empty editor gives an empty line only while no file is kept; with
// one, it reads as a change.
std::string View::fileSays() const {
  if (!opening_.empty()) return text_.T("recipe.file.opening") + " " + toolkit::Isolated(lastElement(opening_));
  if (saving_) return text_.T("recipe.file.saving");
  if (kept_.Path.empty()) return editor_->Text().empty() ? std::string() : text_.T("recipe.file.none");
  if (unsaved()) return lastElement(kept_.Path) + " (" + text_.T("recipe.file.changed") + ")";
  return lastElement(kept_.Path);
}

void View::drawFile() {
  if (fileName_) fileName_->SetText(fileSays());
}

// The folder the choosers start in, empty while no file is kept.
std::string View::besideTheFile() const {
  if (kept_.Path.empty()) return "";
  return textOf(pathOf(kept_.Path).parent_path());
}

void View::focusEditor() { editor_->Focus(); }

// The title is a catalogue key, looked up here, while the sentence arrives as finished text.
void View::ask(const std::string& title, const std::string& sentence, std::vector<parts::Reply> replies) {
  // The window is lent only while the question is shown, so the screen never
  // holds the window that holds it.
  askedTitle_ = text_.T(title);
  asking_.window = window_.lock();
  asking_.Ask(askedTitle_, sentence, replies);
  asking_.window.reset();
}

void View::tell(const std::string& title, const std::string& why) { ask(title, why, {{text_.T("toolkit.ok"), {}}}); }

// ---- Reading -------------------------------------------------------------------------

void View::read(const std::string& path, std::function<void(recipefile::Opened)> then) {
  // Set before the task is queued, so the status line names the file while the read waits. The
  // editor and kept_ are left alone until then runs, so a failed read changes neither.
  opening_ = path;
  drawFile();
  std::weak_ptr<View> weak = weak_from_this();
  files_->Ask(
      [weak, path, then](background::Stopper&) -> background::Action {
        // The result is shared with the action returned below. Captures are const in that lambda,
        // but what the pointer leads to is not, so the opened text can be moved out.
        auto got = std::make_shared<fault::Result<recipefile::Opened>>(recipefile::Read(path));
        return [weak, got, then] {
          auto s = weak.lock();
          if (!s) return;
          s->opening_.clear();
          s->drawFile();
          if (!*got) {
            s->tell("recipe.file.not-opened", prose::Told(got->error()));
            return;
          }
          then(std::move(**got));
        };
      },
      [weak](const fault::Error& failure) -> background::Action {
        // Handles a failure of the task itself; an error returned by recipefile::Read is told by
        // the action above. Both have to clear opening_, or the status line would go on saying
        // that the file is being opened.
        return [weak, failure] {
          auto s = weak.lock();
          if (!s) return;
          s->opening_.clear();
          s->drawFile();
          s->tell("recipe.file.not-opened", prose::Told(failure));
        };
      });
}

// Replaces text and file without a question, so unsaved text must have been dealt with before.
// kept_ changes ahead of the editor so that whatever the text change triggers already compares
// with the new file.
void View::Took(recipefile::Opened opened) {
  kept_ = std::move(opened);
  editor_->SetText(kept_.Text);
  drawFile();
  drawCommand();
  focusEditor();
}

// Does not ask about unsaved text; chooseToOpen does that before it shows the chooser.
void View::OpenFile(const std::string& path) {
  std::weak_ptr<View> weak = weak_from_this();
  read(path, [weak](recipefile::Opened opened) {
    if (auto s = weak.lock()) s->Took(std::move(opened));
  });
}

void View::Dropped(const std::vector<std::string>& paths) {
  // Only the first of several dropped files is read. The read comes before the keep question, so
  // nobody is asked to give up text for a file that turns out to be unreadable.
  if (paths.empty() || asking_.Open() || saving_) return;
  std::weak_ptr<View> weak = weak_from_this();
  read(paths.front(), [weak](recipefile::Opened opened) {
    auto s = weak.lock();
    if (!s) return;
    // Tested a second time because a question or a save may have begun while the read was waiting.
    // The drop is then given up.
    if (s->asking_.Open() || s->saving_) {
      s->drawFile();
      return;
    }
    auto taken = std::make_shared<recipefile::Opened>(std::move(opened));
    s->keepFirst(
        [weak, taken] {
          if (auto v = weak.lock()) v->Took(*taken);
        },
        [] {});
  });
}

void View::chooseToOpen() {
  if (asking_.Open()) return;
  std::weak_ptr<View> weak = weak_from_this();
  keepFirst(
      [weak] {
        auto s = weak.lock();
        if (!s) return;
        pick::Ask ask;
        ask.Kind = pick::Kind::File;
        ask.Title = s->text_.T("pick.recipe.title");
        ask.Sorts = {pick::Recipes(s->text_)};
        ask.In = s->besideTheFile();
        s->picker_->Pick(ask, [weak](const std::string& path, const std::optional<fault::Error>& failure) {
          auto v = weak.lock();
          if (!v) return;
          if (failure) {
            v->tell("recipe.file.not-opened", prose::Told(*failure));
            return;
          }
          // An empty path means that nothing was chosen.
          if (!path.empty()) v->OpenFile(path);
        });
      },
      [] {});
}

// ---- Saving --------------------------------------------------------------------------

void View::Save(Done done) {
  // done hears false whenever nothing was written, including when this save is refused because
  // another is running or a question is open. A kept file is saved with chosen false, which turns
  // on the check for changes on disk; without one the chooser asks for a place.
  done = once(std::move(done));
  if (saving_ || asking_.Open()) {
    done(false);
    return;
  }
  if (!kept_.Path.empty()) {
    saveInto(kept_.Path, false, std::move(done));
    return;
  }
  chooseToSave(std::move(done));
}

void View::chooseToSave(Done done) {
  done = once(std::move(done));
  if (saving_) {
    done(false);
    return;
  }
  pick::Ask ask;
  ask.Kind = pick::Kind::NewFile;
  ask.Title = text_.T("pick.save-as.title");
  ask.Sorts = {pick::Recipes(text_)};
  ask.In = besideTheFile();
  // The chooser proposes the kept file's own name, or the example name from the catalogue when
  // there is no file yet.
  ask.Name = kept_.Path.empty() ? text_.T("recipe.command.file") : lastElement(kept_.Path);
  std::weak_ptr<View> weak = weak_from_this();
  const bool opened =
      picker_->Pick(ask, [weak, done](const std::string& path, const std::optional<fault::Error>& failure) {
        auto s = weak.lock();
        if (!s) {
          done(false);
          return;
        }
        if (failure) {
          s->tell("recipe.file.not-saved", prose::Told(*failure));
          done(false);
          return;
        }
        if (path.empty()) {
          done(false);
          return;
        }
        // A path picked in the chooser is passed as chosen, so it is written without the
        // changed-on-disk question.
        s->saveInto(path, true, done);
      });
  // No chooser means no choice to wait for. Without this answer keepFirst would call neither goOn
  // nor stay.
  if (!opened) done(false);
}

void View::saveInto(const std::string& path, bool chosen, Done done) {
  done = once(std::move(done));
  // If the path cannot be made absolute it is used as it was given.
  std::error_code ec;
  const auto made = std::filesystem::absolute(pathOf(path), ec);
  const std::string absolute = ec ? path : textOf(made);
  // The stamp describes the file at kept_.Path, so it says something about the target only when
  // the two are the same.
  const bool samePlace = absolute == kept_.Path;
  const std::string text = editor_->Text();
  const recipefile::Form form = kept_.Form;
  const recipefile::Stamp stamp = kept_.Stamp;
  // Set before the task is queued, so that a second Save is refused from this moment. savingText_
  // is what unsaved() compares with meanwhile.
  saving_ = true;
  savingText_ = text;
  drawFile();
  // A save cannot be cut short: closing the window only waits for it, and a
  // generation run under way is left alone.
  background::Action letGo;
  // letGo ends the hold, and each action below has to call it, also when the View is gone, or the
  // window would go on waiting for this save.
  if (work_.Hold) letGo = work_.Hold([] {});
  std::weak_ptr<View> weak = weak_from_this();
  work_.Read(
      [weak, absolute, text, form, stamp, chosen, samePlace, letGo, done]() -> background::Action {
        // Looked at in the task, right before the write. A file that cannot be examined goes
        // straight to the question without comparing stamps.
        if (!chosen && samePlace && (!examinable(absolute) || recipefile::Changed(absolute, stamp))) {
          return [weak, absolute, letGo, done] {
            auto s = weak.lock();
            if (!s) {
              if (letGo) letGo();
              return;
            }
            // The save is over before the question is shown. The Replace answer starts a new one,
            // with a hold of its own.
            s->saved(letGo);
            s->askToReplace(absolute, done);
          };
        }
        auto written = std::make_shared<fault::Result<recipefile::Stamp>>(recipefile::Write(absolute, text, form));
        return [weak, absolute, text, form, written, letGo, done] {
          auto s = weak.lock();
          if (!s) {
            if (letGo) letGo();
            return;
          }
          s->saved(letGo);
          if (!*written) {
            s->tell("recipe.file.not-saved", prose::Told(written->error()));
            done(false);
            return;
          }
          // Keeps the text as it was when the save began, not as the editor has it now, so words
          // typed during the save still count as unsaved. The new stamp is what the next Save
          // compares the file with.
          s->kept_ = recipefile::Opened{absolute, text, form, **written};
          s->drawFile();
          s->drawCommand();
          done(true);
        };
      },
      [weak, letGo, done](const fault::Error& failure) -> background::Action {
        return [weak, letGo, done, failure] {
          auto s = weak.lock();
          if (!s) {
            if (letGo) letGo();
            return;
          }
          s->saved(letGo);
          s->tell("recipe.file.not-saved", prose::Told(failure));
          done(false);
        };
      });
}

// Ends a save whatever came of it. kept_ is still the old one here, which is why a successful save
// draws the status line again after replacing it.
void View::saved(const background::Action& letGo) {
  saving_ = false;
  savingText_.clear();
  if (letGo) letGo();
  drawFile();
}

// Replace passes chosen as true, so the second saveInto skips the disk check and does not ask the
// same thing again. Cancel leaves the old stamp in place, and the next Save finds the change once
// more.
void View::askToReplace(const std::string& path, Done done) {
  std::weak_ptr<View> weak = weak_from_this();
  ask("recipe.changed.title", toolkit::Isolated(lastElement(path)) + " " + text_.T("recipe.changed.on-disk"),
      {{text_.T("toolkit.cancel"), [done] { done(false); }},
       {text_.T("recipe.changed.replace"), [weak, path, done] {
          if (auto s = weak.lock()) {
            s->saveInto(path, true, done);
          } else {
            done(false);
          }
        }}});
}

// goOn runs at once when nothing is unsaved; otherwise the answer decides. Cancel runs stay,
// discarding runs goOn without touching the text, and saving runs goOn only after the file has
// been written.
void View::keepFirst(background::Action goOn, background::Action stay) {
  if (!goOn) goOn = [] {};
  if (!stay) stay = [] {};
  if (!unsaved()) {
    goOn();
    return;
  }
  const std::string body = kept_.Path.empty() ? text_.T("recipe.keep.untitled")
                                              : toolkit::Isolated(lastElement(kept_.Path)) + " " + text_.T("recipe.keep.changed");
  std::weak_ptr<View> weak = weak_from_this();
  ask("recipe.keep.title", body,
      {{text_.T("toolkit.cancel"), stay},
       {text_.T("recipe.keep.discard"), goOn},
       {text_.T("recipe.file.save"), [weak, goOn, stay] {
          auto s = weak.lock();
          if (!s) {
            stay();
            return;
          }
          // This save may itself lead to the chooser or to the replace question. Cancelling either
          // one, like a failed write, arrives here as false and ends in stay.
          s->Save([goOn, stay](bool written) {
            if (written) {
              goOn();
            } else {
              stay();
            }
          });
        }}});
}

}  // namespace vesk::recipeview
