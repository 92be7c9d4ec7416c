// The results screen's logic: which manifest and response are open, their
// reading in the background with stale answers dropped, what the file band,
// tally, entries area, detail card and command band say, the chosen entry and
// the filter. It runs without a window; the face (face.h) draws what it says
// and forwards the controls' events to it. Drawing thread only, except the
// reading jobs, which touch no field.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/app/verify/verify.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/response/response.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/manifestview/screen.h"
#include "internal/gui/manifestview/show.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::manifestview {

// What a reading a piece at a time gives beside the entries or rows.
struct ManifestOutline {
  std::string SpecVersion;
  manifest::Run Run;
};
struct ResponseOutline {
  std::string SpecVersion;
  bool HasRowsTotal = false;
};

// The two readers the screen is given, each whole and, where it has one, a
// piece at a time: that one hands each entry or row over as it is read and
// gives nothing wherever the whole reader has to say something, or might
// read what it cannot; the whole reader is then asked.
struct Readers {
  std::function<fault::Result<manifest::Manifest>(const std::string& path)> Manifest;
  std::function<fault::Result<response::Record>(const std::string& path)> Response;
  std::function<std::optional<ManifestOutline>(const std::string& path,
                                               const std::function<void(manifest::Defect)>& each)>
      ManifestEach;
  std::function<std::optional<ResponseOutline>(const std::string& path,
                                               const std::function<bool(const response::Row&)>& each)>
      ResponseEach;
};
// The program's own readers of manifest and response files.
Readers FileReaders();

enum document : int { theManifest = 0, theResponse = 1 };

enum cardShows : int {
  cardEntry = 0,
  cardRun = 1,
  cardLimits = 2,
  cardUnanswered = 3,
  cardFormat = 4,
  cardUnread = 5,
};

// One step's facts in the file band.
struct Facts {
  enum Kind : int {
    Named = 0,    // File (may be empty), then "· " and Words in Ink
    Failure = 1,  // File (may be empty) and "·", then Words on one line in "state.danger"
    Short = 2,    // Words as a low-importance label, cut to fit
  };
  Kind Form = Short;
  std::string File;  // the path's last element
  std::string Words;
  std::string Ink;
  // The verdict after the words: an icon and words in VerdictInk.
  std::string VerdictIcon;
  std::string VerdictWords;
  std::string VerdictInk;
  bool FormatButton = false;  // the format button at the right
  friend bool operator==(const Facts&, const Facts&) = default;
};

struct tallyPart {
  std::string words;
  std::string ink;
  friend bool operator==(const tallyPart&, const tallyPart&) = default;
};

// The tally: the legend before a manifest, else its pieces.
struct Tally {
  std::string Legend;  // "type.label", "text.secondary"; empty once a manifest is open
  std::vector<tallyPart> Parts;
  friend bool operator==(const Tally&, const Tally&) = default;
};

// What the entries area shows.
enum class Area : int { Guide = 0, Table = 1, NothingListed = 2 };

// The command band.
struct Command {
  bool Shown = false;
  std::string Line;
  bool Copy = false;  // Copy enabled
  bool Note = false;  // the example note shown
  friend bool operator==(const Command&, const Command&) = default;
};

// One block of the detail card.
struct Block {
  enum Kind : int {
    Paragraph = 0,  // Words in Ink, wrapping
    Told = 1,       // Said: a model line with its marks and its state icon
    Heading = 2,    // Words bold (the mutator), then Rest in "text.secondary"
    Envelope = 3,   // Fields in up to three columns of two-column forms
    Example = 4,    // Lines, monospace, "text.accent"
  };
  Kind Form = Paragraph;
  std::string Words;
  std::string Ink;
  manifestview::Line Said;
  std::string Rest;
  std::vector<Field> Fields;
  std::vector<std::string> Lines;
  friend bool operator==(const Block&, const Block&) = default;
};

// The heading over the card: its title and the buttons offered.
struct Heading {
  std::string Title;  // catalogue text
  std::string Run, Limits, Unanswered;  // the three buttons' texts
  bool OffersLimits = false;
  bool OffersUnanswered = false;
  friend bool operator==(const Heading&, const Heading&) = default;
};

