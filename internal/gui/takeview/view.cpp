/*
 * Draws the screen on which a user picks a file, sets the damage and writes the copy, and keeps it
 * in step with the Presenter. build() makes the controls and the empty regions, lay() places them,
 * and from then on the presenter's Changed callback runs changed(), whose bits choose which draw
 * methods refill which regions. A control's callback goes the other way, into the presenter, and
 * the draw methods read the state back from the model. syncing_ keeps values that the view itself
 * writes into its fields from coming back as user input.
 */
#include "internal/gui/takeview/view.h"

#include <algorithm>
#include <variant>

#include "internal/gui/damageparts/damageparts.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/check.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/hug.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/scroll.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::takeview {

using toolkit::Object;

namespace {

Object paragraph(std::string words) { return paint::Paragraph(std::move(words)); }

Object notice(std::string words) {
  return paint::Marked("triangle-alert", "state.warning", paint::Paragraph(std::move(words)));
}

Object heading(const std::string& words) {
  return paint::Pad("hairline", "related", "hairline", "hairline", paint::SectionHeading(words, toolkit::NewSpacer()));
}

// A box at least as high as a standard control, its object centred in it.
Object standing(Object o) { return toolkit::NewStack({paint::AtLeast(0, 34, paint::Clear()), paint::Middle(std::move(o))}); }

// Replaces the region's whole content; an empty list clears it. The region object itself stays, so
// the layout made once by lay() keeps pointing at it.
void put(const std::shared_ptr<toolkit::Container>& region, std::vector<Object> objects) {
  region->SetObjects(std::move(objects));
  region->Refresh();
}

// Plain leaves the switch and shares the last return, which also catches a value outside the
// listed cases.
Object words(const damageparts::Words& w) {
  switch (w.Look) {
    case damageparts::Face::Strong:
      return paint::Strong(w.Text, w.Rung, w.Colour);
    case damageparts::Face::Mono:
      return paint::Mono(w.Text, w.Rung, w.Colour);
    case damageparts::Face::Plain:
      break;
  }
  return paint::Text(w.Text, w.Rung, w.Colour);
}

// Lays the tree out again from the top: a wrapped text's height follows its
// width, which is known only once its container has placed it.
void settle(const Object& o) {
  // Content may be null, so the recursion stops here instead of at each caller.
  if (!o) return;
  // A container is laid out before its children are visited: they take their widths from it.
  if (auto c = std::dynamic_pointer_cast<toolkit::Container>(o)) c->Relayout();
  // A scroll is refitted first and then followed through Content(); the return keeps its children
  // from being walked a second time by the loop below.
  if (auto sc = std::dynamic_pointer_cast<toolkit::Scroll>(o)) {
    sc->Refit();
    settle(sc->Content());
    return;
  }
  for (const auto& child : o->Children()) settle(child);
}

void enable(toolkit::Disableable& d, bool on) {
  if (on) {
    d.Enable();
  } else {
    d.Disable();
  }
}

}  // namespace

// Two steps, because build() hands out callbacks that hold the view's address: the object has to
// be complete and at its final place in the shared_ptr first. A View made by its constructor alone
// has a model but no controls.
std::shared_ptr<View> New(Services services) {
  auto v = std::make_shared<View>(std::move(services));
  v->build();
  return v;
}

std::shared_ptr<View> New(i18n::Catalogue text, std::shared_ptr<toolkit::AppWindow> window,
                          std::shared_ptr<const catalog::Catalog> described, background::Work work,
                          std::shared_ptr<outward::Folders> folders, toolkit::Clipboard* clipboard) {
  Services s;
  s.clipboard = clipboard;
  s.folders = std::move(folders);
  // The picker takes text here, before the next statement moves it away; swapping the two would
  // give the picker an emptied catalogue.
  s.picker = pick::On(text, window);
  s.text = std::move(text);
  s.described = std::move(described);
  s.openFile = [](const std::string& path, const take::Settings& settings, corrupt::Halt& halt) {
    return take::Open(path, settings, halt);
  };
  s.work = std::move(work);
  // Shared with the lambda below, so the asking object and the window it holds live as long as any
  // copy of s.ask.
  auto asking = std::make_shared<parts::Asking>();
  asking->window = window;
  s.ask = [asking](const std::string& title, const std::string& sentence, std::vector<parts::Reply> replies) {
    asking->Ask(title, sentence, std::move(replies));
  };
  return New(std::move(s));
}

