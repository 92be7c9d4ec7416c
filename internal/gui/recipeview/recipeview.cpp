/*
 * Runs the recipe screen: an edit goes through Recheck to a background check, whose answer returns
 * to the view and is drawn as a card of blocks. The stage, the check's flags and the current
 * answer are the shared state. The draw methods read it afresh, first describing the card as
 * Blocks and then painting them into toolkit objects. Callbacks hold the view weakly, so one that
 * fires after the view is gone does nothing to it. Preview tables are made late and kept between
 * answers, which makes the height given to an unmade one matter: the card is scrolled by it.
 */
#include "internal/gui/recipeview/recipeview.h"

#include <filesystem>

#include <algorithm>
#include <set>
#include <utility>

#include "internal/adapter/store/store.h"
#include "internal/commandline/commandline.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/prose/prose.h"
#include "internal/gui/recipeview/vocabulary.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::recipeview {

namespace {

using toolkit::Object;

// The window's recipe editor behind the screen's view of it.
class windowEditor final : public Editing {
 public:
  explicit windowEditor(std::function<void(const std::string&)> changed)
      : editor_(parts::NewEditor(std::move(changed))) {}
  std::string Text() const override { return editor_->Text(); }
  void SetText(std::string text) override {
    // Text equal to what the editor holds is not set again, so the editor is left untouched when
    // nothing would change.
    if (text != editor_->Text()) editor_->SetText(std::move(text));
  }
  void MarkLines(const std::vector<size_t>& lines) override { editor_->MarkLines(lines); }
  std::vector<size_t> Marked() const override { return editor_->Marked(); }
  void GoToLine(long line) override { editor_->GoToLine(line); }
  void SetPlaceHolder(std::string words) override { editor_->SetPlaceHolder(std::move(words)); }
  Object Framed() override { return editor_->Framed(); }
  void Complete(parts::Completer ask) override { editor_->Suggest(std::move(ask)); }
  void OnSave(std::function<void()> save) override { editor_->OnSave = std::move(save); }
  void Focus() override {
    auto* app = toolkit::CurrentApp();
    if (!app) return;
    // The canvas is found through the editor object, so focus can be given only once the editor is
    // on a screen. Before that the call does nothing.
    if (auto* canvas = app->GetDriver().CanvasForObject(*editor_)) canvas->Focus(editor_);
  }

 private:
  std::shared_ptr<parts::Editor> editor_;
};

// The window's picker made for each choice and kept only while it is open:
// the picker holds its window, which shows this screen, which must not hold
// the window in turn.
class pickerOver final : public pick::Picker, public std::enable_shared_from_this<pickerOver> {
 public:
  pickerOver(i18n::Catalogue text, std::weak_ptr<toolkit::AppWindow> window)
      : text_(std::move(text)), window_(std::move(window)) {}
  // True means the ask was taken and its answer will come through `answered`; false means it was
  // refused and `answered` is not called here. One ask may wait behind an open picker, and only
  // while that picker is already answering; a second waiting ask is refused.
  bool Pick(pick::Ask ask, pick::Answer answered) override {
    if (open_) {
      // Its dialog gone, its answer on its way: this one is asked next.
      if (!open_->Answering() || next_) return false;
      next_.emplace(std::move(ask), std::move(answered));
      return true;
    }
    auto window = window_.lock();
    if (!window) return false;
    open_ = pick::On(text_, window);
    // Held weakly because the picker in open_ keeps this callback: a strong pointer would make the
    // two own each other.
    std::weak_ptr<pickerOver> weak = weak_from_this();
    const bool taken = open_->Pick(std::move(ask), [weak, answered = std::move(answered)](
                                                       const std::string& path, const std::optional<fault::Error>& failure) {
      auto self = weak.lock();
      // Cleared before the answer is passed on, so that a Pick made from inside `answered` finds
      // no picker open. If this object is gone the answer is still delivered, but a waiting ask is
      // dropped with it.
      if (self) self->open_.reset();
      answered(path, failure);
      if (!self || !self->next_) return;
      auto [next, then] = std::move(*self->next_);
      self->next_.reset();
      // A waiting ask was already accepted, so its caller must hear something: if it cannot be
      // opened now, it gets an empty path and no failure.
      if (!self->Pick(next, then)) then("", std::nullopt);
    });
    // A refused ask would otherwise leave open_ set, and later choices would be turned away as if
    // a picker were still showing.
    if (!taken) open_.reset();
    return taken;
  }

  bool Answering() const override { return open_ && open_->Answering(); }

