// The quick-values screen's logic: single values of one generator, without a
// recipe and without writing a file.
//
// The Presenter holds everything the screen shows and decides: what is
// chosen and typed, the request it makes of the quick-values engine, the
// refusals and notes, the values on the screen with their command line, the
// rows the settings band shows, the generator choices and the aside. It runs
// without a window; the view (view.h) only forwards the controls' events to
// it and redraws what it reports changed.
//
// The values are drawn through Work's Read, off the drawing thread, so the
// window keeps answering while 100,000 values are drawn; only the newest
// request's values are shown, and the list fills when they are ready. Until
// then the values from before stay on the screen. Everything else happens
// at once on the drawing thread, as the controls' events arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/background/latest.h"
#include "internal/gui/toolkit/app.h"
#include "internal/quick/quick.h"

namespace vesk::quickview {

// The most values drawn and shown at once, and the most characters the count
// field takes: the digits of that number and one more.
inline constexpr int64_t mostShown = quick::MostShownAtOnce;
inline constexpr int countDigits = 7;
// The most characters of a seed.
inline constexpr int seedLongest = 128;
// The least width of the aside.
inline constexpr float asideWidth = 330;

// ---- Choices of the generator chooser and the aside ---------------------------

// One option of a chooser, as its searchable panel shows it.
struct Choice {
  std::string Value;
  std::string Detail;
  std::string Note;
  std::string Group;
  bool operator==(const Choice&) const = default;
};

// The words of a chooser's search panel; Matches holds two "%d".
struct PanelWords {
  std::string Prompt;
  std::string Counted;
  std::string Matches;
  std::string Enter;
  std::string Nothing;
  // The noun after a total of one.
  std::string CountedOne;
  bool operator==(const PanelWords&) const = default;
};

enum Rank : int {
  rankHome = 0,
  rankOtherCountry = 1,
  rankInternational = 2,
  rankPeople = 3,
  rankPlaces = 4,
  rankAccounts = 5,
  rankCommerce = 6,
  rankUnknown = 7,
};
// The rank of a group for the country of the chosen locale.
Rank RankOf(const quick::Group& group, std::string_view home);
// "Poland", "International", ...; the empty text for no known kind.
std::string GroupName(const i18n::Catalogue& text, const quick::Group& group);
// Every generator's choice, ranked for the locale: its country's schemes first.
std::vector<Choice> Choices(const i18n::Catalogue& text, const std::vector<std::string>& generators,
                            std::string_view locale);
PanelWords Panel(const i18n::Catalogue& text);

// The place counts of masks grouped into what one phrase can say.
using Form = std::vector<quick::Count>;
std::vector<std::vector<Form>> Sayable(const std::vector<Form>& forms);
// How long values of these masks are ("2 or 3 letters and 2 digits"); empty
// when no mask has a varying place.
std::string Length(const i18n::Catalogue& text, const std::vector<std::string>& masks);
// The mask cut into lines that pass fits, broken only after a character that
// is neither a letter nor a digit.
std::vector<std::string> MaskLines(std::string_view mask, const std::function<bool(std::string_view)>& fits);
// The width a mask line may take in the aside.
float MaskRoom();

// The pill of the range block and the paragraph under it.
struct Pill {
  std::string Words;
  std::string Colour;  // a colour token
  std::string Icon;
  std::string Paragraph;
  bool operator==(const Pill&) const = default;
};

// What the aside says of one generator in one locale. The blocks of a scheme
// (format, check digit, range) are there only when Scheme is set; the format
// block only when MaskLines is not empty.
struct Aside {
  std::string Heading;   // the generator's own name
  std::string Produces;  // "identifier (US.ssn)"
  std::vector<std::string> Countries;  // their names, in the scheme's order
  bool Scheme = false;
  std::vector<std::string> MaskLines;  // every mask's lines, mask after mask
  std::string Length;                  // under the masks
  std::string CheckDigit;              // the check-digit paragraph
  quickview::Pill Range;
  std::string Unavailable;  // why it cannot be produced here; empty when it can
};
// None for an empty name.
std::optional<Aside> AsideOf(const i18n::Catalogue& text, std::string_view generator, std::string_view locale,
                             const std::function<bool(std::string_view)>& fits);

// ---- Settings and the value list -------------------------------------------------

// What the screen knows of one setting's field.
struct SettingField {
  std::string Label;    // catalogue keys
  std::string Note;
  std::string Refused;  // holds one "%d": Longest
  int Longest = 0;
  std::function<bool(char32_t)> Takes;
  std::string Sample;   // the field is at least as wide as one showing it
};
// One entry for every name of quick::SettingNames.
const std::map<std::string, SettingField>& SettingFields();
// The rule said when a value or a paste of the setting is refused.
std::string SettingRefusedSays(const i18n::Catalogue& text, std::string_view name);
// "1 to 100000", the note under a count field.
std::string CountNote(const i18n::Catalogue& text);
// The widest count a count field shows: the digits of mostShown and a "0".
std::string CountSample();
// "10 values"; one value is "1 value".
std::string CountedValues(const i18n::Catalogue& text, size_t count);
// The place of the value with the most code points, the first of equal ones.
size_t LongestAt(const std::vector<std::string>& values);
// The hint at a row's right: "Copied" while it confirms, "Copy" under the
// pointer, else nothing.
std::string RowHint(const i18n::Catalogue& text, bool confirming, bool hovered);

// ---- The screen -------------------------------------------------------------------

// A control that shows a passing confirmation: Copy all, Copy command, a row.
class Confirmer {
 public:
  virtual ~Confirmer() = default;
  virtual void Confirm() = 0;
  virtual void Settle() = 0;
};

// Why a bounded field refused a paste.
enum class PasteRefusal : int { PasteTaken = 0, PasteForeign = 1, PasteTooLong = 2 };

// The catalogue key of what the screen says for a refusal kind.
std::string_view RefusedSays(quick::RefusalKind kind);
// Whether the text is written as YYYY-MM-DD, whether or not that day exists.
bool WrittenAsDate(std::string_view typed);
// Whether the count field's text is wrong (an empty text is not).
bool CountIsWrong(std::string_view typed);
// The "vesk quick" line that draws the request's values.
std::string CommandFor(const quick::Request& asked);
// Equal generators, locales, seeds, counts, agreements and settings.
bool SameRequest(const quick::Request& one, const quick::Request& other);

struct Services {
  i18n::Catalogue Text;
  // The window's clipboard; none makes every copy do nothing.
  toolkit::Clipboard* Clipboard = nullptr;
  // Where the values are drawn: Work's Read in the window.
  background::Read Read;
  // Whether a mask line fits the aside; by default measured on the window's
  // monospace face at "type.value".
  std::function<bool(std::string_view)> MaskFits;
  // A fresh seed; quick::NewSeed by default.
  std::function<fault::Result<std::string>()> NewSeed;
};

class Presenter : public std::enable_shared_from_this<Presenter> {
 public:
  // What changed, for the view to redraw.
  enum Change : unsigned {
    Choosers = 1u << 0,      // a chooser's selection (set by the screen itself)
    ChoiceList = 1u << 1,    // the generator chooser's choices and panel words
    SeedText = 1u << 2,      // the seed field's text
    CountMark = 1u << 3,     // the count field's invalid mark
    SettingMarks = 1u << 4,  // a setting field's invalid mark
    Rows = 1u << 5,          // the rows of the settings band
    Placeholders = 1u << 6,  // the setting fields' placeholders
    AsideChanged = 1u << 7,  // the aside
    Answer = 1u << 8,        // the answer area: values, note
    Command = 1u << 9,       // the command band's line and whether it shows
    BornMark = 1u << 10,     // the date-of-birth field's invalid mark
  };

