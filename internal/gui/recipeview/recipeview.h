// The recipe screen: a recipe written or pasted on the left is checked after
// every edit (the newest edit wins, typing never waits for a check), and the
// card on the right tells what it describes, its preview rows among it; the
// generate step writes its dataset into a folder. Built once, touched on the
// drawing thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/adapter/recipefile/recipefile.h"
#include "internal/adapter/recipeyaml/suggest/suggest.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/background/latest.h"
#include "internal/gui/damageparts/damageparts.h"
#include "internal/gui/outward/outward.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/recipeview/checker.h"
#include "internal/gui/recipeview/labels.h"
#include "internal/gui/recipeview/write.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {
class AppWindow;
class Clipboard;
class Container;
class Entry;
class Label;
}  // namespace vesk::toolkit

namespace vesk::parts {
class Button;
class Check;
class CommandLine;
class FieldEntry;
class KeyScroll;
class Select;
class Disclosure;
class Handover;
}  // namespace vesk::parts

namespace vesk::recipeview {

enum Stage : int {
  stageReady = 0,
  stageRunning = 1,
  stageStopping = 2,
  stageWritten = 3,
  stageStopped = 4,
  stageFailed = 5,
};
inline bool busy(int stage) { return stage == stageRunning || stage == stageStopping; }

// The recipe editor as the screen uses it: its text, its problem marks in the
// gutter and the caret put on a line.
class Editing {
 public:
  virtual ~Editing() = default;
  virtual std::string Text() const = 0;
  // Reports the change when the text differs.
  virtual void SetText(std::string text) = 0;
  virtual void MarkLines(const std::vector<size_t>& lines) = 0;
  virtual std::vector<size_t> Marked() const = 0;
  // The caret on the line's first character that is not a space; the editor
  // takes the keyboard.
  virtual void GoToLine(long line) = 0;
  virtual void SetPlaceHolder(std::string words) = 0;
  // The editor ready to place.
  virtual toolkit::Object Framed() = 0;
  // The completion asked for at the caret; Control+S; the keyboard taken
  // when the editor stands on a window.
  virtual void Complete(parts::Completer ask) { (void)ask; }
  virtual void OnSave(std::function<void()> save) { (void)save; }
  virtual void Focus() {}
};
using MakeEditor = std::function<std::shared_ptr<Editing>(std::function<void(const std::string&)> changed)>;
// The window's recipe editor, with its gutter of line numbers and marks.
MakeEditor WindowEditor();

// A recipe offered while the editor is empty.
struct Example {
  std::string Name;
  std::string Summary;
  std::string Recipe;
};

// What a screen may be handed beyond the frame's services; tests give fakes.
struct Options {
  std::shared_ptr<pick::Picker> Picker;  // none: the window's
  MakeEditor Editor;                     // none: WindowEditor
  std::vector<Example> Examples;
};

class View : public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> New(i18n::Catalogue text, Check check, Write write, background::Work work,
                                   outward::Folders folders, std::shared_ptr<toolkit::AppWindow> window,
                                   Options options = {});
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  toolkit::Object Content() const { return content_; }
  void OfferLayersOf(const catalog::Catalog& described);
  void CopyCommandTo(toolkit::Clipboard* clipboard);
  void CountFrom(std::string home);
  // The editor's change callback.
  void Recheck(const std::string& text);

  // The run.
  void Start();
  void Stop();
  // The folder chooser behind the choose button.
  void chooseDirectory();

  // The recipe file (files.cpp). done, when given, is called once: yes when
  // the text was written.
  using Done = std::function<void(bool written)>;
  void OpenFile(const std::string& path);
  // Paths of the items dropped on the window; only the first is read.
  void Dropped(const std::vector<std::string>& paths);
  void Save(Done done = {});
  void chooseToSave(Done done = {});
  void chooseToOpen();
  void Took(recipefile::Opened opened);
  // Asks before unsaved text is given up; goOn or stay follows.
  void keepFirst(background::Action goOn, background::Action stay);
  std::string fileSays() const;
  bool unsaved() const;
  const recipefile::Opened& Kept() const { return kept_; }
  bool Saving() const { return saving_; }
  bool Asked() const { return asking_.Open(); }
  std::shared_ptr<parts::Question> Question() const { return asking_.Asked(); }
  // The title of the question last asked.
  const std::string& QuestionTitle() const { return askedTitle_; }
  const std::shared_ptr<parts::Button>& OpenButton() const { return openFile_; }
  const std::shared_ptr<parts::Button>& SaveButton() const { return saveFile_; }
  const std::shared_ptr<parts::Button>& SaveAsButton() const { return saveFileAs_; }
  const std::shared_ptr<toolkit::Label>& FileName() const { return fileName_; }