 private:
  i18n::Catalogue text_;
  std::weak_ptr<toolkit::AppWindow> window_;
  std::shared_ptr<pick::Picker> open_;
  std::optional<std::pair<pick::Ask, pick::Answer>> next_;
};

// Two columns of equal width over the whole height.
Object twoColumns(Object left, Object right) {
  auto layout = toolkit::CustomLayout(
      [](const std::vector<Object>& os) {
        toolkit::Size s{0, 0};
        for (const auto& o : os) {
          const auto m = o->MinSize();
          s.width = std::max(s.width, m.width);
          s.height = std::max(s.height, m.height);
        }
        // Twice the wider minimum, not the sum, because the columns are equal: minimums of 200 and
        // 300 need 600, where 500 would leave the second only 250.
        return toolkit::Size{s.width * 2, s.height};
      },
      [](const std::vector<Object>& os, toolkit::Size size) {
        const float half = size.width / 2;
        for (size_t i = 0; i < os.size() && i < 2; ++i) {
          os[i]->Move({half * static_cast<float>(i), 0});
          os[i]->Resize({half, size.height});
        }
      });
  return std::make_shared<toolkit::Container>(layout, std::vector<Object>{std::move(left), std::move(right)});
}

std::shared_ptr<toolkit::Label> wrapped(std::string words, toolkit::Importance importance, bool mono = false) {
  auto l = std::make_shared<toolkit::Label>(std::move(words));
  l->SetWrapping(toolkit::Wrapping::Word);
  l->SetImportance(importance);
  if (mono) {
    toolkit::TextStyle s;
    s.monospace = true;
    l->SetStyle(s);
  }
  return l;
}

Object ofWords(const damageparts::Words& w) {
  switch (w.Look) {
    case damageparts::Face::Strong: return paint::Strong(w.Text, w.Rung, w.Colour);
    case damageparts::Face::Mono: return paint::Mono(w.Text, w.Rung, w.Colour);
    case damageparts::Face::Plain: break;
  }
  return paint::Text(w.Text, w.Rung, w.Colour);
}

// The last case takes the line to be a paragraph, and std::get throws if it is not. A new kind of
// damage line therefore needs its own branch here.
Object ofLine(const damageparts::Line& l) {
  if (const auto* p = std::get_if<damageparts::PairLine>(&l)) {
    return paint::Row(p->Step, {ofWords(p->Label), ofWords(p->Value)});
  }
  if (const auto* w = std::get_if<damageparts::WarningLine>(&l)) {
    return paint::Marked(w->Icon, w->Colour, paint::Paragraph(w->Text));
  }
  return paint::Paragraph(std::get<damageparts::ParagraphLine>(l).Text);
}

// A border layout arranged again until its wrapped words know their widths:
// a label that wraps is only as high as its lines once it has been given a
// width, so one pass leaves new paragraphs a line high.
// A scroll area gives its content a new size only when the size changes, so
// the content that stands inside one is arranged again by name.
class settled final : public toolkit::Container {
 public:
  settled(std::shared_ptr<toolkit::Layout> layout, std::vector<Object> objects, Object scrolled)
      : Container(std::move(layout), std::move(objects)), scrolled_(std::move(scrolled)) {}
  void Resize(toolkit::Size to) override {
    // A fixed three passes, with no test for having settled. The scrolled content is given its own
    // current size to force its layout to run again, since the scroll area would skip an unchanged
    // size.
    for (int pass = 0; pass < 3; ++pass) {
      Container::Resize(to);
      if (scrolled_) scrolled_->Resize(scrolled_->GetSize());
    }
  }

 private:
  Object scrolled_;
};

// Lays the window holding the object out again; nothing when none holds it.
void relayoutWindowOf(const toolkit::CanvasObject& o) {
  if (auto* app = toolkit::CurrentApp()) {
    if (auto* canvas = app->GetDriver().CanvasForObject(o)) canvas->Resize(canvas->GetSize());
  }
}

float measured(std::string_view text) {
  toolkit::RichText t({toolkit::TextSegment{std::string(text), {}}});
  return t.MinSize().width;
}

// A key table's row: one line of text with half a "tight" step above and below.
float cellHeight() { return toolkit::Label("0").MinSize().height + theme::StepOf("tight"); }

// Depth first with the object itself before its children, so the result is the first focusable in
// child order. It asks only for the type, not whether the object accepts focus at the moment.
Object firstFocusable(const Object& o) {
  if (!o) return nullptr;
  if (dynamic_cast<toolkit::Focusable*>(o.get()) != nullptr) return o;
  for (const auto& c : o->Children()) {
    if (auto f = firstFocusable(c)) return f;
  }
  return nullptr;
}

// Compares everything a painted preview shows. The short fields come first, so tables that differ
// in name or total are told apart without walking their rows.
bool sameTable(const produce::Table& a, const produce::Table& b) {
  return a.Entity == b.Entity && a.Total == b.Total && a.ParentColumn == b.ParentColumn && a.Columns == b.Columns &&
         a.Rows == b.Rows;
}

// A part made when it is first drawn: until then it is as high as it will
// be and holds nothing, so a card of many preview tables measures and makes
// only the ones a person scrolls to, and drawing passes over the rest. It
// stands in the keyboard's order for what it will hold: given the keyboard,
// it makes its part and hands the keyboard on to the first that takes it.
class lazyPart final : public toolkit::CanvasObject, public toolkit::Focusable {
 public:
  // `built` is told once the part is made.
  lazyPart(float height, std::function<Object()> make, std::function<void()> built = nullptr)
      : height_(height), make_(std::move(make)), built_told_(std::move(built)) {}
  // The promised height stays the minimum even after the part is made. A part that turns out
  // shorter than expected then does not pull up what stands below it.
  toolkit::Size MinSize() const override {
    if (!built_) return {0, height_};
    const auto m = built_->MinSize();
    return {m.width, std::max(m.height, height_)};
  }
  void Resize(toolkit::Size to) override {
    CanvasObject::Resize(to);
    if (built_) built_->Resize(to);
  }
  std::vector<Object> Children() const override {
    if (!built_) return {};
    return {built_};
  }
  // Being painted is the sign that the part is in view. It draws nothing itself and only makes its
  // child; this happens in a const method, which is why the members it changes are mutable.
  fault::Status Paint(toolkit::Surface&, toolkit::Point) const override {
    Build();
    return {};
  }
  // Runs once: later calls find built_ set. Dropping make_ frees what the closure captured. The
  // maker must return an object, as the result is moved and sized without a null check. The
  // listener is told last, when the child already has its place and size.
  void Build() const {
    if (built_ || !make_) return;
    built_ = make_();
    make_ = nullptr;
    built_->Move({0, 0});
    built_->Resize(GetSize());
    if (built_told_) built_told_();
  }
  bool Built() const { return built_ != nullptr; }

  // Takes the keyboard only while unmade. Afterwards its contents take focus themselves, and a
  // second stop for the same part would be one too many.
  bool AcceptsFocus() const override { return !built_; }
  void FocusGained() override {
    Build();
    auto* app = toolkit::CurrentApp();
    auto* canvas = app ? app->GetDriver().CanvasForObject(*this) : nullptr;
    if (!canvas || !built_) return;
    // If nothing inside can be focused, the keyboard stays where it is.
    if (auto first = firstFocusable(built_)) canvas->Focus(first);
  }
  void FocusLost() override {}
  void TypedRune(char32_t) override {}
  void TypedKey(const toolkit::KeyEvent&) override {}

 private:
  float height_;
  mutable std::function<Object()> make_;
  mutable Object built_;
  std::function<void()> built_told_;
};

}  // namespace

