/*
 * Builds the quick-values screen out of the kit's controls and keeps it in step with a Presenter.
 * Control callbacks wired in build() call the presenter, and the presenter answers through Changed
 * with a set of bits that changed() turns into updates of the controls and containers concerned.
 * The settings row, the answer and the aside are put together afresh on such a change, while the
 * controls inside them are made once and reused. The flag syncing_ mutes control callbacks while
 * the view itself writes into them. Wiring comes first, then Changed, then the first choices,
 * since those choices already send changes back.
 */
#include "internal/gui/quickview/view.h"

#include <algorithm>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/parts/valuelist.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::quickview {

using toolkit::Object;

namespace {

// The confirmation of a control that may go before the presenter forgets it.
template <class Control>
class ConfirmsBy final : public Confirmer {
 public:
  explicit ConfirmsBy(const std::shared_ptr<Control>& c) : c_(c) {}
  void Confirm() override {
    // Once the control is gone the lock yields null and the call does nothing.
    if (auto c = c_.lock()) c->Confirm();
  }
  void Settle() override {
    if (auto c = c_.lock()) c->Settle();
  }

 private:
  // Weak, because a row's tap callback holds its confirmer: a strong pointer here would let the
  // row keep itself alive through its own callback.
  std::weak_ptr<Control> c_;
};

// The braces fill parts::Choice by position, so the order value, detail, note, group must follow
// that struct's fields.
std::vector<parts::Choice> ChoicesOf(const std::vector<Choice>& choices) {
  std::vector<parts::Choice> out;
  out.reserve(choices.size());
  for (const auto& c : choices) out.push_back({c.Value, c.Detail, c.Note, c.Group});
  return out;
}

// Filled by position as well; note that CountedOne goes last, not beside Counted.
parts::PanelWords WordsOf(const PanelWords& w) {
  return {w.Prompt, w.Counted, w.Matches, w.Enter, w.Nothing, w.CountedOne};
}

PasteRefusal ReasonOf(parts::PasteRefusal why) {
  switch (why) {
    case parts::PasteForeign:
      return PasteRefusal::PasteForeign;
    case parts::PasteTooLong:
      return PasteRefusal::PasteTooLong;
    // Leaves the switch for the return below, which also gives any value outside the three cases
    // an answer.
    case parts::PasteTaken:
      break;
  }
  return PasteRefusal::PasteTaken;
}

// The larger of the widths of a field showing "sprint-2026-10" and a drawn seed.
float SeedWidth() { return std::max(paint::FieldWidth("sprint-2026-10"), paint::FieldWidth(quick::DrawnSeedShape)); }

// The field over a clear rectangle as wide as "YYYY-MM-DD" with room at its
// sides, and 34 high.
Object Dated(Object field) {
  // Measured at the theme's body size, so the width follows the type size instead of being a fixed
  // number; one "related" step is added for each side.
  const float w = toolkit::MeasureText("YYYY-MM-DD", theme::TypeSize("type.body"), {}).width + 2 * theme::StepOf("related");
  return toolkit::NewStack({paint::AtLeast(w, 34, paint::Clear()), std::move(field)});
}

// Puts the caption first and the given objects after it in their order. The vector is taken by
// value, so its objects can be moved on.
Object Block(const std::string& caption, std::vector<Object> under) {
  std::vector<Object> all{paint::Caption(caption)};
  for (auto& o : under) all.push_back(std::move(o));
  return paint::Column("hairline", std::move(all));
}

}  // namespace

void EnterField::TypedKey(const toolkit::KeyEvent& e) {
  // With OnEnter set, Enter is used up here and the base never sees it; without it, Enter goes to
  // the base like any other key.
  if ((e.name == toolkit::KeyReturn || e.name == toolkit::KeyEnter) && OnEnter) {
    OnEnter();
    return;
  }
  parts::FieldEntry::TypedKey(e);
}

// ---- The aside ---------------------------------------------

