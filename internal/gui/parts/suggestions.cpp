// The recipe editor's completion: a compact panel of offers at the caret,
// asked of the screen's completion function, that follows the typing and is
// steered from the editor, which keeps the keyboard.
#include <algorithm>

#include "internal/adapter/unicode/unicode.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

// A clipboard that holds one text and takes none: a taken offer is pasted
// through it, so the system clipboard is neither read nor changed.
class offered : public toolkit::Clipboard {
 public:
  explicit offered(std::string text) : text_(std::move(text)) {}
  std::string Content() const override { return text_; }
  void SetContent(const std::string&) override {}

 private:
  std::string text_;
};

std::size_t Clamp(long place, std::size_t total) {
  return static_cast<std::size_t>(std::clamp<long>(place, 0, static_cast<long>(total)));
}

const std::string& Written(const Offer& o) { return o.Writes.empty() ? o.choice.Value : o.Writes; }

}  // namespace

bool opensByTyping(char32_t typed, char32_t before) {
  if (typed == U'_' || typed == U'{' || typed == U'[' || typed == U',') return true;
  if (unicode::IsLetter(typed) || unicode::CategoryOf(typed) == unicode::Category::Nd) return true;
  if (typed == U' ') {
    return before == U':' || before == U',' || before == U'{' || before == U'[' || before == U'-';
  }
  return false;
}

void Editor::Suggest(Completer ask) {
  closeSuggestions();
  hints_ = std::make_unique<suggestions>();
  hints_->ask = std::move(ask);
  hints_->holder = toolkit::NewWithoutLayout({});
  hints_->holder->Resize(GetSize());
  Refresh();
}

void Editor::SuggestHere() {
  if (!hints_ || Disabled()) return;
  show(hints_->ask(Text(), std::min(CaretOffset(), Length())), false);
}

std::vector<std::string> Editor::Suggested() const {
  if (!hints_ || !hints_->panel) return {};
  std::vector<std::string> out;
  for (const auto& r : hints_->panel->Rows()) out.push_back(r.full.Value);
  return out;
}

const std::shared_ptr<Picker>& Editor::Panel() const {
  static const std::shared_ptr<Picker> none;
  return hints_ ? hints_->panel : none;
}

void Editor::typedRuneHint(char32_t r) {
  if (!hints_ || Disabled()) return;
  if (hints_->panel) {
    again();
    return;
  }
  const lineMap& m = lines();
  const std::size_t caret = std::min(CaretOffset(), m.total);
  const char32_t before = caret >= 2 ? m.at(caret - 2) : U' ';
  if (!opensByTyping(r, before)) return;
  show(hints_->ask(Text(), caret), true);
}

void Editor::again() {
  if (!hints_ || !hints_->panel || hints_->writing) return;
  show(hints_->ask(Text(), std::min(CaretOffset(), Length())), true);
}

void Editor::closeSuggestions() {
  if (!hints_ || !hints_->panel) return;
  hints_->panel.reset();
  hints_->shown = {};
  hints_->holder->RemoveAll();
  hints_->holder->Refresh();
}

void Editor::show(const Completion& asked, bool typed) {
  if (asked.Offers.empty()) {
    closeSuggestions();
    return;
  }
  if (typed && asked.Offers.size() == 1) {
    const lineMap& m = lines();
    const std::size_t from = Clamp(asked.From, m.total), to = Clamp(asked.To, m.total);
    if (to >= from && m.between(from, to) == Written(asked.Offers.front())) {
      closeSuggestions();
      return;
    }
  }
  std::vector<Choice> choices;
  for (const auto& o : asked.Offers) choices.push_back(o.choice);
  const std::weak_ptr<toolkit::CanvasObject> self = weak_from_this();
  // The dismissal closes the suggestions only while its panel is the one
  // shown: taking an offer with More has opened a new one by then.
  auto mine = std::make_shared<std::weak_ptr<Picker>>();
  auto panel = NewSuggestionPanel(
      std::move(choices),
      [this, self](const std::string& value) {
        if (self.lock()) take(value);
      },
      [this, self, mine] {
        if (!self.lock() || !hints_) return;
        const auto still = mine->lock();
        if (still && still == hints_->panel) closeSuggestions();
      });
  *mine = panel;
  hints_->shown = asked;
  hints_->panel = panel;
  hints_->holder->SetObjects({panel});
  placeSuggestions();
  hints_->holder->Refresh();
}

