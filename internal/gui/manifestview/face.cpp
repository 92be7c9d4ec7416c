#include "internal/gui/manifestview/face.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/richtext.h"

namespace vesk::manifestview {
namespace {

using toolkit::Object;
using paint::Middle;
using paint::Pad;

// The card's margins that give way when it is short of room, in this order:
// the gap over its heading, then its inner margins above and below, each
// down to "tight".
constexpr float kGiveEach = 8;
constexpr float kGiveAtMost = 3 * kGiveEach;

float gapGiven(float give) { return std::min(give, kGiveEach); }
float aboveGiven(float give) { return std::floor(std::clamp(give - kGiveEach, 0.f, 2 * kGiveEach) / 2); }
float belowGiven(float give) { return std::clamp(give - kGiveEach, 0.f, 2 * kGiveEach) - aboveGiven(give); }

// The gap over the card's heading.
Object givingGap(std::shared_ptr<float> give) {
  auto least = [give](const std::vector<Object>&) {
    return toolkit::Size{0, theme::StepOf("group") - gapGiven(*give)};
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, [](const std::vector<Object>&, toolkit::Size) {}),
                                              std::vector<Object>{});
}

// The card round its content, "group" inside its edges but above and below
// where it is short of room.
Object givingCard(std::shared_ptr<float> give, Object content) {
  const float pad = theme::StepOf("group");
  auto least = [give, pad](const std::vector<Object>& o) {
    const toolkit::Size s = o[0]->MinSize();
    return toolkit::Size{s.width + 2 * pad, s.height + 2 * pad - aboveGiven(*give) - belowGiven(*give)};
  };
  auto arrange = [give, pad](const std::vector<Object>& o, toolkit::Size size) {
    const float top = pad - aboveGiven(*give), bottom = pad - belowGiven(*give);
    o[0]->Move({pad, top});
    o[0]->Resize({std::max(0.f, size.width - 2 * pad), std::max(0.f, size.height - top - bottom)});
  };
  auto padded = std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange), std::vector<Object>{std::move(content)});
  return paint::On(paint::CardGround(), std::move(padded));
}

// The middle between a top and a bottom kept at their least heights, its
// objects in that order, so Tab walks the screen from the top down (a border
// layout lists its edges before its middle).
// A wrapped paragraph's height follows the width it is given, so the edges
// are placed a second time once the first pass has given them their widths:
// else the band's purpose line, wrapped to two lines, runs into the steps.
class Settled : public toolkit::Layout {
 public:
  explicit Settled(std::shared_ptr<toolkit::Layout> inner) : inner_(std::move(inner)) {}
  void Arrange(const std::vector<Object>& objects, toolkit::Size size) override {
    inner_->Arrange(objects, size);
    inner_->Arrange(objects, size);
  }
  toolkit::Size MinSize(const std::vector<Object>& objects) const override { return inner_->MinSize(objects); }

 private:
  std::shared_ptr<toolkit::Layout> inner_;
};

std::shared_ptr<toolkit::Container> topDown(Object top, Object middle, Object bottom) {
  auto layout = std::make_shared<Settled>(toolkit::BorderLayout(top, bottom, nullptr, nullptr));
  return std::make_shared<toolkit::Container>(std::move(layout),
                                              std::vector<Object>{std::move(top), std::move(middle), std::move(bottom)});
}

// The entries over the card at the foot: the card is as tall as what it
// shows wants (the run's eleven fields whole, a long reason whole), at least
// `cardAtLeast`, and never so tall that the entries fall below their least
// rows; a window too short for both takes the card down to its floor. Past
// that its content scrolls. The guide shown before a manifest keeps no rows:
// where it and what the card holds do not both fit, the card holds all of
// it and the guide gives way (`guide` gives its height, or -1 while the
// entries area shows something else).
// Where the card is given a little less than all its content needs, its
// margins give way by the shortfall (`give`, up to `kGiveAtMost`) so that
// none of it is left to scroll: the one entry chosen reads whole at the
// least size.
std::shared_ptr<toolkit::Container> overCard(Object heading, Object entries, Object foot,
                                             std::function<float()> wanted, std::function<float()> needed,
                                             std::function<float()> guide, std::shared_ptr<float> give) {
  auto least = [](const std::vector<Object>& o) {
    toolkit::Size m;
    for (const auto& x : o) {
      if (!x->Visible()) continue;
      const toolkit::Size s = x->MinSize();
      m = {std::max(m.width, s.width), m.height + s.height};
    }
    return m;
  };
  auto arrange = [wanted, needed, guide, give](const std::vector<Object>& o, toolkit::Size size) {
    // What the card wants is known only at its width: placed once, it is
    // placed again when that changed what it wants.
    for (int pass = 0; pass < 3; ++pass) {
      *give = 0;
      const float head = o[0]->Visible() ? o[0]->MinSize().height : 0;
      const float guided = o[1]->Visible() ? guide() : -1;
      const float list = guided >= 0 ? guided : o[1]->Visible() ? o[1]->MinSize().height : 0;
      const float want = wanted();
      float card = 0;
      if (o[2]->Visible()) {
        const float floor = o[2]->MinSize().height;
        card = std::max(floor, std::min(want, size.height - head - list));
        if (const float need = needed(); guided >= 0 && card < need) {
          card = std::max(floor, std::min(need, size.height - head));
        }
        // Only where that shows all of it: a card that scrolls anyway keeps its margins.
        if (const float short_of = std::ceil(needed() - card); short_of > 0 && short_of <= kGiveAtMost) *give = short_of;
      }
      o[0]->Move({0, 0});
      o[0]->Resize({size.width, head});
      o[1]->Move({0, head});
      o[1]->Resize({size.width, std::max(0.f, size.height - head - card)});
      o[2]->Move({0, size.height - card});
      o[2]->Resize({size.width, card});
      if (wanted() == want) break;
    }
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{std::move(heading), std::move(entries), std::move(foot)});
}