Object AsideFace(const i18n::Catalogue& text, const std::optional<Aside>& aside) {
  // Null stands for no aside; changed() turns it into an empty container. Everything below may
  // dereference aside because of this return.
  if (!aside) return nullptr;
  std::vector<Object> blocks;
  blocks.push_back(paint::Strong(aside->Heading, "type.section", "text.primary"));
  blocks.push_back(Block(text.T("quick.about.produces"), {paint::Mono(aside->Produces, "type.body", "text.primary")}));
  // The test keeps a caption from standing over an empty list.
  if (!aside->Countries.empty()) {
    std::vector<Object> names;
    for (const auto& c : aside->Countries) names.push_back(paint::Paragraph(c));
    blocks.push_back(Block(text.T("quick.about.countries"), std::move(names)));
  }
  // Format, check digit and range are drawn just for a scheme. The format block also needs mask
  // lines, so without them the length sentence is left out too, while the check digit and range
  // still appear.
  if (aside->Scheme) {
    if (!aside->MaskLines.empty()) {
      std::vector<Object> lines;
      for (const auto& l : aside->MaskLines) lines.push_back(paint::Mono(l, "type.value", "text.primary"));
      lines.push_back(paint::Paragraph(aside->Length));
      blocks.push_back(Block(text.T("quick.about.format"), std::move(lines)));
    }
    blocks.push_back(Block(text.T("quick.about.check-digit"), {paint::Paragraph(aside->CheckDigit)}));
    blocks.push_back(paint::Hairline("line.quiet"));
    blocks.push_back(paint::Column(
        "hairline", {paint::Row("hairline", {paint::Pill(aside->Range.Words, aside->Range.Colour, aside->Range.Icon),
                                             paint::Spacer()}),
                     paint::Paragraph(aside->Range.Paragraph)}));
  }
  // Tested outside the scheme branch, so a generator without a scheme can still say why it is
  // unavailable.
  if (!aside->Unavailable.empty()) {
    blocks.push_back(Block(text.T("quick.about.unavailable"), {paint::Paragraph(aside->Unavailable)}));
  }
  // The width is a minimum, so a description of short lines does not make the card narrower than
  // asideWidth.
  return paint::Pad("hairline", "hairline", "section", "hairline",
                    paint::AtLeast(asideWidth, 0, paint::Card("group", paint::Column("group", std::move(blocks)))));
}

// ---- The screen ---------------------------------------------------------------------

std::shared_ptr<View> New(i18n::Catalogue text, toolkit::Clipboard* clipboard, background::Read read) {
  // Only these three services are set here; the rest, such as MaskFits and NewSeed, keep the
  // defaults Services gives them.
  Services s;
  s.Text = std::move(text);
  s.Clipboard = clipboard;
  s.Read = std::move(read);
  return New(std::move(s));
}

namespace {

// The content as the frame holds it: a stack of the screen's content that
// owns the screen. The screen holds its content, never this.
class Kept final : public toolkit::Container {
 public:
  // The base is initialised before view_, so view->Content() is read while the parameter still
  // holds the screen; the move comes after.
  Kept(std::shared_ptr<toolkit::Layout> layout, std::shared_ptr<View> view)
      : toolkit::Container(std::move(layout), {view->Content()}), view_(std::move(view)) {}

 private:
  // This is what keeps the View, and with it the presenter and syncing_, alive while the frame
  // holds the content. The control callbacks reach both through plain pointers.
  std::shared_ptr<View> view_;
};

}  // namespace

toolkit::Object Screen(i18n::Catalogue text, toolkit::Clipboard* clipboard, background::Read read) {
  auto view = New(std::move(text), clipboard, std::move(read));
  // The empty stack is made just to get its layout, which Kept then applies to its one child.
  return std::make_shared<Kept>(toolkit::NewStack({})->GetLayout(), std::move(view));
}

// Making a View takes two steps: the constructor creates the presenter, and build() creates the
// controls, wires them and makes the first choices.
std::shared_ptr<View> New(Services services) {
  auto v = std::make_shared<View>(std::move(services));
  v->build();
  return v;
}

// Until build() has run, every control and container pointer is null and only model is usable.
View::View(Services services) : model(NewPresenter(std::move(services))) {}

