/*
 * Asks the person for a path over a window, through the system's dialog where it answers and the
 * toolkit's own dialogs where it does not. A request goes from Pick to the system dialog, run by
 * the given read, and its result comes back through one wrapped answer that closes the request,
 * remembers the folder, tells the caller and then starts a request held meanwhile. The picker and
 * that answer share the request's state, so an answer may outlive the picker. The rest are path
 * helpers, with Windows and POSIX forms, that offer, clean and examine a path to save to.
 */
#include "internal/gui/pick/pick.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <stdlib.h>

#include "internal/adapter/store/path.h"
#include "internal/adapter/winapi/winapi.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include "internal/gui/toolkit/canvas.h"
#include "internal/text/text.h"

namespace vesk::pick {
namespace {

constexpr std::string_view lastFolderKey = "lastFolder";

bool absolute(const std::string& path) { return !path.empty() && pathOf(path).is_absolute(); }

// The account's home folder from the environment or, except on Windows, from the user database
// when HOME is unset or empty. Empty when neither gives one.
std::string home() {
#ifdef _WIN32
  if (const wchar_t* h = ::_wgetenv(L"USERPROFILE"); h && *h) return winapi::Narrow(h);
#else
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
#endif
  return {};
}

// A picker that never opens: there is no window to show anything over.
class Nowhere final : public Picker {
 public:
  // False means the request was not taken: the answer function is never called.
  bool Pick(Ask, Answer) override { return false; }
};

void fallback(const i18n::Catalogue& text, const std::shared_ptr<toolkit::AppWindow>& window, const Ask& ask,
              const Answer& answered, const Means& means);

// The toolkit dialog's answer as the picker's.
toolkit::FileAnswer answering(Answer answered) {
  // Three outcomes become two arguments: a failure is an empty path with its error, no choice is
  // an empty path without one, and a choice is its path in UTF-8.
  return [answered = std::move(answered)](fault::Result<std::optional<std::filesystem::path>> result) {
    if (!result) return answered("", result.error());
    if (!*result) return answered("", std::nullopt);
    answered(textOf(**result), std::nullopt);
  };
}

Dress dress(const std::shared_ptr<toolkit::AppWindow>& window, const Ask& ask, float major) {
  return {ask.Title, ask.In, room(window, major)};
}

void fallback(const i18n::Catalogue& text, const std::shared_ptr<toolkit::AppWindow>& window, const Ask& ask,
              const Answer& answered, const Means& means) {
  switch (ask.Kind) {
    case Kind::Folder:
      means.dialogs->Folder(dress(window, ask, means.major), answering(answered), window);
      return;
    case Kind::NewFile: {
      auto saver = std::make_shared<Saver>(text, window, ask, answered, means.read, means.faces, means.dialogs, means.major);
      saver->show(offered(ask), "");
      return;
    }
    case Kind::File:
    default:
      // Only the path is taken; the toolkit's dialog opens no file.
      means.dialogs->File(dress(window, ask, means.major), answering(answered), window);
      return;
  }
}

void throughTheDialog(const i18n::Catalogue& text, const std::shared_ptr<toolkit::AppWindow>& window, const Ask& ask,
                      const std::string& everything, const Answer& answered, const Means& means,
                      const std::shared_ptr<std::atomic<bool>>& gone) {
  // The question, window handle included, is made before the read starts, so the work needs
  // nothing from the window while the system dialog is up.
  chooser::Question question = questionOf(ask, everything, parentOf(window));
  means.read(
      [question = std::move(question), text, window, ask, answered, means, gone]() -> Action {
        const chooser::Answer answer = means.system(question);
        // `gone` stays false here: the request goes on in the toolkit's dialog, and a further Pick
        // is refused while that is open.
        if (answer.Outcome == chooser::Outcome::Unanswered) {
          return [text, window, ask, answered, means] { fallback(text, window, ask, answered, means); };
        }
        // Set before the Action is handed back, so Answering is true from the dialog's end until
        // the answer arrives.
        gone->store(true);
        return [answered, path = answer.Path] { answered(path, std::nullopt); };
      },
      [answered](const fault::Error& failure) -> Action {
        return [answered, failure] { answered("", failure); };
      });
}

// The request open, on the drawing thread but for `gone`, which the system
// dialog's read sets once that dialog is answered.
struct Asking {
  bool open = false;
  std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
  std::optional<std::pair<Ask, Answer>> next;
};

// Has to be owned by a shared_ptr: without one weak_from_this is empty, and a held request would
// be answered with no path instead of being asked.
class OnWindow final : public Picker, public std::enable_shared_from_this<OnWindow> {
 public:
  OnWindow(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window, Means means)
      : text_(std::move(text)), window_(std::move(window)), means_(std::move(means)), asking_(std::make_shared<Asking>()) {}