View::View(Services services) : model(NewPresenter(std::move(services))) {}

// Order matters: the regions and controls come first because lay() and stepsColumn() place them,
// lay() comes before the first changed() because drawing needs content and terminal, and the
// Changed hook is set only once all of them exist.
void View::build() {
  const auto& text = model->Text();
  Presenter* p = model.get();
  facts = toolkit::NewStack({});
  action = toolkit::NewStack({});
  cardHeading = toolkit::NewStack({});
  planBox = toolkit::NewStack({});
  runBox = toolkit::NewStack({});
  fileBox = toolkit::NewStack({});
  panel = toolkit::NewStack({});

  chooseFile = parts::NewButton(text.T("take.choose"), [p] { p->Choose(); });
  chooseFile->Icon = "folder-open";
  chooseOut = parts::NewButton(text.T("recipe.choose-dir"), [p] { p->ChooseDirectory(); });
  chooseOut->Icon = "folder-open";
  damage = parts::NewPrimaryButton(text.T("take.run"), [p] { p->Start(); });
  stop = parts::NewButton(text.T("take.stop"), [p] { p->Stop(); });

  // layers is a std::map, so whatever order Layers() gives, the boxes later appear sorted by code.
  // The callback copies code, since it outlives this loop.
  for (const auto& code : model->Layers()) {
    layers[code] = parts::NewCheck(damageparts::LayerLabel(text, code), [p, code](bool on) { p->SetLayer(code, on); });
  }
  // The callbacks read the flag through this pointer at the moment they run, so setting syncing_
  // later silences those already made.
  bool* syncing = &syncing_;
  // Wraps a presenter setter so that it is skipped while syncing_ is true. Fields and selects go
  // through it; the check boxes call the presenter directly.
  auto typed = [syncing](std::function<void(const std::string&)> then) {
    return [syncing, then = std::move(then)](const std::string& v) {
      if (!*syncing) then(v);
    };
  };
  // The start text is set before on_changed is attached, so filling in the presenter's own value
  // is not reported back to it.
  auto entry = [&](const std::string& start, std::function<void(const std::string&)> keep) {
    auto f = parts::NewFieldEntry();
    f->SetText(start);
    f->on_changed = typed(std::move(keep));
    return f;
  };
  // The sample serves only to measure a width: the field is at least as wide as that text needs,
  // and 34 high like the boxes made by standing().
  auto sized = [](const std::shared_ptr<parts::FieldEntry>& f, std::string_view sample) {
    return paint::AtLeast(paint::FieldWidth(sample), 34, parts::Standing(parts::Field(f)));
  };
  share = entry(model->Chosen().Rows, [p](const std::string& t) { p->SetShare(t); });
  share->SetPlaceHolder(take::Defaults().Rows);
  exclude = entry("", [p](const std::string& t) { p->SetExclude(t); });
  locale = parts::NewSelect(take::Locales(), typed([p](const std::string& l) { p->SetLocale(l); }));
  seed = entry(model->Chosen().Seed, [p](const std::string& t) { p->SetSeed(t); });
  out = entry("", [p](const std::string& t) { p->SetOut(t); });
  out->SetPlaceHolder(text.T("take.setting.out-hint"));
  delimiter = entry(model->Chosen().Delimiter, [p](const std::string& t) { p->SetDelimiter(t); });
  // This select and the manifest one deal in translated labels, not codes, so the presenter's
  // setters for them receive the label and do the translating back.
  perRow = parts::NewSelect(PerRowLabels(text), typed([p](const std::string& l) { p->SetPerRowLabel(l); }));
  manifest = parts::NewSelect(damageparts::FormChoices(text), typed([p](const std::string& m) { p->SetManifestChoice(m); }));
  // The selects already have their callbacks, so their first values are set under the flag;
  // without it the presenter would be told of choices the user did not make.
  syncing_ = true;
  locale->SetSelected(model->Chosen().Locale);
  // The stored value is turned into its label first, since the select's choices are labels.
  perRow->SetSelected(damageparts::PerRowLabel(text, model->Chosen().PerRow));
  manifest->SetSelected(text.T("take.setting.none"));
  syncing_ = false;
  overwrite = parts::NewCheck(text.T("take.setting.overwrite"), [p](bool on) { p->SetOverwrite(on); });
  Object body = paint::Pad(
      "tight", "hairline", "hairline", "hairline",
      paint::Column(
          "group",
          {paint::BesideOrUnder(
               "related",
               paint::Row("related", {paint::FieldLabel(text.T("take.setting.rows"), sized(share, "100%")),
                                      paint::FieldLabel(text.T("take.setting.per-row"), perRow)}),
               paint::FieldLabel(text.T("take.setting.seed"), sized(seed, "sprint-2026-10"))),
           toolkit::NewHBox({paint::FieldLabel(text.T("take.setting.exclude"),
                                               sized(exclude, "first_name, last_name, email, phone")),
                             toolkit::NewSpacer()}),
           paint::Row("related", {paint::FieldLabel(text.T("take.setting.delimiter"), sized(delimiter, ",,")),
                                  paint::FieldLabel(text.T("take.setting.locale"), locale),
                                  paint::FieldLabel(text.T("take.setting.manifest"), manifest), toolkit::NewSpacer()})}));
  options = parts::NewDisclosure(text.T("take.more"), body);

  // The button confirms only when CopyCommand() reports success, so a copy that did not happen is
  // not shown as done.
  commandBar = parts::NewCommandLine(text.T("command.copy"), text.T("command.copied"), [this] {
    if (model->CopyCommand()) commandBar->Copy->Confirm();
  });

  keys.Anchor = chooseFile;
  lay();
  // The callback holds the plain this, so the view must stay alive and in place for as long as the
  // presenter may report changes.
  model->Changed = [this](unsigned what) { changed(what); };
  // The first drawing: the regions are still empty, and Full fills every one of them.
  changed(Presenter::Full);
}