void View::build() {
  const i18n::Catalogue& text = model->Text();
  // The callbacks below capture these plain pointers, not shared ones, so they own nothing and are
  // valid only as long as the View is.
  Presenter* p = model.get();
  bool* syncing = &syncing_;
  // Wraps a handler so that it is skipped while syncing_ is set. The flag is read through its
  // pointer at each call, not at wrapping time. Without it, a seed the view writes into its box
  // would come back as TypeSeed, as if the user had typed it.
  auto unlessSyncing = [syncing](std::function<void(const std::string&)> then) {
    return [syncing, then = std::move(then)](const std::string& v) {
      if (!*syncing) then(v);
    };
  };

  // The choosers.
  chooser = parts::NewSelect(model->Generators(), unlessSyncing([p](const std::string& g) { p->ChooseGenerator(g); }));
  chooser->SetChoices(ChoicesOf(model->GeneratorChoices()), WordsOf(model->Words()));
  // The locale and gender options are set once, here; changed() renews only the chooser's.
  locales = parts::NewSelect(model->Locales(), unlessSyncing([p](const std::string& l) { p->ChooseLocale(l); }));
  gender = parts::NewSelect(model->GenderChoices(), unlessSyncing([p](const std::string& g) { p->ChooseGender(g); }));

  // The fields.
  auto field = [&](std::function<void(const std::string&)> typed) {
    auto f = std::make_shared<EnterField>();
    // Enter in any field made here does what the Generate button does: both call Apply.
    f->OnEnter = [p] { p->Apply(); };
    f->on_changed = unlessSyncing(std::move(typed));
    return f;
  };
  howMany = field([p](const std::string& t) { p->TypeCount(t); });
  // The count alone passes the reason on, because its message depends on it: "12345678" is told
  // the most the screen shows, "12a" that a whole number is wanted.
  parts::Bounded(*howMany, countDigits, parts::Digits,
                 [p](parts::PasteRefusal why) { p->CountPasteRefused(ReasonOf(why)); });
  born = field([p](const std::string& t) { p->TypeBorn(t); });
  born->SetPlaceHolder("YYYY-MM-DD");
  // Ten is the length of YYYY-MM-DD. One message covers every refusal, so the reason is dropped.
  parts::Bounded(*born, 10, parts::DigitsAndDashes, [p](parts::PasteRefusal) { p->BornPasteRefused(); });
  seedBox = field([p](const std::string& t) { p->TypeSeed(t); });
  // No character test is passed, so the length is the only bound given for a seed.
  parts::Bounded(*seedBox, seedLongest, nullptr, [p](parts::PasteRefusal) { p->SeedPasteRefused(); });
  for (const auto& [name, setting] : SettingFields()) {
    // The handlers outlive the loop, so they capture a copy of the name and not the loop's
    // binding.
    const std::string n = name;
    auto f = field([p, n](const std::string& t) { p->TypeSetting(n, t); });
    parts::Bounded(*f, setting.Longest, setting.Takes, [p, n](parts::PasteRefusal) { p->SettingPasteRefused(n); });
    // A field is made for every setting, shown or not. A hidden field can thus hold text before
    // its generator is chosen, and settingsRow() can look up any name with at().
    settingBoxes[name] = f;
  }

  // The actions.
  copy = parts::NewButton(text.T("quick.copy-all"), [p] { p->CopyAll(); });
  copy->Icon = "copy";
  copy->Confirmed = text.T("quick.copied");
  generate = parts::NewPrimaryButton(text.T("quick.generate"), [p] { p->Apply(); });
  again = parts::NewButton(text.T("quick.again"), [p] { p->DrawAgain(); });
  again->Icon = "refresh-cw";
  commandBar = parts::NewCommandLine(text.T("command.copy"), text.T("command.copied"), [p] { p->CopyCommand(); });
  // The confirmers take weak pointers from the two buttons, so both buttons must exist by now.
  // Copy all goes first, the command's button second.
  model->SetConfirmers(std::make_shared<ConfirmsBy<parts::Button>>(copy),
                       std::make_shared<ConfirmsBy<parts::Button>>(commandBar->Copy));

  // One label serves both forms of the answer: alone when there are no values, under the heading
  // when there are.
  told = std::make_shared<toolkit::Label>("");
  told->SetWrapping(toolkit::Wrapping::Word);
  told->SetImportance(toolkit::Importance::High);
  list = parts::NewValueList();
  listShown = list->Framed();

  // The layout.
  settings = toolkit::NewStack({});
  // These stacks are slots: changed() swaps what they hold, so the frame around them is laid out
  // once and never rebuilt.
  result = toolkit::NewStack({});
  about = toolkit::NewStack({});
  terminal = commandBar->OnScreen();
  aboutScroll = parts::NewKeyScroll(about)->StopOnlyWhenItScrolls();
  Object aside = aboutScroll->Framed();
  Object body = paint::Pad("section", "section", "major", "major",
                           toolkit::NewBorder(nullptr, nullptr, nullptr, aside, {result}));
  Object band = paint::Band(
      "below", "group", "major",
      paint::Column("group", {paint::Text(text.T("quick.nothing-written"), "type.body", "text.secondary"), settings}));
  // The body stands before the command band among the children, so Tab goes
  // down the screen as it reads: the answer's buttons before Copy command.
  content = std::make_shared<toolkit::Container>(toolkit::BorderLayout(band, terminal, nullptr, nullptr),
                                                 std::vector<Object>{band, body, terminal});

  // Set after every control and container exists, since changed() dereferences them, and before
  // the first choices, whose changes must reach the screen.
  model->Changed = [this](unsigned what) { changed(what); };

  // The first choices, each through its control, so that its action runs.
  auto offers = [](const parts::Select& s, const std::string& o) {
    // Guards each first choice: an option the select does not offer is passed over, and the select
    // stays as it was made.
    const auto& all = s.Options();
    return std::find(all.begin(), all.end(), o) != all.end();
  };
  if (offers(*gender, text.T("quick.gender.any"))) gender->SetSelected(text.T("quick.gender.any"));
  howMany->SetText("10");
  if (offers(*locales, "en-US")) locales->SetSelected("en-US");
  // The generator comes last, so that when "ssn" is chosen the presenter already has the count of
  // 10 and the locale.
  if (offers(*chooser, "ssn")) chooser->SetSelected("ssn");
}