MakeEditor WindowEditor() {
  return [](std::function<void(const std::string&)> changed) {
    return std::make_shared<windowEditor>(std::move(changed));
  };
}

View::View() = default;

namespace {
class holding final : public toolkit::Container {
 public:
  // The base is initialised before view_, so the content is read from the pointer before it is
  // moved away. Holding the view here keeps it alive as long as its objects are on screen, which
  // matters because its callbacks own nothing.
  explicit holding(std::shared_ptr<View> view)
      : Container(toolkit::StackLayout(), {view->Content()}), view_(std::move(view)) {}

 private:
  std::shared_ptr<View> view_;
};
}  // namespace

toolkit::Object Holding(std::shared_ptr<View> view) { return std::make_shared<holding>(std::move(view)); }

// Makes a view ready to show. Building happens here and not in the constructor because
// weak_from_this works only once a shared_ptr owns the view. The builders come before lay, which
// places what they made, and draw comes last because it fills the boxes lay creates.
std::shared_ptr<View> View::New(i18n::Catalogue text, Check check, Write write, background::Work work,
                                outward::Folders folders, std::shared_ptr<toolkit::AppWindow> window,
                                Options options) {
  auto v = std::make_shared<View>();
  // A picker given in the options wins, then one over the window, then one made without any
  // window.
  if (options.Picker) {
    v->picker_ = options.Picker;
  } else if (window) {
    v->picker_ = std::make_shared<pickerOver>(text, window);
  } else {
    v->picker_ = pick::On(text, nullptr);
  }
  v->cardHeading_ = toolkit::NewStack({});
  v->action_ = toolkit::NewStack({});
  // Reads work.Read, so it must come before work is moved into the view below. In the same way the
  // pickers above copy text before it is moved, and buildBand needs text_ already in place.
  v->checks_.emplace(background::NewLatest(work.Read));
  v->text_ = std::move(text);
  v->check_ = std::move(check);
  v->write_ = std::move(write);
  v->work_ = std::move(work);
  std::weak_ptr<View> weak = v;
  // The folder is asked for when the opener needs it, not now, so it follows ranInto_ as runs
  // change it.
  v->openFolder_.emplace(folders.Opener([weak] {
    auto s = weak.lock();
    return s ? s->ranInto_ : std::string();
  }));
  v->inTheWay_.emplace(folders.InTheWay());
  v->buildBand();
  const MakeEditor make = options.Editor ? options.Editor : WindowEditor();
  v->editor_ = make([weak](const std::string& t) {
    if (auto s = weak.lock()) s->Recheck(t);
  });
  v->editor_->SetPlaceHolder(v->text_.T("recipe.placeholder"));
  // Completion, the save key, the file bar, the examples and the hints.
  v->vocabulary_ = buildVocabulary();
  v->editor_->Complete([weak](const std::string& t, size_t caret) {
    auto s = weak.lock();
    return s ? s->suggestAt(t, caret) : parts::Completion{};
  });
  v->editor_->OnSave([weak] {
    if (auto s = weak.lock()) s->Save();
  });
  v->window_ = window;
  v->buildFile();
  v->buildHints(std::move(options.Examples));
  v->buildCommand();
  v->lay();
  v->draw();
  return v;
}

void View::OfferLayersOf(const catalog::Catalog& described) {
  described_ = described;
  vocabulary_.Layers = layersOf(described);
}

// The clipboard is borrowed, not owned, and must outlive its use here. With a null one, copying
// does nothing.
void View::CopyCommandTo(toolkit::Clipboard* clipboard) { clipboard_ = clipboard; }

void View::CountFrom(std::string home) {
  home_ = std::move(home);
  // The home folder is part of where a relative folder leads, so a new one changes the card and
  // the command line just as an edited field would.
  settingChanged();
}

// ---- Building ----------------------------------------------------------------------

void View::buildBand() {
  std::weak_ptr<View> weak = weak_from_this();
  out_ = parts::NewFieldEntry();
  out_->SetPlaceHolder(text_.T("recipe.dir-hint"));
  out_->on_changed = [weak](const std::string&) {
    if (auto s = weak.lock()) s->settingChanged();
  };
  choose_ = parts::NewButton(text_.T("recipe.choose-dir"), [weak] {
    if (auto s = weak.lock()) s->chooseDirectory();
  });
  choose_->Icon = "folder-open";
  replace_ = parts::NewCheck(text_.T("recipe.replace"), [weak](bool) {
    if (auto s = weak.lock()) s->settingChanged();
  });
  const auto forms = damageparts::FormChoices(text_);
  manifest_ = parts::NewSelect(forms, [weak](const std::string& picked) {
    auto s = weak.lock();
    if (!s) return;
    // The select reports the words it shows, while form_ keeps the form's own name, such as "csv",
    // which the command line and the list of files are built from.
    s->form_ = damageparts::FormNamed(s->text_, picked);
    s->settingChanged();
  });
  if (!forms.empty()) manifest_->SetSelected(forms.front());
  generate_ = parts::NewPrimaryButton(text_.T("recipe.generate"), [weak] {
    if (auto s = weak.lock()) s->Start();
  });
  stop_ = parts::NewButton(text_.T("recipe.stop-run"), [weak] {
    if (auto s = weak.lock()) s->Stop();
  });
  keys_ = std::make_shared<parts::Handover>();
  keys_->Anchor = choose_;
}

void View::buildCommand() {
  std::weak_ptr<View> weak = weak_from_this();
  commandBar_ = parts::NewCommandLine(
      text_.T("command.copy"), text_.T("command.copied"),
      [weak] {
        if (auto s = weak.lock()) s->putCommandInClipboard();
      },
      std::string());
  commandBar_->Copy->Disable();
  command_ = commandBar_->OnScreen();
}