bool Editor::suggestKey(const toolkit::KeyEvent& e) {
  const auto panel = hints_->panel;
  const std::string& k = e.name;
  if (k == toolkit::KeyUp || k == toolkit::KeyDown) {
    panel->MoveCurrent(k == toolkit::KeyUp ? -1 : 1);
    return true;
  }
  if (k == toolkit::KeyReturn || k == toolkit::KeyEnter) {
    panel->Pick(panel->Current());
    return true;
  }
  if (k == toolkit::KeyTab) {
    if ((held(e.modifiers) & toolkit::ModShift) != 0) {
      closeSuggestions();
      return false;
    }
    panel->Pick(panel->Current());
    return true;
  }
  if (k == toolkit::KeyEscape) {
    closeSuggestions();
    return true;
  }
  return false;
}

void Editor::take(const std::string& value) {
  if (!hints_) return;
  const auto& offers = hints_->shown.Offers;
  const auto it = std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.choice.Value == value; });
  if (it == offers.end()) return;
  const Offer chosen = *it;
  const long from = hints_->shown.From, to = hints_->shown.To;
  closeSuggestions();
  replace(from, to, Written(chosen));
  if (chosen.More) SuggestHere();
}

void Editor::replace(long from, long to, const std::string& text) {
  struct Writing {
    suggestions* s;
    explicit Writing(suggestions* s) : s(s) {
      if (s) s->writing = true;
    }
    ~Writing() {
      if (s) s->writing = false;
    }
  } writing{hints_.get()};
  endSelection();
  const std::size_t total = Length();
  const std::size_t a = Clamp(from, total), b = Clamp(to, total);
  // The range goes with the paste, so that one undo step takes the whole
  // offer back.
  if (b > a) {
    Select(a, b);
  } else {
    caretTo(a);
  }
  if (!text.empty()) {
    offered clip(text);
    toolkit::Entry::RunShortcut({"V", toolkit::ModControl}, &clip);
  } else if (b > a) {
    toolkit::Entry::TypedKey({std::string(toolkit::KeyDelete), toolkit::ModNone});
  }
}

std::optional<toolkit::Rect> Editor::wordAnchor(long from) {
  auto area = this->area();
  if (!area || !area->Content()) return std::nullopt;
  const toolkit::Point caret = CaretPosition();
  const float height = toolkit::MeasureText("M", toolkit::CurrentTheme().SizeOf(toolkit::SizeText), GetTextStyle()).height;
  const float top = caret.y + area->Position().y - area->Offset().y;
  const float view_top = area->Position().y, view_bottom = view_top + area->GetSize().height;
  if (top + height <= view_top || top >= view_bottom) return std::nullopt;
  const lineMap& m = lines();
  const std::size_t at = std::min(CaretOffset(), m.total);
  const std::size_t start = std::min(Clamp(from, m.total), at);
  const float word =
      toolkit::MeasureText(m.between(start, at), toolkit::CurrentTheme().SizeOf(toolkit::SizeText), GetTextStyle()).width;
  const float left = std::max(0.f, caret.x + area->Position().x - area->Offset().x - word);
  return toolkit::Rect{left, top, 0, height};
}

void Editor::placeSuggestions() {
  if (!hints_ || !hints_->panel) return;
  const auto anchor = wordAnchor(hints_->shown.From);
  if (!anchor) {
    closeSuggestions();
    return;
  }
  const auto panel = hints_->panel;
  const float inset = theme::StepOf("tight") + theme::StepOf("related");
  const float left = std::max(0.f, anchor->x - inset);
  const toolkit::Size wanted{panel->Width(0), panel->ContentHeight()};
  const float least = panel->MinSize().height;
  Placed p = Place(GetSize(), {left, anchor->y}, {0, anchor->height}, wanted, least);
  const float fitted = panel->Fitted(p.size.height);
  if (p.size.height > fitted) {
    if (p.at.y < anchor->y) p.at.y += p.size.height - fitted;
    p.size.height = fitted;
  }
  panel->FitDetails(p.size.width);
  if (panel->GetSize().width != p.size.width || panel->GetSize().height != p.size.height) panel->Resize(p.size);
  if (panel->Position().x != p.at.x || panel->Position().y != p.at.y) panel->Move(p.at);
  panel->Reveal();
}

}  // namespace vesk::parts
