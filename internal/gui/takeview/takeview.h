// The take screen's logic: a CSV file handed in, read off the drawing
// thread, what was worked out of it, and which file stays open when a read
// fails.
//
// The Presenter holds every field the screen shows and decides; it runs
// without a window. The view (view.h) forwards the controls' events to it and
// redraws the regions it reports, always in the same order. Reads go through
// a newest-wins queue over Work's Read: a read that a newer one replaces is
// stopped at its next record and its answer is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/background/latest.h"
#include "internal/gui/damageparts/damageparts.h"
#include "internal/gui/outward/outward.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/app.h"
#include "internal/take/settings.h"
#include "internal/take/take.h"

namespace vesk::takeview {

// The least width of the file panel, and the body lines it keeps under the card.
inline constexpr float panelWidth = 330;
inline constexpr float panelLines = 7;

// The file reader: take's Open in the window.
using Opener = std::function<fault::Result<take::Opened>(const std::string& path, const take::Settings& settings,
                                                         corrupt::Halt& halt)>;
// The question asker bound to the window.
using Ask = std::function<void(const std::string& title, const std::string& sentence, std::vector<parts::Reply> replies)>;

enum Stage : int {
  stageReady = 0,
  stageRunning = 1,
  stageStopping = 2,
  stageWritten = 3,
  stageStopped = 4,
  stageFailed = 5,
};

// A dropped file being read and the file to read again when it cannot be.
struct Dropping {
  std::string path;
  std::string back;
  bool operator==(const Dropping&) const = default;
};

// The line beside the file button.
struct Facts {
  enum Look : int { None = 0, Reading = 1, Unreadable = 2, Open = 3 };
  Look Kind = None;
  std::string Name;   // the file's base name, bold; empty for None
  std::string Words;  // "· being read", "· 1 record · 3 columns"; the whole line for None
  std::string Ink;    // colour token of Words
  bool operator==(const Facts&) const = default;
};

// "What this file holds" for an open file.
struct ColumnRow {
  std::string Field;
  std::string ReadAs;  // "read as plain text"
  bool operator==(const ColumnRow&) const = default;
};
struct BasisGroup {
  std::vector<ColumnRow> Rows;
  std::string Because;  // "because ..."; empty for an empty basis
  bool operator==(const BasisGroup&) const = default;
};
struct Account {
  std::string Entity;
  std::string Counts;                 // "120 records · 7 columns"
  std::vector<std::string> Warnings;  // single column, then byte order mark
  std::string WrittenAs;              // how the copy is written, when the source differs; else empty
  std::string ColumnsCaption;
  std::vector<BasisGroup> Groups;      // the first 50 columns
  std::string More;                    // "More columns ...: 1"; empty when all are listed
  std::string NothingRecognised;       // the notice, or empty
  std::vector<std::string> Relations;  // one sentence each
  std::string NothingDeclared;
  std::string NotToldTitle;
  std::string NotToldIntro;
  std::vector<std::string> NotTold;  // standalone sentences
  std::string Point;                 // the list mark
  bool operator==(const Account&) const = default;
};
struct FileCard {
  enum Look : int { Waiting = 0, Reading = 1, Open = 2 };
  Look Kind = Waiting;
  std::string Title;
  std::string Words;  // the waiting or reading paragraph
  std::optional<takeview::Account> Account;
};

// The plan box's look; the plan itself while a file is open.
struct PlanBox {
  enum Look : int { Wait = 0, Reading = 1, Unreadable = 2, Plan = 3 };
  Look Kind = Wait;
  std::vector<std::string> Paragraphs;  // every look but Plan
};

// The refusal card: headline, why, what can be chosen (may be empty), what to do.
struct RefusalCard {
  std::string Headline, Why, Allowed, Instead;
  bool operator==(const RefusalCard&) const = default;
};
RefusalCard RefusalOf(const i18n::Catalogue& text, const take::Refusal& refused);

// "What would happen" for settings that are not refused.
struct PlanCard {
  std::string FileCaption;               // "In this file"
  std::vector<damageparts::Line> Lines;  // records chosen, then defects or the none-chosen warning
  damage::Planned Planned;
  std::string WritesCaption;  // "Files this would write"
  std::string Writes;         // "a.corrupted.csv and expectation-manifest.json in /x"
  std::string There;          // the files-in-the-way warning; empty when none is there
  std::string EveryOrder;
};

// The per-record choices by name, and a name back to its word.
std::vector<std::string> PerRowLabels(const i18n::Catalogue& text);
std::string ValueOfPerRowLabel(const i18n::Catalogue& text, const std::string& label);

// The columns a card names one by one.
inline constexpr size_t columnsListed = 50;

// The card of an open file, worded from the catalogue.
Account AccountOf(const i18n::Catalogue& text, const take::Opened& file);
// "1 record · 3 columns".
std::string Shape(const i18n::Catalogue& text, int64_t records, int64_t columns);
// The findings grouped by basis, each group in order of first appearance.
std::vector<BasisGroup> Grouped(const i18n::Catalogue& text, const std::vector<infer::Finding>& findings);

struct Services {
  i18n::Catalogue text;
  // None: the file buttons open nothing.
  std::shared_ptr<pick::Picker> picker;
  std::shared_ptr<const catalog::Catalog> described;
  Opener openFile;
  background::Work work;
  takeview::Ask ask;
  // The open-folder button and the files-in-the-way watcher; may be none.
  std::shared_ptr<outward::Folders> folders;
  // Where Copy command writes; may be none.
  toolkit::Clipboard* clipboard = nullptr;
};

class Presenter : public std::enable_shared_from_this<Presenter> {
 public:
  // Use NewPresenter.
  explicit Presenter(Services services);