void View::lay() {
  const auto headings = paint::StepHeadings({text_.T("recipe.heading.recipe"), text_.T("recipe.step.generate")});
  auto keysHint = paint::Pad("tight", "hairline", "hairline", "hairline", paint::Paragraph(text_.T("recipe.editor.keys")));
  auto left = paint::Pad("hairline", "hairline", "hairline", "related",
                         toolkit::NewBorder(paint::Pad("hairline", "related", "hairline", "hairline", fileHeading(headings[0])),
                                            keysHint, nullptr, nullptr, {editor_->Framed()}));

  // The field comes before its button among the row's objects, so Tab reaches them as they stand.
  auto folderField = paint::FieldLabel(text_.T("recipe.write-to"), parts::Standing(parts::Field(out_)));
  auto folderButton = paint::PadLeft("related", paint::Unlabelled(choose_));
  // The border layout places the button at the right and gives the field the rest. The object list
  // alone decides the tab order, so the two may be ordered independently.
  auto folderRow = std::make_shared<toolkit::Container>(toolkit::BorderLayout(nullptr, nullptr, nullptr, folderButton),
                                                        std::vector<Object>{folderField, folderButton});
  auto settingsRow = paint::Row("group", {paint::Unlabelled(parts::Standing(replace_)),
                                          paint::FieldLabel(text_.T("take.setting.manifest"), manifest_)});
  actionRow_ = toolkit::NewBorder(nullptr, nullptr, action_, nullptr, {paint::Spacer()});
  // As tall as the file buttons beside the other heading, so the two headings share a line.
  auto stepHeading = paint::AtLeast(0, paint::StandingHeight, paint::Middle(headings[1]));
  auto step = paint::Column("related", {stepHeading, folderRow, settingsRow, actionRow_});

  // settingChanged takes a missing cardBox_ to mean the screen is not laid out yet, so this
  // assignment marks the point from which setting changes are drawn.
  cardBox_ = toolkit::NewVBox({});
  auto scrolled = toolkit::NewVBox({paint::Card("group", cardBox_)});
  card_scroll_ = parts::NewKeyScroll(scrolled);
  // The card is read as text: it stops where a line begins and shows whole lines only.
  card_scroll_->StopAtTextLines();
  // The same box is the scroll area's content, the target of relayCard and the extra object that
  // `settled` arranges. All three must stay the same object, or wrapped text would keep a stale
  // height.
  cardScrolled_ = scrolled;
  auto right = paint::Pad("hairline", "hairline", "related", "hairline",
                          toolkit::NewBorder(toolkit::NewVBox({paint::PadAll("hairline", step), cardHeading_}),
                                             nullptr, nullptr, nullptr, {card_scroll_->Framed()}));
  cardSide_ = right;
  auto body = paint::Pad("section", "section", "major", "major", twoColumns(left, right));
  auto purpose = paint::Band("below", "group", "major", paint::Paragraph(text_.T("purpose.recipe")));
  content_ = std::make_shared<settled>(toolkit::BorderLayout(purpose, command_, nullptr, nullptr),
                                       std::vector<Object>{purpose, command_, body}, scrolled);
}

toolkit::Object View::heading(const std::string& key) const {
  return paint::Pad("section", "related", "hairline", "hairline", paint::SectionHeading(text_.T(key), nullptr));
}

// ---- Drawing -------------------------------------------------------------------------

void View::draw() {
  drawCard();
  markProblems();
  drawAction();
  drawCommand();
  drawFile();
}

void View::drawCard() {
  // The stage picks the source: the check's answer when no run is shown, the live run while busy,
  // the outcome afterwards. An answer that arrives during a run is stored and appears once the
  // stage is ready again.
  if (stage_ == stageReady) {
    heading_ = "recipe.heading.describes";
    card_ = answerContent();
  } else if (busy(stage_)) {
    heading_ = "recipe.heading.result";
    card_ = runningContent();
  } else {
    heading_ = "recipe.heading.result";
    card_ = outcome();
  }
  if (!cardBox_) return;
  // What the card tells: a run's, or which verdict of the check. A card that
  // tells something else is read from its top.
  const int tells = stage_ != stageReady                    ? 10 + stage_
                    : checking_ && !checked_ && !crashed_ ? 0
                    : crashed_                             ? 1
                    : !checked_                            ? 2
                    : !answer_->Report.Problems.empty()     ? 3
                    : answer_->Refused                      ? 4
                                                           : 5;
  // Only a change of kind counts. Going from problems (3) to no objections (5) scrolls to the top,
  // while a new list of problems is 3 again and keeps the reader's place. Run stages are shifted
  // by 10 to keep them apart from the check's numbers.
  const bool other = tells != cardTells_;
  cardTells_ = tells;
  std::vector<Object> shown;
  const float gap = theme::StepOf("group");
  for (size_t i = 0; i < card_.size(); ++i) {
    if (i > 0) shown.push_back(paint::Space(0, gap));
    shown.push_back(keptOrPainted(card_[i]));
  }
  cardBox_->SetObjects(std::move(shown));
  cardBox_->Refresh();
  cardHeading_->SetObjects({heading(heading_)});
  cardHeading_->Refresh();
  // Laid out before scrolling, so the scroll area works with the new card's height.
  relayCard();
  if (other && card_scroll_) card_scroll_->ScrollToOffset({0, 0});
}

// The card changed: its side of the screen is arranged again, as often as
// its wrapped words need, and nothing else is; the editor's long text is
// not measured again for a new answer.
void View::relayCard() {
  // With no size yet there is nothing to arrange within, so the whole window is laid out instead.
  // That too does nothing while the content is on no canvas.
  if (!cardSide_ || !cardScrolled_ || cardSide_->GetSize().width <= 0 || cardSide_->GetSize().height <= 0) {
    if (content_) relayoutWindowOf(*content_);
    return;
  }
  // A pass that leaves the card as high as the one before settled it.
  float high = -1;
  // `high` starts at -1, which no height equals, so at least two passes run: the first gives
  // wrapped words their widths, the second shows whether the height changed. A third is the limit.
  for (int pass = 0; pass < 3; ++pass) {
    cardSide_->Resize(cardSide_->GetSize());
    cardScrolled_->Resize(cardScrolled_->GetSize());
    const float now = cardScrolled_->GetSize().height;
    if (now == high) break;
    high = now;
  }
}

