/*
 * Builds a list panel in one of three forms: compact, plain, or grouped with a search field and a
 * foot that counts the rows. The rows stay in rows_ in the order given, while order_ holds their
 * indexes as the list shows them, so an index stays good when a search rearranges the list. Typing
 * runs Filter, which marks the rows shown, orders them, picks the current one, lays the list out
 * and scrolls to it. Row faces read the panel's state when drawn, so a refresh is enough after a
 * change. Picking hands over the value, then closes.
 */
#include "internal/gui/parts/panel.h"

#include <algorithm>
#include <set>

#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/option.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/text/text.h"

namespace vesk::parts {

using toolkit::Size;

namespace {

// Width gives this whenever there is a search field, so the panel keeps its width while a search
// hides rows.
constexpr float GroupedWidth = 480;

// Top to bottom at full width, the "hairline" step between visible items.
std::shared_ptr<toolkit::Container> NewList() {
  // Hidden items take neither height nor gap: three items of 20 with one hidden and a gap of 4
  // need 44.
  const float gap = theme::StepOf("hairline");
  auto layout = toolkit::CustomLayout(
      [gap](const std::vector<Object>& items) {
        Size least;
        int shown = 0;
        for (const auto& o : items) {
          if (!o->Visible()) continue;
          const Size s = o->MinSize();
          least.width = std::max(least.width, s.width);
          least.height += s.height;
          ++shown;
        }
        // With nothing shown the count less one would be negative, and so would the height.
        if (shown > 1) least.height += gap * static_cast<float>(shown - 1);
        return least;
      },
      [gap](const std::vector<Object>& items, Size size) {
        float y = 0;
        for (const auto& o : items) {
          if (!o->Visible()) continue;
          const float h = o->MinSize().height;
          o->Move({0, y});
          o->Resize({size.width, h});
          y += h + gap;
        }
      });
  return std::make_shared<toolkit::Container>(layout);
}

// Calls Show or Hide only when the state changes, so a search that leaves a row as it was does not
// touch it.
void ShowIf(const Object& o, bool on) {
  if (on && !o->Visible()) o->Show();
  if (!on && o->Visible()) o->Hide();
}

const i18n::Catalogue& EnglishOrKeys() {
  // Static, because the function returns a reference that must outlive the call.
  static const i18n::Catalogue fallback;
  const auto& english = i18n::English();
  return english ? *english : fallback;
}

}  // namespace

PanelWords DefaultPanelWords(const i18n::Catalogue& text) {
  return {text.T("chooser.prompt"), text.T("chooser.counted"), text.T("chooser.matches"), text.T("chooser.enter"),
          text.T("chooser.nothing"), text.T("chooser.counted-one")};
}

// The words are looked up at each call, not when the program starts. Completed also accepts an
// empty function here and then leaves the words as they are.
std::function<PanelWords()> DefaultWords = [] { return DefaultPanelWords(EnglishOrKeys()); };

// Fills the empty words from the defaults. A missing CountedOne alone is not filled, since Say
// then uses Counted for one row too.
PanelWords Completed(PanelWords words) {
  const bool empty = words.Prompt.empty() || words.Counted.empty() || words.Matches.empty() || words.Enter.empty() ||
                     words.Nothing.empty();
  if (!empty || !DefaultWords) return words;
  const PanelWords fallback = DefaultWords();
  // The noun for one goes with the noun for the rest.
  if (words.Counted.empty()) words.CountedOne = fallback.CountedOne;
  // Comes after the noun for one is settled: filling Counted first would hide that it had been
  // empty.
  for (auto [have, take] : {std::pair{&words.Prompt, &fallback.Prompt}, std::pair{&words.Counted, &fallback.Counted},
                            std::pair{&words.Matches, &fallback.Matches}, std::pair{&words.Enter, &fallback.Enter},
                            std::pair{&words.Nothing, &fallback.Nothing}}) {
    if (have->empty()) *have = *take;
  }
  return words;
}

// Puts the numbers in from left to right: "%d of %d" with 3 and 12 gives "3 of 12", and with only
// 3 it gives "3 of %d". Numbers left over are ignored, and a percent sign before anything else
// stays as it is.
std::string FillCounts(std::string_view format, const std::vector<long long>& numbers) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 'd') {
        out += next < numbers.size() ? std::to_string(numbers[next++]) : "%d";
        ++i;
        continue;
      }
      // Skipping both signs keeps the second from starting a placeholder: "%%d" comes out as "%d"
      // and uses no number.
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

