// Where the window reaches outside itself: showing an output folder in the
// system's file manager, looking which output files already stand in a
// folder, and opening the sidebar's two web pages in the browser. Every such
// step runs as a background read, so a slow disk or desktop never holds up
// drawing; every refusal is told through Refused. Everything public here is
// called on the drawing thread, where every answer arrives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/background/latest.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {
class App;
class AppWindow;
}  // namespace vesk::toolkit

namespace vesk::outward {

using background::Action;

// Marks the failure "there is no folder at this path".
inline constexpr fault::Mark ErrNoFolder{"there is no folder at this path"};
fault::Error NoFolder();

// The file system and the system's file manager, as the window asks them.
// Called on background tasks.
class FileManager {
 public:
  virtual ~FileManager() = default;
  // Those of names (in their order) under which something other than a
  // folder stands in dir.
  virtual std::vector<std::string> FilesThere(const std::string& dir, const std::vector<std::string>& names) = 0;
  virtual bool HasFolder(const std::string& dir) = 0;
  virtual fault::Status ShowFolder(const std::string& dir) = 0;
};

// The browser. Called on background tasks.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual fault::Status OpenURL(const std::string& address) = 0;
};
// The toolkit's application as the Desktop.
std::shared_ptr<Desktop> DesktopOf(const toolkit::App& app);

// Tells the person that a folder or page did not open.
using Refused = std::function<void(const std::string& title, const std::string& message)>;
// The toolkit's information dialog over the window.
Refused RefusedOver(std::shared_ptr<toolkit::AppWindow> window);

// Makes a button with a label and an icon whose press runs tapped. The
// program's own button control fills this in; until then PlainButton serves.
using MakeButton = std::function<toolkit::Object(const std::string& label, const std::string& icon, Action tapped)>;
// The toolkit's dialog button with the label (it draws no icon).
toolkit::Object PlainButton(const std::string& label, const std::string& icon, Action tapped);

class Opener;
class InTheWay;

// What a screen is handed to make its open-folder buttons and its watchers of
// files in the way.
class Folders {
 public:
  Folders(i18n::Catalogue text, std::shared_ptr<FileManager> manager, background::Read read, Refused refused,
          MakeButton button);

  // A button that shows the folder where gives at the moment it is pressed.
  outward::Opener Opener(std::function<std::string()> where) const;
  // A watcher with a newest-answer queue of its own.
  outward::InTheWay InTheWay() const;

  const i18n::Catalogue& Text() const { return text_; }

 private:
  friend class outward::Opener;
  friend class outward::InTheWay;
  // Shows dir (made whole) in the background; a refusal is told.
  void open(const std::string& dir) const;
  // Asks in the background whether dir (made whole) is a folder; answer
  // runs on the drawing thread, with true when the job itself failed.
  void has(const std::string& dir, std::function<void(bool)> answer) const;

  i18n::Catalogue text_;
  std::shared_ptr<FileManager> manager_;
  background::Read read_;
  Refused refused_;
  MakeButton button_;
};

Folders NewFolders(i18n::Catalogue text, std::shared_ptr<FileManager> manager, background::Read read, Refused refused,
                   MakeButton button = PlainButton);

// One screen's open-folder button: shown after a run that wrote its files,
// or after a failed run whose folder turned out to be there.
class Opener {
 public:
  // After a run that wrote its files.
  void Wrote();
  // When the screen's settings changed or a run was stopped.
  void Forget();
  // After a run that failed: hidden, then shown (and known called) once the
  // folder is found there, unless Wrote, Forget or Failed came in between.
  void Failed(Action known);
  bool Shown() const;
  const toolkit::Object& OnScreen() const;
  // Raised at every change, so that a late answer can tell it is stale.
  int Told() const;

 private:
  friend class Folders;
  struct State {
    Folders folders;
    std::function<std::string()> where;
    toolkit::Object button;
    bool there = false;
    int told = 0;
  };
  explicit Opener(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Which output files already stand in a folder.
class InTheWay {
 public:
  // The names of names last found present in dir. Asks again in the
  // background every time, and calls redraw when a later answer changes
  // what is found. An empty dir or list clears everything and asks nothing.
  std::vector<std::string> Look(const std::string& dir, const std::vector<std::string>& names, Action redraw);
  // "Already in this folder: a, b and c. A run stops without writing ...
  // unless you tick <box>."
  std::string Said(const std::vector<std::string>& found, bool replacing, const std::string& box) const;
  // The sentence for a run's failure: a file in the way gets what to do
  // about it, any other failure its text and "try" sentence.
  std::string Failure(const fault::Error& err, const std::string& box) const;

 private:
  friend class Folders;
  struct State {
    i18n::Catalogue text;
    std::shared_ptr<FileManager> manager;
    background::Latest queue;
    std::string dir;
    std::vector<std::string> names;
    std::vector<std::string> found;
    bool looking = false;
    void answered(const std::string& dir, const std::vector<std::string>& names, std::vector<std::string> found,
                  const Action& redraw);
  };
  explicit InTheWay(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A link of the sidebar: its label, its icon and what pressing it does.
struct Link {
  std::string Name;
  std::string Icon;
  Action Open;
};

// The project page and the support page, set when the program is built.
extern const std::string_view projectPage;
extern const std::string_view supportPage;

// The sidebar's two links, the project page then the support page. Each opens
// only its own built-in https address, in the background.
std::vector<Link> Links(const i18n::Catalogue& text, std::shared_ptr<Desktop> desktop, background::Read read,
                        Refused refused);
// The same with the addresses given, for tests.
std::vector<Link> linksTo(const i18n::Catalogue& text, std::shared_ptr<Desktop> desktop, background::Read read,
                          Refused refused, std::string project, std::string support);

}  // namespace vesk::outward