// Builds the three numbered steps from controls that build() has already made. The facts and
// action regions are placed here empty and refilled later by drawFacts() and drawRun(), so this
// column need not be built again when the file or the run changes.
Object View::stepsColumn() {
  const auto& text = model->Text();
  Object fileRow = parts::WithNote(
      toolkit::NewBorder(nullptr, nullptr, chooseFile, nullptr, {paint::PadLeft("related", standing(facts))}),
      text.T("take.choose.note"));
  std::vector<Object> kinds;
  for (const auto& [code, box] : layers) kinds.push_back(box);
  std::vector<std::string> labels;
  for (const auto& [code, box] : layers) labels.push_back(box->Text);
  // One width for all cells, measured from all the labels together, so the boxes line up in
  // columns whatever the language. The added step is the gap to the next column.
  const float cell = paint::CheckWidth(labels) + theme::StepOf("related");
  // As many to a row as the column has room for, one at the least: the
  // boxes never hold the screen wider than the window. Each cell keeps the
  // "hairline" step under its box.
  std::vector<Object> cells;
  for (const auto& k : kinds) cells.push_back(paint::Middle(k));
  // 34 is the height of a standard control here, the same as in standing().
  const float pitch = 34 + theme::StepOf("hairline");
  std::vector<Object> lines{toolkit::NewGridWrap({cell, pitch}, std::move(cells))};
  Object grid = paint::FieldLabel(text.T("take.setting.layers"), paint::Column("hairline", std::move(lines)));
  Object outRow = toolkit::NewBorder(
      nullptr, nullptr, nullptr, paint::PadLeft("related", paint::Unlabelled(chooseOut)),
      {paint::FieldLabel(text.T("take.setting.out"), parts::Standing(parts::Field(out)))});
  Object write = paint::Column(
      "related", {outRow, standing(overwrite), toolkit::NewHBox({action, toolkit::NewSpacer()})});
  Object steps = paint::Steps("major", {{text.T("take.step.file"), fileRow},
                                        {text.T("take.heading.settings"), paint::Column("related", {grid, options->OnScreen()})},
                                        {text.T("take.step.write"), write}});
  return paint::Pad("hairline", "hairline", "hairline", "group", steps);
}