// A preview table's block (its head over its table) that the last answer
// showed alike is kept as it stands; any other is made when first drawn, at
// the height it will have, so that a new answer costs the same whatever the
// number of tables; every other block is painted anew.
std::function<void()> View::linesCame() {
  // Lines made late are not there when the card first works out where to clip, so the scroll area
  // is told to do so again once they exist.
  std::weak_ptr<View> weak = weak_from_this();
  return [weak] {
    if (auto s = weak.lock(); s && s->card_scroll_) s->card_scroll_->Reclip();
  };
}

toolkit::Object View::keptOrPainted(const Block& b) {
  // A preview is known by its shape: a column of exactly two blocks with a table second, as
  // preview() builds it. Changing that shape there would silently send these blocks to plain
  // painting and lose the keeping.
  const bool previewed = b.kind == Block::Kind::Column && b.inner.size() == 2 &&
                         b.inner[1].kind == Block::Kind::Table && stage_ == stageReady;
  if (!previewed) return paint(b);
  const auto at = static_cast<size_t>(b.inner[1].table);
  const auto& now = answer_->Sample.Tables.at(at);
  // The kept part is reused only if its table has the same contents and the same strut. The strut
  // counts because the part's promised height was worked out from it. An entry may have no object,
  // since growing the list can leave gaps.
  if (at < previewKept_.size() && previewKept_[at].object &&
      sameTable(previewKept_[at].answer->Sample.Tables.at(at), now) && previewKept_[at].strut == b.inner[1].strut) {
    return previewKept_[at].object;
  }
  std::weak_ptr<View> weak = weak_from_this();
  auto made = std::make_shared<lazyPart>(
      headHeight() + theme::StepOf(b.step) + b.inner[1].strut,
      [weak, b]() -> Object {
        auto s = weak.lock();
        return s ? s->paint(b) : paint::Clear();
      },
      linesCame());
  if (previewKept_.size() <= at) previewKept_.resize(at + 1);
  // The answer is stored beside the part so the old table can still be compared after answer_ has
  // been replaced.
  previewKept_[at] = {answer_, b.inner[1].strut, made};
  return made;
}

// The height of a preview table's head: one line of its words.
float View::headHeight() const {
  // Must use the same pieces as paint() does for the head's strong and secondary words. A change
  // of type size in one place only would make the promised height wrong.
  return paint::Row("tight", {paint::Cuts(paint::Strong("0", "type.body", "text.primary")),
                              paint::Text("0", "type.body", "text.secondary")})
      ->MinSize()
      .height;
}

void View::markProblems() { editor_->MarkLines(problemLines()); }

std::vector<size_t> View::problemLines() const {
  std::vector<size_t> lines;
  // After a crash the answer is an empty one and there is nothing to mark. Problems with no
  // positive line number concern no single line and are skipped.
  if (!checked_ || crashed_) return lines;
  for (const auto& p : answer_->Report.Problems) {
    if (p.Line > 0) lines.push_back(static_cast<size_t>(p.Line));
  }
  return lines;
}

void View::drawAction() {
  if (busy(stage_)) {
    // Stop can be pressed only while the run is really going. In any other busy stage it is shown
    // disabled, so the button keeps its place.
    if (stage_ == stageRunning) {
      stop_->Enable();
    } else {
      stop_->Disable();
    }
    action_->SetObjects({stop_});
  } else {
    if (canRun()) {
      generate_->Enable();
    } else {
      generate_->Disable();
    }
    action_->SetObjects({generate_});
  }
  // Generate and Stop differ in width: the row gives the stack the width of
  // the button it holds now, not the one a layout found there before.
  if (actionRow_) actionRow_->Relayout();
  action_->Refresh();
}

// Built from the current settings on each call, for both the bar and the clipboard. Without a
// saved path the last argument is only a word in place of a file, so the line is an example and
// not a command to run.
std::string View::commandLine() const {
  commandline::Line line("generate");
  line.Flag("--out", into());
  line.Switch("--overwrite", replace_->Checked);
  line.Flag("--manifest", form_);
  line.Argument(kept_.Path.empty() ? text_.T("recipe.command.file") : kept_.Path);
  return line.String();
}

void View::drawCommand() {
  commandBar_->SetText(commandLine());
  if (commandBar_->Note) {
    commandBar_->Note->text = kept_.Path.empty() ? text_.T("recipe.command.example")
                              : unsaved()         ? text_.T("recipe.command.unsaved")
                                                  : text_.T("recipe.command.saved");
    commandBar_->Note->Refresh();
  }
  // A path is enough to allow copying. With unsaved edits the command still works, but on the file
  // as last saved, which the note above it points out.
  if (kept_.Path.empty()) {
    commandBar_->Copy->Disable();
  } else {
    commandBar_->Copy->Enable();
  }
}

void View::putCommandInClipboard() {
  // Repeats the button's own condition, so a call from anywhere else cannot copy the example line.
  if (!clipboard_ || kept_.Path.empty()) return;
  clipboard_->SetContent(commandLine());
  commandBar_->Copy->Confirm();
}

// ---- Edits and settings ----------------------------------------------------------------

void View::forgetLastRun() {
  // Back to ready, the card shows the check's answer again. The files written, the failure and the
  // folder to open belong to the run and go together, or the next draw would mix two runs.
  stage_ = stageReady;
  written_ = {};
  failed_.reset();
  openFolder_->Forget();
}

void View::settingChanged() {
  // Controls may report changes while they are still being built, before there is a card to draw
  // into.
  if (!cardBox_) return;
  // A run in progress is left alone: its stage must stay, though the rest of the screen follows
  // the new setting.
  if (!busy(stage_)) forgetLastRun();
  draw();
}

void View::Recheck(const std::string& text) {
  // Read before forgetLastRun resets the stage. It tells below whether the card was showing a run
  // and so has to be drawn afresh.
  const bool wasReady = stage_ == stageReady;
  if (!busy(stage_)) forgetLastRun();
  drawFile();
  drawCommand();
  // An empty text is not checked. The state returns to "nothing checked yet", which makes the card
  // show the introduction and the examples.
  if (text.empty()) {
    checks_->Forget();
    checking_ = false;
    checked_ = false;
    // An empty answer and not a null pointer: the card's methods read answer_ without testing it.
    answer_ = std::make_shared<const Answer>();
    crashed_.reset();
    draw();
    return;
  }
  checking_ = true;
  // The whole card is drawn when no verdict stands on it or when it showed a run. In other cases
  // typing would make it flicker between the old verdict and "checking", so only the action is
  // refreshed.
  if ((!checked_ && !crashed_) || !wasReady) {
    draw();
  } else {
    // The verdict stays on the card until the newer one comes, but Generate
    // waits for it: a run would refuse to start on a text being checked.
    drawAction();
  }
  judge(text);
}

