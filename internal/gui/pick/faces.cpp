// Interim faces of the save dialog on the toolkit's own widgets: a dialog
// with the sentence, the labelled path field beside the folder button, and
// the replies. The program's question control takes their place.
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::pick {
namespace {

// A one-line field where Enter chooses the save reply and Escape the first.
class PathEntry final : public toolkit::Entry {
 public:
  void TypedKey(const toolkit::KeyEvent& e) override {
    if ((e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) && on_enter) {
      const auto run = on_enter;
      run();
      return;
    }
    if (e.name == toolkit::KeyEscape && on_escape) {
      const auto run = on_escape;
      run();
      return;
    }
    Entry::TypedKey(e);
  }
  std::function<void()> on_enter;
  std::function<void()> on_escape;
};

// The body of the save question, which is also its path field. The widgets'
// actions hold it weakly; whatever shows it owns it.
class SaveBox final : public toolkit::Container, public SaveField {
 public:
  SaveBox() : Container(toolkit::NewVBox({})->GetLayout()) {}
  std::string Typed() const override { return entry->Text(); }
  void Put(const std::string& text) override { entry->SetText(text); }
  toolkit::Object OnScreen() const override { return std::const_pointer_cast<CanvasObject>(shared_from_this()); }

  std::shared_ptr<PathEntry> entry = std::make_shared<PathEntry>();
};

class ToolkitFaced final : public Faces {
 public:
  std::shared_ptr<SaveField> ShowSave(const SaveSight& sight, SaveActs acts,
                                      const std::shared_ptr<toolkit::AppWindow>& window) override {
    auto box = std::make_shared<SaveBox>();
    std::weak_ptr<SaveBox> weak = box;
    box->entry->SetText(sight.Typed);
    auto sentence = std::make_shared<toolkit::Label>(sight.Sentence);
    sentence->SetWrapping(toolkit::Wrapping::Word);
    auto folder = std::make_shared<toolkit::DialogButton>(sight.FolderLabel, [acts] {
      if (acts.chooseFolder) acts.chooseFolder();
    });
    // The gaps of the design's "related" and "tight" steps; the question
    // control that replaces these faces takes them from the design tokens.
    constexpr float related = 12, tight = 4;
    auto field = toolkit::NewBorder(nullptr, nullptr, nullptr, toolkit::NewPadded(0, 0, related, 0, folder), {box->entry});
    box->SetObjects({sentence,
                     toolkit::NewPadded(related, tight, 0, 0, std::make_shared<toolkit::Label>(sight.FieldLabel)), field});

    std::shared_ptr<toolkit::Dialog> dialog;
    std::weak_ptr<toolkit::Dialog> shown;
    if (window) {
      dialog = std::make_shared<toolkit::Dialog>(sight.Title, box, window);
      shown = dialog;
    }
    const auto hide = [shown] {
      if (auto d = shown.lock()) d->Hide();
    };
    const auto cancelling = [hide, acts] {
      hide();
      acts.cancel();
    };
    auto cancel = std::make_shared<toolkit::DialogButton>(sight.Cancel, cancelling);
    box->entry->on_escape = cancelling;
    const auto save = [hide, acts, weak] {
      auto b = weak.lock();
      if (!b) return;
      const std::string typed = b->Typed();
      hide();
      acts.save(typed);
    };
    auto saving = std::make_shared<toolkit::DialogButton>(sight.Save, save, true);
    box->entry->on_enter = save;
    if (!dialog) {
      box->Add(toolkit::NewHBox({toolkit::NewSpacer(), cancel, saving}));
      return box;
    }
    dialog->SetButtons({cancel, saving});
    dialog->Resize({560, 0});
    dialog->Show();
    window->GetCanvas().Focus(box->entry);
    return box;
  }

  void ShowReplace(const ReplaceSight& sight, Action cancel, Action replace,
                   const std::shared_ptr<toolkit::AppWindow>& window) override {
    if (!window) return;
    auto words = std::make_shared<toolkit::Label>(sight.Sentence);
    words->SetWrapping(toolkit::Wrapping::Word);
    auto dialog = std::make_shared<toolkit::Dialog>(sight.Title, words, window);
    std::weak_ptr<toolkit::Dialog> shown = dialog;
    const auto reply = [shown](Action act) {
      return [shown, act = std::move(act)] {
        if (auto d = shown.lock()) d->Hide();
        act();
      };
    };
    dialog->SetButtons({std::make_shared<toolkit::DialogButton>(sight.Cancel, reply(std::move(cancel))),
                        std::make_shared<toolkit::DialogButton>(sight.Replace, reply(std::move(replace)), true)});
    dialog->Resize({440, 0});
    dialog->Show();
  }
};

class ToolkitDialogsOf final : public Dialogs {
 public:
  void Folder(const Dress& dress, toolkit::FileAnswer answer, const std::shared_ptr<toolkit::AppWindow>& window) override {
    show(toolkit::NewFolderOpen(std::move(answer), window), dress);
  }
  void File(const Dress& dress, toolkit::FileAnswer answer, const std::shared_ptr<toolkit::AppWindow>& window) override {
    show(toolkit::NewFileOpen(std::move(answer), window), dress);
  }

 private:
  static void show(const std::shared_ptr<toolkit::FileDialog>& dialog, const Dress& dress) {
    if (!dress.Title.empty()) dialog->SetTitle(dress.Title);
    // A folder the dialog cannot list leaves it where it would start.
    if (!dress.In.empty()) (void)dialog->SetLocation(dress.In);
    dialog->Resize(dress.Room);
    dialog->Show();
  }
};

}  // namespace

std::shared_ptr<Faces> ToolkitFaces() { return std::make_shared<ToolkitFaced>(); }
std::shared_ptr<Dialogs> ToolkitDialogs() { return std::make_shared<ToolkitDialogsOf>(); }

}  // namespace vesk::pick