  // Builds the screen's state; nothing is chosen until Open.
  explicit Presenter(Services services);
  // The first choices, each as its chooser would make it: gender "any", count
  // "10", locale "en-US", generator "ssn". Asks for 10 values of "ssn".
  void Open();

  // Told of every change, with the Change bits.
  std::function<void(unsigned)> Changed;
  // The controls that confirm a copy, set by the view.
  void SetConfirmers(std::shared_ptr<Confirmer> copyAll, std::shared_ptr<Confirmer> copyCommand);

  // The controls' events.
  void ChooseGenerator(const std::string& generator);
  void ChooseLocale(const std::string& locale);
  void ChooseGender(const std::string& gender);
  void TypeCount(const std::string& text);
  void TypeBorn(const std::string& text);
  void TypeSeed(const std::string& text);
  void TypeSetting(const std::string& name, const std::string& text);
  // Enter in a field, or Generate.
  void Apply();
  // Again: a fresh seed.
  void DrawAgain();
  void CopyAll();
  void CopyCommand();
  // A tap on a row of the list showing that value.
  void CopyOne(const std::shared_ptr<Confirmer>& row, const std::string& value);
  void CountPasteRefused(PasteRefusal why);
  void BornPasteRefused();
  void SeedPasteRefused();
  void SettingPasteRefused(const std::string& name);