// What the view does to the widgets the presenter cannot see.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void SelectCell(int position, int column) = 0;
  virtual void Unselect() = 0;
  virtual void ScrollToCell(int position, int column) = 0;
  virtual void ScrollTableTop() = 0;
  virtual void RefreshTable() = 0;
  virtual void RedrawCell(int position, int column) = 0;
  virtual void DetailTop() = 0;
  virtual void ConfirmCopy() = 0;
};

// The columns of the entries table: their headings and guide sentences.
struct Column {
  const char* Name;
  const char* Holds;
};
const std::vector<Column>& Columns();

// Every entry listed, given the listing and model; one cell's line.
Line CellLine(const Screen& screen, const listing& list, int position, int column);
// The tally's three forms.
Tally Tallied(const i18n::Catalogue& text, bool hasPromise, bool hasResponse, const manifest::Manifest& promised,
              const Screen& screen);
Tally Tallied(const i18n::Catalogue& text, bool hasPromise, bool hasResponse, int64_t requested, int64_t applied,
              const Screen& screen);
// The verify line: the manifest's path (or the example manifest name) and the
// response's path (or the example response name).
std::string VerifyLine(const i18n::Catalogue& text, const std::string& manifestPath, const std::string& responsePath,
                       bool hasResponse);
// Choices the filter offers, their label; relist fall-back.
std::vector<Show> Offered(bool hasResponse);
std::string ShowLabel(const i18n::Catalogue& text, const Screen& screen, Show show);
// A path's last element.
std::string FileName(const std::string& path);
// A failure's sentence on one line for the band, where the file's name
// stands before it: the path it begins with is "it", a path further on is
// left out, so the reason's own words come first.
std::string FailureWords(std::string_view says, std::string_view path);
// The three columns of the run card: ceil(n / 3) fields each.
std::vector<std::vector<Field>> Envelope(const std::vector<Field>& fields);
// The segments of a marked paragraph: text and whether it is emphasised.
struct Segment {
  std::string Text;
  bool Marked = false;
  friend bool operator==(const Segment&, const Segment&) = default;
};
std::vector<Segment> MarkedSegments(const Line& line);

class View : public std::enable_shared_from_this<View> {
 public:
  // What changed, for the face to redraw, in drawing order.
  enum Change : unsigned {
    Band = 1u << 0,     // the facts, the step buttons' states
    TallyOf = 1u << 1,  // the tally
    Filter = 1u << 2,   // the Show chooser
    Entries = 1u << 3,  // the entries area (a new table when TableMade changed)
    Card = 1u << 4,     // the card's heading and blocks
    CommandOf = 1u << 5,
    Foot = 1u << 6,     // whether the card shows
  };

  View(i18n::Catalogue text, std::shared_ptr<pick::Picker> picker, Readers read, background::Read load,
       toolkit::Clipboard* clipboard);

  std::function<void(unsigned)> Changed;
  // The widgets' side; none leaves those requests undone.
  Surface* Face = nullptr;

  // The controls' events.
  void ChooseManifest();
  void ChooseResponse();
  void ReadManifest(const std::string& path);
  void ReadResponse(const std::string& path);
  void Toggle(cardShows card);
  // A click or a selection made by the screen.
  void Selected(int position, int column);
  // The keyboard moved the highlight.
  void Highlighted(int position, int column);
  void TableFocus(bool has);
  void ShowOnly(Show show);
  void FilterPicked(const std::string& picked);
  void CopyCommand();
  // Every part drawn again, in order.
  void Draw();

  // What is open.
  bool HasPromise() const { return hasPromise_; }
  bool HasResponse() const { return hasResponse_; }
  // What is kept of the open manifest: its envelope and counts, and its
  // entries as a comparison needs them (the model holds what is shown).
  struct Kept {
    std::string SpecVersion;
    manifest::Run Run;
    int64_t Requested = 0;
    int64_t Applied = 0;
    verify::Streamed Comparing;  // every entry fed, sealed
  };
  const Kept& Promised() const;
  const Screen& Model() const { return *screen_; }
  const std::string& ManifestPath() const { return manifestPath_; }
  const std::string& ResponsePath() const { return responsePath_; }
  int64_t Answered() const { return answered_; }
  const std::string& Reading() const { return reading_; }
  const std::optional<fault::Error>& Unread() const { return unread_; }
  int64_t Asked() const { return asked_; }
  int64_t Opened() const { return opened_; }

