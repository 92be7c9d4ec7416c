// The floating choice panel from which one value is taken, in three forms:
// a plain list with type-ahead; a grouped list with a search field, group
// headings, a counts line and a message when nothing matches; and a compact
// list whose details are cut to the panel's width (the editor's
// suggestions). Rows, headings and their tap rows are made once per panel; a
// search only shows and hides them. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// One entry of a panel. Value is what is chosen and what search and
// type-ahead match; Detail a second column; Note small text at the right,
// never searched; Group the heading above the row (any makes the panel
// grouped).
struct Choice {
  std::string Value{};
  std::string Detail{};
  std::string Note{};
  std::string Group{};
  bool operator==(const Choice&) const = default;
};

// The words of a grouped panel: the search field's placeholder, the noun
// after the total while every row shows ("25 kinds"), the format while a
// search hides rows (two %d: shown, then total), the hint at the right of
// the foot and the message when nothing matches.
struct PanelWords {
  std::string Prompt{};
  std::string Counted{};
  std::string Matches{};
  std::string Enter{};
  std::string Nothing{};
  // The noun after a total of one ("1 kind"); Counted stands in when empty.
  std::string CountedOne{};
  bool operator==(const PanelWords&) const = default;
};

// The catalogue's own words for a chooser that was given none.
PanelWords DefaultPanelWords(const i18n::Catalogue& text);
// The default words the choosers fall back on: of the English catalogue
// until the window's entry puts in its own; set once, before the window opens.
extern std::function<PanelWords()> DefaultWords;
// The words with every empty one taken from DefaultWords(), so no panel
// shows an empty prompt or foot.
PanelWords Completed(PanelWords words);

// A format's "%d" places filled in order; "%%" is a percent sign.
std::string FillCounts(std::string_view format, const std::vector<long long>& numbers);

class Picker;

// The grouped panel's search field: the panel's keys go to the panel, every
// other key edits the text.
class SearchEntry : public FieldEntry {
 public:
  explicit SearchEntry(Picker* panel) : panel_(panel) {}
  void TypedKey(const toolkit::KeyEvent& e) override;

 private:
  friend class Picker;
  Picker* panel_;
};

class Picker : public toolkit::Widget, public toolkit::Focusable, public toolkit::Tappable {
 public:
  struct Row {
    Choice choice;  // as drawn: a compact row's detail may be cut
    Choice full;    // as given
    std::shared_ptr<TapRow> tap;
    Object heading;  // the heading placed just before this row, or none
    bool shown = true;
  };

  // Use NewPicker or NewSuggestionPanel.
  Picker(std::vector<Choice> choices, std::string chosen, PanelWords words, std::function<void(const std::string&)> pick,
         std::function<void()> dismiss, bool compact);
  ~Picker() override;

  // Compact panels: cuts each row's detail so the row fits the width.
  void FitDetails(float width);
  // Shows the rows that match the typed text; a grouped panel puts a row
  // whose value is the text first, then those whose value begins with it.
  void Filter(const std::string& typed);
  // Moves the current row to the next shown one in the step's direction.
  void MoveCurrent(int step);
  // Scrolls the least distance that shows the current row whole.
  void Reveal();
  void Pick(int index);

  // The width the panel asks for beside a chooser of that width.
  float Width(float chooser) const;
  // The height that shows every shown row.
  float ContentHeight() const;
  // The height cut so that the list ends after a whole row.
  float Fitted(float height) const;

  void TypedKey(const toolkit::KeyEvent& e) override;
  void TypedRune(char32_t r) override;
  void FocusGained() override {}
  void FocusLost() override {}
  void Tapped(const toolkit::PointEvent&) override {}
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

  int Current() const { return current_; }
  bool Grouped() const { return search_ != nullptr; }
  bool Compact() const { return compact_; }
  const std::vector<Row>& Rows() const { return rows_; }
  // The rows' places in the order the list shows them.
  const std::vector<std::size_t>& Order() const { return order_; }
  const std::shared_ptr<SearchEntry>& Search() const { return search_; }
  const std::shared_ptr<RowScroll>& ScrollArea() const { return scroll_; }
  const std::shared_ptr<toolkit::Container>& List() const { return list_; }
  const Object& NothingMessage() const { return nothing_; }
  // The counts line as written now (empty unless grouped).
  const std::string& Foot() const;
  // Every heading with its group, in order.
  const std::vector<std::pair<Object, std::string>>& Headings() const { return headings_; }
  const Object& Body() const { return body_; }

  // Told after every filtering, so the owner can fit the panel again.
  std::function<void()> onShape;
  std::function<void(const std::string&)> onPick;
  std::function<void()> onClose;

 private:
  void BuildRows();
  void BuildGrouped();
  // Orders the runs of a group and the rows inside each by how well their
  // values meet the text: the same, beginning with it, holding it elsewhere.
  void Arrange(const std::string& wanted);
  void Say();
  void RedrawRows();
  int Shown() const;

  std::vector<Choice> choices_;
  PanelWords words_;
  std::string chosen_;
  bool compact_;
  float natural_ = 0;
  float name_width_ = 0;
  std::shared_ptr<SearchEntry> search_;
  std::vector<Row> rows_;
  std::vector<std::size_t> order_;
  std::vector<std::pair<Object, std::string>> headings_;
  int current_ = -1;
  std::shared_ptr<toolkit::Container> list_;
  std::shared_ptr<RowScroll> scroll_;
  Object nothing_;
  std::shared_ptr<toolkit::Text> foot_;
  Object body_;
};

std::shared_ptr<Picker> NewPicker(std::vector<Choice> choices, std::string chosen, PanelWords words,
                                  std::function<void(const std::string&)> pick, std::function<void()> dismiss);
std::shared_ptr<Picker> NewSuggestionPanel(std::vector<Choice> choices, std::function<void(const std::string&)> pick,
                                           std::function<void()> dismiss);

// Whether a choice matches the wanted text (already trimmed and lower-cased):
// its Value, Detail or Group holds it, by simple lower-casing.
bool Matches(const Choice& choice, const std::string& wanted);

}  // namespace vesk::parts
