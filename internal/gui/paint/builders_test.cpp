/*
 * Checks the paint builders in three ways: by the least size an object reports, by where its parts
 * land once laid out at a given size, and by the operations recorded when it is drawn. Objects
 * under test are mostly filled with Space rectangles of known size, so the expected numbers are
 * plain sums of those sizes and the theme's steps. Tests about colour, wording or order draw the
 * object and filter the recorded operations with Rects and Texts. Changing a spacing step, a type
 * size or a colour token therefore breaks expectations here.
 */
#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/hug.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/paint_test_util.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/theme/theme.h"

namespace vesk::paint {
namespace {

using Kind = toolkit::RecordingSurface::Kind;
using Op = toolkit::RecordingSurface::Op;
using toolkit::Size;

class Builders : public testing::WithApp {};

// Gaps and least sizes are transparent rectangles too, so a rectangle counts only if its fill
// shows, or if its edge has both some opacity and some width.
bool Visible(const Op& op) {
  return op.kind == Kind::Rect && (op.style.fill.a > 0 || (op.style.stroke.a > 0 && op.style.stroke_width > 0));
}
// Keeps the drawing order, so tests can index the result.
std::vector<Op> Rects(const std::vector<Op>& ops) {
  std::vector<Op> out;
  for (const auto& op : ops) {
    if (Visible(op)) out.push_back(op);
  }
  return out;
}
// Gives one entry for each text operation, in drawing order; a paragraph that wraps gives several.
std::vector<std::string> Texts(const std::vector<Op>& ops) {
  std::vector<std::string> out;
  for (const auto& op : ops) {
    if (op.kind == Kind::Text) out.push_back(op.text);
  }
  return out;
}

// The area gets its wanted height as long as the rest keeps its floor. At 500 the room is 500 - 91
// = 409, so the area takes its 300 and the rest gets 200. At 100 the room is only 9, so the area
// falls back to its own least 40 and leaves 60.
TEST_F(Builders, HugOverLetsTheAreaGrowButKeepsTheFloorUnderIt) {
  struct Case {
    float height;
    float area, rest;
  };
  // Floor 91, rest least 60, area least 40, wanted least 300.
  const Case cases[] = {
      {500, 300, 200},  // kept 91, room 409, tall 300
      {100, 40, 60},    // room 9: the area's own least height wins, the rest is squeezed under its floor
      {30, 30, 0},      // capped by the whole
      {391, 300, 91},   // just room for both
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    auto area = Space(50, 40), rest = Space(70, 60);
    // The second argument only supplies the wanted height of 300; the places checked below are
    // those of the area and the rest.
    auto hug = HugOver(area, Space(0, 300), 91, rest);
    Lay(hug, {200, c.height});
    EXPECT_EQ(area->GetSize(), (Size{200, c.area})) << c.height;
    EXPECT_EQ(rest->Position().y, c.area) << c.height;
    EXPECT_EQ(rest->GetSize(), (Size{200, c.rest})) << c.height;
  }
  auto hug = HugOver(Space(50, 40), Space(0, 300), 91, Space(70, 60));
  EXPECT_EQ(hug->MinSize(), (Size{70, 131}));  // the area's least height and the floor
  // A floor of 20 is below the rest's own least height of 60, so the larger counts: 40 + 60 = 100,
  // where the floor of 91 above gave 40 + 91 = 131.
  EXPECT_EQ(HugOver(Space(50, 40), Space(0, 300), 20, Space(70, 60))->MinSize(), (Size{70, 100}));
}

// Checks least sizes first, then real places, since a right total could still hide a gap or an
// inset on the wrong side.
TEST_F(Builders, ArrangementsPutExactlyTheirStepsBetweenObjects) {
  struct Case {
    std::string name;
    Object built;
    Size least;
  };
  // The sums leave the steps visible: "hairline" is 4, "tight" 8, "related" 12, "group" 16,
  // "section" 24 and "major" 32. The first case is 10 + 20 + 5 high plus two gaps of 16, so 67.
  // The four-sided pad uses a different step on each side, so swapping two of them would change
  // the result here or in the placing below.
  const Case cases[] = {
      {"column group", Column("group", {Space(10, 10), Space(20, 20), Space(5, 5)}), {20, 35 + 2 * 16}},
      {"row related", Row("related", {Space(10, 10), Space(20, 20)}), {30 + 12, 20}},
      {"unknown step is tight", Row("roomy", {Space(10, 10), Space(20, 20)}), {30 + 8, 20}},
      {"one object has no gap", Column("major", {Space(10, 10)}), {10, 10}},
      {"nothing", Column("major", {}), {0, 0}},
      {"pad top bottom left right", Pad("hairline", "major", "tight", "section", Space(10, 10)), {10 + 8 + 24, 10 + 4 + 32}},
      {"pad all", PadAll("group", Space(10, 10)), {42, 42}},
      {"pad left", PadLeft("section", Space(10, 10)), {34, 10}},
      {"at least", AtLeast(100, 34, Space(10, 50)), {100, 50}},
      {"gap", Gap("section"), {0, 24}},
      {"lead", Lead(Space(30, 10), Space(40, 20)), {70, 20}},
      {"trail", Trail(Space(40, 20), Space(30, 10)), {70, 20}},
      {"middle", Middle(Space(30, 10)), {30, 10}},
      {"on", On(Space(30, 10), Space(10, 30)), {30, 30}},
      {"hairline", Hairline("line.quiet"), {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built->MinSize(), c.least) << c.name;

  auto a = Space(10, 10), b = Space(20, 20);
  auto column = Column("group", {a, b});
  Lay(column, {300, 100});
  // The first object's 10 and the gap of 16 put the second at 26.
  EXPECT_EQ(b->Position().y, 26);
  EXPECT_EQ(b->GetSize().width, 300);  // full width
  auto inner = Space(10, 10);
  auto pad = Pad("hairline", "major", "tight", "section", inner);
  Lay(pad, {100, 100});
  EXPECT_EQ(inner->Position(), (toolkit::Point{8, 4}));
  // Left 8 and right 24 take 32 from the width; top 4 and bottom 32 take 36 from the height.
  EXPECT_EQ(inner->GetSize(), (Size{100 - 32, 100 - 36}));
  auto lead = Space(30, 10), rest = Space(40, 20);
  auto led = Lead(lead, rest);
  Lay(led, {200, 50});
  EXPECT_EQ(lead->GetSize(), (Size{30, 50}));
  // The rest starts right where the leading object ends, with no gap, and gets 200 - 30 = 170.
  EXPECT_EQ(rest->Position().x, 30);
  EXPECT_EQ(rest->GetSize().width, 170);
}

// A cell width of 0 becomes 1 while the height of 30 is kept. The second cell at x 1 shows that
// the raised width also sets the distance between cells.
TEST_F(Builders, GridRaisesACellSideBelowOneToOne) {
  auto a = Space(0, 0), b = Space(0, 0);
  auto grid = Grid({0, 30}, {a, b});
  Lay(grid, {100, 100});
  EXPECT_EQ(a->GetSize(), (Size{1, 30}));
  EXPECT_EQ(b->Position().x, 1);
}

TEST_F(Builders, ShapesTakeTheirTokensAndEdgesAreTwoWide) {
  const auto b = Bordered("bg.control", "border.control", 6);
  EXPECT_EQ(b->style.fill, Ink("bg.control"));
  EXPECT_EQ(b->style.stroke, Ink("border.control"));
  EXPECT_EQ(b->style.stroke_width, 2);
  EXPECT_EQ(b->style.radius, 6);
  const auto o = Outline("mark.focus", 4);
  // An outline has no fill of its own, so what lies under it shows through.
  EXPECT_EQ(o->style.fill.a, 0);
  EXPECT_EQ(o->style.stroke, Ink("mark.focus"));
  EXPECT_EQ(CardGround()->style.fill, Ink("bg.surface"));
  EXPECT_EQ(CardGround()->style.radius, 10);
  // A token the theme lacks falls back to the ink of "text.primary" instead of failing.
  EXPECT_EQ(Fill("no.token", 0)->style.fill, Ink("text.primary"));
  // A wash is the token's own colour at an alpha of 36.
  EXPECT_EQ(Wash("state.warning"), (toolkit::Color{0xe8, 0xa3, 0x3d, 36}));
  const auto s = PanelShadow();
  EXPECT_EQ(s.color, (toolkit::Color{0, 0, 0, 156}));
  EXPECT_EQ(s.blur, 26);
  EXPECT_EQ(s.spread, 2);
  EXPECT_EQ(s.offset, (toolkit::Point{0, 10}));
}

// The third case names neither a known rung nor a known token, and gets size 13 in "text.primary".
// The last has letters of more than one byte, and they must change along with the plain w, so a
// caption's capitals cannot be made byte by byte.
TEST_F(Builders, TextsTakeRungTokenAndStyle) {
  struct Case {
    std::shared_ptr<toolkit::Text> t;
    std::string words;
    float size;
    std::string token;
    bool bold, mono;
  };
  const Case cases[] = {
      {Text("a", "type.value", "text.accent"), "a", 16, "text.accent", false, false},
      {Strong("b", "type.section", "text.primary"), "b", 14, "text.primary", true, false},
      {Mono("c", "no.rung", "no.token"), "c", 13, "text.primary", false, true},
      {Caption("make data"), "MAKE DATA", 11, "text.caption", true, false},
      {Caption("\xc5\xbc\xc3\xb3\xc5\x82w"), "\xc5\xbb\xc3\x93\xc5\x81W", 11, "text.caption", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t->text, c.words);
    EXPECT_EQ(c.t->text_size, c.size) << c.words;
    EXPECT_EQ(c.t->color, Ink(c.token)) << c.words;
    EXPECT_EQ(c.t->style.bold, c.bold) << c.words;
    EXPECT_EQ(c.t->style.monospace, c.mono) << c.words;
  }
  // A line of body text is taller than its letter size of 13; layouts that need the height of a
  // line must not use the size instead.
  EXPECT_GT(BodyLine(), 13);
  EXPECT_EQ(BodyLine(), Text("Ag", "type.body", "text.primary")->MinSize().height);
}

// The same width of 160 makes the paragraph wrap into several text operations and the cut line end
// early in a single one.
TEST_F(Builders, ParagraphsAndCutLinesAreQuietBodyText) {
  auto p = Paragraph("A sentence long enough that it has to wrap over more than one line at this width.");
  auto ops = Draw(p, {160, 200});
  ASSERT_GT(Texts(ops).size(), 1u);  // wrapped
  // Each wrapped line is its own operation, so colour and size are checked on all of them and not
  // just on the first.
  for (const auto& op : ops) {
    if (op.kind != Kind::Text) continue;
    EXPECT_EQ(op.color, Ink("text.secondary"));
    EXPECT_EQ(op.size, 13);
  }
  auto cut = Cut("A sentence cut where it no longer fits the place it is given");
  ops = Draw(cut, {160, 30});
  const auto texts = Texts(ops);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].ends_with("\u2026")) << texts[0];
}

// A cell shows one line cut with an ellipsis, and writing to it leaves exactly one segment.
TEST_F(Builders, TableCellsTakeWordsAndOtherObjectsAreLeftAlone) {
  auto cell = TableCell();
  EXPECT_EQ(cell->GetTruncation(), toolkit::Truncation::Ellipsis);
  EXPECT_EQ(cell->GetWrapping(), toolkit::Wrapping::Off);
  SetTableCell(cell, "r1 c2");
  ASSERT_EQ(cell->Segments().size(), 1u);
  EXPECT_EQ(cell->Segments()[0].text, "r1 c2");
  EXPECT_EQ(cell->Segments()[0].style, toolkit::SegmentStyle{});
  auto label = std::make_shared<toolkit::Label>("kept");
  // An object of another kind is passed over without a change, so the label keeps its words.
  SetTableCell(label, "changed");
  EXPECT_EQ(label->Text(), "kept");
  auto ops = Draw(cell, {200, 30});
  ASSERT_EQ(Texts(ops), std::vector<std::string>{"r1 c2"});
  // The segment's style is the default one, so this checks that the default is drawn in the
  // primary ink.
  for (const auto& op : ops) {
    if (op.kind == Kind::Text) {
      EXPECT_EQ(op.color, Ink("text.primary"));
    }
  }
}

// The padding adds 16 to the words. An icon adds its 15 and a gap of 4, and that 4 must be absent
// when the icon name is empty.
TEST_F(Builders, PillWithoutAnIconHasNoGapBeforeItsWords) {
  const float words = Strong("3 rows", "type.label", "state.success")->MinSize().width;
  EXPECT_EQ(Pill("3 rows", "state.success", "")->MinSize().width, words + 16);
  EXPECT_EQ(Pill("3 rows", "state.success", "check")->MinSize().width, words + 16 + 15 + 4);
  const auto rects = Rects(Draw(Pill("3 rows", "state.success", "check"), {120, 24}));
  // The wash is the only rectangle that shows.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].style.fill, Wash("state.success"));
  EXPECT_EQ(rects[0].style.radius, 999);
}

// A band named "below" draws no visible rectangle, while "above" draws one square-cornered ground.
TEST_F(Builders, BandHasAGroundUnlessBelow) {
  EXPECT_TRUE(Rects(Draw(Band("below", "related", "major", Space(10, 10)), {300, 40})).empty());
  const auto rects = Rects(Draw(Band("above", "related", "major", Space(10, 10)), {300, 40}));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].style.fill, Ink("bg.surface"));
  EXPECT_EQ(rects[0].style.radius, 0);
  // The first step is for top and bottom, the second for the sides: 10 + 2 * 32 = 74 wide and 10 +
  // 2 * 12 = 34 high.
  EXPECT_EQ(Band("above", "related", "major", Space(10, 10))->MinSize(), (Size{74, 34}));
}

