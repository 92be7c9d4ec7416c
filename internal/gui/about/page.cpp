/*
 * Builds the About page once from the presenter's texts and leaves its layouts to fit it to the
 * window. The Page constructor makes the buttons and sections, puts the sections in the scroll
 * area and sets that under the band. List measures its texts first and shares the result with each
 * Line, so head and rows stand in the same columns. Wrapped text has no height until it has a
 * width, which is why several resizes run twice. Forgetting the kept settings later replaces one
 * sentence, may disable its button and refits the scroll area.
 */
#include "internal/gui/about/page.h"

#include <algorithm>
#include <optional>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::about {
namespace {

using toolkit::Object;

// Where the object lies within root, if it is inside it.
std::optional<toolkit::Point> Within(const Object& root, const toolkit::CanvasObject& target) {
  // Depth first. A child's position is relative to its parent, so each level adds its own on the
  // way back: a button at (8, 30) in a box at (0, 120) is found at (8, 150). A hidden child is
  // skipped with all it holds.
  for (const auto& child : root->Children()) {
    if (!child || !child->Visible()) continue;
    const toolkit::Point at = child->Position();
    if (child.get() == &target) return at;
    if (auto inner = Within(child, target)) return toolkit::Point{at.x + inner->x, at.y + inner->y};
  }
  return std::nullopt;
}

// A quiet line: wraps, at low importance.
Object Quiet(std::string words) { return paint::Paragraph(std::move(words)); }

Object Form(const std::vector<pair>& pairs) {
  std::vector<Object> cells;
  // The form takes one flat run of cells, so each pair must add exactly two, label before value.
  for (const auto& p : pairs) {
    cells.push_back(
        paint::Pad("hairline", "hairline", "hairline", "group", paint::Text(p.label, "type.body", "text.secondary")));
    cells.push_back(paint::Middle(paint::Strong(p.value, "type.body", "text.primary")));
  }
  return toolkit::NewForm(std::move(cells));
}

// Two columns of equal width side by side, as high as the taller.
Object Halves(Object left, Object right) {
  auto layout = toolkit::CustomLayout(
      [](const std::vector<Object>& objects) {
        toolkit::Size m;
        for (const auto& o : objects) {
          const auto s = o->MinSize();
          m = {std::max(m.width, s.width), std::max(m.height, s.height)};
        }
        // The halves are equal, so the pair needs twice the wider one: least widths of 180 and 240
        // ask for 480, not 420.
        return toolkit::Size{m.width * 2, m.height};
      },
      [](const std::vector<Object>& objects, toolkit::Size size) {
        const float half = size.width / 2;
        for (size_t i = 0; i < objects.size(); ++i) {
          objects[i]->Move({half * static_cast<float>(i), 0});
          objects[i]->Resize({half, size.height});
        }
      });
  return std::make_shared<toolkit::Container>(layout, std::vector<Object>{std::move(left), std::move(right)});
}

Object BuildCard(const Presenter& p) {
  std::vector<Object> left{paint::Caption(p.Text().T("about.heading.versions")), Form(p.Versions())};
  if (auto r = p.Renderer(); !r.empty()) left.push_back(Quiet(r));
  std::vector<Object> right{paint::Caption(p.Text().T("about.heading.licenses")), Form(p.Licenses())};
  if (auto s = p.SpecScope(); !s.empty()) right.push_back(Quiet(s));
  return paint::Card("group",
                     Halves(paint::Column("tight", std::move(left)), paint::Column("tight", std::move(right))));
}

Object Section(const std::string& heading, const std::string& count, Object body) {
  Object right = count.empty() ? paint::Spacer() : paint::Middle(paint::Text(count, "type.label", "text.secondary"));
  return paint::Column("related", {paint::SectionHeading(heading, right), std::move(body)});
}

// What every line of one list shares: the trailing columns' widths, the
// licence column's least width, the name column's floor and the width its
// widest name takes on one line.
struct Columns {
  // In the order version, licence, checked. The middle one is the licence's unwrapped width, which
  // a line may narrow down to least_license.
  std::array<float, 3> widths{};
  float least_license = 0;
  float name_floor = 0;
  float name_whole = 0;
};

// The name filling the room left of the three cells, which stand at the top,
// level with the name's first line, at their columns' widths. Where the
// window is too narrow for the licence column's widest text beside the
// name, that column narrows and its texts wrap before any name does.
Object Line(std::shared_ptr<const Columns> columns, Object name, std::array<Object, 3> cells) {
  const float gap = theme::StepOf("group");
  auto layout = toolkit::CustomLayout(
      [columns, gap](const std::vector<Object>& o) {
        const auto& w = columns->widths;
        float high = 0;
        for (const auto& x : o) high = std::max(high, x->MinSize().height);
        // Asks for the name's floor and the licence's least width, not their full ones; otherwise
        // this minimum would leave them no room to shrink and wrap.
        return toolkit::Size{columns->name_floor + w[0] + columns->least_license + w[2] + 3 * gap, high};
      },
      [columns, gap](const std::vector<Object>& o, toolkit::Size size) {
        auto w = columns->widths;
        // The name's head counts only in name_floor and the unwrapped names only in name_whole, so
        // the larger keeps both on one line. Passed as the floor, it makes the licence give way
        // first; once that is at its least, the name loses width too.
        w[1] = licenseWidth(size.width, std::max(columns->name_floor, columns->name_whole), w,
                            columns->least_license, gap);
        // Placed from the right edge inwards, so what is left at the end is the name's width. At
        // 600 wide, with columns of 60, 180 and 80 and gaps of 16, the cells start at 248, 324 and
        // 520 and the name gets 232. Object 0 is the name, hence the shift by one.
        float x = size.width;
        for (int i = 2; i >= 0; --i) {
          x -= w[static_cast<size_t>(i)];
          const auto& cell = o[static_cast<size_t>(i) + 1];
          cell->Move({x, 0});
          // The first resize gives the text its width; only then does its least height count the
          // wrapped lines, and the second resize sets that height.
          cell->Resize({w[static_cast<size_t>(i)], size.height});
          cell->Resize({w[static_cast<size_t>(i)], cell->MinSize().height});
          x -= gap;
        }
        o[0]->Move({0, 0});
        o[0]->Resize({std::max(0.f, x), size.height});
        o[0]->Resize({std::max(0.f, x), o[0]->MinSize().height});
      });
  return std::make_shared<toolkit::Container>(
      layout, std::vector<Object>{std::move(name), std::move(cells[0]), std::move(cells[1]), std::move(cells[2])});
}

// The name and licence arrive ready made because List has already built them to measure them.
// Lists and address go below the line, outside its columns, each only when present.
Object Row(const std::shared_ptr<const Columns>& columns, Object name, Object license, const entry& e) {
  std::vector<Object> stack{Line(columns, std::move(name),
                                 {paint::Text(e.version, "type.body", "text.secondary"), std::move(license),
                                  paint::Text(e.checked, "type.body", "text.secondary")})};
  if (!e.lists.empty()) stack.push_back(Quiet(e.lists));
  if (!e.address.empty()) stack.push_back(paint::Cut(e.address));
  return paint::Pad("tight", "tight", "hairline", "hairline", toolkit::NewVBox(std::move(stack)));
}

Object List(const list& l) {
  if (l.entries.empty()) return Quiet(l.empty);
  auto columns = std::make_shared<Columns>();
  columns->widths = columnWidths(l, [](std::string_view words, std::string_view rung) {
    return paint::Text(words, rung, "text.primary")->MinSize().width;
  });
  const auto head = [](const std::string& words) { return paint::Text(words, "type.label", "text.secondary"); };
  auto name_head = head(l.name);
  auto license_head = head(l.heads[1]);
  // Starting from the heads keeps them whole above short entries; the loop below can only raise
  // these values.
  columns->name_floor = name_head->MinSize().width;
  columns->least_license = license_head->MinSize().width;
  // A long name or licence wraps rather than run under its neighbours.
  std::vector<Object> names, licenses;
  for (const auto& e : l.entries) {
    auto n = parts::Sentence(e.name);
    auto c = parts::Sentence(e.license);
    columns->name_floor = std::max(columns->name_floor, n->MinSize().width);
    // A sentence's least width is what it can wrap down to, so the one-line width is taken from a
    // plain text instead.
    columns->name_whole = std::max(columns->name_whole, paint::Text(e.name, "type.body", "text.primary")->MinSize().width);
    columns->least_license = std::max(columns->least_license, c->MinSize().width);
    names.push_back(std::move(n));
    licenses.push_back(std::move(c));
  }
  // Lines are built only now that the shared widths are complete; they all read them through the
  // same pointer.
  std::vector<Object> rows{
      paint::PadAll("hairline", Line(columns, name_head, {head(l.heads[0]), license_head, head(l.heads[2])})),
      paint::Hairline("line.quiet")};
  for (size_t i = 0; i < l.entries.size(); ++i) {
    if (i > 0) rows.push_back(paint::Hairline("line.quiet"));
    rows.push_back(Row(columns, names[i], licenses[i], l.entries[i]));
  }
  return toolkit::NewVBox(std::move(rows));
}

Object Noticed(const Presenter& p) {
  std::vector<Object> lines;
  for (const auto& m : p.NoticeLines()) {
    lines.push_back(paint::Marked(m.icon, "text.secondary", parts::Sentence(m.words)));
  }
  return paint::Column("related", std::move(lines));
}

// A container laid out twice on every resize: wrapped sentences learn their
// width in the first pass and their height from it in the second.
class Settled final : public toolkit::Container {
 public:
  using toolkit::Container::Container;
  // In this page it is the band's purpose line that wraps: until its width is known, the border
  // layout cannot tell the band's height or what remains for the scroll area.
  void Resize(toolkit::Size to) override {
    toolkit::Container::Resize(to);
    Relayout();
  }
};

}  // namespace