  bool Pick(Ask ask, Answer answered) override {
    if (asking_->open) {
      // A busy machine may take a while from the dialog's going to its
      // answer's coming: a tap meanwhile is asked next, not lost.
      if (!Answering() || asking_->next) return false;
      asking_->next.emplace(std::move(ask), std::move(answered));
      return true;
    }
    asking_->open = true;
    // A new flag for each request, as the last one's may already be true and would make this
    // dialog look answered while it is still up.
    asking_->gone = std::make_shared<std::atomic<bool>>(false);
    // An empty or relative folder gives way to the remembered one, which may itself be empty.
    if (!absolute(ask.In)) ask.In = lastFolder();
    const std::string everything = text_.T("pick.every-file");
    // The state is held strongly and the picker weakly: an answer that comes after the picker is
    // gone can still close the request without keeping the picker alive.
    Answer wrapped = [asking = asking_, self = weak_from_this(), kind = ask.Kind, answered = std::move(answered)](
                         const std::string& path, const std::optional<fault::Error>& failure) {
      // Closed before the caller hears of it, so the caller may Pick again from within its answer.
      asking->open = false;
      // An empty path is a failure or no choice, and leaves the remembered folder as it was.
      if (!path.empty()) remember(kind, path);
      answered(path, failure);
      if (!asking->next) return;
      auto [next, then] = std::move(*asking->next);
      // Emptied before Pick runs, or the request now being started would still count as held and
      // block the next one.
      asking->next.reset();
      auto me = self.lock();
      // Pick returned true for the held request, so its caller is owed an answer. It gets an empty
      // one if the picker is gone, or if the first caller's answer has already opened another
      // request.
      if (!me || !me->Pick(next, then)) then("", std::nullopt);
    };
    if (means_.system) {
      throughTheDialog(text_, window_, ask, everything, wrapped, means_, asking_->gone);
    } else {
      fallback(text_, window_, ask, wrapped, means_);
    }
    return true;
  }

  bool Answering() const override { return asking_->open && asking_->gone->load(); }

