/*
 * Runs the save question from the typed text to an answer: a path, an empty path for a cancel, or
 * an empty path with a failure. A question shown leads back into the saver through its replies;
 * the typed text is judged by a look at the disk made through the given read, and then answered,
 * asked again with the problem, or put to the replace question, whose cancel returns to the first.
 * Replies and reads hold the saver by shared pointer, so it must be owned by one before it shows
 * anything. The field on screen is held weakly and is where a chosen folder is written.
 */
#include <filesystem>

#include "internal/gui/pick/pick.h"
#ifdef _WIN32
#include "internal/adapter/store/path.h"
#endif
#include "internal/text/text.h"

namespace vesk::pick {
namespace {

// The last element of a path, trailing separators aside; the root itself for
// the root. Windows paths are cut at either slash.
std::string lastOf(std::string_view path) {
#ifdef _WIN32
  constexpr std::string_view separators = "/\\";
#else
  constexpr std::string_view separators = "/";
#endif
  const auto separator = [&](char c) { return separators.find(c) != std::string_view::npos; };
  while (path.size() > 1 && separator(path.back())) path.remove_suffix(1);
  // "/a/b//" has become "/a/b" by now and gives "b", while "///" has become "/" and is returned as
  // it is; cutting after its slash would give nothing.
  if (path.size() == 1 && separator(path[0])) return std::string(path);
  const size_t slash = path.find_last_of(separators);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// The window and the dialogs may be null: titles then stay empty and the folder button does
// nothing.
Saver::Saver(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window, Ask ask, Answer answered,
             background::Read read, std::shared_ptr<Faces> faces, std::shared_ptr<Dialogs> dialogs, float major)
    : text_(std::move(text)),
      window_(std::move(window)),
      ask_(std::move(ask)),
      answered_(std::move(answered)),
      read_(std::move(read)),
      faces_(std::move(faces)),
      dialogs_(std::move(dialogs)),
      major_(major) {}

// A problem does two things at once: it takes the place of the usual sentence and marks the field
// invalid.
SaveSight Saver::sight(const std::string& typed, const std::string& problem) const {
  SaveSight s;
  if (window_) s.Title = ask_.Title;
  s.Sentence = problem.empty() ? text_.T("pick.save.where") : problem;
  s.Invalid = !problem.empty();
  s.Typed = typed;
  s.FieldLabel = text_.T("pick.save.field");
  s.FolderLabel = text_.T("pick.save.folder");
  s.FolderIcon = "folder-open";
  s.Cancel = text_.T("toolkit.cancel");
  s.Save = text_.T("toolkit.save");
  return s;
}

void Saver::show(const std::string& typed, const std::string& problem) {
  auto self = shared_from_this();
  SaveActs acts{
      [self] { self->answered_("", std::nullopt); },
      [self](const std::string& text) { self->judge(text); },
      [self] { self->chooseFolder(); },
  };
  // Replaced at each showing, so the folder button works on the newest field.
  where_ = faces_->ShowSave(sight(typed, problem), std::move(acts), window_);
}

void Saver::judge(const std::string& typed) {
  // Only the trimmed copy is judged. The text as typed is carried along, so a question shown again
  // has what the person wrote.
  const std::string trimmed(text::TrimSpace(PathTyped(typed)));
  if (trimmed.empty() || !pathOf(trimmed).is_absolute()) {
    show(typed, text_.T("pick.save.not-whole"));
    return;
  }
  // Dots are resolved before the look, so "/a/../a/./new.json" is looked at, and answered, as
  // "/a/new.json".
  const std::string path = clean(trimmed);
  auto self = shared_from_this();
  // The work is in two halves: the look at the disk happens wherever read_ runs it, and the action
  // it returns does the showing and answering. The finding is copied into that action because the
  // first half is over by then.
  read_(
      [self, typed, path]() -> Action {
        const Found found = look(path);
        return [self, typed, path, found] {
          switch (found) {
            case Found::isThere:
              self->askToReplace(typed, path);
              return;
            case Found::isFolder:
              self->show(typed, path + " " + self->text_.T("pick.save.is-folder"));
              return;
            case Found::noFolder:
              self->show(typed, folderOf(path) + " " + self->text_.T("pick.save.no-folder"));
              return;
            case Found::free:
              self->answered_(path, std::nullopt);
              return;
          }
        };
      },
      [self](const fault::Error& failure) -> Action {
        // A look that crashed ends the question with the failure; it is not asked again.
        return [self, failure] { self->answered_("", failure); };
      });
}

void Saver::askToReplace(const std::string& typed, const std::string& path) {
  ReplaceSight s;
  if (window_) s.Title = text_.T("recipe.changed.title");
  s.Sentence = lastOf(path) + " " + text_.T("pick.replace.says");
  s.Cancel = text_.T("toolkit.cancel");
  s.Replace = text_.T("recipe.changed.replace");
  auto self = shared_from_this();
  // Cancel goes back to the path question with the text kept and no problem marked; replace
  // answers at once, without a second look.
  faces_->ShowReplace(
      s, [self, typed] { self->show(typed, ""); }, [self, path] { self->answered_(path, std::nullopt); }, window_);
}

void Saver::chooseFolder() {
  if (!window_ || !dialogs_) return;
  auto field = where_.lock();
  if (!field) return;
  const std::string typed(text::TrimSpace(PathTyped(field->Typed())));
  // An empty field gives ".", so that the chosen folder alone goes in.
  const std::string name = typed.empty() ? "." : lastOf(typed);
  const std::string start = typed.empty() ? "" : folderOf(typed);
  std::weak_ptr<SaveField> weak = field;
  dialogs_->Folder(
      {"", start, room(window_, major_)},
      [weak, name](fault::Result<std::optional<std::filesystem::path>> result) {
        auto f = weak.lock();
        // The question may have closed while the folder dialog was open. That, a failed dialog and
        // one given up without a choice each leave the text alone.
        if (!f || !result || !*result) return;
        #ifdef _WIN32
        f->Put(store::Join(textOf(**result), name));
#else
        // Cleaning removes the "." that stands for an empty field: "/srv/." goes in as "/srv".
        f->Put(clean(textOf(**result) + "/" + name));
#endif
      },
      window_);
}

namespace {

// Holds the question the faces built until SaveDialog hands it on: without a
// window nothing else owns it, and the saver keeps it only weakly.
class Keeping final : public Faces {
 public:
  explicit Keeping(std::shared_ptr<Faces> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<SaveField> ShowSave(const SaveSight& sight, SaveActs acts,
                                      const std::shared_ptr<toolkit::AppWindow>& window) override {
    shown = inner_->ShowSave(sight, std::move(acts), window);
    return shown;
  }
  void ShowReplace(const ReplaceSight& sight, Action cancel, Action replace,
                   const std::shared_ptr<toolkit::AppWindow>& window) override {
    inner_->ShowReplace(sight, std::move(cancel), std::move(replace), window);
  }
  std::shared_ptr<SaveField> shown;

 private:
  std::shared_ptr<Faces> inner_;
};

}  // namespace

std::shared_ptr<SaveField> SaveDialog(const i18n::Catalogue& text, const std::string& typed, const std::string& problem,
                                      std::shared_ptr<Faces> faces) {
  auto keeping = std::make_shared<Keeping>(std::move(faces));
  // The answer goes nowhere, and ReadHere makes a pressed Save judge the path within the call.
  auto saver = std::make_shared<Saver>(text, nullptr, Ask{Kind::NewFile, "", {}, "", ""},
                                       [](const std::string&, const std::optional<fault::Error>&) {},
                                       background::ReadHere, keeping, nullptr, 0);
  saver->show(typed, problem);
  // The question holds the saver through its replies; let go of the field
  // here, so the two do not hold each other.
  auto field = std::move(keeping->shown);
  keeping->shown.reset();
  return field;
}

}  // namespace vesk::pick