// The wanted text must already be in lower case, as Filter passes it, because only the fields are
// lowered here. The note is not searched.
bool Matches(const Choice& choice, const std::string& wanted) {
  if (wanted.empty()) return true;
  for (const std::string* field : {&choice.Value, &choice.Detail, &choice.Group}) {
    if (text::ToLower(*field).find(wanted) != std::string::npos) return true;
  }
  return false;
}

// The search field has the keyboard, so the keys that steer the list are passed on and the others
// edit the text. After the panel is gone panel_ is null and the field handles every key itself.
void SearchEntry::TypedKey(const toolkit::KeyEvent& e) {
  const auto& k = e.name;
  if (panel_ != nullptr && (k == toolkit::KeyUp || k == toolkit::KeyDown || k == toolkit::KeyEscape ||
                            k == toolkit::KeyReturn || k == toolkit::KeyEnter)) {
    panel_->TypedKey(e);
    return;
  }
  FieldEntry::TypedKey(e);
}

Picker::Picker(std::vector<Choice> choices, std::string chosen, PanelWords words,
               std::function<void(const std::string&)> pick, std::function<void()> dismiss, bool compact)
    : onPick(std::move(pick)),
      onClose(std::move(dismiss)),
      choices_(std::move(choices)),
      words_(std::move(words)),
      chosen_(std::move(chosen)),
      compact_(compact) {
  // Must come first, since both forms of the body wrap the scroll made here.
  BuildRows();
  // One choice with a group is enough to bring the search field. A compact panel goes without it,
  // though BuildRows still gives it headings.
  const bool grouped = !compact_ && std::any_of(choices_.begin(), choices_.end(),
                                                [](const Choice& c) { return !c.Group.empty(); });
  if (grouped) {
    BuildGrouped();
  } else {
    body_ = paint::On(paint::PanelGround(), paint::PadAll(compact_ ? "tight" : "related", scroll_));
    // Taken before FitDetails cuts any detail, so Width keeps asking for the uncut width.
    if (compact_) natural_ = body_->MinSize().width;
  }
}

// The search field is shared and may outlive the panel, so both of its ways back to the panel are
// cut.
Picker::~Picker() {
  if (search_) {
    search_->panel_ = nullptr;
    search_->on_changed = nullptr;
  }
}

void Picker::BuildRows() {
  std::vector<std::string> names;
  names.reserve(choices_.size());
  for (const auto& c : choices_) names.push_back(c.Value);
  name_width_ = paint::OptionNameWidth(names);
  list_ = NewList();
  // The group of the last heading made. Groups A, none, A, B get two headings; A, B, A get three,
  // because only the latest heading is compared.
  std::string last_group;
  rows_.reserve(choices_.size());
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    const Choice& c = choices_[i];
    // The choice is kept twice: full stays as given for searching and cutting, while the detail in
    // choice may be cut for drawing.
    Row row{c, c, nullptr, nullptr, true};
    // A choice without a group does not end the run of the group before it.
    if (!c.Group.empty() && c.Group != last_group) {
      row.heading = paint::OptionHeading(c.Group);
      headings_.emplace_back(row.heading, c.Group);
      last_group = c.Group;
    }
    const int index = static_cast<int>(i);
    // The face looks its row up by index at each drawing, so it picks up a new current row or a
    // cut detail. The row must be in rows_ before its face is first drawn.
    row.tap = NewTapRow(
        [this, index](bool hovered) {
          const Row& r = rows_[static_cast<std::size_t>(index)];
          return paint::OptionFace({.Name = r.choice.Value,
                                    .Detail = r.choice.Detail,
                                    .Note = r.choice.Note,
                                    .NameWidth = name_width_,
                                    .Chosen = r.choice.Value == chosen_,
                                    .Current = index == current_,
                                    .Hovered = hovered,
                                    .Compact = compact_});
        },
        [this, index] { Pick(index); });
    rows_.push_back(std::move(row));
  }
  order_.resize(rows_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Current before the first drawing, so the rows draw it.
  current_ = rows_.empty() ? -1 : 0;
  // The first row with the chosen value becomes current; if none has it, the first row stays
  // current.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].choice.Value == chosen_) {
      current_ = static_cast<int>(i);
      break;
    }
  }
  // Each heading stands directly before the first row of its run.
  std::vector<Object> items;
  for (const auto& r : rows_) {
    if (r.heading) items.push_back(r.heading);
    items.push_back(r.tap);
  }
  list_->SetObjects(std::move(items));
  scroll_ = NewRowScroll(list_);
}

