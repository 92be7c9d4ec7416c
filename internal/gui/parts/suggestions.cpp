/*
 * Asks the completer for offers at the caret and keeps one panel of them placed at the word being
 * typed. Typing, an explicit request and a change of text all lead to show(), which closes the
 * panel, or builds a new one and remembers the completion in shown_. The editor offers its keys to
 * key() first; a pick comes back through the panel's callback to take(), which writes over the
 * remembered range. The panel_ pointer is the open state that the other methods test.
 */
#include "internal/gui/parts/suggestions.h"

#include <algorithm>

#include "internal/adapter/unicode/unicode.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

// Brings a completer's place into the text: with a total of 5, -1 becomes 0 and 9 becomes 5.
std::size_t Clamp(long place, std::size_t total) {
  return static_cast<std::size_t>(std::clamp<long>(place, 0, static_cast<long>(total)));
}

const std::string& Written(const Offer& o) { return o.Writes.empty() ? o.choice.Value : o.Writes; }

}  // namespace

bool opensByTyping(char32_t typed, char32_t before) {
  if (typed == U'_' || typed == U'{' || typed == U'[' || typed == U',') return true;
  if (unicode::IsLetter(typed) || unicode::CategoryOf(typed) == unicode::Category::Nd) return true;
  if (typed == U' ') {
    // A space opens the panel only where a value or item may begin, so "x: " opens it and "x "
    // does not.
    return before == U':' || before == U',' || before == U'{' || before == U'[' || before == U'-';
  }
  return false;
}

suggestions::suggestions(Completer ask, completing text)
    : ask_(std::move(ask)), text_(std::move(text)), holder_(toolkit::NewWithoutLayout({})) {}

std::vector<std::string> suggestions::Offered() const {
  if (!panel_) return {};
  std::vector<std::string> out;
  for (const auto& r : panel_->Rows()) out.push_back(r.full.Value);
  return out;
}

std::size_t suggestions::caretIn(const lineMap& m) const { return std::min(text_.caret(), m.total); }

void suggestions::here() {
  if (text_.off()) return;
  const lineMap& m = text_.lines();
  show(ask_(m.text, caretIn(m)), false);
}

void suggestions::typed(char32_t r) {
  if (text_.off()) return;
  if (panel_) {
    again();
    return;
  }
  const lineMap& m = text_.lines();
  const std::size_t caret = caretIn(m);
  // The typed character already stands at caret - 1, so the one before it is at caret - 2. At the
  // start of the text a space stands in for it.
  const char32_t before = caret >= 2 ? m.at(caret - 2) : U' ';
  if (!opensByTyping(r, before)) return;
  show(ask_(m.text, caret), true);
}

void suggestions::again() {
  // While take() writes, the resulting change of text must not ask for offers again.
  if (!panel_ || writing_) return;
  const lineMap& m = text_.lines();
  show(ask_(m.text, caretIn(m)), true);
}

void suggestions::close() {
  if (!panel_) return;
  panel_.reset();
  shown_ = {};
  holder_->RemoveAll();
  holder_->Refresh();
}

void suggestions::show(const Completion& asked, bool typed) {
  if (asked.Offers.empty()) {
    close();
    return;
  }
  // Once the only offer is already written in full there is nothing left to take. An explicit
  // request skips this test and still shows the offer.
  if (typed && asked.Offers.size() == 1) {
    const lineMap& m = text_.lines();
    const std::size_t from = Clamp(asked.From, m.total), to = Clamp(asked.To, m.total);
    if (to >= from && m.between(from, to) == Written(asked.Offers.front())) {
      close();
      return;
    }
  }
  std::vector<Choice> choices;
  for (const auto& o : asked.Offers) choices.push_back(o.choice);
  const std::weak_ptr<bool> alive = alive_;
  // The dismissal closes the suggestions only while its panel is the one
  // shown: taking an offer with More has opened a new one by then.
  auto mine = std::make_shared<std::weak_ptr<Picker>>();
  // The panel does not exist yet when its callbacks are made, so the dismissal reads it through
  // mine, filled in just after. The pointer is weak so that the panel does not keep itself alive.
  auto panel = NewSuggestionPanel(
      std::move(choices),
      [this, alive](const std::string& value) {
        if (alive.lock()) take(value);
      },
      [this, alive, mine] {
        if (!alive.lock()) return;
        const auto still = mine->lock();
        if (still && still == panel_) close();
      });
  *mine = panel;
  // This must come before place(), which reads shown_.From to find the word.
  shown_ = asked;
  panel_ = panel;
  holder_->SetObjects({panel});
  place();
  holder_->Refresh();
}

bool suggestions::key(const toolkit::KeyEvent& e, bool shift) {
  if (!panel_) return false;
  // The copy keeps the panel alive through the call, since a pick leads to close(), which drops
  // panel_.
  const auto panel = panel_;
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
    if (shift) {
      close();
      // Returning false passes Shift+Tab on to the editor, which then outdents.
      return false;
    }
    panel->Pick(panel->Current());
    return true;
  }
  if (k == toolkit::KeyEscape) {
    close();
    return true;
  }
  return false;
}

void suggestions::take(const std::string& value) {
  const auto& offers = shown_.Offers;
  const auto it = std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.choice.Value == value; });
  if (it == offers.end()) return;
  // The offer and its range are copied because close() empties shown_, which offers refers to.
  const Offer chosen = *it;
  const long from = shown_.From, to = shown_.To;
  close();
  {
    writing_ = true;
    struct Done {
      bool& writing;
      ~Done() { writing = false; }
    } done{writing_};
    text_.write(from, to, Written(chosen));
  }
  if (chosen.More) here();
}

void suggestions::place() {
  if (!panel_) return;
  const auto anchor = text_.anchor(shown_.From);
  if (!anchor) {
    close();
    return;
  }
  const auto panel = panel_;
  const float inset = theme::StepOf("tight") + theme::StepOf("related");
  const float left = std::max(0.f, anchor->x - inset);
  const toolkit::Size wanted{panel->Width(0), panel->ContentHeight()};
  const float least = panel->MinSize().height;
  Placed p = Place(text_.room(), {left, anchor->y}, {0, anchor->height}, wanted, least);
  const float fitted = panel->Fitted(p.size.height);
  if (p.size.height > fitted) {
    // Above the word, the cut height is taken off the top so that the lower edge stays put: 200
    // high at 50, cut to 180, moves to 70 and still ends at 250.
    if (p.at.y < anchor->y) p.at.y += p.size.height - fitted;
    p.size.height = fitted;
  }
  panel->FitDetails(p.size.width);
  if (panel->GetSize().width != p.size.width || panel->GetSize().height != p.size.height) panel->Resize(p.size);
  if (panel->Position().x != p.at.x || panel->Position().y != p.at.y) panel->Move(p.at);
  panel->Reveal();
}

}  // namespace vesk::parts