PageScroll::PageScroll(Object content) : parts::KeyScroll(std::move(content)) {}

void PageScroll::Resize(toolkit::Size to) {
  parts::KeyScroll::Resize(to);
  // Wrapped sentences learn their width in the first pass and their height
  // from it in the second.
  Refit();
}

void PageScroll::Reveal(const toolkit::CanvasObject& object) {
  if (!Content()) return;
  // The content is not among its own children, so Within would miss it; it lies at the origin.
  std::optional<toolkit::Point> found =
      Content().get() == &object ? std::optional<toolkit::Point>(toolkit::Point{}) : Within(Content(), object);
  if (!found) return;
  const float margin = theme::StepOf("related");
  const float top = found->y, bottom = top + object.GetSize().height;
  const float view = GetSize().height;
  const toolkit::Point at = Offset();
  // An object above the view, or too tall for it with its margins, is aligned by its top; one
  // below moves the view just far enough. In a view of 400 at offset 0 with a margin of 12, a
  // button from 900 to 936 scrolls to 548. One already in view with its margins moves nothing.
  if (top - margin < at.y || bottom - top + 2 * margin > view) {
    ScrollToOffset({at.x, top - margin});
  } else if (bottom + margin > at.y + view) {
    ScrollToOffset({at.x, bottom + margin - view});
  }
}