constexpr const char* kSecondary = "text.secondary";
constexpr const char* kPrimary = "text.primary";

std::string inkOf(const std::string& color) { return color.empty() ? std::string(kPrimary) : color; }

toolkit::SegmentStyle styleOf(const std::string& ink, bool bold, bool underline = false,
                              const char* size = "type.body") {
  toolkit::SegmentStyle s;
  s.text_style.bold = bold;
  s.underline = underline;
  s.color_name = ink;
  s.size_name = size;
  return s;
}

// One line of rich text, cut with an ellipsis: every table cell and form value.
std::shared_ptr<toolkit::RichText> oneLine(const std::string& words, const std::string& ink, bool bold) {
  auto r = std::make_shared<toolkit::RichText>(std::vector<toolkit::TextSegment>{{words, styleOf(ink, bold)}});
  r->SetWrapping(toolkit::Wrapping::Off);
  r->SetTruncation(toolkit::Truncation::Ellipsis);
  return r;
}

// The line's text, colour and style put into a cell's one segment.
void set(const Object& target, const Line& line, bool bold, bool underline) {
  auto rich = std::dynamic_pointer_cast<toolkit::RichText>(target);
  if (!rich || rich->Segments().empty()) return;
  auto segments = rich->Segments();
  segments[0].text = line.Text;
  segments[0].style = styleOf(inkOf(line.Color), bold, underline);
  segments.resize(1);
  rich->SetSegments(std::move(segments));
  rich->Refresh();
}

// The card's line: every line of its text is one body line high, so its
// view stops at the top of one.
float cardLine() { return paint::BodyLine(); }

// Whole lines of the card's text in a height.
float wholeLines(float height) {
  const float line = cardLine();
  return std::ceil(height / line - 1e-3f) * line;
}

// The card's blocks one under another, each starting on a line: a block
// whose height is not whole lines (an icon taller than its line) takes the
// whole lines it reaches into.
std::shared_ptr<toolkit::Container> linedColumn(std::vector<Object> blocks) {
  auto least = [](const std::vector<Object>& objects) {
    toolkit::Size m;
    for (const auto& o : objects) {
      if (!o->Visible()) continue;
      const toolkit::Size s = o->MinSize();
      m = {std::max(m.width, s.width), m.height + wholeLines(s.height)};
    }
    return m;
  };
  auto arrange = [](const std::vector<Object>& objects, toolkit::Size size) {
    float y = 0;
    for (const auto& o : objects) {
      if (!o->Visible()) continue;
      // A wrapped paragraph knows its height at its width.
      o->Resize({size.width, o->GetSize().height});
      const float h = o->MinSize().height;
      o->Move({0, y});
      o->Resize({size.width, h});
      y += wholeLines(h);
    }
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange), std::move(blocks));
}

// The card's scroll inside its focus ring: clear of the ring's stroke, its
// text as far from the ring's sides as it always was, and as tall as the
// whole lines that fit, the rest left under it, so no line shows cut by the
// view's edge.
Object inWholeLines(const std::shared_ptr<parts::KeyScroll>& area) {
  const float above = paint::EdgeWidth, aside = theme::StepOf("hairline");
  std::weak_ptr<parts::KeyScroll> held = area;
  auto least = [held, above, aside](const std::vector<Object>&) {
    auto a = held.lock();
    const float width = a ? a->MinSize().width : 0;
    return toolkit::Size{width + 2 * aside, cardLine() + 2 * above};
  };
  auto arrange = [above, aside](const std::vector<Object>& objects, toolkit::Size size) {
    const float line = cardLine();
    const float lines = std::max(1.f, std::floor((size.height - 2 * above) / line + 1e-3f));
    objects[0]->Move({aside, above});
    objects[0]->Resize({std::max(0.f, size.width - 2 * aside), lines * line});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange), std::vector<Object>{area});
}