// One call may carry several bits, and each test stands on its own. Contents are replaced first,
// then laid out, then the aside is scrolled.
void View::changed(unsigned what) {
  const i18n::Catalogue& text = model->Text();
  // A plain flag, not a counter. It must be cleared again on every path, or the controls would
  // stay deaf to the user.
  syncing_ = true;
  if (what & Presenter::ChoiceList) {
    chooser->SetChoices(ChoicesOf(model->GeneratorChoices()), WordsOf(model->Words()));
  }
  // Writing only on a difference leaves the box alone while the user types, when its text and the
  // presenter's seed already agree.
  if (what & Presenter::SeedText && seedBox->Text() != model->Seed()) seedBox->SetText(model->Seed());
  syncing_ = false;
  if (what & Presenter::CountMark) howMany->SetInvalid(model->CountInvalid());
  if (what & Presenter::BornMark) born->SetInvalid(model->BornInvalid());
  if (what & Presenter::SettingMarks) {
    // Marks go to all setting fields, hidden ones included, so a field is already right when its
    // row appears.
    for (auto& [name, f] : settingBoxes) f->SetInvalid(model->SettingInvalid(name));
  }
  if (what & Presenter::Placeholders) {
    for (auto& [name, f] : settingBoxes) f->SetPlaceHolder(model->Placeholder(name));
  }
  if (what & Presenter::Rows) {
    // The row takes the left slot and the spacer the middle, so the spare width goes to the
    // spacer.
    settings->SetObjects({toolkit::NewBorder(nullptr, nullptr, settingsRow(), nullptr, {toolkit::NewSpacer()})});
    settings->Refresh();
  }
  if (what & Presenter::AsideChanged) {
    Object face = AsideFace(text, model->AsideNow());
    // A null face must become an empty list, not a list holding a null.
    about->SetObjects(face ? std::vector<Object>{face} : std::vector<Object>{});
    about->Refresh();
  }
  if (what & Presenter::Answer) {
    told->SetText(model->Told());
    result->SetObjects({answer()});
    result->Refresh();
  }
  if (what & Presenter::Command) {
    commandBar->SetText(model->CommandText());
    if (model->CommandShown()) {
      terminal->Show();
    } else {
      terminal->Hide();
    }
  }
  // These four can change the sizes of things. Marks, placeholders, the seed's text and the
  // chooser's list do not bring a new layout.
  if (what & (Presenter::Rows | Presenter::AsideChanged | Presenter::Answer | Presenter::Command)) {
    if (auto c = std::dynamic_pointer_cast<toolkit::Container>(content)) c->Relayout();
    parts::RelayoutWindowOf(*content);
  }
  if (what & Presenter::AsideChanged) {
    // A new description opens at its top, laid out at the aside's width.
    aboutScroll->Refit();
    // Comes last: the scroller has to know the new description's size before it is moved to the
    // top.
    aboutScroll->ScrollToOffset({0, 0});
  }
}

// Wraps the lasting controls in new labels and boxes. Value, count and seed are there for every
// generator; the others follow the names in Showing(), so pesel brings gender and birth date but
// no locale.
Object View::settingsRow() const {
  const i18n::Catalogue& text = model->Text();
  const auto& showing = model->Showing();
  Object steady = paint::Row(
      "related",
      {paint::FieldLabel(text.T("quick.label.value"), chooser),
       paint::FieldLabel(text.T("quick.label.count"),
                         paint::AtLeast(paint::FieldWidth(CountSample()), 0, parts::Noted(howMany, CountNote(text)))),
       paint::FieldLabel(text.T("quick.label.seed"),
                         paint::AtLeast(SeedWidth(), 0, parts::Standing(parts::Field(seedBox))))});
  std::vector<Object> row{steady, paint::PadLeft("group", paint::Unlabelled(generate))};
  std::vector<Object> optional;
  if (showing.count("locale")) optional.push_back(paint::FieldLabel(text.T("quick.label.locale"), locales));
  if (showing.count("gender")) optional.push_back(paint::FieldLabel(text.T("quick.label.gender"), gender));
  if (showing.count("birth_date")) {
    optional.push_back(paint::FieldLabel(text.T("quick.label.born"), Dated(parts::Field(born))));
  }
  for (const auto& [name, setting] : SettingFields()) {
    if (!showing.count(name)) continue;
    // at() finds every name, since build() filled settingBoxes from the same SettingFields().
    optional.push_back(paint::FieldLabel(
        text.T(setting.Label),
        paint::AtLeast(paint::FieldWidth(setting.Sample), 0, parts::Noted(settingBoxes.at(name), text.T(setting.Note)))));
  }
  // With no optional control the padded group is left out, so no gap trails the Generate button.
  if (!optional.empty()) row.push_back(paint::PadLeft("section", paint::Row("related", std::move(optional))));
  return toolkit::NewHBox(std::move(row));
}