  // Completion (vocabulary.cpp) and the aids (examples.cpp).
  const recipeyaml::Vocabulary& Vocabulary() const { return vocabulary_; }
  parts::Completion suggestAt(const std::string& text, size_t caret) const;
  const std::vector<Example>& Examples() const { return examples_; }
  const std::vector<std::shared_ptr<parts::Button>>& ExampleButtons() const { return exampleButtons_; }
  const std::shared_ptr<parts::Disclosure>& Generators() const { return generators_; }
  const std::shared_ptr<parts::KeyScroll>& CardScroll() const { return card_scroll_; }
  void startFrom(const std::string& recipe);

  // What is on screen, for tests and the frame.
  int stage() const { return stage_; }
  bool Checking() const { return checking_; }
  bool Checked() const { return checked_; }
  const Answer& Answered() const { return *answer_; }
  const std::optional<fault::Error>& Crashed() const { return crashed_; }
  const Blocks& Card() const { return card_; }
  const std::string& CardHeading() const { return heading_; }
  Editing& Editor() const { return *editor_; }
  const std::shared_ptr<parts::FieldEntry>& Out() const { return out_; }
  const std::shared_ptr<parts::Check>& Replace() const { return replace_; }
  const std::shared_ptr<parts::Select>& Manifest() const { return manifest_; }
  const std::shared_ptr<parts::Button>& GenerateButton() const { return generate_; }
  const std::shared_ptr<parts::Button>& ChooseButton() const { return choose_; }
  const std::shared_ptr<parts::Button>& StopButton() const { return stop_; }
  const std::shared_ptr<parts::CommandLine>& Command() const { return commandBar_; }
  const std::string& Form() const { return form_; }
  // Whether a run may start now.
  bool canRun() const;
  // Whether a folder is given that a run can place: rooted, or relative with
  // a home folder or the recipe's file to stand under.
  bool folderKnown() const;
  // The folder a run writes into; empty when none is given.
  // The folder field's text as the path it names.
  std::string typedFolder() const;
  std::string into() const;
  // The settings a run is handed, or why a run cannot start.
  fault::Result<produce::Settings> runSettings() const;
  // The lines the editor marks.
  std::vector<size_t> problemLines() const;
  // The command line as drawn.
  std::string commandLine() const;

  // The card's blocks by stage.
  Blocks answerContent();
  Blocks runningContent() const;
  Blocks outcome() const;

  // Only New makes one.
  View();

 private:
  void buildBand();
  void buildCommand();
  void lay();
  void draw();
  void drawCard();
  void markProblems();
  void drawAction();
  void drawCommand();
  void settingChanged();
  void forgetLastRun();
  void judge(const std::string& text);
  void finished(fault::Result<produce::Written> result);
  void setControls(bool usable);
  void putCommandInClipboard();

  // The recipe file (files.cpp).
  void buildFile();
  toolkit::Object fileHeading(toolkit::Object step);
  void drawFile();
  void read(const std::string& path, std::function<void(recipefile::Opened)> then);
  void saveInto(const std::string& path, bool chosen, Done done);
  void saved(const background::Action& letGo);
  void askToReplace(const std::string& path, Done done);
  void tell(const std::string& title, const std::string& why);
  void ask(const std::string& title, const std::string& sentence, std::vector<parts::Reply> replies);
  void focusEditor();
  std::string besideTheFile() const;
  // The examples and the generators' disclosure (examples.cpp).
  void buildHints(std::vector<Example> given);