  // What is shown.
  bool OpenEnabled() const { return openEnabled_; }
  bool RespondEnabled() const { return respondEnabled_; }
  const Facts& ManifestFacts() const { return manifestFacts_; }
  const Facts& ResponseFacts() const { return responseFacts_; }
  const manifestview::Tally& TallyNow() const { return tally_; }
  manifestview::Area AreaNow() const { return area_; }
  // Grows whenever the table is to be built anew.
  int TableMade() const { return tableMade_; }
  bool TableBuilt() const { return entries_; }
  int TableRows() const { return list_.rows(); }
  // A cell's line and whether it carries the emphasis.
  Line Cell(int position, int column) const;
  bool Emphasised(int position, int column) const;
  std::string HeaderText(int column) const;
  cardShows Showing() const { return showing_; }
  const manifestview::Heading& HeadingNow() const { return heading_; }
  const std::vector<Block>& Blocks() const { return blocks_; }
  const manifestview::Command& CommandNow() const { return command_; }
  bool FootShown() const { return footShown_; }
  bool FilterShown() const { return hasPromise_; }
  const std::vector<std::string>& FilterLabels() const { return filterLabels_; }
  std::string FilterChosen() const;
  Show Chosen() const { return chosen_; }
  const listing& Listing() const { return list_; }
  bool HasSelected() const { return hasSelected_; }
  int SelectedEntry() const { return selected_; }
  bool HasHighlight() const { return hasHighlight_; }
  std::pair<int, int> Highlight() const { return highlight_; }
  // The guide's sentence and the nothing-listed card's two sentences.
  std::vector<std::string> NothingListed() const;

  const i18n::Catalogue& Text() const { return text_; }

 private:
  void tell(unsigned changes);
  void startReading(const std::string& path, document what, background::Reading job);
  void unreadable(fault::Error failure);
  void closeManifest();
  void freeze();
  void thaw();
  void showManifest(std::shared_ptr<const Kept> manifest, Screen screen, const std::string& path);
  // The model holds the comparison already.
  void showCompared(int64_t answered, std::optional<fault::Error> failure, const std::string& path);
  void show(cardShows card);
  void showEntry();
  void choose(int position, int column);
  void readOut(int entry);
  void relist();
  void refit(const listing& before);
  void drawBand();
  void drawTally();
  void drawFilter();
  void drawEntries();
  void drawDetail();
  void drawCommand();
  std::vector<Block> entryBlocks(int at) const;
  std::vector<Block> runBlocks() const;
  std::vector<Block> limitBlocks() const;
  std::vector<Block> unansweredBlocks() const;
  std::vector<Block> formatBlocks() const;
  Facts failureFact() const;

  i18n::Catalogue text_;
  std::shared_ptr<pick::Picker> picker_;
  Readers read_;
  background::Read load_;
  toolkit::Clipboard* clipboard_;

  // A comparison's reading holds its entries, which nothing changes, and
  // its answers are taken into it in place.
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
  // Shared with a response's reading, which compares against it.
  std::shared_ptr<const Kept> promised_;
  bool hasPromise_ = false;
  bool hasResponse_ = false;
  std::string manifestPath_, responsePath_;
  int64_t answered_ = 0;

  std::string reading_;
  document readingWhat_ = theManifest;
  std::optional<fault::Error> unread_;
  std::string tried_;
  document triedWhat_ = theManifest;
  int64_t asked_ = 0;
  int64_t opened_ = 0;

  int selected_ = 0;
  bool hasSelected_ = false;
  std::pair<int, int> highlight_{0, 0};
  bool hasHighlight_ = false;
  bool tableFocused_ = false;
  cardShows showing_ = cardEntry;

  Show chosen_ = ShowAll;
  listing list_;
  bool entries_ = false;
  int tableMade_ = 0;

  bool openEnabled_ = true;
  bool respondEnabled_ = false;
  Facts manifestFacts_, responseFacts_;
  manifestview::Tally tally_;
  manifestview::Area area_ = Area::Guide;
  manifestview::Heading heading_;
  std::vector<Block> blocks_;
  manifestview::Command command_;
  bool footShown_ = false;
  std::vector<std::string> filterLabels_;
};

std::shared_ptr<View> NewView(i18n::Catalogue text, std::shared_ptr<pick::Picker> picker, Readers read,
                              background::Read load, toolkit::Clipboard* clipboard);

}  // namespace vesk::manifestview