void View::lay() {
  const auto& text = model->Text();
  Object purpose = paint::Band("below", "group", "major", paragraph(text.T("purpose.take")));
  // The scroll takes the finished column, so stepsColumn() has to run after every control in it
  // exists.
  stepsScroll = parts::NewKeyScroll(stepsColumn());
  auto& steps = stepsScroll;
  steps->SetDirection(toolkit::ScrollDirection::Vertical);
  // The plan and the run's account take turns: one is hidden while the other
  // shows. The card holds its scroll, as the file card does, so the scroll
  // bar stays inside the card's edges.
  Object card = paint::PadAll("hairline", toolkit::NewVBox({planBox, runBox}));
  // card, the bare content, is kept in its own variable because HugOver below needs it as well as
  // the framed scroll built from it.
  cardScroll = parts::NewKeyScroll(card)->StopOnlyWhenItScrolls();
  cardScroll->SetDirection(toolkit::ScrollDirection::Vertical);
  // The card's text stands clear of the focus ring drawn round its scroll.
  fileScroll = parts::NewKeyScroll(paint::PadAll("hairline", fileBox));
  fileScroll->SetDirection(toolkit::ScrollDirection::Vertical);
  // Both cards are text: they stop at a line and show whole lines only.
  cardScroll->StopAtTextLines();
  fileScroll->StopAtTextLines();
  Object filePanel = paint::Pad("section", "hairline", "hairline", "hairline", paint::AtLeast(panelWidth, 0, panel));
  // The scroll sits inside the card and not the card inside the scroll, so the card's edge stays
  // put while its text moves.
  Object shownCard = paint::Card("group", cardScroll->Framed());
  // Seven lines of the file card's own text stay in view: the floor holds
  // them and what stands round them (the panel's inset, the card's padding,
  // the inset inside its focus ring).
  const float floor = panelLines * paint::BodyLine() + theme::StepOf("section") + 3 * theme::StepOf("hairline") +
                      2 * theme::StepOf("group");
  // HugOver gets the framed card, the bare content within its scroll, the least height for the
  // file panel and that panel. The last argument is the card's padding above and below, the same
  // two group steps counted in floor.
  aside = toolkit::NewBorder(cardHeading, nullptr, nullptr, nullptr, {paint::HugOver(shownCard, card, floor, filePanel, 2 * theme::StepOf("group"))});
  Object body = paint::Pad("section", "section", "major", "major",
                           toolkit::NewBorder(nullptr, nullptr, nullptr, paint::PadLeft("section", aside), {steps->Framed()}));
  // Kept apart from commandBar because drawCommand() shows and hides the whole bar through it.
  terminal = commandBar->OnScreen();
  content = toolkit::NewBorder(purpose, terminal, nullptr, nullptr, {body});
}

