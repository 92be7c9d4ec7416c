// The About screen: which build this is and the terms of everything inside
// it. The versions it speaks, the licences of its code and specification,
// what they mean for the data a person makes, where the window keeps its own
// settings (with a way to forget them), the reference data, fonts and icons
// and the outside modules the build links; and two buttons that save the
// licence report as JSON and the notices of the outside components as
// Markdown.
//
// The screen reads no file and starts no background work: choosing where a
// file goes and writing it belong to the saver it is given. Its logic lives
// in Presenter, which runs without a window; page.h draws it. Everything runs
// on the drawing thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/about/inventory.h"
#include "internal/gui/kept/kept.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/object.h"
#include "internal/license/license.h"
#include "internal/version/version.h"

namespace vesk::about {

// The proposed names of the two saved files.
inline constexpr std::string_view ReportName = "vesk-license-report.json";
inline constexpr std::string_view NoticesName = "vesk-third-party-notices.md";

// What one save button hands to the saver: the bytes, and how to ask where
// they go. Each button asks with its own title, file type and proposed name,
// so the Markdown notices are never offered as a JSON report.
struct Saving {
  std::string Title;
  pick::Sort Sort;
  std::string Name;
  std::string Bytes;
};

// Asks where and writes; may be none (both save buttons are then disabled).
using Saver = std::function<void(const Saving&)>;

// Where the window keeps its settings, and how to drop them.
class Kept {
 public:
  virtual ~Kept() = default;
  virtual std::string Folder() const = 0;
  virtual void Forget() = 0;
};

// The kept-settings store as the screen's Kept; the store must outlive it.
// A setting that cannot be written away is left to the store; the screen
// only learns that Forget ran.
std::shared_ptr<Kept> KeptBy(kept::Store& store);

// Writes the bytes at the path, replacing what is there in one step.
using Write = std::function<fault::Status(const std::string& path, std::string_view bytes)>;
// Shows a failure of choosing or writing.
using Failed = std::function<void(const fault::Error&)>;

// The saver of the window: asks the picker for a new file with the saving's
// title, its one file type, no starting folder and its proposed name; a
// chosen path gets the bytes through write, on a task of read's (on the
// drawing thread when read is none); a choice given up does nothing; a
// failure of the choice or of the write goes to failed. A picker that
// refuses (no window, a choice already open) makes it do nothing.
Saver SaveThrough(std::shared_ptr<pick::Picker> picker, Write write, Failed failed, background::Read read = nullptr);

// A failure said, with its "try" sentence, in the toolkit's error dialog
// over the window; nothing once the window has gone.
Failed ErrorDialogOver(std::weak_ptr<toolkit::AppWindow> window);

// The window's own: its picker, the atomic single-file replace off the
// drawing thread, and a failure said in ErrorDialogOver the window. Without
// a window nothing is asked and nothing happens.
Saver WindowSaver(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, background::Read read);

// The file type of the notices: "pick.sort.markdown" with "*.md".
pick::Sort Markdown(const i18n::Catalogue& text);

// The build's licence report with the window's notices of its outside
// components.
license::Report Report();

// A label and its value in a two-column form.
struct pair {
  std::string label;
  std::string value;
  bool operator==(const pair&) const = default;
};

// A sentence beside its icon.
struct marked {
  std::string icon;
  std::string words;
  bool operator==(const marked&) const = default;
};

// A section of the page: its heading, the count at its right (empty for
// none) and its list.
struct section {
  std::string heading;
  std::string count;
  list body;
};

class Presenter {
 public:
  // renderer, when not empty, is what the start-up said of the software
  // renderer it was asked for, said in place of the drawing sentence.
  Presenter(i18n::Catalogue text, license::Report report, version::Set versions, bool software, Saver save,
            std::shared_ptr<Kept> kept, std::string renderer = {});

  const i18n::Catalogue& Text() const { return text_; }
  std::string Purpose() const;

  // The two save buttons.
  std::string SaveLabel() const;
  std::string NoticesLabel() const;
  bool CanSaveReport() const;
  bool CanSaveNotices() const;
  // What each button hands to the saver.
  Saving ReportSaving() const;
  Saving NoticesSaving() const;
  // Hands it over; nothing when the button is disabled.
  void SaveReport() const;
  void SaveNotices() const;

  // The build card: the versions and, only when drawn by the software
  // renderer or asked for it, its sentence; the licences and the scope that Spec terms cover
  // (empty for none; the code's scope is never shown).
  std::vector<pair> Versions() const;
  std::string Renderer() const;
  std::vector<pair> Licenses() const;
  std::string SpecScope() const;

  // What the licences mean for the data a person makes.
  std::string NoticesHeading() const;
  std::vector<marked> NoticeLines() const;

  // The kept section, only when the screen has a store.
  bool Keeps() const { return kept_ != nullptr; }
  std::string KeptHeading() const;
  std::string KeptWhat() const;
  std::vector<pair> KeptWhere() const;
  std::string ForgetLabel() const;
  // The sentence under the Forget button: what it does, then that it did.
  std::string ForgetSentence() const;
  bool CanForget() const { return kept_ != nullptr && !forgotten_; }
  // Drops the kept settings, once a run.
  void Forget();

  section Data() const;
  section Embedded() const;
  section Components() const;

 private:
  i18n::Catalogue text_;
  license::Report report_;
  version::Set versions_;
  bool software_;
  std::string renderer_;
  Saver save_;
  std::shared_ptr<Kept> kept_;
  bool forgotten_ = false;
};

// The whole screen as one canvas object.
toolkit::Object Content(const i18n::Catalogue& text, const license::Report& report, const version::Set& versions,
                        bool software, Saver save, std::shared_ptr<Kept> kept, std::string renderer = {});

}  // namespace vesk::about
