/*
 * Runs every question to the file system or browser as a job given to a background read. The job
 * does the slow part and hands back an Action, which is what touches the screen or a watcher's
 * state, and an empty Action means there is nothing to report. Jobs capture what they need by
 * value or shared pointer, and reach a button's or watcher's state only through a weak pointer, so
 * a closed screen just drops its answer. Late answers are also checked against the present state,
 * by a counter in Opener and by comparing the question in InTheWay.
 */
#include "internal/gui/outward/outward.h"

#include <filesystem>

#include "internal/adapter/store/store.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/dialog.h"

namespace vesk::outward {
namespace {

// The absolute form of dir, or dir itself when that cannot be made. Paths
// are UTF-8 text, whatever the system's own form (wide on Windows).
std::string whole(const std::string& dir) {
  std::error_code e;
  // Going through u8string makes the path read the bytes as UTF-8. The overload with an error code
  // reports failure in e instead of throwing.
  auto absolute = std::filesystem::absolute(std::filesystem::path(std::u8string(dir.begin(), dir.end())), e);
  if (e) return dir;
  const std::u8string text = absolute.u8string();
  return std::string(text.begin(), text.end());
}

class AppDesktop final : public Desktop {
 public:
  explicit AppDesktop(const toolkit::App& app) : app_(app) {}
  fault::Status OpenURL(const std::string& address) override { return app_.OpenURL(address); }