  // Card pieces.
  Blocks empty() const;
  Blocks crash() const;
  Blocks refusal() const;
  Blocks problems() const;
  Block problem(const recipe::Problem& p) const;
  Blocks clean();
  std::optional<Block> wouldWrite();
  std::optional<Block> damageOrdered() const;
  Block formUnused() const;
  std::optional<Block> willNotDo() const;
  std::optional<Block> unchecked() const;
  bool countedAtHome() const;

  toolkit::Object paint(const Block& b);
  toolkit::Object keptOrPainted(const Block& b);
  // Told by a part of the card made when first drawn: its lines came after
  // the card was cut at its last whole line.
  std::function<void()> linesCame();
  float headHeight() const;
  void relayCard();
  toolkit::Object heading(const std::string& key) const;
  toolkit::Object exampleRows();

  i18n::Catalogue text_;
  Check check_;
  Write write_;
  background::Work work_;
  std::shared_ptr<pick::Picker> picker_;
  toolkit::Clipboard* clipboard_ = nullptr;
  std::string home_;

  std::shared_ptr<Editing> editor_;
  std::shared_ptr<const Answer> answer_ = std::make_shared<const Answer>();
  std::optional<fault::Error> crashed_;
  bool checked_ = false;
  bool checking_ = false;
  std::optional<background::Latest> checks_;
  // Kept for the completion's layers.
  catalog::Catalog described_;

  std::shared_ptr<toolkit::Container> cardHeading_;
  std::shared_ptr<toolkit::Container> cardBox_;
  std::shared_ptr<parts::KeyScroll> card_scroll_;
  toolkit::Object content_;
  std::vector<Example> examples_;
  std::vector<std::shared_ptr<parts::Button>> exampleButtons_;
  std::shared_ptr<parts::Disclosure> generators_;

  std::shared_ptr<parts::FieldEntry> out_;
  std::shared_ptr<parts::Button> choose_;
  std::shared_ptr<parts::Check> replace_;
  std::shared_ptr<parts::Select> manifest_;
  std::string form_;
  std::shared_ptr<parts::Button> generate_;
  std::shared_ptr<parts::Button> stop_;
  std::shared_ptr<toolkit::Container> action_;
  // The row that holds action_, laid out again when its button changes.
  std::shared_ptr<toolkit::Container> actionRow_;
  std::shared_ptr<parts::Handover> keys_;

  int stage_ = stageReady;
  std::shared_ptr<background::Stopper> halt_;
  produce::Written written_;
  std::optional<fault::Error> failed_;
  std::shared_ptr<damageparts::Progress> progress_;
  background::Action looking_;
  std::string ranInto_;
  std::optional<outward::Opener> openFolder_;
  std::optional<outward::InTheWay> inTheWay_;
  background::Action letGo_;

  std::shared_ptr<parts::CommandLine> commandBar_;
  toolkit::Object command_;

  Blocks card_;
  // The preview tables last made, by index in the sample, with the table
  // each shows: an answer that shows a table alike keeps its object.
  struct keptPreview {
    std::shared_ptr<const Answer> answer;  // the table is its table at the same place
    float strut = 0;
    toolkit::Object object;
  };
  std::vector<keptPreview> previewKept_;
  // The card's side of the screen, and what its scroll area holds.
  toolkit::Object cardSide_, cardScrolled_;
  std::string heading_;
  int cardTells_ = -1;  // what the card told when last drawn

  // The recipe file (files.cpp).
  std::weak_ptr<toolkit::AppWindow> window_;
  recipefile::Opened kept_;
  std::string opening_;
  bool saving_ = false;
  std::string savingText_;
  std::optional<background::Latest> files_;
  std::shared_ptr<parts::Button> openFile_;
  std::shared_ptr<parts::Button> saveFile_;
  std::shared_ptr<parts::Button> saveFileAs_;
  std::shared_ptr<toolkit::Label> fileName_;
  parts::Asking asking_;
  std::string askedTitle_;

  // Completion (vocabulary.cpp).
  recipeyaml::Vocabulary vocabulary_;
};

// The screen's content in a container that keeps the screen alive as long as
// the window shows it.
toolkit::Object Holding(std::shared_ptr<View> view);

}  // namespace vesk::recipeview
