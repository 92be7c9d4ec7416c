// The faces of the save dialog on the program's own controls: a question
// whose body is the labelled path field with the folder button at its right,
// and whose replies are "Cancel" and "Save"; the replace question beside it.
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::pick {
namespace {

// The save question's two replies, in order.
constexpr int CancelReply = 0;
constexpr int SaveReply = 1;

// The path field: Return chooses the save reply, Escape the first one, as
// Escape does on the question's buttons.
class PathEntry final : public parts::FieldEntry, public SaveField {
 public:
  void TypedKey(const toolkit::KeyEvent& e) override {
    if (e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) {
      if (auto q = question.lock()) q->Answer(SaveReply);
      return;
    }
    if (e.name == toolkit::KeyEscape) {
      if (auto q = question.lock()) q->Answer(CancelReply);
      return;
    }
    FieldEntry::TypedKey(e);
  }
  std::string Typed() const override { return Text(); }
  void Put(const std::string& text) override { SetText(text); }
  toolkit::Object OnScreen() const override {
    auto q = question.lock();
    return q ? q->OnScreen() : nullptr;
  }
  // Weak: the question's face holds the entry.
  std::weak_ptr<parts::Question> question;
};

// The question shown nowhere: whoever places its face keeps it through this.
class Unshown final : public SaveField {
 public:
  Unshown(std::shared_ptr<parts::Question> question, std::shared_ptr<PathEntry> entry)
      : question_(std::move(question)), entry_(std::move(entry)) {}
  std::string Typed() const override { return entry_->Typed(); }
  void Put(const std::string& text) override { entry_->Put(text); }
  toolkit::Object OnScreen() const override { return question_->OnScreen(); }

 private:
  std::shared_ptr<parts::Question> question_;
  std::shared_ptr<PathEntry> entry_;
};

// The rest with the trailing object at its right, as paint::Trail lays them
// out, but with the rest first among the objects: Tab goes in that order,
// so the field comes before the button beside it.
toolkit::Object fieldThenTrailing(toolkit::Object rest, toolkit::Object trailing) {
  auto layout = toolkit::BorderLayout(nullptr, nullptr, nullptr, trailing);
  return std::make_shared<toolkit::Container>(std::move(layout), std::vector<toolkit::Object>{rest, trailing});
}

// Over the window: wide enough for a path of a few folders beside the
// folder button.
constexpr float SaveWidth = 560;

class QuestionFaced final : public Faces {
 public:
  std::shared_ptr<SaveField> ShowSave(const SaveSight& sight, SaveActs acts,
                                      const std::shared_ptr<toolkit::AppWindow>& window) override {
    auto entry = std::make_shared<PathEntry>();
    entry->SetText(sight.Typed);
    entry->SetInvalid(sight.Invalid);
    auto folder = parts::NewButton(sight.FolderLabel, [choose = acts.chooseFolder] {
      if (choose) choose();
    });
    folder->Icon = sight.FolderIcon;
    auto body = fieldThenTrailing(paint::FieldLabel(sight.FieldLabel, parts::Standing(parts::Field(entry))),
                                  paint::PadLeft("related", paint::Unlabelled(folder)));
    std::weak_ptr<PathEntry> typed = entry;
    std::vector<parts::Reply> replies{
        {sight.Cancel, std::move(acts.cancel)},
        {sight.Save,
         [typed, save = std::move(acts.save)] {
           if (auto e = typed.lock()) save(e->Typed());
         }},
    };
    // Placed in a page it is as wide as the page's other questions.
    if (window) body = paint::AtLeast(SaveWidth, 0, body);
    auto question = parts::NewQuestionAbout(sight.Sentence, body, std::move(replies));
    entry->question = question;
    // Escape gives the question up from its every control.
    folder->OnEscape = [weak = std::weak_ptr<parts::Question>(question)] {
      if (auto q = weak.lock()) q->Answer(CancelReply);
    };
    if (!window) return std::make_shared<Unshown>(question, entry);
    question->Show(window, sight.Title);
    window->GetCanvas().Focus(entry);
    return entry;
  }

  void ShowReplace(const ReplaceSight& sight, Action cancel, Action replace,
                   const std::shared_ptr<toolkit::AppWindow>& window) override {
    if (!window) return;
    parts::NewQuestion(sight.Sentence, {{sight.Cancel, std::move(cancel)}, {sight.Replace, std::move(replace)}})
        ->Show(window, sight.Title);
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
    // Its listing turns by the system's lines per notch, as every scroll area does.
    dialog->wheel_lines = [] { return parts::WheelLines ? parts::WheelLines() : theme::WheelLinesDefault; };
    // A folder the dialog cannot list leaves it where it would start.
    if (!dress.In.empty()) (void)dialog->SetLocation(dress.In);
    dialog->Resize(dress.Room);
    dialog->Show();
  }
};

}  // namespace

std::shared_ptr<Faces> QuestionFaces() { return std::make_shared<QuestionFaced>(); }
std::shared_ptr<Dialogs> ToolkitDialogs() { return std::make_shared<ToolkitDialogsOf>(); }

std::shared_ptr<parts::Question> Waiting(const i18n::Catalogue& text, Action stop) {
  return parts::NewQuestion(text.T("pick.waiting"), {{text.T("pick.stop"), std::move(stop)}});
}

}  // namespace vesk::pick