// Takes a set of bits and redraws in a fixed order. Full covers the work of Run, Command and
// Reading, so those branches are skipped when it is set. For example, Run | Command sets the
// controls, draws the run, hands the keyboard over, redraws the command and lays out once at the
// end; OutField alone only rewrites one field and needs no new layout.
void View::changed(unsigned what) {
  if (what & Presenter::OutField) {
    // The presenter is the source of this text, so it must not be sent back to it as something
    // typed.
    syncing_ = true;
    out->SetText(model->Chosen().Out);
    syncing_ = false;
  }
  // drawRun() comes before the handover because it puts Stop or Damage into the action region and
  // enables or disables it; the keyboard should go to a button that is already on the screen.
  if ((what & Presenter::Run) && !(what & Presenter::Full)) {
    setControls();
    drawRun();
    // The keyboard goes to Stop when a run starts, and back to Damage after.
    if (model->Busy() && !wasBusy_) keys.Begin(stop, {damage});
    if (!model->Busy() && wasBusy_) keys.End(damage, {stop});
    // Remembered so that only the change between idle and busy moves the keyboard. Further Run
    // reports during the same run find both flags true and leave it where the user has put it.
    wasBusy_ = model->Busy();
  }
  if ((what & Presenter::Command) && !(what & Presenter::Full)) drawCommand();
  if (what & Presenter::Full) {
    // Facts and file card first, then the command and controls, and the plan before the run, since
    // drawRun() decides whether the plan is visible.
    drawFacts();
    drawFile();
    drawCommand();
    setControls();
    drawPlan();
    drawRun();
  } else if (what & Presenter::Reading) {
    drawFacts();
    drawPlan();
    drawRun();
  }
  if (what & (Presenter::Full | Presenter::Reading | Presenter::Run | Presenter::Command)) {
    parts::RelayoutWindowOf(*content);
    settle(content);
    // The second pass uses the heights found in the first. A text that turns out to wrap to three
    // lines instead of one pushes down what stands below it only when its container is laid out
    // again.
    settle(content);
  }
}

void View::drawCommand() {
  // terminal is null until lay() has run.
  if (!terminal) return;
  if (model->CommandShown()) {
    commandBar->SetText(model->CommandText());
    terminal->Show();
  } else {
    // The text is emptied as well as hidden, so no command for an earlier state stays in the bar.
    commandBar->SetText("");
    terminal->Hide();
  }
}

// Without a file there is one line of words; with one, the name and its facts stand side by side,
// the facts in the ink that the presenter chose.
void View::drawFacts() {
  Facts f = model->FactsLine();
  if (f.Kind == Facts::None) {
    put(facts, {paint::Cut(f.Words)});
    return;
  }
  // A file's name may be of any length: it is cut first, then its counts.
  put(facts, {paint::Row("tight", {paint::Cuts(paint::Strong(f.Name, "type.body", "text.primary")),
                                   paint::Cuts(paint::Text(f.Words, "type.body", f.Ink))})});
}