// A failure's line: the file's name, "·", and the reason's words. Where the
// two do not fit, the name gives way first, down to a third of the room, so
// the reason's first words are read; what does not fit of either is cut.
Object failureLine(Object name, Object dot, Object words) {
  const float gap = theme::StepOf("tight");
  auto least = [gap](const std::vector<Object>& o) {
    toolkit::Size m{2 * gap, 0};
    for (const auto& x : o) {
      const toolkit::Size s = x->MinSize();
      m = {m.width + s.width, std::max(m.height, s.height)};
    }
    return m;
  };
  auto arrange = [gap](const std::vector<Object>& o, toolkit::Size size) {
    const float dot = o[1]->MinSize().width;
    const float room = std::max(0.f, size.width - dot - 2 * gap);
    const float named = o[0]->NaturalSize().width, said = o[2]->NaturalSize().width;
    float name = named, words = said;
    if (named + said > room) {
      name = std::min(named, std::max(room - said, room / 3));
      words = std::max(0.f, room - name);
    }
    const float widths[] = {name, dot, words};
    float x = 0;
    for (size_t i = 0; i < o.size(); ++i) {
      o[i]->Move({x, 0});
      o[i]->Resize({widths[i], size.height});
      x += widths[i] + gap;
    }
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{std::move(name), std::move(dot), std::move(words)});
}

// The card's content, laid narrower by the width of the area's bar while
// it is taller than the area, so no wrapped line runs under the bar.
std::shared_ptr<toolkit::Container> clearOfBar(Object content,
                                               std::shared_ptr<std::weak_ptr<parts::KeyScroll>> area) {
  auto least = [](const std::vector<Object>& objects) { return objects[0]->MinSize(); };
  auto arrange = [area](const std::vector<Object>& objects, toolkit::Size size) {
    const Object& o = objects[0];
    auto a = area->lock();
    const float view = a ? a->GetSize().height : 0;
    // A wrapped paragraph knows its height at its width.
    o->Resize({size.width, o->GetSize().height});
    float width = size.width;
    if (view > 0 && o->MinSize().height > view + 0.5f) {
      width = std::max(0.f, size.width - toolkit::CurrentTheme().SizeOf(toolkit::SizeScrollBar));
      o->Resize({width, o->GetSize().height});
    }
    o->Move({0, 0});
    o->Resize({width, o->MinSize().height});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange), std::vector<Object>{std::move(content)});
}

// The card's scroll area: its content keeps clear of the bar only while it
// is taller than the area, which a new height may change while the
// content's own size stays, so the content is laid out again.
class CardScroll final : public parts::KeyScroll {
 public:
  using parts::KeyScroll::KeyScroll;
  void Resize(toolkit::Size to) override {
    parts::KeyScroll::Resize(to);
    if (!Content()) return;
    Content()->Resize(Content()->GetSize());
    Refit();
  }
};

// A model line's mark at its left, in the middle of its first line.
Object markedLine(std::string_view icon, std::string_view ink, Object words) {
  constexpr float size = 15;
  const float above = std::max(0.f, (cardLine() - size) / 2);
  const float tight = theme::StepOf("tight"), hairline = theme::StepOf("hairline");
  auto mark = toolkit::NewVBox({toolkit::NewPadded(above, above, hairline, tight, paint::Icon(icon, ink, size))});
  return paint::Lead(mark, std::move(words));
}

// A section heading with controls at its right, inset as every heading of the screen.
Object headed(const std::string& words, Object trailing) {
  return Pad("hairline", "related", "hairline", "hairline", paint::SectionHeading(words, std::move(trailing)));
}

}  // namespace

// A word-wrapping paragraph in one ink.
Object paragraphInk(const std::string& words, const std::string& ink) {
  Object made;
  if (ink.empty() || ink == kPrimary || ink == kSecondary) {
    auto label = std::make_shared<toolkit::Label>(words);
    label->SetWrapping(toolkit::Wrapping::Word);
    label->SetImportance(ink == kSecondary ? toolkit::Importance::Low : toolkit::Importance::Medium);
    made = label;
  } else {
    auto r = std::make_shared<toolkit::RichText>(std::vector<toolkit::TextSegment>{{words, styleOf(ink, false)}});
    r->SetWrapping(toolkit::Wrapping::Word);
    made = r;
  }
  return toolkit::NewStack({made});
}

Object paragraph(const std::string& words) { return paragraphInk(words, kSecondary); }

Object markedParagraph(const Line& line) {
  std::string ink = inkOf(line.Color);
  std::vector<toolkit::TextSegment> segments;
  for (const Segment& s : MarkedSegments(line)) segments.push_back({s.Text, styleOf(ink, s.Marked, s.Marked)});
  auto r = std::make_shared<toolkit::RichText>(std::move(segments));
  r->SetWrapping(toolkit::Wrapping::Word);
  return toolkit::NewStack({r});
}