// The bodies are Space rectangles and draw no words, so the recorded texts are just the numbers
// and headings, in order. An empty list measures 0 by 0.
TEST_F(Builders, StepsAreNumberedFromOneInOrder) {
  auto steps = Steps("section", {{"Choose a file", Space(10, 10)}, {"Plan", Space(10, 10)}, {"Write", Space(10, 10)}});
  EXPECT_EQ(Texts(Draw(steps, {400, 300})),
            (std::vector<std::string>{"1", "Choose a file", "2", "Plan", "3", "Write"}));
  EXPECT_EQ(Steps("section", {})->MinSize(), (Size{0, 0}));
  const auto headings = StepHeadings({"a", "b"});
  ASSERT_EQ(headings.size(), 2u);
  // The second heading carries the number 2 although it is drawn by itself: the number comes from
  // its place in the list.
  EXPECT_EQ(Texts(Draw(headings[1], {200, 30})), (std::vector<std::string>{"2", "b"}));
}

TEST_F(Builders, StepMarkIsACircleAroundItsNumber) {
  auto mark = StepMark(12);
  EXPECT_GE(mark->MinSize().width, 22);
  EXPECT_GE(mark->MinSize().height, 22);
  // The row and Middle hold the mark at its least size; drawn straight into 200 by 40 it would be
  // given the whole place.
  auto ops = Draw(Row("tight", {Middle(mark)}), {200, 40});
  const auto rects = Rects(ops);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].style.fill, Ink("bg.current"));
  EXPECT_EQ(rects[0].rect.width, 22);
  EXPECT_EQ(rects[0].rect.height, 22);
  EXPECT_EQ(rects[0].style.radius, 999);
  for (const auto& op : ops) {
    if (op.kind != Kind::Text) continue;
    EXPECT_EQ(op.text, "12");
    const float w = Strong("12", "type.label", "text.accent")->MinSize().width;
    // The number is centred when the space left of it is half of what the 22 wide circle has over;
    // the tolerance absorbs float rounding.
    EXPECT_NEAR(op.rect.x - rects[0].rect.x, (22 - w) / 2, 0.01);
    EXPECT_EQ(op.color, Ink("text.accent"));
  }
}