// Builds the card's text from top to bottom: what the file holds, warnings, how the copy is
// written, what the columns were read as, and what was not worked out. Optional sentences arrive
// as empty strings and are left out, so no blank paragraph takes up a gap in the column.
Object View::account(const Account& a) {
  std::vector<Object> blocks;
  blocks.push_back(
      paint::Column("hairline", {paint::Cuts(paint::Strong(a.Entity, "type.body", "text.primary")), paragraph(a.Counts)}));
  for (const auto& w : a.Warnings) blocks.push_back(notice(w));
  if (!a.WrittenAs.empty()) blocks.push_back(paragraph(a.WrittenAs));
  std::vector<Object> told;
  for (const auto& g : a.Groups) {
    for (const auto& r : g.Rows) {
      // A header's names are the file's own and may be of any length.
      told.push_back(paint::Row("tight", {paint::Cuts(paint::Strong(r.Field, "type.body", "text.primary")),
                                          paint::Cuts(paint::Text(r.ReadAs, "type.body", "text.secondary"))}));
    }
    // The reason is given once for the whole group, after its rows: a group of three fields with
    // one reason gives three lines and then one paragraph.
    if (!g.Because.empty()) told.push_back(paragraph(g.Because));
  }
  if (!a.More.empty()) told.push_back(paragraph(a.More));
  if (!a.NothingRecognised.empty()) told.push_back(notice(a.NothingRecognised));
  for (const auto& r : a.Relations) told.push_back(paragraph(r));
  blocks.push_back(paint::Column("tight", {paint::Caption(a.ColumnsCaption), paint::Column("tight", std::move(told))}));
  blocks.push_back(paragraph(a.NothingDeclared));
  blocks.push_back(paint::Hairline("line.quiet"));
  // Made for the first account drawn and then reused, so a redraw puts the same disclosure back
  // instead of replacing it with a new one.
  if (!notWorkedOut) {
    std::vector<Object> points;
    for (const auto& s : a.NotTold) points.push_back(paragraph(s));
    notWorkedOut = parts::NewDisclosure(
        a.NotToldTitle, paint::Column("tight", {paragraph(a.NotToldIntro), paint::Points(a.Point, std::move(points))}));
  }
  blocks.push_back(notWorkedOut->OnScreen());
  return paint::Column("group", std::move(blocks));
}

// Refills the card at the lower right. While waiting, the text stands in a plain card of its own
// height; in the other looks it goes through fileBox, which lives inside fileScroll.
void View::drawFile() {
  FileCard card = model->Card();
  Object title = paint::Row("tight", {paint::Middle(paint::Icon("file-code", "text.accent", 17)),
                                      paint::Middle(paint::Strong(card.Title, "type.section", "text.primary"))});
  // With an account, title and account are joined in the next statement; without one, the card's
  // own words follow the title here.
  Object blocks = card.Account ? account(*card.Account) : paint::Column("group", {title, paragraph(card.Words)});
  if (card.Account) blocks = paint::Column("group", {title, blocks});
  Object shown;
  if (card.Kind == FileCard::Waiting) {
    // Cleared because the scroll is not on the panel in this look, and its old content should not
    // linger there.
    put(fileBox, {});
    shown = toolkit::NewVBox({paint::Card("group", blocks)});
  } else {
    put(fileBox, {blocks});
    shown = paint::Card("group", fileScroll->Framed());
  }
  put(panel, {shown});
  // Another file, or another look of the card, is read from its top.
  const std::string now = std::to_string(card.Kind) + model->Path();
  if (now != fileShown_) fileScroll->ScrollToOffset({0, 0});
  fileShown_ = now;
}

// Switches every input together. Damage and Stop are missing on purpose: drawRun() enables them by
// rules of their own.
void View::setControls() {
  const bool on = model->ControlsEnabled();
  for (auto& [code, box] : layers) enable(*box, on);
  // The controls are of different types, so they are listed through their shared base. A new input
  // has to be added here, or it stays usable when the others are off.
  for (toolkit::Disableable* c : std::initializer_list<toolkit::Disableable*>{
           share.get(), perRow.get(), exclude.get(), delimiter.get(), locale.get(), seed.get(), out.get(),
           chooseOut.get(), manifest.get(), overwrite.get(), chooseFile.get()}) {
    enable(*c, on);
  }
}

namespace {

Object told(const std::string& words, std::string_view icon, std::string_view ink) {
  return paint::Marked(icon, ink, paint::Strong(words, "type.body", "text.primary"));
}

// The paragraph is the last case, and std::get throws std::bad_variant_access on anything else, so
// a new kind of Line needs its own branch above it.
Object line(const damageparts::Line& l) {
  if (const auto* pair = std::get_if<damageparts::PairLine>(&l)) {
    return paint::Row(pair->Step, {words(pair->Label), words(pair->Value)});
  }
  if (const auto* warning = std::get_if<damageparts::WarningLine>(&l)) {
    return paint::Marked(warning->Icon, warning->Colour, paint::Paragraph(warning->Text));
  }
  return paragraph(std::get<damageparts::ParagraphLine>(l).Text);
}

}  // namespace