Object told(const Line& line) {
  Object words = line.Marked.empty() ? paragraphInk(line.Text, line.Color) : markedParagraph(line);
  if (line.Color == "state.danger") return markedLine("circle-alert", "state.danger", words);
  if (line.Color == "state.success") return markedLine("check", "state.success", words);
  if (line.Color == "state.warning") return markedLine("triangle-alert", "state.warning", words);
  return words;
}

float CellHeight() { return oneLine("0", kPrimary, false)->MinSize().height; }

// The header and four rows, each a cell and its "tight" gap high as the
// table lays them out, below them the room of the sideways bar that shows
// when the columns are wider than the table, so it never crosses a row, and
// round them the table's clearance from its focus ring.
float RowsAtLeast() {
  return static_cast<float>(1 + theme::EntryRowsAtLeast) * (CellHeight() + theme::StepOf("tight")) +
         toolkit::CurrentTheme().SizeOf(toolkit::SizeScrollBarSmall) + 2 * paint::EdgeWidth;
}

// Where the window is too short for both, the card gives way to the table's
// rows down to one line of its text, and scrolls.
float cardFloor() { return cardLine() + 2 * theme::StepOf("group") + 2 * paint::EdgeWidth; }

Face::Face(std::shared_ptr<View> view) : view_(std::move(view)) {}

Face::~Face() {
  if (view_ && view_->Face == this) view_->Face = nullptr;
}

std::shared_ptr<Face> NewWith(const i18n::Catalogue& text, std::shared_ptr<pick::Picker> picker, Readers read,
                              background::Read load, toolkit::Clipboard* clipboard) {
  auto view = std::make_shared<View>(text, std::move(picker), std::move(read), std::move(load), clipboard);
  auto face = std::make_shared<Face>(view);
  view->Face = face.get();
  std::weak_ptr<Face> weak = face;
  view->Changed = [weak](unsigned changes) {
    if (auto f = weak.lock()) f->Redraw(changes);
  };
  face->lay();
  view->Draw();
  return face;
}

namespace {
// The window's picker, made for each choice and kept only while it is open:
// the screen lives inside the window, so it must not hold the window itself.
class WindowPicker final : public pick::Picker, public std::enable_shared_from_this<WindowPicker> {
 public:
  WindowPicker(i18n::Catalogue text, std::weak_ptr<toolkit::AppWindow> window)
      : text_(std::move(text)), window_(std::move(window)) {}

  bool Pick(pick::Ask ask, pick::Answer answered) override {
    if (open_) return false;
    auto window = window_.lock();
    if (!window) return false;
    auto picker = pick::On(text_, std::move(window));
    std::weak_ptr<WindowPicker> self = shared_from_this();
    auto wrapped = [self, answered = std::move(answered)](const std::string& path,
                                                          const std::optional<fault::Error>& failure) {
      if (auto p = self.lock()) p->open_ = nullptr;
      answered(path, failure);
    };
    open_ = picker;
    if (!picker->Pick(std::move(ask), std::move(wrapped))) {
      open_ = nullptr;
      return false;
    }
    return true;
  }

 private:
  i18n::Catalogue text_;
  std::weak_ptr<toolkit::AppWindow> window_;
  std::shared_ptr<pick::Picker> open_;
};
}  // namespace

std::shared_ptr<Face> New(const i18n::Catalogue& text, std::shared_ptr<toolkit::AppWindow> window, Readers read,
                          background::Read load, toolkit::Clipboard* clipboard) {
  std::shared_ptr<pick::Picker> picker;
  if (window) {
    picker = std::make_shared<WindowPicker>(text, window);
  } else {
    picker = pick::On(text, nullptr);
  }
  return NewWith(text, std::move(picker), std::move(read), std::move(load), clipboard);
}

namespace {
// A stack of the screen's content that keeps its face alive.
class Holding final : public toolkit::Container {
 public:
  explicit Holding(std::shared_ptr<Face> face)
      : toolkit::Container(toolkit::StackLayout(), {face->Content()}), face_(std::move(face)) {}

 private:
  std::shared_ptr<Face> face_;
};
}  // namespace

toolkit::Object Owning(std::shared_ptr<Face> face) { return std::make_shared<Holding>(std::move(face)); }

// ---- Layout -------------------------------------------------------------------------