// A control without a name must start at the same height as its named neighbour, so fields in a
// row line up.
TEST_F(Builders, FieldNamesAndUnnamedControlsLineUp) {
  auto named = Space(100, 34), unnamed = Space(100, 34);
  auto row = Row("group", {FieldLabel("Seed", named), Unlabelled(unnamed)});
  Lay(row, {400, 100});
  EXPECT_EQ(testing::Within(row, *named)->y, testing::Within(row, *unnamed)->y);
  // Without this, two controls both placed at the very top would pass the check above.
  EXPECT_GT(testing::Within(row, *named)->y, 4);
  auto ops = Draw(FieldLabel("Seed", Space(100, 34)), {200, 60});
  for (const auto& op : ops) {
    if (op.kind != Kind::Text) continue;
    EXPECT_EQ(op.size, 11);
    EXPECT_EQ(op.color, Ink("text.secondary"));
  }
}

// The place is 200 high and the words wrap, so an icon that was centred or stretched would miss
// the expected rectangle at the top.
TEST_F(Builders, MarkedKeepsTheIconLevelWithTheFirstLine) {
  auto words = Paragraph("A warning long enough to wrap over several lines at this narrow width.");
  auto marked = Marked("triangle-alert", "state.warning", words);
  auto ops = Draw(marked, {180, 200});
  int images = 0;
  for (const auto& op : ops) {
    if (op.kind != Kind::Image) continue;
    ++images;
    // The image's name carries its colour and size: e8a33d is the "state.warning" colour, and 15
    // the side.
    EXPECT_EQ(op.text, "triangle-alert-e8a33d-15.svg");
    EXPECT_EQ(op.rect, (toolkit::Rect{4, 4, 15, 15}));
  }
  EXPECT_EQ(images, 1);
  // An inset of 4, the icon's 15 and a gap of 8 put the words at 27.
  EXPECT_EQ(testing::Within(marked, *words)->x, 4 + 15 + 8);
}

