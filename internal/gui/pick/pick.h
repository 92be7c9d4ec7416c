// Choosing a file or a folder. A screen asks its picker with an Ask and gets
// one answer later on the drawing thread. The window's picker shows the
// system's file dialog first, on a background read; when that cannot be
// used it falls back to the toolkit's folder and file dialogs, or, for a new
// file, to the program's own save dialog with its path checks and replace
// question. The folder of the last choice is where the next one starts.
// Pickers, their dialogs and their answers live on the drawing thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/chooser/chooser.h"
#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/filedialog.h"

namespace vesk::pick {

using background::Action;

// What is to be chosen.
enum class Kind : int {
  File = 0,     // an existing file, to open
  Folder = 1,   // a folder
  NewFile = 2,  // a file to write, new or to be replaced
};

// One kind of file offered: the text shown and its patterns ("*.json").
struct Sort {
  std::string Name;
  std::vector<std::string> Patterns;
  bool operator==(const Sort&) const = default;
};

struct Ask {
  pick::Kind Kind = Kind::File;
  // Empty leaves the dialog's own title.
  std::string Title;
  // The first is the one offered first.
  std::vector<Sort> Sorts;
  // Where to start; a path that is not absolute (empty included) is
  // replaced by the folder of the last choice.
  std::string In;
  // The file name suggested for a NewFile.
  std::string Name;
};

// The chosen path; an empty path with no failure when the person gave up;
// an empty path with a failure when choosing failed.
using Answer = std::function<void(const std::string& path, const std::optional<fault::Error>& failure)>;

class Picker {
 public:
  virtual ~Picker() = default;
  // False when this picker has a request open (or cannot show one): the
  // request is dropped and never answered. True: answered calls exactly
  // once, later, on the drawing thread. A request that comes once the open
  // one's system dialog is gone, while its answer is still on its way here,
  // is taken and asked after that answer.
  virtual bool Pick(Ask ask, Answer answered) = 0;
  // Whether the open request's system dialog has been answered and is gone,
  // its answer not yet here.
  virtual bool Answering() const { return false; }
};

// The path a path field's text names. On Windows, where a name cannot hold
// a double quote, quotes around the whole path are dropped, with any blanks
// round them (Explorer's "Copy as path" gives "C:\\tmp\\out" in quotes);
// elsewhere the text is the path as typed. Unquoted gives the rule of
// either system.
std::string PathTyped(std::string_view text);
std::string Unquoted(std::string_view text, bool windows);

// The sorts the screens offer, named from the catalogue.
Sort JSON(const i18n::Catalogue& text);
Sort Recipes(const i18n::Catalogue& text);
Sort Text(const i18n::Catalogue& text);

// ---- The faces of the program's own save dialog ----------------------------
// The dialog is a question (sentence, body, replies) drawn by the program's
// question control; these records say what it shows, and Faces is the seam
// that control fills.

// The save question: the sentence, the path field with its label, the folder
// button, the replies "Cancel" and "Save" (the last drawn as the default).
struct SaveSight {
  std::string Title;  // shown with a window
  std::string Sentence;
  bool Invalid = false;  // the field is marked refused
  std::string Typed;
  std::string FieldLabel;
  std::string FolderLabel;
  std::string FolderIcon;
  std::string Cancel;
  std::string Save;
  bool operator==(const SaveSight&) const = default;
};

// What the save question's controls do. save takes the field's text; Enter
// in the field chooses it too, Escape on a reply chooses cancel.
struct SaveActs {
  Action cancel;
  std::function<void(const std::string& typed)> save;
  Action chooseFolder;
};

// The path field of one shown save question.
class SaveField {
 public:
  virtual ~SaveField() = default;
  virtual std::string Typed() const = 0;
  virtual void Put(const std::string& text) = 0;
  // The whole question, for the catalogue of controls.
  virtual toolkit::Object OnScreen() const = 0;
};

// The replace question: a sentence and the replies "Cancel" and "Replace".
struct ReplaceSight {
  std::string Title;
  std::string Sentence;
  std::string Cancel;
  std::string Replace;
  bool operator==(const ReplaceSight&) const = default;
};

class Faces {
 public:
  virtual ~Faces() = default;
  // Builds the save question, shown over the window when there is one
  // (the path field then takes the keyboard). Each reply hides it.
  virtual std::shared_ptr<SaveField> ShowSave(const SaveSight& sight, SaveActs acts,
                                              const std::shared_ptr<toolkit::AppWindow>& window) = 0;
  virtual void ShowReplace(const ReplaceSight& sight, Action cancel, Action replace,
                           const std::shared_ptr<toolkit::AppWindow>& window) = 0;
};

// The faces on the program's own question control, field entry and buttons.
std::shared_ptr<Faces> QuestionFaces();

// ---- The toolkit's dialogs ---------------------------------------------------

// How a toolkit dialog is dressed: its title (empty for its own), the folder
// it starts in (empty, or one it cannot list, for where it would) and its size.
struct Dress {
  std::string Title;
  std::string In;
  toolkit::Size Room;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void Folder(const Dress& dress, toolkit::FileAnswer answer, const std::shared_ptr<toolkit::AppWindow>& window) = 0;
  virtual void File(const Dress& dress, toolkit::FileAnswer answer, const std::shared_ptr<toolkit::AppWindow>& window) = 0;
};
std::shared_ptr<Dialogs> ToolkitDialogs();

// ---- Pickers ------------------------------------------------------------------

// Everything a window's picker works with; On fills in the program's own.
struct Means {
  // Runs the system dialog and the path checks off the drawing thread.
  background::Read read;
  // The system dialog; empty on a system without one.
  std::function<chooser::Answer(const chooser::Question&)> system;
  std::shared_ptr<Dialogs> dialogs;
  std::shared_ptr<Faces> faces;
  // The spacing step "major" of the design, kept free around a dialog.
  float major = 32;
};

// The window's picker; without a window, one that never opens.
std::shared_ptr<Picker> On(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window);
std::shared_ptr<Picker> On(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, Means means);

// The save question as the catalogue of controls shows it: built without a
// window, typed in the field, the problem as its sentence (or "pick.save.where"
// when there is none); its replies do nothing and it checks paths at once.
std::shared_ptr<SaveField> SaveDialog(const i18n::Catalogue& text, const std::string& typed, const std::string& problem,
                                      std::shared_ptr<Faces> faces);
// The question "pick.waiting" with the one reply "pick.stop", which calls stop.
std::shared_ptr<parts::Question> Waiting(const i18n::Catalogue& text, Action stop);

// ---- The pieces, open for tests ---------------------------------------------

// The "lastFolder" preference of the running application; empty without one.
std::string lastFolder();
// Keeps the folder of a choice: a chosen folder itself, else the folder
// holding the chosen file.
void remember(Kind kind, const std::string& path);

// What stands at a typed path.
enum class Found : int { free = 0, isThere = 1, isFolder = 2, noFolder = 3 };
Found look(const std::string& path);
// "." and ".." elements and doubled separators removed; "/" stays "/".
std::string clean(const std::string& path);
// A path's UTF-8 text as the file system's path and back (wide on Windows).
std::filesystem::path pathOf(const std::string& text);
std::string textOf(const std::filesystem::path& path);
// The folder part of a path: all but its last element, cleaned.
std::string folderOf(const std::string& path);
// The path offered by a save dialog: In (or the home folder) joined with Name.
std::string offered(const Ask& ask);
chooser::Question questionOf(const Ask& ask, const std::string& everything, uintptr_t parent);
// The native handle (Windows or X11) of a toolkit window drawn by GLFW; 0 for any other.
uintptr_t parentOf(const std::shared_ptr<toolkit::AppWindow>& window);
// The window's canvas less twice the major step each way.
toolkit::Size room(const std::shared_ptr<toolkit::AppWindow>& window, float major);

// The state of one own save dialog.
class Saver : public std::enable_shared_from_this<Saver> {
 public:
  Saver(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window, Ask ask, Answer answered,
        background::Read read, std::shared_ptr<Faces> faces, std::shared_ptr<Dialogs> dialogs, float major);
  // Shows the save question with the text typed and the problem (empty
  // for none).
  void show(const std::string& typed, const std::string& problem);
  void judge(const std::string& typed);
  void chooseFolder();
  void askToReplace(const std::string& typed, const std::string& path);
  // The path field of the question on screen, if it is still there.
  std::shared_ptr<SaveField> field() const { return where_.lock(); }
  // The save question's words.
  SaveSight sight(const std::string& typed, const std::string& problem) const;

 private:
  i18n::Catalogue text_;
  std::shared_ptr<toolkit::AppWindow> window_;
  Ask ask_;
  Answer answered_;
  background::Read read_;
  std::shared_ptr<Faces> faces_;
  std::shared_ptr<Dialogs> dialogs_;
  float major_;
  // The field of the question on screen; the question owns it.
  std::weak_ptr<SaveField> where_;
};

}  // namespace vesk::pick