void Picker::BuildGrouped() {
  // Done before the words are used below. Only this form shows them, so the others leave them as
  // given.
  words_ = Completed(std::move(words_));
  search_ = std::make_shared<SearchEntry>(this);
  search_->SetPlaceHolder(words_.Prompt);
  search_->on_changed = [this](const std::string& typed) { Filter(typed); };
  auto magnifier = paint::Pad("hairline", "hairline", "hairline", "tight",
                              paint::Middle(paint::Icon("search", "text.secondary", paint::InlineIcon)));
  auto field = paint::Pad("hairline", "tight", "hairline", "hairline", Standing(fieldWith(search_, search_, magnifier)));

  nothing_ = paint::Pad("section", "section", "related", "related", paint::Paragraph(words_.Nothing));
  nothing_->Hide();
  // The list and the message share one place; Filter shows one and hides the other.
  auto middle = toolkit::NewStack({scroll_, nothing_});

  foot_ = paint::Text("", "type.label", "text.secondary");
  auto bottom = toolkit::NewVBox(
      {paint::Hairline("line.quiet"),
       paint::Pad("tight", "hairline", "related", "related",
                  paint::Trail(foot_, paint::Text(words_.Enter, "type.label", "text.secondary")))});
  body_ = paint::On(paint::PanelGround(),
                    paint::PadAll("related", toolkit::NewBorder(field, bottom, nullptr, nullptr, {middle})));
  // Fills the foot, which starts empty; it has to exist by now, or Say returns without doing
  // anything.
  Say();
}

const std::string& Picker::Foot() const {
  static const std::string none;
  return foot_ ? foot_->text : none;
}

int Picker::Shown() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.shown; }));
}

void Picker::Say() {
  if (!foot_) return;
  const int shown = Shown();
  const auto total = static_cast<long long>(rows_.size());
  // The noun follows the total, not the rows shown. The plain count also appears when a search
  // matches every row; otherwise 3 of 12 rows fill the matches format with 3 and 12.
  const std::string& noun = total == 1 && !words_.CountedOne.empty() ? words_.CountedOne : words_.Counted;
  foot_->text = shown == static_cast<int>(rows_.size()) ? std::to_string(total) + " " + noun
                                                        : FillCounts(words_.Matches, {shown, total});
  foot_->Refresh();
}

void Picker::RedrawRows() {
  for (const auto& r : rows_) r.tap->Refresh();
}

// Puts the best matches first without breaking groups apart. It reads the shown marks, so Filter
// must set them before. For "city", the value "city" is tier 0, "city_code" tier 1, "capacity"
// tier 2, as is a match in the detail or group only, and a hidden row tier 3.
void Picker::Arrange(const std::string& wanted) {
  const auto tier = [&](std::size_t i) {
    const Row& r = rows_[i];
    if (!r.shown) return 3;
    if (wanted.empty()) return 0;
    const std::string value = text::ToLower(r.full.Value);
    if (value == wanted) return 0;
    return value.starts_with(wanted) ? 1 : 2;
  };
  // The runs under each heading, each keeping its heading.
  struct Run {
    Object heading;
    std::vector<std::size_t> rows;
  };
  std::vector<Run> runs;
  // Starts from the given order each time, so an empty search restores it. A row without a heading
  // joins the run before it, or opens one without a heading when it is the first.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (runs.empty() || rows_[i].heading) runs.push_back({rows_[i].heading, {}});
    runs.back().rows.push_back(i);
  }
  for (auto& run : runs) {
    std::stable_sort(run.rows.begin(), run.rows.end(), [&](std::size_t a, std::size_t b) { return tier(a) < tier(b); });
  }
  // A run ranks by its front row, which is its best only because the rows were sorted first. Each
  // run has at least one row, so front is valid, and runs with nothing shown go last.
  std::stable_sort(runs.begin(), runs.end(),
                   [&](const Run& a, const Run& b) { return tier(a.rows.front()) < tier(b.rows.front()); });
  std::vector<std::size_t> order;
  order.reserve(rows_.size());
  for (const auto& run : runs) order.insert(order.end(), run.rows.begin(), run.rows.end());
  // Hiding and showing is done elsewhere, so the list's objects are replaced only when the order
  // differs.
  if (order == order_) return;
  order_ = std::move(order);
  std::vector<Object> items;
  for (const auto& run : runs) {
    if (run.heading) items.push_back(run.heading);
    for (const std::size_t i : run.rows) items.push_back(rows_[i].tap);
  }
  list_->SetObjects(std::move(items));
}