void View::judge(const std::string& text) {
  std::weak_ptr<View> weak = weak_from_this();
  // The check, the name and the text are copied into the closure, so the background work never
  // reads the view. The view is touched only in the action the work returns.
  auto check = check_;
  auto name = text_.T("recipe.name");
  checks_->Ask(
      [weak, check, name, recipe = text](background::Stopper& stale) -> background::Action {
        auto answer = std::make_shared<Answer>(check(name, recipe, stale));
        return [weak, answer] {
          auto s = weak.lock();
          if (!s) return;
          s->checking_ = false;
          s->checked_ = true;
          s->answer_ = answer;
          s->crashed_.reset();
          s->draw();
        };
      },
      [weak](const fault::Error& failure) -> background::Action {
        return [weak, failure] {
          auto s = weak.lock();
          if (!s) return;
          s->checking_ = false;
          // A crash counts as checked too, with crashed_ set beside it. The answer is emptied so
          // that problems from an earlier text are not shown as this one's.
          s->checked_ = true;
          s->answer_ = std::make_shared<const Answer>();
          s->crashed_ = failure;
          s->draw();
        };
      });
}

// ---- The card ----------------------------------------------------------------------------

Blocks View::answerContent() {
  Blocks out;
  auto add = [&out](Blocks more) {
    for (auto& b : more) out.push_back(std::move(b));
  };
  // The order matters. "Checking" is shown only when there is no verdict to keep, and a crash is
  // tested before the rest because it also sets checked_ and leaves an empty answer, which would
  // read as a recipe without objections.
  if (checking_ && !checked_ && !crashed_) {
    out.push_back(paragraph(text_.T("recipe.checking")));
  } else if (crashed_) {
    add(crash());
  } else if (!checked_) {
    add(empty());
  } else if (!answer_->Report.Problems.empty()) {
    add(problems());
  } else if (answer_->Refused) {
    add(refusal());
  } else {
    add(clean());
    // Columns get a "tight" step beyond their text on top of the key table's
    // own room inside each cell.
    // Widths are measured when a table is first drawn, not for every table
    // of every answer.
    // The strut keeps room for the sideways bar too, so the table never
    // scrolls downwards and the wheel over it moves the card.
    add(preview({text_, answer_->Sample, nullptr, cellHeight(), 2 * theme::StepOf("tight"), 0,
                 toolkit::CurrentTheme().SizeOf(toolkit::SizeScrollBarSmall), 2 * paint::EdgeWidth}));
    // Entries past the new sample's last table would keep old answers alive: going from five
    // tables to three drops two.
    if (previewKept_.size() > answer_->Sample.Tables.size()) previewKept_.resize(answer_->Sample.Tables.size());
  }
  if (auto b = willNotDo()) out.push_back(std::move(*b));
  if (auto b = unchecked()) out.push_back(std::move(*b));
  out.push_back(hairline("line.quiet"));
  out.push_back(of(Block::Kind::Generators));
  return out;
}

Blocks View::empty() const {
  return {paragraph(text_.T("recipe.empty")),
          column("tight", {caption(text_.T("recipe.example")), of(Block::Kind::Examples)})};
}

Blocks View::crash() const {
  return {marked("bug", "state.danger", sentence(prose::Told(*crashed_))), paragraph(text_.T("recipe.crashed"))};
}

Blocks View::refusal() const {
  return {told("circle-alert", "state.warning", text_.T("recipe.refused")), paragraph(prose::Told(*answer_->Refused))};
}

Blocks View::problems() const {
  const auto& ps = answer_->Report.Problems;
  Blocks out{told("circle-alert", "state.danger",
                  text_.T("recipe.heading.problems") + " (" + std::to_string(ps.size()) + ")")};
  // The advice about going to a line is given only when at least one problem has a line to go to.
  if (std::any_of(ps.begin(), ps.end(), [](const recipe::Problem& p) { return p.Line > 0; })) {
    out.push_back(paragraph(text_.T("recipe.problems.go.to")));
  }
  for (const auto& p : ps) out.push_back(problem(p));
  return out;
}

namespace {
std::string place(const i18n::Catalogue& text, const recipe::Problem& p) {
  if (p.Where.empty()) return "";
  if (p.Line <= 0) return toolkit::Isolated(p.Where) + ": ";
  return toolkit::Isolated(p.Where) + " (" + text.T("recipe.line") + " " + std::to_string(p.Line) + "): ";
}
}  // namespace

Block View::problem(const recipe::Problem& p) const {
  Blocks lines{sentence(place(text_, p) + p.What)};
  if (!p.Allowed.empty()) lines.push_back(paragraph(text_.T("recipe.allowed") + ": " + p.Allowed));
  if (!p.Hint.empty()) lines.push_back(paragraph(text_.T("recipe.try") + ": " + p.Hint));
  Block c = column("hairline", std::move(lines));
  // Only a problem with a line becomes a tap row. The test matches the one in problemLines, so the
  // lines marked in the editor are those that can be tapped here.
  if (p.Line <= 0) return c;
  Block tap = of(Block::Kind::Tap);
  tap.line = p.Line;
  tap.inner.push_back(std::move(c));
  return tap;
}

Blocks View::clean() {
  Blocks out{column("tight", {told("check", "state.success", text_.T("recipe.no-objections")),
                              paragraph(text_.Counted(answer_->Report.Entities, "recipe.entity", "recipe.entities") +
                                        ", " +
                                        text_.Counted(answer_->Report.Fields, "recipe.field", "recipe.fields"))})};
  if (auto b = wouldWrite()) out.push_back(std::move(*b));
  if (auto b = damageOrdered()) out.push_back(std::move(*b));
  out.push_back(hairline("line.quiet"));
  return out;
}