 private:
  // Held by reference, so the App must outlive every Desktop made from it and any job still
  // holding one.
  const toolkit::App& app_;
};

}  // namespace

// The mark, not the wording, is what open looks for when it picks the short "missing" message.
fault::Error NoFolder() { return fault::New(fault::Kind::IO, std::string(ErrNoFolder.name)).Marked(ErrNoFolder); }

std::shared_ptr<Desktop> DesktopOf(const toolkit::App& app) { return std::make_shared<AppDesktop>(app); }

// The returned function shares ownership of the window, so the window object lives as long as any
// copy of it.
Refused RefusedOver(std::shared_ptr<toolkit::AppWindow> window) {
  return [window = std::move(window)](const std::string& title, const std::string& message) {
    toolkit::ShowInformation(title, message, window);
  };
}

toolkit::Object PlainButton(const std::string& label, const std::string&, Action tapped) {
  return std::make_shared<toolkit::DialogButton>(label, std::move(tapped));
}

Folders::Folders(i18n::Catalogue text, std::shared_ptr<FileManager> manager, background::Read read, Refused refused,
                 MakeButton button)
    : text_(std::move(text)),
      manager_(std::move(manager)),
      read_(std::move(read)),
      refused_(std::move(refused)),
      button_(std::move(button)) {}

Folders NewFolders(i18n::Catalogue text, std::shared_ptr<FileManager> manager, background::Read read, Refused refused,
                   MakeButton button) {
  return Folders(std::move(text), std::move(manager), std::move(read), std::move(refused), std::move(button));
}

void Folders::open(const std::string& dir) const {
  // Made whole before the job starts, so a relative dir is resolved against the working directory
  // at the time of the call, and the message names the same path that was tried.
  const std::string path = whole(dir);
  // The message is built on the job's task from the read-only catalogue.
  const auto tell = [text = text_, refused = refused_, path](const fault::Error& failure) -> Action {
    std::string message;
    if (fault::Is(failure, ErrNoFolder)) {
      message = text.T("folder.refused.missing") + "\n\n" + path;
    } else {
      message = text.T("folder.refused.body") + "\n\n" + path + "\n\n" + text.T("folder.refused.reason") + "\n" +
                failure.Text();
    }
    return [refused, title = text.T("folder.refused.title"), message] { refused(title, message); };
  };
  // tell serves twice: the job calls it for a refusal that ShowFolder returns, and the read calls
  // it when the job throws.
  read_(
      [manager = manager_, path, tell]() -> Action {
        auto shown = manager->ShowFolder(path);
        if (shown) return {};
        return tell(shown.error());
      },
      tell);
}

void Folders::has(const std::string& dir, std::function<void(bool)> answer) const {
  const std::string path = whole(dir);
  read_(
      [manager = manager_, path, answer]() -> Action {
        const bool present = manager->HasFolder(path);
        return [answer, present] { answer(present); };
      },
      [answer](const fault::Error&) -> Action {
        // A check that breaks down counts as "present": the button then appears, and pressing it
        // goes through open, which tells its own refusal.
        return [answer] { answer(true); };
      });
}

outward::Opener Folders::Opener(std::function<std::string()> where) const {
  // The state keeps a copy of this Folders, so the button goes on working after the original is
  // gone.
  auto state = std::make_shared<outward::Opener::State>(outward::Opener::State{*this, std::move(where), nullptr});
  // The button holds the state only weakly: the state holds the button.
  std::weak_ptr<outward::Opener::State> weak = state;
  state->button = button_(text_.T("folder.open"), "folder-open", [weak] {
    if (auto s = weak.lock()) s->folders.open(s->where());
  });
  return outward::Opener(std::move(state));
}

void Opener::Wrote() {
  ++state_->told;
  state_->there = true;
}

void Opener::Forget() {
  ++state_->told;
  state_->there = false;
}

void Opener::Failed(Action known) {
  // The number is taken before asking. If this call makes told 3 and Wrote then makes it 4, the
  // answer carrying 3 is dropped and cannot undo what Wrote set.
  const int asked = ++state_->told;
  state_->there = false;
  std::weak_ptr<State> weak = state_;
  state_->folders.has(state_->where(), [weak, asked, known = std::move(known)](bool present) {
    auto s = weak.lock();
    if (!s || s->told != asked || !present) return;
    // Set before known runs, so that known already sees Shown() as true.
    s->there = true;
    if (known) known();
  });
}

bool Opener::Shown() const { return state_->there; }
const toolkit::Object& Opener::OnScreen() const { return state_->button; }
int Opener::Told() const { return state_->told; }

outward::InTheWay Folders::InTheWay() const {
  return outward::InTheWay(std::make_shared<outward::InTheWay::State>(
      outward::InTheWay::State{text_, manager_, background::NewLatest(read_), {}, {}, {}, false}));
}

std::vector<std::string> InTheWay::Look(const std::string& dir, const std::vector<std::string>& names, Action redraw) {
  State& s = *state_;
  if (dir.empty() || names.empty()) {
    s.dir.clear();
    s.names.clear();
    s.found.clear();
    return {};
  }
  // A new question drops the old list, which belonged to other files. The same question keeps it,
  // so the last answer stays on screen while it is asked again.
  if (dir != s.dir || names != s.names) {
    s.dir = dir;
    s.names = names;
    s.found.clear();
  }
  // A read may run its job and report before Ask returns. The flag then holds back redraw, since
  // the fresh list is returned below anyway.
  s.looking = true;
  std::weak_ptr<State> weak = state_;
  s.queue.Ask(
      [manager = s.manager, dir = s.dir, names = s.names, weak, redraw](background::Stopper&) -> Action {
        auto found = manager->FilesThere(dir, names);
        return [weak, dir, names, found = std::move(found), redraw]() mutable {
          if (auto st = weak.lock()) st->answered(dir, names, std::move(found), redraw);
        };
      },
      [](const fault::Error&) -> Action { return {}; });
  s.looking = false;
  return s.found;
}

void InTheWay::State::answered(const std::string& asked, const std::vector<std::string>& of,
                               std::vector<std::string> now, const Action& redraw) {
  // An answer for a.txt and b.txt is dropped once the screen asks about a.txt and c.txt. An
  // unchanged list stops here too: redraw may lead to another Look, which asks again, and without
  // this the two would go round for ever.
  if (asked != dir || of != names || now == found) return;
  found = std::move(now);
  if (redraw && !looking) redraw();
}

std::string InTheWay::Said(const std::vector<std::string>& found, bool replacing, const std::string& box) const {
  const i18n::Catalogue& text = state_->text;
  // The catalogue texts are joined with spaces and full stops added here, so box must come without
  // its own closing full stop.
  return text.T("folder.there") + " " + fault::Listed(found) + ". " +
         text.T(replacing ? "folder.there.replaces" : "folder.there.stops") + " " + box + ".";
}

std::string InTheWay::Failure(const fault::Error& err, const std::string& box) const {
  if (fault::Is(err, store::ErrTaken)) return prose::Sentence(err.Text()) + " " + state_->text.T("folder.taken.do") + " " + box + ".";
  return prose::Told(err);
}

const std::string_view projectPage = VESK_PROJECT_PAGE;
const std::string_view supportPage = VESK_SUPPORT_PAGE;

std::vector<Link> Links(const i18n::Catalogue& text, std::shared_ptr<Desktop> desktop, background::Read read,
                        Refused refused) {
  return linksTo(text, std::move(desktop), std::move(read), std::move(refused), std::string(projectPage),
                 std::string(supportPage));
}

namespace {

// Only a secure web address is ever handed to the browser.
fault::Status pageAddress(const std::string& address) {
  if (auto ok = toolkit::CheckWebAddress(address); !ok) return ok;
  if (!address.starts_with("https://")) {
    return fault::Fail(fault::New(fault::Kind::Usage, "the address " + address + " is not an https address"));
  }
  return {};
}

Action opening(const i18n::Catalogue& text, std::shared_ptr<Desktop> desktop, background::Read read, Refused refused,
               std::string address) {
  return [text, desktop = std::move(desktop), read = std::move(read), refused = std::move(refused),
          address = std::move(address)] {
    const auto tell = [text, refused, address](const fault::Error& failure) -> Action {
      std::string message = text.T("sidebar.link.refused.body") + "\n\n" + address + "\n\n" +
                            text.T("sidebar.link.refused.reason") + "\n" + failure.Text();
      return [refused, title = text.T("sidebar.link.refused.title"), message] { refused(title, message); };
    };
    read(
        [desktop, address, tell]() -> Action {
          // OpenURL is reached only when the check passed; a failure of either step ends in the
          // same message.
          auto opened = pageAddress(address);
          if (opened) opened = desktop->OpenURL(address);
          if (opened) return {};
          return tell(opened.error());
        },
        tell);
  };
}

}  // namespace

std::vector<Link> linksTo(const i18n::Catalogue& text, std::shared_ptr<Desktop> desktop, background::Read read,
                          Refused refused, std::string project, std::string support) {
  // Only the addresses are moved. Both links need the other arguments, and moving them into the
  // first would leave the second with emptied ones.
  return {
      {text.T("sidebar.link.project"), "code-xml", opening(text, desktop, read, refused, std::move(project))},
      {text.T("sidebar.link.support"), "heart", opening(text, desktop, read, refused, std::move(support))},
  };
}

}  // namespace vesk::outward