void Picker::Filter(const std::string& typed) {
  const std::string wanted = text::ToLower(text::TrimSpace(typed));
  std::set<std::string> groups;
  for (auto& r : rows_) {
    r.shown = Matches(r.full, wanted);
    ShowIf(r.tap, r.shown);
    // A row without a group adds the empty name, so the set is empty exactly when no row is shown.
    if (r.shown) groups.insert(r.full.Group);
  }
  for (const auto& [heading, group] : headings_) ShowIf(heading, groups.contains(group));
  // Has to follow the shown marks and precede the choice of the current row, which goes by the new
  // order.
  if (search_) Arrange(wanted);
  current_ = -1;
  for (const std::size_t i : order_) {
    if (rows_[i].shown) {
      current_ = static_cast<int>(i);
      break;
    }
  }
  // With the search cleared, the chosen row becomes current again instead of the first one. If a
  // search matches nothing, current_ stays -1 and Enter picks nothing.
  if (wanted.empty()) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].choice.Value == chosen_) {
        current_ = static_cast<int>(i);
        break;
      }
    }
  }
  const bool any = !groups.empty();
  ShowIf(scroll_, any);
  if (nothing_) ShowIf(nothing_, !any);
  // The rows need their new positions before Reveal reads them at the end.
  list_->Relayout();
  scroll_->Refit();
  list_->Refresh();
  RedrawRows();
  Say();
  // Called before Reveal, so that if the owner resizes the panel here, the scroll is worked out
  // from the new height.
  if (onShape) onShape();
  Reveal();
}

void Picker::MoveCurrent(int step) {
  // Along the rows as the list shows them.
  const auto at = std::find(order_.begin(), order_.end(), static_cast<std::size_t>(current_));
  // Without a current row the start is -1, so a step down begins at the first row and a step up
  // does nothing. With order 2, 0, 1 and row 2 current, a step down goes to row 0. Hidden rows are
  // passed over, and at either end the current row stays.
  const int from = at == order_.end() ? -1 : static_cast<int>(at - order_.begin());
  for (int p = from + step; p >= 0 && p < static_cast<int>(order_.size()); p += step) {
    const std::size_t i = order_[static_cast<std::size_t>(p)];
    if (!rows_[i].shown) continue;
    current_ = static_cast<int>(i);
    RedrawRows();
    Reveal();
    return;
  }
}

// Moves the scroll only as far as needed: in a view of 200 at offset 0, a row of 30 at 190 ends at
// 220, so the offset becomes 20. Before the first layout the view has no height and nothing is
// done.
void Picker::Reveal() {
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return;
  const float view = scroll_->GetSize().height;
  if (view <= 0) return;
  const auto& tap = rows_[static_cast<std::size_t>(current_)].tap;
  const float top = tap->Position().y, h = tap->GetSize().height;
  float y = scroll_->Offset().y;
  if (top < y) {
    y = top;
  } else if (top + h > view + y) {
    y = top + h - view;
  }
  scroll_->ScrollToOffset({0, y});
}

void Picker::Pick(int index) {
  // Hidden rows are refused as well as indexes out of range, including the -1 of a panel without a
  // current row.
  if (index < 0 || index >= static_cast<int>(rows_.size()) || !rows_[static_cast<std::size_t>(index)].shown) return;
  // The owner may drop the panel when it closes: keep what is needed.
  const std::string value = rows_[static_cast<std::size_t>(index)].choice.Value;
  const auto close = onClose;
  if (onPick) onPick(value);
  if (close) close();
}

void Picker::TypedKey(const toolkit::KeyEvent& e) {
  const auto& k = e.name;
  if (k == toolkit::KeyUp) {
    MoveCurrent(-1);
  } else if (k == toolkit::KeyDown) {
    MoveCurrent(+1);
  } else if (k == toolkit::KeyReturn || k == toolkit::KeyEnter) {
    Pick(current_);
  } else if (k == toolkit::KeyEscape) {
    if (onClose) {
      // Runs a copy, because closing may drop the panel and the function it holds.
      const auto close = onClose;
      close();
    }
  }
}