// Fills planBox with exactly one of five contents and returns after each: an unreadable file's
// paragraphs, a single sentence when there is no plan to show, a refusal, a failed planning, or
// the plan. The tests run in that order, so the later ones may count on a box of kind Plan.
void View::drawPlan() {
  const auto& text = model->Text();
  PlanBox box = model->Box();
  if (box.Kind == PlanBox::Unreadable) {
    std::vector<Object> said;
    for (auto& s : box.Paragraphs) said.push_back(paragraph(s));
    put(planBox, {paint::Column("tight", std::move(said))});
    return;
  }
  if (box.Kind != PlanBox::Plan) {
    // at(0) throws when the list is empty, so each kind of box that ends here must bring at least
    // one paragraph.
    put(planBox, {paragraph(box.Paragraphs.at(0))});
    return;
  }
  // Asked before the plan card, so a refused choice shows its reason instead of figures.
  if (auto refused = model->RefusalNow()) {
    RefusalCard card = RefusalOf(text, *refused);
    std::vector<Object> col{paint::Marked("triangle-alert", "state.warning", paint::Strong(card.Headline, "type.body", "text.primary")),
                            paragraph(card.Why)};
    // Allowed is optional; the headline, the reason and the way out are shown in each refusal.
    if (!card.Allowed.empty()) col.push_back(paragraph(card.Allowed));
    col.push_back(paragraph(card.Instead));
    put(planBox, {paint::Column("tight", std::move(col))});
    return;
  }
  auto card = model->PlanCardNow();
  if (!card) {
    // Planning failed: the unnamed refusal, without the failure's own text.
    RefusalCard unnamed = RefusalOf(text, take::Refusal{});
    put(planBox, {paint::Column("tight", {paint::Marked("triangle-alert", "state.warning",
                                                         paint::Strong(unnamed.Headline, "type.body", "text.primary")),
                                          paragraph(unnamed.Why), paragraph(unnamed.Instead)})});
    return;
  }
  std::vector<Object> chosen{paint::Caption(card->FileCaption)};
  for (const auto& l : card->Lines) chosen.push_back(line(l));
  // The name column is as wide as every layer's label, so it keeps still as kinds are ticked.
  const float names = damageparts::NameWidth(text, model->Layers(), [](const damageparts::Words& w) {
    // Measures the very object that will be drawn, so the width follows its font, size and
    // language.
    return words(w)->MinSize().width;
  });
  auto piece = damageparts::PlanRows(text, card->Planned, names);
  std::vector<Object> rows{paint::Caption(piece.Caption)};
  for (const auto& r : piece.Rows) {
    // An invisible box of the row's floor width lies under the name and holds the column open.
    // With a floor of 90 and a name 60 wide the stack is still 90 wide, so the figures start at
    // the same place in each row with that floor.
    rows.push_back(paint::Row(r.Between, {toolkit::NewStack({paint::AtLeast(r.Floor, 0, paint::Clear()), words(r.Name)}),
                                          words(r.Figures)}));
  }
  Object writes = paint::Column("hairline", {paint::Caption(card->WritesCaption), paragraph(card->Writes)});
  // The warning joins the sentence on what will be written in a tighter column, so the two read as
  // one block.
  if (!card->There.empty()) writes = paint::Column("tight", {writes, notice(card->There)});
  put(planBox, {paint::Column("related", {paint::Column("tight", std::move(chosen)), paint::Hairline("line.quiet"),
                                          paint::Column(piece.Step, std::move(rows)), paint::Hairline("line.quiet"),
                                          writes, paragraph(card->EveryOrder)})});
}