  // What is chosen and typed.
  const std::string& Generator() const { return generator_; }
  const std::string& Locale() const { return locale_; }
  const std::string& Gender() const { return gender_; }
  const std::string& Count() const { return count_; }
  const std::string& Born() const { return born_; }
  const std::string& Seed() const { return seed_; }
  std::string Setting(const std::string& name) const;
  bool CountInvalid() const { return count_invalid_; }
  bool BornInvalid() const { return born_invalid_; }
  bool SettingInvalid(const std::string& name) const;
  std::string Placeholder(const std::string& name) const;

  // The options of the choosers.
  const std::vector<std::string>& Generators() const { return generators_; }
  const std::vector<Choice>& GeneratorChoices() const { return choices_; }
  const PanelWords& Words() const { return panel_; }
  const std::vector<std::string>& Locales() const { return locales_; }
  const std::vector<std::string>& GenderChoices() const { return genders_; }

  // What is shown.
  const std::vector<std::string>& Values() const { return values_; }
  // The values joined by line feeds, none at the end: what Copy all copies.
  std::string Value() const;
  const quick::Request& Shown() const { return shown_; }
  const std::string& ShownLine() const { return shown_line_; }
  const std::string& Told() const { return told_; }
  // The command band's line; the band shows exactly when it is not empty.
  const std::string& CommandText() const { return command_; }
  bool CommandShown() const { return command_shown_; }
  // The optional rows: "locale", "gender", "birth_date" and setting names.
  const std::set<std::string>& Showing() const { return showing_; }
  const std::optional<quickview::Aside>& AsideNow() const { return aside_; }
  const std::pair<std::string, std::string>& Described() const { return described_; }
  // Whether values asked for are still being drawn.
  bool Drawing() const;

  const i18n::Catalogue& Text() const { return s_.Text; }

 private:
  struct Judged {
    quick::Request asked;
    std::string said;
    std::string carried;
  };
  void tell(unsigned changes);
  void reloadGenerators();
  void draw();
  void produce();
  void settle();
  Judged judge(const std::string& chosen);
  quick::Request request(const std::string& generator, int64_t count, const std::string& seed) const;
  std::string localeAsked() const;
  std::map<std::string, std::string> bindings() const;
  std::map<std::string, std::string> settingsAsked() const;
  void refuse(std::string said, const std::string& line);
  bool keepsValues() const;
  void show(std::vector<std::string> values, quick::Request asked, std::string line);
  void unconfirm();
  bool asksForWhatIsShown() const;
  void pasteRefused(const std::string& rule);
  std::string ceilingSays() const;
  std::string wordRefusal(const quick::Refusal& refusal);
  // The sentence for a draw that failed over the date of birth asked for;
  // empty for any other failure.
  std::string dateNotHeld(const quick::Request& asked, const fault::Error& failure);
  void markBorn(bool wrong);
  void showRows(const std::string& generator);
  void describe(const std::string& generator);
  void confirmOnly(const std::shared_ptr<Confirmer>& next);
  void drawn(const quick::Request& asked, const std::string& seedWhenAsked,
             fault::Result<std::vector<std::string>> values);

  Services s_;
  background::Latest latest_;

  std::string generator_, locale_, gender_;
  std::string count_, born_, seed_;
  std::map<std::string, std::string> settings_;
  std::map<std::string, std::string> placeholders_;
  bool count_invalid_ = false;
  bool born_invalid_ = false;
  std::map<std::string, bool> setting_invalid_;

  std::vector<std::string> generators_;
  std::vector<Choice> choices_;
  PanelWords panel_;
  std::vector<std::string> locales_;
  std::vector<std::string> genders_;

  std::vector<std::string> values_;
  quick::Request shown_;
  std::string shown_line_;
  std::string told_;
  std::string command_;
  bool command_shown_ = false;
  std::set<std::string> showing_;
  bool row_placed_ = false;
  std::optional<quickview::Aside> aside_;
  std::pair<std::string, std::string> described_;

  std::shared_ptr<Confirmer> copy_all_, copy_command_;
  std::weak_ptr<Confirmer> confirmed_;
};

// A presenter with the default measuring and seed where none is given.
std::shared_ptr<Presenter> NewPresenter(Services services);

}  // namespace vesk::quickview