void Face::lay() {
  std::weak_ptr<View> weak = view_;
  auto act = [weak](auto f) {
    return [weak, f] {
      if (auto v = weak.lock()) f(*v);
    };
  };
  manifestFacts_ = toolkit::NewStack({});
  responseFacts_ = toolkit::NewStack({});
  tally_ = toolkit::NewStack({});
  entriesBox_ = toolkit::NewStack({});
  cardHeading_ = toolkit::NewStack({});
  detailBox_ = toolkit::NewStack({});

  open_ = parts::NewPrimaryButton(text().T("manifest.open"), act([](View& v) { v.ChooseManifest(); }));
  respond_ = parts::NewButton(text().T("manifest.open-response"), act([](View& v) { v.ChooseResponse(); }));
  respond_->Icon = "clipboard-check";
  respond_->Disable();
  format_ = parts::NewButton(text().T("manifest.heading.format"), act([](View& v) { v.Toggle(cardFormat); }));
  format_->Plain = true;

  commandBar_ = parts::NewCommandLine(text().T("command.copy"), text().T("command.copied"),
                                      act([](View& v) { v.CopyCommand(); }), text().T("manifest.command.example"));

  filter_ = parts::NewSelect({}, [weak = std::weak_ptr<Face>(shared_from_this())](const std::string& picked) {
    auto f = weak.lock();
    if (!f || f->settingFilter_) return;
    f->view_->FilterPicked(picked);
  });
  auto showLabel = paint::Text(text().T("manifest.filter.label"), "type.body", kSecondary);
  filterRow_ = paint::Row("tight", {Middle(showLabel), filter_->OnScreen()});

  about_ = parts::NewButton(text().T("manifest.heading.run"), act([](View& v) { v.Toggle(cardRun); }));
  seeLimits_ = parts::NewButton(text().T("manifest.heading.limits"), act([](View& v) { v.Toggle(cardLimits); }));
  seeUnanswered_ =
      parts::NewButton(text().T("manifest.heading.unanswered"), act([](View& v) { v.Toggle(cardUnanswered); }));
  for (auto* b : {&about_, &seeLimits_, &seeUnanswered_}) (*b)->Plain = true;

  // The file band: two numbered steps under the screen's purpose.
  float wide = std::max(open_->MinSize().width, respond_->MinSize().width);
  auto step = [&](int n, const std::shared_ptr<parts::Button>& button, const Object& facts) {
    Object lead = paint::Row("tight", {Middle(paint::StepMark(n)), paint::AtLeast(wide, 0, button->OnScreen())});
    return paint::Lead(lead, paint::PadLeft("related", paint::AtLeast(0, 34, Middle(facts))));
  };
  Object band = paint::Band(
      "below", "group", "major",
      paint::Column("group", {paragraph(text().T("purpose.manifest")),
                       paint::Column("tight", {step(1, open_, manifestFacts_), step(2, respond_, responseFacts_)})}));

  // The body: the entries under their heading, the card at the foot.
  Object heading =
      headed(text().T("manifest.heading.entries"), paint::Row("group", {Middle(tally_), filterRow_}));
  // The card's view stops at the top of a line and holds whole lines; it
  // stands clear of the focus ring drawn round it.
  auto held = std::make_shared<std::weak_ptr<parts::KeyScroll>>();
  detail_ = std::make_shared<CardScroll>(clearOfBar(detailBox_, held));
  *held = detail_;
  detail_->step = cardLine;
  Object ringed = detail_->FocusRing().Framed(inWholeLines(detail_));
  // The heading over the card, "hairline" apart; the card takes all the
  // height the foot is given.
  foot_ = toolkit::NewBorder(cardHeading_, nullptr, nullptr, nullptr,
                             {toolkit::NewPadded(theme::StepOf("hairline"), 0, 0, 0,
                                                 paint::AtLeast(0, cardFloor(), givingCard(give_, ringed)))});
  std::weak_ptr<toolkit::Container> headingOf = cardHeading_, detailOf = detailBox_;
  auto wanted = [headingOf, detailOf] {
    auto h = headingOf.lock();
    auto d = detailOf.lock();
    if (!h || !d) return 0.f;
    const float heading = h->MinSize().height + theme::StepOf("hairline");
    return heading + std::max(cardAtLeast, paint::EdgeWidth * 2 + 2 * theme::StepOf("group") + d->MinSize().height);
  };
  // All the card's content whole, with no more room than it takes.
  auto needed = [headingOf, detailOf] {
    auto h = headingOf.lock();
    auto d = detailOf.lock();
    if (!h || !d) return 0.f;
    return h->MinSize().height + theme::StepOf("hairline") + paint::EdgeWidth * 2 + 2 * theme::StepOf("group") +
           d->MinSize().height;
  };
  auto guided = [face = std::weak_ptr<Face>(shared_from_this())] {
    auto f = face.lock();
    if (!f || !f->guide_) return -1.f;
    const auto& shown = f->entriesBox_->Objects();
    if (shown.size() != 1 || shown[0] != f->guide_) return -1.f;
    const auto& inner = std::static_pointer_cast<toolkit::Container>(f->guide_)->Objects();
    return inner.empty() ? 0.f : inner[0]->MinSize().height;
  };
  Object body =
      Pad("section", "section", "major", "major", overCard(heading, entriesBox_, foot_, wanted, needed, guided, give_));

  terminal_ = commandBar_->OnScreen();
  content_ = topDown(band, body, terminal_);
}