  // What the view redraws. Full: facts, file card, command band, controls,
  // plan box, run, in that order. Reading: facts, plan box, run.
  // Run: the controls' enabling and the run area.
  enum Redraw : unsigned { Full = 1, Reading = 2, Command = 4, OutField = 8, Run = 16 };
  std::function<void(unsigned what)> Changed;

  // The file button, the output folder button, a file handed in, dropped files.
  void Choose();
  void ChooseDirectory();
  void Open(const std::string& path);
  void Dropped(const std::vector<std::string>& files);
  // Reads again the file that is open, or the one being read.
  void Reopen();

  // The settings the reader uses: each change reads the file again.
  void SetSeed(std::string seed);
  void SetDelimiter(std::string delimiter);
  void SetLocale(std::string locale);
  void SetOut(std::string out);
  // The other settings change only what a run would do.
  void SetLayer(const std::string& code, bool on);
  void SetOverwrite(bool on);
  void SetShare(std::string share);
  // The exclude field's text, the per-record chooser's name, the form chooser's choice.
  void SetExclude(const std::string& typed);
  void SetPerRowLabel(const std::string& label);
  void SetManifestChoice(const std::string& picked);
  // The plan card; none without a file, when refused, or when planning fails
  // (the view then shows the refusal card, or the unnamed one).
  std::optional<PlanCard> PlanCardNow();
  // The catalog's layers, in byte order.
  std::vector<std::string> Layers() const;

  // The state, for the view and the tests.
  const take::Settings& Chosen() const { return chosen_; }
  take::Settings Asked() const;
  const take::Opened* Opened() const { return opened_.get(); }
  const std::string& Path() const { return path_; }
  const std::string& ReadingPath() const { return reading_; }
  const std::optional<fault::Error>& Unread() const { return unread_; }
  const std::string& Tried() const { return tried_; }
  const Dropping& Drop() const { return drop_; }
  Stage StageNow() const { return stage_; }
  bool Busy() const { return stage_ == stageRunning || stage_ == stageStopping; }
  bool ReadingNow() const { return !reading_.empty(); }
  // Whether the setting controls and the file button take input.
  bool ControlsEnabled() const { return !Busy(); }

  Facts FactsLine() const;
  FileCard Card() const;
  PlanBox Box() const;
  // The plan of the open file with the asked settings; a failure without one.
  fault::Result<take::Plan> PlanNow() const;
  const i18n::Catalogue& Text() const { return s_.text; }
  const catalog::Catalog* Described() const { return s_.described.get(); }

  // The Damage and Stop buttons. Stop is also what the window's closing calls.
  void Start();
  void Stop();
  // The first refusal of the asked settings for the open file; none without a file.
  std::optional<take::Refusal> RefusalNow() const;
  // The vesk corrupt line of the asked settings; empty (and the band
  // hidden) while no file is open.
  std::string CommandText() const;
  bool CommandShown() const { return !path_.empty(); }
  // Puts the line on the clipboard; false when there is none or no line.
  bool CopyCommand();
  // Whether a run would be refused now: no file, or refused settings.
  bool RefusedNow() const;
  const std::optional<take::Result>& LastResult() const { return result_; }
  const std::optional<fault::Error>& Failed() const { return failed_; }
  const std::string& RanInto() const { return ranInto_; }
  // The records-written line of the running job; none outside a run.
  const std::shared_ptr<damageparts::Progress>& ProgressLine() const { return progress_; }
  outward::Opener* FolderButton() { return openFolder_ ? &*openFolder_ : nullptr; }
  outward::InTheWay* Watcher() { return inTheWay_ ? &*inTheWay_ : nullptr; }

  // Back to no run; not while one is under way.
  void ForgetLastRun();

 private:
  friend std::shared_ptr<Presenter> NewPresenter(Services services);
  using Answer = std::function<void(fault::Result<take::Opened>)>;
  void startReading(const std::string& path, Answer answer);
  // Reads the open file again, then does then when it could be read.
  void readAgain(std::function<void()> then);
  void run();
  void refuseDrop(const Dropping& drop, const fault::Error& failure);
  void showUnreadable(fault::Error failure);
  void finished(fault::Result<take::Result> answer);
  void settingChanged();
  void redraw() { tell(Full); }
  void drawReading() { tell(Reading); }
  void tell(unsigned what) {
    if (Changed) Changed(what);
  }

  Services s_;
  background::Latest reads_;
  take::Settings chosen_;
  std::shared_ptr<take::Opened> opened_;
  std::string path_, reading_, tried_;
  std::optional<fault::Error> unread_;
  Dropping drop_;
  Stage stage_ = stageReady;
  std::optional<take::Result> result_;
  std::optional<fault::Error> failed_;
  std::string ranInto_;
  std::shared_ptr<background::Stopper> halt_;
  std::shared_ptr<damageparts::Progress> progress_;
  background::Action looking_, letGo_;
  std::optional<outward::Opener> openFolder_;
  std::optional<outward::InTheWay> inTheWay_;
};

std::shared_ptr<Presenter> NewPresenter(Services services);

// A path cleaned by text: repeated separators, "." and ".." resolved.
std::string Cleaned(std::string_view path);
// The last element of a path.
std::string BaseName(std::string_view path);

}  // namespace vesk::takeview