// The field may not exist yet, in which case no folder counts as typed.
std::string View::typedFolder() const { return out_ ? pick::PathTyped(out_->Text()) : std::string(); }

// The folder a run is pointed at, or an empty string if none was typed. For "out" with no home
// folder and a recipe at /work/shop.txt, the base is /work. With a home folder set, that is the
// base instead, even if the recipe has been saved elsewhere.
std::string View::into() const {
  const std::string typed = typedFolder();
  if (typed.empty()) return "";
  // Without a home folder, a relative folder stands beside the recipe's file.
  if (home_.empty() && !kept_.Path.empty() && !store::Rooted(typed)) {
    // Goes through char8_t both ways so the path is read as UTF-8. Built from plain char, a
    // std::filesystem path on Windows would use the system's code page and garble names outside
    // it.
    const std::u8string folder = std::filesystem::path(std::u8string(kept_.Path.begin(), kept_.Path.end())).parent_path().u8string();
    return store::Under(std::string(folder.begin(), folder.end()), typed);
  }
  return store::Under(home_, typed);
}

// True just when into() puts a relative folder under the home folder, the case where the result
// may surprise a reader who typed only a short name.
bool View::countedAtHome() const {
  const std::string typed = typedFolder();
  return !home_.empty() && !typed.empty() && !store::Rooted(typed);
}

std::optional<Block> View::wouldWrite() {
  const auto& files = answer_->Sample.Files;
  if (files.empty()) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.Name);
  // Manifest names are listed only for damaged data, whatever form is chosen. The JSON one is then
  // there in each case and a form adds at most one more: with "csv" the list is the data files,
  // both manifests and the run note.
  if (answer_->Damaged) {
    names.push_back("expectation-manifest.json");
    if (form_ == "gherkin") names.push_back("expectation-manifest.feature");
    if (form_ == "csv") names.push_back("expectation-manifest.csv");
    if (form_ == "markdown") names.push_back("expectation-manifest.md");
  }
  names.push_back("run-note.json");
  const std::string list = toolkit::IsolatedList(names);
  // A folder the run could not place (relative, with neither a home folder
  // nor a recipe file to stand under) is no folder: the card says so, as the
  // run would.
  const std::string folder = folderKnown() ? into() : std::string();
  if (folder.empty()) {
    return column("hairline", {caption(text_.T("recipe.plan.writes")), paragraph(list),
                               paragraph(text_.T("recipe.need-directory"))});
  }
  Block said = fact(text_, "recipe.plan.writes", list + " " + text_.T("recipe.in") + " " + toolkit::Isolated(folder));
  if (countedAtHome()) said = column("tight", {std::move(said), paragraph(text_.T("recipe.out.at-home"))});
  std::weak_ptr<View> weak = weak_from_this();
  // Asked on each draw, and the callback draws again, which comes back through here and takes up
  // what has been found by then. Until something is found the block is shown without a warning.
  const auto found = inTheWay_->Look(folder, names, [weak] {
    if (auto s = weak.lock()) s->draw();
  });
  if (found.empty()) return said;
  return column("tight", {std::move(said),
                          marked("triangle-alert", "state.warning",
                                 paragraph(inTheWay_->Said(found, replace_->Checked, text_.T("recipe.replace"))))});
}

Block View::formUnused() const {
  return marked("triangle-alert", "state.warning", paragraph(text_.T("recipe.form-unused")));
}

std::optional<Block> View::damageOrdered() const {
  if (answer_->Damaged) {
    std::vector<std::string> codes;
    for (const auto& l : answer_->Planned.ByLayer) codes.push_back(l.Layer);
    // Names are measured with ofWords, the function that later paints them, so the width reserved
    // for the name column fits what is drawn.
    const float names = damageparts::NameWidth(text_, codes, [](const damageparts::Words& w) {
      auto t = ofWords(w);
      return t->MinSize().width;
    });
    Block plan = of(Block::Kind::Plan);
    plan.plan = damageparts::PlanRows(text_, answer_->Planned, names);
    return column("related", {std::move(plan), column("tight", {paragraph(text_.T("take.plan.every-order")),
                                                                  paragraph(text_.T("recipe.sample-before-damage"))})});
  }
  // A chosen form has no effect without damage, and the reader is told so. With no form chosen
  // there is nothing to say.
  if (!form_.empty()) return formUnused();
  return std::nullopt;
}

std::optional<Block> View::willNotDo() const {
  const auto& notes = answer_->Sample.Notes;
  if (notes.empty()) return std::nullopt;
  Blocks lines{caption(text_.T("recipe.will-not-do") + " (" + std::to_string(notes.size()) + ")")};
  for (const auto& n : notes) lines.push_back(paragraph(n.Where + ": " + n.What));
  return column("hairline", std::move(lines));
}

std::optional<Block> View::unchecked() const {
  // Read before checked_ is tested, and on the first draw too, so answer_ must point at an answer
  // even before a check has run.
  const auto& notes = answer_->Report.Unchecked;
  if (!checked_ || notes.empty()) return std::nullopt;
  Blocks lines{caption(text_.T("recipe.unchecked") + " (" + std::to_string(notes.size()) + ")")};
  for (const auto& n : notes) lines.push_back(paragraph(n.Where + ": " + n.What + " - " + n.Reason));
  return column("hairline", std::move(lines));
}

// ---- Painting ---------------------------------------------------------------------------

toolkit::Object View::exampleRows() {
  float widest = 0;
  // The widest button sets the width for all, so the summaries beside them start at one edge. The
  // loop below takes the button by the example's index, so both lists must have the same length
  // and order.
  for (const auto& b : exampleButtons_) widest = std::max(widest, b->MinSize().width);
  std::vector<Object> rows;
  for (size_t i = 0; i < examples_.size(); ++i) {
    rows.push_back(paint::Lead(paint::AtLeast(widest, 0, toolkit::NewVBox({exampleButtons_[i]})),
                               paint::PadLeft("tight", paint::Paragraph(examples_[i].Summary))));
  }
  return paint::Column("tight", std::move(rows));
}