void Face::relayout() {
  if (!content_) return;
  content_->Resize(content_->GetSize());
  parts::RelayoutWindowOf(*content_);
}

void Face::Redraw(unsigned changes) {
  if (!content_) return;
  if (changes & View::Band) drawBand();
  if (changes & View::TallyOf) drawTally();
  if (changes & View::Filter) drawFilter();
  if (changes & View::Entries) drawEntries();
  if (changes & View::Card) drawDetail();
  if (changes & View::CommandOf) drawCommand();
  if (changes & View::Foot) {
    if (view_->FootShown()) {
      foot_->Show();
    } else {
      foot_->Hide();
    }
  }
  relayout();
}

// ---- The file band -----------------------------------------------------------------

Object Face::facts(const Facts& f) {
  Object made;
  switch (f.Form) {
    case Facts::Short: {
      auto label = std::make_shared<toolkit::Label>(f.Words);
      label->SetImportance(toolkit::Importance::Low);
      label->SetTruncation(toolkit::Truncation::Ellipsis);
      made = label;
      break;
    }
    case Facts::Failure: {
      // One line that never grows the step: what does not fit is cut, and
      // the card under the table tells the whole reason.
      Object words = paint::Cuts(paint::Text(f.Words, "type.body", "state.danger"));
      if (f.File.empty()) {
        made = words;
      } else {
        made = failureLine(paint::Cuts(paint::Strong(f.File, "type.body", kPrimary)),
                           paint::Text("·", "type.body", kSecondary), words);
      }
      break;
    }
    case Facts::Named: {
      std::vector<Object> parts;
      if (f.File.empty()) {
        parts.push_back(paint::Text(f.Words, "type.body", f.Ink));
      } else {
        // A file's name may be of any length: it is cut, the facts stay whole.
        parts.push_back(paint::Cuts(paint::Strong(f.File, "type.body", kPrimary)));
        parts.push_back(paint::Text("· " + f.Words, "type.body", f.Ink));
      }
      if (!f.VerdictWords.empty()) {
        parts.push_back(paint::Row("hairline", {Middle(paint::Text("·", "type.body", kSecondary)),
                                         Middle(paint::Icon(f.VerdictIcon, f.VerdictInk, 15)),
                                         Middle(paint::Text(f.VerdictWords, "type.body", f.VerdictInk))}));
      }
      made = paint::Row("tight", std::move(parts));
      break;
    }
  }
  if (f.FormatButton) return paint::Trail(Middle(made), Middle(format_->OnScreen()));
  return made;
}

void Face::drawBand() {
  manifestFacts_->SetObjects({facts(view_->ManifestFacts())});
  responseFacts_->SetObjects({facts(view_->ResponseFacts())});
  if (view_->OpenEnabled()) {
    open_->Enable();
  } else {
    open_->Disable();
  }
  if (view_->RespondEnabled()) {
    respond_->Enable();
  } else {
    respond_->Disable();
  }
  open_->Refresh();
  respond_->Refresh();
}

// ---- The tally, the filter and the entries ---------------------------------------

void Face::drawTally() {
  const Tally& t = view_->TallyNow();
  Object made;
  if (t.Parts.empty()) {
    made = paint::Text(t.Legend, "type.label", kSecondary);
  } else {
    std::vector<Object> pieces;
    for (size_t i = 0; i < t.Parts.size(); ++i) {
      if (i > 0) pieces.push_back(paint::Text("·", "type.body", kSecondary));
      pieces.push_back(paint::Text(t.Parts[i].words, "type.body", t.Parts[i].ink));
    }
    made = paint::Row("tight", std::move(pieces));
  }
  tally_->SetObjects({made});
}

void Face::drawFilter() {
  if (!view_->FilterShown()) {
    filterRow_->Hide();
    return;
  }
  const auto& labels = view_->FilterLabels();
  settingFilter_ = true;
  if (filter_->Options() != labels) {
    std::vector<parts::Choice> choices;
    for (const auto& l : labels) choices.push_back({l, "", "", ""});
    filter_->SetChoices(std::move(choices), parts::PanelWords{});
  }
  std::string chosen = view_->FilterChosen();
  if (std::find(labels.begin(), labels.end(), chosen) != labels.end()) filter_->SetSelected(chosen);
  settingFilter_ = false;
  filter_->Refresh();
  filterRow_->Show();
}