// Without a search field, a letter jumps to the first shown row whose value begins with it, in
// either case. Typing it again finds the same row, as the search starts from the top each time.
void Picker::TypedRune(char32_t r) {
  if (search_) return;
  const std::string first = text::EncodeRune(text::ToLower(r));
  for (const std::size_t i : order_) {
    if (rows_[i].shown && text::ToLower(rows_[i].choice.Value).starts_with(first)) {
      current_ = static_cast<int>(i);
      RedrawRows();
      Reveal();
      return;
    }
  }
}

float Picker::Width(float chooser) const {
  if (compact_) return std::max(chooser, natural_);
  if (search_) return GroupedWidth;
  return std::max(chooser, body_->MinSize().width);
}

float Picker::ContentHeight() const {
  const float body = body_->MinSize().height;
  // When nothing matches, the list is hidden and there is no scroll height to swap for the list's.
  if (!scroll_->Visible()) return body;
  return body - scroll_->MinSize().height + list_->MinSize().height;
}

// The gap must be the one NewList lays out with. For a room of 100, a heading of 20, rows of 30
// and gaps of 4, the second row ends at 88 and a third would end at 122, so the result is 88 plus
// the chrome. A heading does not count as an end, so none is left alone at the bottom.
float Picker::Fitted(float height) const {
  if (!scroll_->Visible()) return height;
  const float chrome = body_->MinSize().height - scroll_->MinSize().height;
  const float room = height - chrome;
  const float gap = theme::StepOf("hairline");
  float total = 0, reached = 0;
  for (const auto& item : list_->Objects()) {
    if (!item->Visible()) continue;
    total += item->MinSize().height;
    if (total > room) break;
    if (std::dynamic_pointer_cast<TapRow>(item)) reached = total;
    total += gap;
  }
  return reached > 0 ? reached + chrome : height;
}

void Picker::FitDetails(float width) {
  if (!compact_) return;
  const float margin = theme::StepOf("tight");
  for (auto& r : rows_) {
    // The note keeps its room and a step apart, so a cut detail never runs
    // into it.
    const float used =
        paint::OptionWidth({.Name = r.full.Value, .Note = r.full.Note, .NameWidth = name_width_, .Compact = true});
    const float apart = r.full.Note.empty() ? 0 : theme::StepOf("related");
    // Cuts from the full detail, so a wider panel shows more again. A width of 400 with margins of
    // 8, 150 used and 12 apart leaves 222.
    const std::string cut = paint::CutToWidth(r.full.Detail, "type.body", width - 2 * margin - used - apart);
    if (cut == r.choice.Detail) continue;
    r.choice.Detail = cut;
    r.tap->Refresh();
  }
}

namespace {

// Hands the whole widget to one body, which gives the least size and takes the full size.
class PickerRenderer : public toolkit::WidgetRenderer {
 public:
  explicit PickerRenderer(Object body) : body_(std::move(body)) {}
  void Layout(Size size) override {
    body_->Move({0, 0});
    body_->Resize(size);
  }
  Size MinSize() const override { return body_->MinSize(); }
  void Refresh() override { body_->Refresh(); }
  std::vector<Object> Objects() const override { return {body_}; }

 private:
  Object body_;
};

}  // namespace

std::unique_ptr<toolkit::WidgetRenderer> Picker::CreateRenderer() { return std::make_unique<PickerRenderer>(body_); }

std::shared_ptr<Picker> NewPicker(std::vector<Choice> choices, std::string chosen, PanelWords words,
                                  std::function<void(const std::string&)> pick, std::function<void()> dismiss) {
  return std::make_shared<Picker>(std::move(choices), std::move(chosen), std::move(words), std::move(pick),
                                  std::move(dismiss), false);
}

// Passes no words, because a compact panel has neither a search field nor a foot to show them in.
std::shared_ptr<Picker> NewSuggestionPanel(std::vector<Choice> choices, std::function<void(const std::string&)> pick,
                                           std::function<void()> dismiss) {
  return std::make_shared<Picker>(std::move(choices), "", PanelWords{}, std::move(pick), std::move(dismiss), true);
}

}  // namespace vesk::parts
