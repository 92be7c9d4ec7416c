/*
 * Turns a licence report, a version set and an optional settings store into the texts and lists of
 * the About screen, and carries out its two saves. A Presenter builds a Saving and hands it to its
 * Saver; the one made by SaveThrough asks a picker for a path, then passes path and bytes to
 * write, directly or inside a task of read, and sends failures to one callback. WindowSaver ties
 * this to a real window, which it holds weakly. The callbacks run after the call that made them
 * has returned, so they own copies of what they use.
 */
#include "internal/gui/about/about.h"

#include <utility>

#include "internal/adapter/store/store.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/toolkit/dialog.h"

namespace vesk::about {

pick::Sort Markdown(const i18n::Catalogue& text) { return {text.T("pick.sort.markdown"), {"*.md"}}; }

license::Report Report() { return license::WindowReport(); }

Saver SaveThrough(std::shared_ptr<pick::Picker> picker, Write write, Failed failed, background::Read read) {
  return [picker = std::move(picker), write = std::move(write), failed = std::move(failed),
          read = std::move(read)](const Saving& s) {
    // A null picker makes a saver that does nothing, not an empty std::function, so a Presenter
    // holding it still answers true to CanSaveReport.
    if (!picker) return;
    pick::Ask ask{pick::Kind::NewFile, s.Title, {s.Sort}, "", s.Name};
    // The bytes are copied because the Saving is only borrowed for this call, while the answer may
    // come later. write, failed and read are copied too, not moved out, since the same saver
    // serves every further press.
    picker->Pick(std::move(ask), [bytes = s.Bytes, write, failed, read](const std::string& path,
                                                                        const std::optional<fault::Error>& failure) {
      const auto fail = [failed](const fault::Error& e) {
        // Calling an empty std::function throws, so a saver made without a failure callback drops
        // its failures here.
        if (failed) failed(e);
      };
      // The failure is looked at before the path: an empty path alone means a choice given up and
      // is silent, but together with a failure it must still be told.
      if (failure) {
        fail(*failure);
        return;
      }
      if (path.empty()) return;  // given up
      if (!read) {
        if (auto ok = write(path, bytes); !ok) fail(ok.error());
        return;
      }
      read(
          [path, bytes, write, fail]() -> background::Action {
            // This runs as read's task, so a failure is not shown here but handed back as an
            // action that shows it. An empty action means the write went well and there is nothing
            // to say.
            auto ok = write(path, bytes);
            if (ok) return {};
            return [fail, e = ok.error()] { fail(e); };
          },
          [fail](const fault::Error& e) -> background::Action { return [fail, e] { fail(e); }; });
    });
  };
}

namespace {

// The window's picker, holding the window weakly: the saver lives in the
// window's content, and a picker made once would keep the window alive. A
// picker of the window is made for each choice; this one keeps the one open
// choice at a time.
class WeakPicker final : public pick::Picker {
 public:
  WeakPicker(i18n::Catalogue text, std::weak_ptr<toolkit::AppWindow> window)
      : text_(std::move(text)), window_(std::move(window)), asking_(std::make_shared<bool>(false)) {}

  bool Pick(pick::Ask ask, pick::Answer answered) override {
    // One choice at a time: a second ask returns false and leaves the open one waiting, and its
    // answer callback is never called.
    if (*asking_) return false;
    auto window = window_.lock();
    if (!window) return false;
    const bool taken = pick::On(text_, std::move(window))
                           ->Pick(std::move(ask), [asking = asking_, answered = std::move(answered)](
                                                      const std::string& path, const std::optional<fault::Error>& f) {
                             *asking = false;
                             answered(path, f);
                           });
    *asking_ = taken;
    return taken;
  }