Object Face::table() {
  std::weak_ptr<View> weak = view_;
  auto length = [weak]() -> std::pair<int, int> {
    auto v = weak.lock();
    return {v ? v->TableRows() : 0, theme::EntryColumns()};
  };
  auto create = [] { return Object(oneLine("", kPrimary, false)); };
  auto update = [weak](toolkit::TableCellID id, const Object& cell) {
    auto v = weak.lock();
    if (!v || id.row < 0 || id.row >= v->TableRows()) return;
    bool emphasis = v->Emphasised(id.row, id.col);
    set(cell, v->Cell(id.row, id.col), emphasis, emphasis);
  };
  // The emphasis of the highlighted cell follows the keyboard.
  auto focus = [weak, face = std::weak_ptr<Face>(shared_from_this())](bool has) {
    if (auto v = weak.lock()) v->TableFocus(has);
    if (auto f = face.lock()) f->RefreshTable();
  };
  entries_ = parts::NewKeyTable(length, create, update, focus);
  entries_->ShowHeaderRow([] { return Object(oneLine("", kSecondary, true)); },
                          [weak](toolkit::TableCellID id, const Object& cell) {
                            auto v = weak.lock();
                            if (!v) return;
                            set(cell, Line{v->HeaderText(id.col), kSecondary, {}}, true, false);
                          });
  std::vector<float> widths(theme::EntryColumnWidths.begin(), theme::EntryColumnWidths.end());
  entries_->Widths(std::move(widths), theme::EntryStretchColumn);
  // A window too narrow for every column cuts the damage's name, then the
  // places, before it scrolls: the place reads whole down to the least size.
  entries_->GivesWay(theme::EntryStretchColumn, theme::EntryStretchLeast);
  entries_->GivesWay(theme::EntryYieldingColumn, theme::EntryYieldingLeast);
  std::weak_ptr<Face> self = shared_from_this();
  entries_->on_highlighted = [self](toolkit::TableCellID id) {
    if (auto f = self.lock()) f->view_->Highlighted(id.row, id.col);
  };
  entries_->on_selected = [self](toolkit::TableCellID id) {
    auto f = self.lock();
    if (!f || f->selecting_) return;
    f->view_->Selected(id.row, id.col);
  };
  return paint::AtLeast(0, RowsAtLeast(), entries_->FramedClear());
}

Object Face::guide() {
  std::vector<Object> pairs;
  for (const auto& c : Columns()) {
    pairs.push_back(Pad("", "", "", "related", paint::Strong(text().T(c.Name), "type.body", kPrimary)));
    pairs.push_back(Pad("", "tight", "", "", paragraph(text().T(c.Holds))));
  }
  Object card = paint::Card(
      "group", paint::Column("related", {paragraph(text().T("manifest.entries.wait")), toolkit::NewForm(std::move(pairs))}));
  // The guide asks for no height of its own: a window too short for it and
  // the card under it (a file that failed, told whole) leaves it out rather
  // than cut it (overCard).
  auto least = [](const std::vector<Object>& o) { return toolkit::Size{o[0]->MinSize().width, 0}; };
  auto arrange = [](const std::vector<Object>& o, toolkit::Size size) {
    o[0]->Resize({size.width, o[0]->GetSize().height});
    const float high = o[0]->MinSize().height;
    if (high > size.height + 0.5f) {
      o[0]->Hide();
      return;
    }
    o[0]->Show();
    o[0]->Move({0, 0});
    o[0]->Resize({size.width, high});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{toolkit::NewVBox({card})});
}

Object Face::listedNone() {
  auto words = view_->NothingListed();
  Object card = paint::Card("group", paint::Column("related", {paragraph(words[0]), paragraph(words[1])}));
  return paint::AtLeast(0, RowsAtLeast(), toolkit::NewVBox({card}));
}

void Face::drawEntries() {
  Object candidate;
  switch (view_->AreaNow()) {
    case Area::Guide:
      entries_ = nullptr;
      framed_ = nullptr;
      if (!guide_) guide_ = guide();
      candidate = guide_;
      break;
    case Area::Table:
    case Area::NothingListed:
      if (!entries_ || made_ != view_->TableMade()) {
        framed_ = table();
        made_ = view_->TableMade();
      } else {
        entries_->Refresh();
      }
      candidate = framed_;
      if (view_->AreaNow() == Area::NothingListed) candidate = none_ = listedNone();
      break;
  }
  const auto& now = entriesBox_->Objects();
  if (now.size() == 1 && now[0] == candidate) return;
  entriesBox_->SetObjects({candidate});
}

// ---- The detail card -----------------------------------------------------------