// Returns the account of the current or last run, or null when there is none; drawRun() takes null
// as the sign to show the plan. Busy is tested first, so a run under way wins over any earlier
// result.
Object View::runContent() {
  const auto& text = model->Text();
  const Stage stage = model->StageNow();
  if (model->Busy()) {
    std::vector<Object> col{paragraph(text.T(stage == stageStopping ? "take.running.stopping" : "take.running"))};
    if (const auto& progress = model->ProgressLine()) {
      const auto& pair = progress->OnScreen();
      // Kept in a variable because the progress callback below changes this one text in place,
      // without redrawing the whole region. The callback holds it by shared pointer, so it stays
      // valid even after runBox has been refilled.
      auto value = paint::Text(pair.Value.Text, pair.Value.Rung, pair.Value.Colour);
      progress->Redraw([value](const std::string& now) {
        value->text = now;
        value->Refresh();
      });
      col.push_back(paint::Row(pair.Step, {words(pair.Label), value}));
    }
    return paint::Marked("info", "text.accent", paint::Column("tight", std::move(col)));
  }
  // May be null, so both uses below test it first.
  auto* folder = model->FolderButton();
  switch (stage) {
    case stageWritten: {
      // Dereferenced without a test: the stage may be stageWritten only when a result is stored.
      // stageFailed relies on Failed() in the same way.
      const auto& r = *model->LastResult();
      std::vector<Object> col{paint::Column("hairline", {paint::Caption(text.T("take.result.written")),
                                                         paragraph(toolkit::IsolatedList(r.Written) + " " + text.T("take.result.in") +
                                                                   " " + toolkit::Isolated(r.Out))})};
      if (folder) col.push_back(toolkit::NewHBox({folder->OnScreen(), toolkit::NewSpacer()}));
      for (const auto& l : damageparts::Counts(text, r.Counts, r.Oversized, {"take.result.none", "take.none.do"})) {
        col.push_back(line(l));
      }
      return paint::Column("tight", std::move(col));
    }
    case stageStopped:
      return paint::Column("tight", {told(text.T("take.result.stopped"), "info", "text.accent"),
                                     paragraph(text.T("take.result.stopped.why"))});
    case stageFailed: {
      const auto& failure = *model->Failed();
      // The same text key as the overwrite check in build(), so a failure sentence that names the
      // box uses the label seen on the screen.
      const std::string box = text.T("take.setting.overwrite");
      auto* watcher = model->Watcher();
      std::vector<Object> col{told(text.T("take.result.failed"), "triangle-alert", "state.warning"),
                              paragraph(watcher ? watcher->Failure(failure, box) : prose::Told(failure)),
                              paragraph(text.T("take.result.failed.why"))};
      if (folder && folder->Shown()) col.push_back(toolkit::NewHBox({folder->OnScreen(), toolkit::NewSpacer()}));
      return paint::Column("tight", std::move(col));
    }
    default:
      // Any other stage has nothing to tell, and the plan stays in view.
      return nullptr;
  }
}

// Puts one button in the action region, then decides which of the plan and the run's account is
// visible, and last sets the heading to match.
void View::drawRun() {
  const auto& text = model->Text();
  if (model->Busy()) {
    // Stop works only while the stage is stageRunning. Once stopping has begun the button stays in
    // place but disabled, so a second press does nothing.
    enable(*stop, model->StageNow() == stageRunning);
    put(action, {stop});
  } else {
    // Damage needs a choice that is not refused and a file that is not still being read.
    enable(*damage, !model->RefusedNow() && !model->ReadingNow());
    put(action, {damage});
  }
  Object run = runContent();
  std::string words = text.T("take.heading.plan");
  if (run) {
    put(runBox, {run});
    // Hidden, not emptied: what drawPlan() put there returns with Show() when the account goes.
    planBox->Hide();
    // During a run the heading stays that of the plan, and it changes to the result's only once
    // the run is over and has something to tell.
    if (!model->Busy()) words = text.T("take.heading.result");
  } else {
    put(runBox, {});
    planBox->Show();
  }
  put(cardHeading, {heading(words)});
}

}  // namespace vesk::takeview