 private:
  i18n::Catalogue text_;
  std::weak_ptr<toolkit::AppWindow> window_;
  // Shared with the answer callback, which may outlive this picker and still has to clear the
  // flag.
  std::shared_ptr<bool> asking_;
};

}  // namespace

Failed ErrorDialogOver(std::weak_ptr<toolkit::AppWindow> window) {
  return [window = std::move(window)](const fault::Error& failure) {
    // The window is looked up when a failure happens, not when the callback is made, so holding
    // the callback does not keep the window alive.
    if (auto w = window.lock()) toolkit::ShowInformation(toolkit::Localize("Error"), prose::Told(failure), w);
  };
}

Saver WindowSaver(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, background::Read read) {
  std::weak_ptr<toolkit::AppWindow> owner = window;
  std::shared_ptr<pick::Picker> picker;
  // Without a window the picker stays null and SaveThrough gives back the saver that does nothing.
  if (window) picker = std::make_shared<WeakPicker>(text, owner);
  return SaveThrough(
      std::move(picker),
      [](const std::string& path, std::string_view bytes) { return store::Replace(path, bytes); },
      ErrorDialogOver(owner), std::move(read));
}

Presenter::Presenter(i18n::Catalogue text, license::Report report, version::Set versions, bool software, Saver save,
                     std::shared_ptr<Kept> kept, std::string renderer)
    : text_(std::move(text)),
      report_(std::move(report)),
      versions_(std::move(versions)),
      software_(software),
      renderer_(std::move(renderer)),
      save_(std::move(save)),
      kept_(std::move(kept)) {}

std::string Presenter::Purpose() const { return text_.T("purpose.about"); }
std::string Presenter::SaveLabel() const { return text_.T("about.save.json"); }
std::string Presenter::NoticesLabel() const { return text_.T("about.save.notices"); }
bool Presenter::CanSaveReport() const { return static_cast<bool>(save_); }
bool Presenter::CanSaveNotices() const { return save_ && !report_.ThirdPartyNotices.empty(); }

Saving Presenter::ReportSaving() const {
  return {text_.T("pick.report.title"), pick::JSON(text_), std::string(ReportName), license::JSON(report_)};
}

Saving Presenter::NoticesSaving() const {
  return {text_.T("pick.notices.title"), Markdown(text_), std::string(NoticesName), report_.ThirdPartyNotices};
}

void Presenter::SaveReport() const {
  // save_ may be empty, and calling it then would throw, so the check is repeated here and not
  // left to the button's state.
  if (CanSaveReport()) save_(ReportSaving());
}

void Presenter::SaveNotices() const {
  if (CanSaveNotices()) save_(NoticesSaving());
}

std::vector<pair> Presenter::Versions() const {
  return {{text_.T("about.version.tool"), versions_.Tool},
          {text_.T("about.version.catalog"), versions_.Catalog},
          {text_.T("about.version.manifest"), versions_.Manifest},
          {text_.T("about.version.recipe"), versions_.Recipe}};
}

std::string Presenter::Renderer() const {
  // The start-up's words win whatever software_ says: a renderer that was asked for but did not
  // load leaves software_ false and still has to be explained.
  if (!renderer_.empty()) return renderer_;
  return software_ ? text_.T("window.software.drawing") : "";
}

std::vector<pair> Presenter::Licenses() const {
  return {{text_.T("about.license.author"), report_.Author},
          {text_.T("about.license.code"), report_.Code.License},
          {text_.T("about.license.spec"), report_.Spec.License}};
}

std::string Presenter::SpecScope() const { return report_.Spec.Scope; }

std::string Presenter::NoticesHeading() const { return text_.T("about.heading.notices"); }

std::vector<marked> Presenter::NoticeLines() const {
  // The example-data notice belongs to the JSON only.
  return {{"check", report_.Notices.GeneratedData}, {"shield-check", report_.Notices.SyntheticData}};
}

std::string Presenter::KeptHeading() const { return text_.T("about.heading.kept"); }
std::string Presenter::KeptWhat() const { return text_.T("about.kept.what"); }

std::vector<pair> Presenter::KeptWhere() const {
  if (!kept_) return {};
  return {{text_.T("about.kept.in"), kept_->Folder()}};
}

std::string Presenter::ForgetLabel() const { return text_.T("about.forget"); }

std::string Presenter::ForgetSentence() const {
  return text_.T(forgotten_ ? "about.forgotten" : "about.forget.what");
}

void Presenter::Forget() {
  if (!CanForget()) return;
  kept_->Forget();
  // Set whatever became of the settings, as the store's Forget returns nothing. From here on
  // CanForget is false and ForgetSentence changes, for as long as this Presenter lives.
  forgotten_ = true;
}

namespace {

// The three sections share these heads; their order has to match the version, licence and date
// cells of the lists' entries.
std::array<std::string, 3> heads(const i18n::Catalogue& text) {
  return {text.T("about.column.version"), text.T("about.column.license"), text.T("about.column.checked")};
}

}  // namespace

// The count and the rows are worked out anew from report_ on each call. The sentence for an empty
// list is filled in even when there are rows, so whoever draws the section must look at the
// entries to choose.
section Presenter::Data() const {
  return {text_.T("about.heading.data"), dataCount(text_, report_),
          {text_.T("about.column.source"), heads(text_), text_.T("about.empty.data"), dataList(report_)}};
}

section Presenter::Embedded() const {
  return {text_.T("about.heading.embedded"), embeddedCount(text_, report_),
          {text_.T("about.column.asset"), heads(text_), text_.T("about.empty.embedded"), embeddedList(report_)}};
}

section Presenter::Components() const {
  return {text_.T("about.heading.components"), componentCount(text_, report_),
          {text_.T("about.column.module"), heads(text_), text_.T("about.empty.components"), componentList(report_)}};
}

}  // namespace vesk::about