 private:
  i18n::Catalogue text_;
  std::shared_ptr<toolkit::AppWindow> window_;
  Means means_;
  std::shared_ptr<Asking> asking_;
};

}  // namespace

Sort JSON(const i18n::Catalogue& text) { return {text.T("pick.sort.json"), {"*.json"}}; }
Sort Recipes(const i18n::Catalogue& text) { return {text.T("pick.sort.recipe"), {"*.yaml", "*.yml"}}; }
Sort Text(const i18n::Catalogue& text) { return {text.T("pick.sort.text"), {"*.csv", "*.tsv", "*.txt"}}; }

std::shared_ptr<Picker> On(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window) {
  Means means{background::ReadInBackground,
              [](const chooser::Question& q) { return chooser::Ask(q); },
              ToolkitDialogs(),
              QuestionFaces(),
              32};
  return On(text, std::move(window), std::move(means));
}

// Without a window the picker refuses each request, so callers need no null check on the picker.
std::shared_ptr<Picker> On(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, Means means) {
  if (!window) return std::make_shared<Nowhere>();
  return std::make_shared<OnWindow>(text, std::move(window), std::move(means));
}

std::string lastFolder() {
  toolkit::App* app = toolkit::CurrentApp();
  if (!app) return {};
  auto prefs = app->GetPreferences();
  if (!prefs) return {};
  return (*prefs)->String(std::string(lastFolderKey));
}

// For a file its folder is kept: "/home/a/b.yaml" leaves "/home/a". A chosen folder is kept as it
// is.
void remember(Kind kind, const std::string& path) {
  toolkit::App* app = toolkit::CurrentApp();
  if (!app) return;
  auto prefs = app->GetPreferences();
  if (!prefs) return;
  // A store that cannot be written keeps the last folder it had.
  (void)(*prefs)->SetString(std::string(lastFolderKey), kind == Kind::Folder ? path : folderOf(path));
}

// Takes off the quotes around a pasted Windows path, together with blanks outside them. Text that
// is not quoted comes back untouched, its outer blanks included.
std::string Unquoted(std::string_view text, bool windows) {
  if (!windows) return std::string(text);
  const std::string_view inner = text::TrimSpace(text);
  // The length test keeps a lone quote mark from counting as both the opening and the closing one.
  if (inner.size() < 2 || inner.front() != '"' || inner.back() != '"') return std::string(text);
  const std::string_view path = inner.substr(1, inner.size() - 2);
  // Quotes inside are not a quoted path but something else: left as typed.
  if (path.find('"') != std::string_view::npos) return std::string(text);
  return std::string(path);
}

std::string PathTyped(std::string_view text) {
#ifdef _WIN32
  return Unquoted(text, true);
#else
  return Unquoted(text, false);
#endif
}

// Goes through u8string so that the bytes are read as UTF-8; on Windows a plain string would be
// read in the system's code page.
std::filesystem::path pathOf(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string textOf(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

#ifdef _WIN32
// Drive letters, shares and both slashes.
std::string clean(const std::string& path) { return store::Clean(path); }
std::string folderOf(const std::string& path) { return store::Dir(path); }

Found look(const std::string& path) {
  struct _stat64 st{};
  if (::_wstat64(winapi::Wide(path).c_str(), &st) == 0) {
    return (st.st_mode & _S_IFMT) == _S_IFDIR ? Found::isFolder : Found::isThere;
  }
  // The path itself could not be examined, so its folder decides whether a file could be made
  // there.
  if (::_wstat64(winapi::Wide(folderOf(path)).c_str(), &st) == 0) {
    return (st.st_mode & _S_IFMT) == _S_IFDIR ? Found::free : Found::noFolder;
  }
  if (errno == ENOENT || errno == ENOTDIR) return Found::noFolder;
  return Found::free;
}
#else
// Works on the text alone and does not look at the disk, so links are not followed. "/a/./b/../c/"
// becomes "/a/c", and an empty path becomes ".".
std::string clean(const std::string& path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      // ".." takes back the part before it. With none to take back it is dropped at the root,
      // "/../a" giving "/a", and kept in a relative path, "a/../../b" giving "../b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The slash is kept in the cut, so the folder of "/a" is "/"; without it the empty rest would be
  // cleaned to ".".
  return clean(path.substr(0, slash + 1));
}

Found look(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? Found::isFolder : Found::isThere;
  if (::stat(folderOf(path).c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? Found::free : Found::noFolder;
  // errno is from the folder's stat, the last call made. Failures other than a missing folder,
  // such as a denied search, count as free, leaving the write itself to report them.
  if (errno == ENOENT || errno == ENOTDIR) return Found::noFolder;
  return Found::free;
}
#endif

// The path the save question starts with: the asked folder, or else the home folder, joined with
// the name. With neither folder it is the name alone.
std::string offered(const Ask& ask) {
  const std::string folder = ask.In.empty() ? home() : ask.In;
  if (folder.empty()) return ask.Name;
#ifdef _WIN32
  return store::Join(folder, ask.Name);
#else
  return clean(folder + "/" + ask.Name);
#endif
}

chooser::Question questionOf(const Ask& ask, const std::string& everything, uintptr_t parent) {
  chooser::Question q;
  // Cast by number, so both Kind enums must keep the same values in the same order.
  q.Kind = static_cast<chooser::Kind>(static_cast<int>(ask.Kind));
  q.Parent = parent;
  q.Title = ask.Title;
  for (const auto& sort : ask.Sorts) q.Sorts.push_back({sort.Name, sort.Patterns});
  q.Everything = everything;
  q.In = ask.In;
  q.Name = ask.Name;
  return q;
}

// The canvas less `major` on each side: 900 by 420 with 32 leaves 836 by 356. No window gives a
// zero size.
toolkit::Size room(const std::shared_ptr<toolkit::AppWindow>& window, float major) {
  if (!window) return {};
  const toolkit::Size canvas = window->GetCanvas().GetSize();
  return {canvas.width - 2 * major, canvas.height - 2 * major};
}

}  // namespace vesk::pick