Object Face::block(const Block& b) {
  switch (b.Form) {
    case Block::Paragraph:
      return paragraphInk(b.Words, b.Ink);
    case Block::Told:
      return told(b.Said);
    case Block::Heading:
      return paint::Row("tight", {paint::Cuts(paint::Strong(b.Words, "type.body", kPrimary)),
                                  paint::Cuts(paint::Text(b.Rest, "type.body", kSecondary))});
    case Block::Envelope: {
      std::vector<Object> columns;
      for (const auto& fields : Envelope(b.Fields)) {
        std::vector<Object> pairs;
        for (const auto& f : fields) {
          auto label = oneLine(f.Label, kSecondary, false);
          label->SetTruncation(toolkit::Truncation::Off);
          // One line per field, so the fields lie on the card's lines.
          pairs.push_back(toolkit::NewPadded(0, 0, theme::StepOf("tight"), theme::StepOf("related"), label));
          pairs.push_back(oneLine(f.Value, kPrimary, true));
        }
        columns.push_back(toolkit::NewForm(std::move(pairs)));
      }
      // Three columns of equal width, whatever fewer there are.
      float gap = theme::StepOf("group");
      auto grid = std::make_shared<toolkit::Container>(
          toolkit::CustomLayout(
              [gap](const std::vector<Object>& objects) {
                toolkit::Size m;
                for (const auto& o : objects) {
                  auto s = o->MinSize();
                  m.width = std::max(m.width, s.width);
                  m.height = std::max(m.height, s.height);
                }
                return toolkit::Size{m.width * theme::EnvelopeColumns + gap * (theme::EnvelopeColumns - 1),
                                     m.height};
              },
              [gap](const std::vector<Object>& objects, toolkit::Size size) {
                float w = (size.width - gap * (theme::EnvelopeColumns - 1)) / theme::EnvelopeColumns;
                for (size_t i = 0; i < objects.size(); ++i) {
                  objects[i]->Move({static_cast<float>(i) * (w + gap), 0});
                  objects[i]->Resize({w, objects[i]->MinSize().height});
                }
              }),
          std::move(columns));
      return grid;
    }
    case Block::Example: {
      std::vector<toolkit::TextSegment> segments;
      for (size_t i = 0; i < b.Lines.size(); ++i) {
        auto style = styleOf("text.accent", false);
        style.text_style.monospace = true;
        segments.push_back({b.Lines[i] + (i + 1 < b.Lines.size() ? "\n" : ""), style});
      }
      auto r = std::make_shared<toolkit::RichText>(std::move(segments));
      r->SetWrapping(toolkit::Wrapping::Break);
      return toolkit::NewStack({r});
    }
  }
  return paint::Clear();
}

void Face::drawDetail() {
  const Heading& h = view_->HeadingNow();
  auto relabel = [](const std::shared_ptr<parts::Button>& b, const std::string& words) {
    if (b->Text != words) b->SetText(words);
  };
  relabel(about_, h.Run);
  relabel(seeLimits_, h.Limits);
  relabel(seeUnanswered_, h.Unanswered);
  if (!hasHeading_ || h.Title != headed_.Title || h.OffersLimits != headed_.OffersLimits ||
      h.OffersUnanswered != headed_.OffersUnanswered) {
    headed_ = h;
    hasHeading_ = true;
    std::vector<Object> buttons;
    if (h.OffersUnanswered) buttons.push_back(seeUnanswered_->OnScreen());
    if (h.OffersLimits) buttons.push_back(seeLimits_->OnScreen());
    buttons.push_back(about_->OnScreen());
    cardHeading_->SetObjects({paint::Column("", {givingGap(give_), headed(h.Title, paint::Row("tight", std::move(buttons)))})});
  }
  std::vector<Object> blocks;
  for (const auto& b : view_->Blocks()) blocks.push_back(block(b));
  detailBox_->SetObjects({linedColumn(std::move(blocks))});
}

// ---- The command band --------------------------------------------------------------

void Face::drawCommand() {
  const Command& c = view_->CommandNow();
  if (!c.Shown) {
    commandBar_->SetText("");
    terminal_->Hide();
    return;
  }
  commandBar_->SetText(c.Line);
  if (c.Copy) {
    commandBar_->Copy->Enable();
  } else {
    commandBar_->Copy->Disable();
  }
  commandBar_->Copy->Refresh();
  if (commandBar_->Note) {
    if (c.Note) {
      commandBar_->Note->Show();
    } else {
      commandBar_->Note->Hide();
    }
  }
  terminal_->Show();
}

// ---- What the presenter asks of the widgets -------------------------------------

void Face::SelectCell(int position, int column) {
  if (!entries_) return;
  selecting_ = true;
  entries_->Select({position, column});
  selecting_ = false;
}

void Face::Unselect() {
  if (entries_) entries_->Unselect();
}

void Face::ScrollToCell(int position, int column) {
  if (entries_) entries_->ScrollToCell({position, column});
}

void Face::ScrollTableTop() {
  if (entries_) entries_->ScrollArea()->ScrollToOffset({0, 0});
}

void Face::RefreshTable() {
  if (entries_) entries_->Refresh();
}

void Face::RedrawCell(int position, int column) {
  if (!entries_) return;
  if (auto cell = entries_->CellOf({position, column})) {
    bool emphasis = view_->Emphasised(position, column);
    set(cell, view_->Cell(position, column), emphasis, emphasis);
  }
}

void Face::DetailTop() {
  if (detail_ && (detail_->Offset().x != 0 || detail_->Offset().y != 0)) detail_->ScrollToOffset({0, 0});
}

void Face::ConfirmCopy() {
  if (commandBar_->Copy && !commandBar_->Copy->Confirmed.empty()) commandBar_->Copy->Confirm();
}

}  // namespace vesk::manifestview