void PageButton::FocusGained() {
  parts::Button::FocusGained();
  // The page is held weakly because its content holds this button, and a strong pointer would
  // close a ring that is never freed. With no page set, the button only takes the focus.
  if (auto p = page.lock()) p->Reveal(*this);
}

Page::Page(std::shared_ptr<Presenter> presenter) : presenter_(std::move(presenter)) {
  auto& p = *presenter_;

  // The actions capture the shared presenter, not this, so they still work once the Page itself is
  // gone.
  Save = parts::NewButton(p.SaveLabel(), [logic = presenter_] { logic->SaveReport(); });
  Save->ShowIcon("file-code");
  if (!p.CanSaveReport()) Save->Disable();
  Notices = parts::NewButton(p.NoticesLabel(), [logic = presenter_] { logic->SaveNotices(); });
  Notices->ShowIcon("shield-check");
  if (!p.CanSaveNotices()) Notices->Disable();

  auto band = paint::Band("below", "group", "major",
                          paint::Column("group", {Quiet(p.Purpose()), paint::Row("related", {Save, Notices})}));

  std::vector<Object> sections{BuildCard(p), Section(p.NoticesHeading(), "", Noticed(p))};
  // Without a kept store, Forget and ForgetLine stay null, so users of these members must check
  // them.
  if (p.Keeps()) {
    ForgetLine = paint::Paragraph(p.ForgetSentence());
    Forget = std::make_shared<PageButton>(p.ForgetLabel(), nullptr);
    Forget->ShowIcon("refresh-cw");
    // The button holds its action, so the action holds it weakly.
    Forget->OnTapped = [logic = presenter_, line = ForgetLine, button = std::weak_ptr<PageButton>(Forget)] {
      // Forgetting comes first, so that the sentence and CanForget are read from the state it
      // leaves.
      logic->Forget();
      line->SetText(logic->ForgetSentence());
      auto b = button.lock();
      if (b && !logic->CanForget()) b->Disable();
      // The new sentence is shorter: the page is laid out again, or the line
      // keeps the old one's height and its words stand lower.
      if (auto page = b ? b->page.lock() : nullptr) page->Refit();
    };
    if (!p.CanForget()) Forget->Disable();
    sections.push_back(Section(p.KeptHeading(), "",
                               paint::Column("related", {parts::Sentence(p.KeptWhat()), Form(p.KeptWhere()),
                                                         paint::Row("related", {Forget}), ForgetLine})));
  }
  for (const auto& s : {p.Data(), p.Embedded(), p.Components()}) {
    sections.push_back(Section(s.heading, s.count, List(s.body)));
  }

  Scroll = std::make_shared<PageScroll>(
      paint::Pad("section", "section", "major", "major", paint::Column("section", std::move(sections))));
  // Set only here because the button is part of the content and so exists before the scroll area
  // around it.
  if (Forget) Forget->page = Scroll;
  // The band is named twice: to the layout as the top edge, and among the children to be drawn.
  // The framed scroll area is named for no edge and takes the rest.
  content_ = std::make_shared<Settled>(toolkit::BorderLayout(band, nullptr, nullptr, nullptr),
                                      std::vector<Object>{band, Scroll->Framed()});
}

std::shared_ptr<Page> NewPage(std::shared_ptr<Presenter> presenter) {
  return std::make_shared<Page>(std::move(presenter));
}

// The Page is dropped on return and only its object tree handed out; callers who need the buttons
// or the scroll area use NewPage and keep the Page.
toolkit::Object Content(const i18n::Catalogue& text, const license::Report& report, const version::Set& versions,
                        bool software, Saver save, std::shared_ptr<Kept> kept, std::string renderer) {
  return NewPage(std::make_shared<Presenter>(text, report, versions, software, std::move(save), std::move(kept),
                                             std::move(renderer)))
      ->Content();
}

}  // namespace vesk::about