Object View::answer() {
  const auto& values = model->Values();
  // With nothing to show, the note stands alone and the list leaves the canvas, along with Copy
  // all and Again.
  if (values.empty()) return toolkit::NewVBox({told});
  const i18n::Catalogue& text = model->Text();
  Object heading = paint::SectionHeading(CountedValues(text, values.size()), paint::Row("tight", {copy, again}));
  std::vector<Object> top{heading};
  if (!model->Told().empty()) top.push_back(told);
  return toolkit::NewBorder(paint::Pad("hairline", "related", "hairline", "hairline", paint::Column("tight", top)),
                            nullptr, nullptr, nullptr, {valuesCard()});
}

// Needs at least one value: size() - 1 would wrap round on an empty list and values[longest] would
// not exist. answer() returns earlier in that case.
Object View::valuesCard() {
  const auto& values = model->Values();
  const int digits = parts::DigitsOf(values.size());
  // Only this one value is measured, so the width costs the same for ten values as for many
  // thousands.
  const size_t longest = LongestAt(values);
  // Room for the widest hint beside the longest value, so no hint is ever
  // drawn over a value; wider than the list, the rows scroll sideways.
  const i18n::Catalogue& text = model->Text();
  float width = 0;
  // Both hints of a hovered row are measured, before and after copying, and the wider face wins.
  // The last index is used because it has the most digits.
  for (const bool confirming : {false, true}) {
    const std::string hint = RowHint(text, confirming, true);
    width = std::max(width, parts::RowFace(values.size() - 1, digits, values[longest], true, hint)->MinSize().width);
  }
  // Runs whenever the list binds a row, which can be after the answer has changed. It therefore
  // reads the values afresh and ignores an index they no longer have.
  list->Hold(static_cast<int>(values.size()), width, [this, digits](const Object& row, int at) {
    auto tap = std::dynamic_pointer_cast<parts::TapRow>(row);
    const auto& vs = model->Values();
    if (!tap || at < 0 || static_cast<size_t>(at) >= vs.size()) return;
    bindRow(tap, static_cast<size_t>(at), digits, vs[static_cast<size_t>(at)]);
  });
  return listShown;
}

std::shared_ptr<Confirmer> View::confirmerOf(const std::shared_ptr<parts::TapRow>& row) {
  // One confirmer per row object, made on first use. A row bound again to another value keeps the
  // same confirmer.
  auto& c = rowConfirmers_[row.get()];
  if (!c) c = std::make_shared<ConfirmsBy<parts::TapRow>>(row);
  return c;
}

void View::bindRow(const std::shared_ptr<parts::TapRow>& row, size_t at, int digits, const std::string& value) {
  // The row keeps these callbacks, so a strong pointer to itself would be a cycle; the same holds
  // for the list that holds the rows.
  std::weak_ptr<parts::TapRow> weak = row;
  const i18n::Catalogue* text = &model->Text();
  auto confirmer = confirmerOf(row);
  Presenter* p = model.get();
  std::weak_ptr<parts::ScrolledRows> rows = list;
  // The first callback draws the face for the hover state, the second copies. Both hold their own
  // copy of the value, so a tap copies what the row was bound to.
  row->Rebind(
      [weak, text, at, digits, value, rows](bool hovered) {
        auto r = weak.lock();
        auto l = rows.lock();
        // The hint keeps to the list's right edge however far the rows are scrolled.
        return parts::RowFace(at, digits, value, hovered, RowHint(*text, r && r->Confirmed(), hovered),
                              l ? parts::RowEdge{l->EdgePastRows(), l->Gutter()} : parts::RowEdge{});
      },
      [p, confirmer, value] { p->CopyOne(confirmer, value); });
}

}  // namespace vesk::quickview