// The mark comes again before each item, and is drawn ahead of that item's words.
TEST_F(Builders, PointsLeadEveryItemWithTheMark) {
  auto points = Points("\xe2\x80\xa2", {Text("one", "type.body", "text.primary"), Text("two", "type.body", "text.primary")});
  EXPECT_EQ(Texts(Draw(points, {300, 100})),
            (std::vector<std::string>{"\xe2\x80\xa2", "one", "\xe2\x80\xa2", "two"}));
}

}  // namespace
}  // namespace vesk::paint

namespace vesk::paint {
namespace {

// A heading and its buttons: side by side while both fit whole, the buttons
// under the heading at the right where they do not, so the two never touch;
// the least height follows the width the heading was last given. The words,
// centred on the line, stand at the same height in both places, so a
// neighbouring heading centred on a button's height stays level with them.
TEST_F(Builders, AHeadingsActionsGoUnderItWhereTheyDoNotFit) {
  auto words = Strong("Your recipe", "type.section", "text.primary");
  // A transparent stand for the buttons, 240 by 34, keeps the sums free of real button widths.
  auto actions = AtLeast(240, 34, Clear());
  auto heading = TrailOrUnder("tight", Middle(words), actions);
  const float gap = theme::StepOf("tight");
  // This is the narrowest width that still holds both on one line, so the cases test it exactly
  // and again at one less.
  const float both = words->MinSize().width + gap + 240;
  const float line = std::max(words->MinSize().height, 34.f);
  const float level = (34 - words->MinSize().height) / 2;
  struct Case {
    float width;
    bool beside;
  };
  for (const Case& c : std::vector<Case>{{both + 50, true}, {both, true}, {both - 1, false}, {250, false}}) {
    // Twice on purpose: the first call takes its height from the previous width and only then
    // records the new one. Going from the exact fit to one less, it still asks for the one-line
    // height; the second call gets the two-line height.
    heading->Resize({c.width, heading->MinSize().height});
    heading->Resize({c.width, heading->MinSize().height});
    const auto at = testing::Within(heading, *words);
    ASSERT_TRUE(at) << c.width;
    EXPECT_NEAR(at->y, level, 0.01) << c.width << ": the words moved up or down";
    if (c.beside) {
      EXPECT_EQ(actions->Position().y, 0) << c.width;
      EXPECT_LE(at->x + words->MinSize().width + gap, actions->Position().x + 0.01f) << c.width;
      EXPECT_EQ(heading->MinSize().height, 34) << c.width;
    } else {
      EXPECT_GE(actions->Position().y, line + gap - 0.01f) << c.width;
      // The buttons end at the right edge of the place, or at 240 if the place were narrower than
      // they are.
      EXPECT_NEAR(actions->Position().x + 240, std::max(c.width, 240.f), 0.01) << c.width;
      EXPECT_NEAR(heading->MinSize().height, line + gap + 34, 0.01) << c.width;
    }
  }
}

}  // namespace
}  // namespace vesk::paint