// Turns one block into objects, calling itself for inner blocks. Most kinds are made new on each
// call, while the generators and the folder opener come from parts the view keeps, so their state
// outlasts a redraw.
toolkit::Object View::paint(const Block& b) {
  using K = Block::Kind;
  switch (b.kind) {
    case K::Paragraph: return wrapped(b.words, toolkit::Importance::High);
    case K::Sentence: return wrapped(b.words, toolkit::Importance::Medium);
    case K::Told: {
      // Bold words in the foreground colour, wrapped in a narrow card.
      auto words = wrapped(b.words, toolkit::Importance::Medium);
      toolkit::TextStyle bold;
      bold.bold = true;
      words->SetStyle(bold);
      return paint::Marked(b.icon, b.ink, words);
    }
    case K::Caption: return paint::Caption(b.words);
    // An entity's name is the recipe's own and may be of any length.
    case K::Strong: return paint::Cuts(paint::Strong(b.words, "type.body", "text.primary"));
    case K::Secondary: return paint::Text(b.words, "type.body", "text.secondary");
    case K::Mono: return wrapped(b.words, toolkit::Importance::Medium, true);
    case K::Column:
    case K::Row: {
      std::vector<Object> inner;
      for (const auto& i : b.inner) inner.push_back(paint(i));
      return b.kind == K::Column ? paint::Column(b.step, std::move(inner)) : paint::Row(b.step, std::move(inner));
    }
    // at() throws for a block without an inner one, so marked and tap blocks must be given their
    // content before they are painted.
    case K::Marked: return paint::Marked(b.icon, b.ink, paint(b.inner.at(0)));
    case K::Tap: {
      std::weak_ptr<View> weak = weak_from_this();
      // Painted once and used in both states: hovering changes only the fill around it, not the
      // words.
      auto face = paint(b.inner.at(0));
      const long line = static_cast<long>(b.line);
      return parts::NewTapRow(
          [face](bool hovered) -> Object {
            if (!hovered) return face;
            return paint::On(paint::Fill("bg.hover", 6), face);
          },
          [weak, line] {
            if (auto s = weak.lock()) s->editor_->GoToLine(line);
          });
    }
    case K::Hairline: return paint::Hairline(b.ink);
    case K::Table: {
      // The answer is held, not a copy of its table.
      const std::shared_ptr<const produce::Table> table(answer_, &answer_->Sample.Tables.at(static_cast<size_t>(b.table)));
      const float strut = b.strut;
      // The same doubled step that answerContent passes to preview, so widths come out alike
      // whether they were measured there or are measured below.
      const float tight = 2 * theme::StepOf("tight");
      auto text = text_;
      auto widths = b.widths;
      // The closure holds the table, the catalogue and the sizes but not the view, so the table
      // can still be made and filled after a newer answer has taken this one's place.
      auto made = std::make_shared<lazyPart>(strut, [table, text, strut, tight, widths]() -> Object {
        const auto rows = static_cast<int>(table->Rows.size());
        const auto cols = static_cast<int>(table->Columns.size());
        auto t = parts::NewKeyTable([rows, cols] { return std::pair{rows, cols}; }, [] { return paint::TableCell(); },
                                    [table, text](toolkit::TableCellID id, const Object& cell) {
                                      paint::SetTableCell(cell, cellText(text, *table, static_cast<size_t>(id.row),
                                                                         static_cast<size_t>(id.col)));
                                    },
                                    nullptr);
        t->ShowHeaderRow([] { return paint::TableCell(); },
                         [table](toolkit::TableCellID id, const Object& cell) {
                           const auto c = static_cast<size_t>(id.col);
                           paint::SetTableCell(cell, c < table->Columns.size() ? table->Columns[c] : std::string());
                         });
        std::vector<float> w = widths;
        if (w.empty()) {
          // Previewing needs a sample to refer to, though widthOf does not read it. It is static
          // so the reference stays valid, and one empty sample serves all tables.
          static const produce::Sample none;
          const Previewing measuring{text, none, measured, 0, tight, 0};
          for (size_t c = 0; c < table->Columns.size(); ++c) w.push_back(widthOf(measuring, *table, c));
        }
        t->Widths(w, -1);
        // The ring is drawn round the table, clear of its bars.
        return paint::Lead(paint::Space(0, strut), t->FramedClear());
      }, linesCame());
      return made;
    }
    case K::Plan: {
      std::vector<Object> rows{paint::Caption(b.plan.Caption)};
      for (const auto& r : b.plan.Rows) {
        // The floor gives each name a least width, so the figures line up in a column although
        // every row is laid out by itself.
        rows.push_back(paint::Row(r.Between, {paint::AtLeast(r.Floor, 0, ofWords(r.Name)), ofWords(r.Figures)}));
      }
      return paint::Column(b.plan.Step, std::move(rows));
    }
    case K::Counts: {
      std::vector<Object> rows;
      for (const auto& l : b.lines) rows.push_back(ofLine(l));
      return paint::Column("tight", std::move(rows));
    }
    case K::Progress: {
      // Without a running job's progress there is no line to show, and an empty object takes its
      // place.
      if (!progress_) return paint::Clear();
      const auto& line = progress_->OnScreen();
      auto value = paint::Text(line.Value.Text, line.Value.Rung, line.Value.Colour);
      // The progress outlives a single painting of the card. Held weakly, a text from an earlier
      // card can be freed, and an update meant for it is skipped.
      std::weak_ptr<toolkit::Text> held = value;
      progress_->Redraw([held](const std::string& now) {
        if (auto v = held.lock()) {
          v->text = now;
          v->Refresh();
        }
      });
      return paint::Row(line.Step, {ofWords(line.Label), value});
    }
    case K::Examples: return exampleRows();
    case K::Generators: return generators_->OnScreen();
    case K::Opener: return paint::Lead(openFolder_->OnScreen(), paint::Spacer());
  }
  // Every named kind returns above, so this is reached only by a value outside the enum.
  return paint::Clear();
}

}  // namespace vesk::recipeview
