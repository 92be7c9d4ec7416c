/*
 * Draws the faces onto a recording surface and compares the recorded operations with the colours,
 * insets, radii and icons expected for each state. The state tables go through one checker,
 * Faces::Check, which turns theme tokens into colours with Ink, so a row names tokens and not
 * colour values. Further tests cover least sizes, the panel's shadow and the cutting of text to a
 * width. The last one puts a face in a live widget and counts faces built, to show that redrawing
 * a still window builds none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/check.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/option.h"
#include "internal/gui/paint/paint_test_util.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/text/text.h"

namespace vesk::paint {
namespace {

using Kind = toolkit::RecordingSurface::Kind;
using Op = toolkit::RecordingSurface::Op;

// A drawn shape by its tokens: fill and edge ("" for none), how far it sits
// inside its cell, its corner radius, and for a square cell centred in the
// face (the check box) the cell's side.
struct Shape {
  std::string fill;
  std::string edge;
  // The defaults suit an edged control, so a row can give just its two tokens. Rows for a fill
  // without an edge spell out an inset of 0, because such a fill reaches the cell's border.
  float inset = 1;
  float radius = 6;
  // Left at 0, the shape is checked by its left and top insets alone; above 0, its width and
  // height are checked in place of the top.
  float side = 0;
};

// What a face in one state must draw: its shapes from the bottom up, the ink
// of its words, and its icons by resource name.
struct Drawn {
  std::vector<Shape> shapes;
  // Empty skips the check of the ink. Field grounds have no words, and an option has words in more
  // than one ink, which a single token can't describe.
  std::string ink;
  // Compared in the order they are drawn. An empty list means that no icon may appear.
  std::vector<std::string> icons;
};

struct Row {
  std::string state;
  // Built while the table is being written, so the faces of a whole table exist before the first
  // one is drawn.
  toolkit::Object face;
  Drawn want;
};

class Faces : public testing::WithApp {
 protected:
  void Check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      // The cell is larger than the check box, and the fixed size lets insets be compared as plain
      // coordinates from 0.
      const auto ops = Draw(row.face, {240, 40});
      std::vector<Op> shapes;
      std::vector<std::string> icons;
      for (const auto& op : ops) {
        // Rectangles with neither a visible fill nor a visible stroke are dropped, so an empty
        // list of shapes claims that nothing can be seen behind the words, not that no rectangle
        // was recorded.
        if (op.kind == Kind::Rect && (op.style.fill.a > 0 || op.style.stroke.a > 0)) shapes.push_back(op);
        if (op.kind == Kind::Image) icons.push_back(op.text);
        // Empty text is left out, since its colour can't be seen. Where an ink is given, each
        // remaining piece of text must have it.
        if (op.kind == Kind::Text && !op.text.empty() && !row.want.ink.empty()) {
          EXPECT_EQ(op.color, Ink(row.want.ink)) << row.state << ": ink";
        }
      }
      EXPECT_EQ(icons, row.want.icons) << row.state;
      // The loop below indexes the wanted shapes by the drawn ones, so the counts must agree
      // first. A failure here leaves Check, and the rows after this one aren't looked at.
      ASSERT_EQ(shapes.size(), row.want.shapes.size()) << row.state;
      for (size_t i = 0; i < shapes.size(); ++i) {
        const auto& got = shapes[i];
        const auto& want = row.want.shapes[i];
        // An absent fill must be exactly this colour; one that merely has no alpha would differ if
        // its other channels weren't 0.
        const toolkit::Color none{0, 0, 0, 0};
        EXPECT_EQ(got.style.fill, want.fill.empty() ? none : Ink(want.fill)) << row.state << ": fill";
        if (want.edge.empty()) {
          // Either a transparent stroke or a stroke of no width counts as no edge.
          EXPECT_TRUE(got.style.stroke.a == 0 || got.style.stroke_width == 0) << row.state << ": no edge";
        } else {
          EXPECT_EQ(got.style.stroke, Ink(want.edge)) << row.state << ": edge";
          EXPECT_EQ(got.style.stroke_width, 2) << row.state;
        }
        EXPECT_EQ(got.rect.x, want.inset) << row.state << ": inset";
        if (want.side > 0) {
          // A box of side 18 is 16 wide when inset by 1 for its edge, and the full 18 when inset
          // by 0. Its top isn't compared, because it depends on the height of the face it is
          // centred in.
          EXPECT_EQ(got.rect.width, want.side - 2 * want.inset) << row.state << ": side";
          EXPECT_EQ(got.rect.height, want.side - 2 * want.inset) << row.state << ": side";
        } else {
          EXPECT_EQ(got.rect.y, want.inset) << row.state << ": inset";
        }
        EXPECT_EQ(got.style.radius, want.radius) << row.state << ": radius";
      }
    }
  }
};

// Starts from a labelled button, so that there are words whose ink can be checked, and lets the
// caller change only the flags its row is about.
ButtonLook Button(std::function<void(ButtonLook&)> set) {
  ButtonLook l{.Label = "Generate"};
  set(l);
  return l;
}

// The rows fix which flag wins. Disabled beats hover, focus, plain and current; filled beats plain
// and current; pressed beats hovered. Focus changes the edge and leaves the fill to the other
// flags, so a focused and hovered button has both marks. A filled button has no edge until
// focused, and then its inset goes from 0 to 1.
TEST_F(Faces, ButtonTokensPerState) {
  auto b = [](std::function<void(ButtonLook&)> set) { return ButtonFace(Button(std::move(set))); };
  // An icon's resource name carries its colour and size, so a change of ink is a change of
  // resource: play is play-ffffff-15.svg on a fill and play-acb4bd-15.svg when disabled.
  Check({
      {"outlined at rest", b([](auto&) {}), {{{"", "border.control"}}, "text.primary", {}}},
      {"outlined hovered", b([](auto& l) { l.Hovered = true; }), {{{"bg.hover", "border.control"}}, "text.primary", {}}},
      {"outlined hovered and pressed", b([](auto& l) { l.Hovered = l.Pressed = true; }),
       {{{"bg.pressed", "border.pressed"}}, "text.primary", {}}},
      {"outlined focused", b([](auto& l) { l.Focused = true; }), {{{"", "mark.focus"}}, "text.primary", {}}},
      {"outlined focused and hovered", b([](auto& l) { l.Focused = l.Hovered = true; }),
       {{{"bg.hover", "mark.focus"}}, "text.primary", {}}},
      {"outlined disabled holding the keyboard", b([](auto& l) { l.Disabled = l.Focused = l.Hovered = true; }),
       {{}, "text.secondary", {}}},
      {"outlined with icon", b([](auto& l) { l.Icon = "copy"; }),
       {{{"", "border.control"}}, "text.primary", {"copy-72abff-15.svg"}}},
      {"filled at rest", b([](auto& l) { l.Filled = true; }), {{{"fill.primary", "", 0}}, "text.on-fill", {}}},
      {"filled hovered", b([](auto& l) { l.Filled = l.Hovered = true; }), {{{"fill.hover", "", 0}}, "text.on-fill", {}}},
      {"filled pressed", b([](auto& l) { l.Filled = l.Pressed = l.Hovered = true; }),
       {{{"fill.pressed", "", 0}}, "text.on-fill", {}}},
      {"filled focused", b([](auto& l) { l.Filled = l.Focused = true; }),
       {{{"fill.primary", "mark.focus"}}, "text.on-fill", {}}},
      {"filled with icon", b([](auto& l) { l.Filled = true; l.Icon = "play"; }),
       {{{"fill.primary", "", 0}}, "text.on-fill", {"play-ffffff-15.svg"}}},
      {"filled ignores plain and current", b([](auto& l) { l.Filled = l.Plain = l.Current = true; }),
       {{{"fill.primary", "", 0}}, "text.on-fill", {}}},
      {"filled disabled keeps a control fill", b([](auto& l) { l.Filled = l.Disabled = l.Focused = true; l.Icon = "play"; }),
       {{{"bg.control", "", 0}}, "text.secondary", {"play-acb4bd-15.svg"}}},
      {"plain at rest", b([](auto& l) { l.Plain = true; }), {{}, "text.primary", {}}},
      {"plain hovered", b([](auto& l) { l.Plain = l.Hovered = true; }), {{{"bg.hover", "", 0}}, "text.primary", {}}},
      {"plain pressed", b([](auto& l) { l.Plain = l.Pressed = true; }), {{{"bg.pressed", "", 0}}, "text.primary", {}}},
      {"plain focused", b([](auto& l) { l.Plain = l.Focused = true; }), {{{"", "mark.focus"}}, "text.primary", {}}},
      {"plain current", b([](auto& l) { l.Plain = l.Current = true; }), {{{"bg.current", "", 0}}, "text.primary", {}}},
      {"plain current hovered", b([](auto& l) { l.Plain = l.Current = l.Hovered = true; }),
       {{{"bg.current-hover", "", 0}}, "text.primary", {}}},
      {"plain current pressed", b([](auto& l) { l.Plain = l.Current = l.Pressed = true; }),
       {{{"bg.current-pressed", "", 0}}, "text.primary", {}}},
      {"plain current focused", b([](auto& l) { l.Plain = l.Current = l.Focused = true; }),
       {{{"bg.current", "mark.focus"}}, "text.primary", {}}},
      {"plain leading icon", b([](auto& l) { l.Plain = l.Leading = true; l.Icon = "zap"; }),
       {{}, "text.primary", {"zap-72abff-15.svg"}}},
      {"current only changes a plain button", b([](auto& l) { l.Current = true; }),
       {{{"", "border.control"}}, "text.primary", {}}},
      {"disabled ignores plain and current", b([](auto& l) { l.Plain = l.Current = l.Disabled = true; }),
       {{}, "text.secondary", {}}},
  });
}

// Only the box takes the state's fill and edge; the words stay in the primary ink unless the check
// is disabled. A tick trades the edge for a fill, and focus brings an edge back. When disabled the
// fill goes, so the tick turns from white to grey to stay visible on the bare ground.
TEST_F(Faces, CheckTokensPerState) {
  auto c = [](std::function<void(CheckLook&)> set) {
    CheckLook l{.Label = "Overwrite"};
    set(l);
    return CheckFace(l);
  };
  // The numbers after the tokens are inset, radius and side, so {1, 4, 18} is a rectangle 16
  // square with corners of 4.
  Check({
      {"at rest", c([](auto&) {}), {{{"bg.control", "border.control", 1, 4, 18}}, "text.primary", {}}},
      {"hovered", c([](auto& l) { l.Hovered = true; }), {{{"bg.hover", "border.control", 1, 4, 18}}, "text.primary", {}}},
      {"pressed", c([](auto& l) { l.Pressed = l.Hovered = true; }),
       {{{"bg.pressed", "border.pressed", 1, 4, 18}}, "text.primary", {}}},
      {"focused", c([](auto& l) { l.Focused = true; }), {{{"bg.control", "mark.focus", 1, 4, 18}}, "text.primary", {}}},
      {"ticked", c([](auto& l) { l.Checked = true; }),
       {{{"fill.primary", "", 0, 4, 18}}, "text.primary", {"check-ffffff-12.svg"}}},
      {"ticked hovered", c([](auto& l) { l.Checked = l.Hovered = true; }),
       {{{"fill.hover", "", 0, 4, 18}}, "text.primary", {"check-ffffff-12.svg"}}},
      {"ticked pressed", c([](auto& l) { l.Checked = l.Pressed = true; }),
       {{{"fill.pressed", "", 0, 4, 18}}, "text.primary", {"check-ffffff-12.svg"}}},
      {"ticked focused", c([](auto& l) { l.Checked = l.Focused = true; }),
       {{{"fill.primary", "mark.focus", 1, 4, 18}}, "text.primary", {"check-ffffff-12.svg"}}},
      {"disabled", c([](auto& l) { l.Disabled = l.Focused = true; }), {{{"", "line.quiet", 1, 4, 18}}, "text.secondary", {}}},
      {"ticked and disabled keeps its mark", c([](auto& l) { l.Checked = l.Disabled = true; }),
       {{{"", "line.quiet", 1, 4, 18}}, "text.secondary", {"check-acb4bd-12.svg"}}},
  });
}

// An unchosen value changes the ink and nothing else. A disabled chooser keeps its resting fill
// but loses the edge, even with focus and hover set.
TEST_F(Faces, ChooserTokensPerState) {
  auto c = [](std::function<void(ChooserLook&)> set) {
    ChooserLook l{.Value = "en_US"};
    set(l);
    return ChooserFace(l);
  };
  // One resource serves the whole table: the arrow keeps its colour when the words change ink,
  // also when disabled.
  const std::vector<std::string> arrow{"chevron-down-acb4bd-15.svg"};
  Check({
      {"at rest", c([](auto&) {}), {{{"bg.control", "border.control"}}, "text.primary", arrow}},
      {"unchosen", c([](auto& l) { l.Unchosen = true; }), {{{"bg.control", "border.control"}}, "text.secondary", arrow}},
      {"hovered", c([](auto& l) { l.Hovered = true; }), {{{"bg.hover", "border.control"}}, "text.primary", arrow}},
      {"pressed", c([](auto& l) { l.Pressed = l.Hovered = true; }),
       {{{"bg.pressed", "border.pressed"}}, "text.primary", arrow}},
      {"focused", c([](auto& l) { l.Focused = true; }), {{{"bg.control", "mark.focus"}}, "text.primary", arrow}},
      {"disabled", c([](auto& l) { l.Disabled = l.Focused = l.Hovered = true; }),
       {{{"bg.control", "", 0}}, "text.secondary", arrow}},
  });
}

// Refusal and focus both want the edge, so together they draw two shapes: the danger edge outside,
// and a focus edge without a fill at inset 3 and radius 4 within it. Disabled drops both marks and
// the edge.
TEST_F(Faces, FieldGroundTokensPerState) {
  Check({
      {"at rest", FieldGround({}), {{{"bg.control", "border.control"}}, "", {}}},
      {"hovered", FieldGround({.Hovered = true}), {{{"bg.hover", "border.control"}}, "", {}}},
      {"focused", FieldGround({.Focused = true}), {{{"bg.control", "mark.focus"}}, "", {}}},
      {"invalid", FieldGround({.Invalid = true}), {{{"bg.control", "state.danger"}}, "", {}}},
      {"invalid and focused shows both", FieldGround({.Focused = true, .Invalid = true}),
       {{{"bg.control", "state.danger"}, {"", "mark.focus", 3, 4}}, "", {}}},
      {"invalid, hovered", FieldGround({.Hovered = true, .Invalid = true}), {{{"bg.hover", "state.danger"}}, "", {}}},
      {"disabled shows neither", FieldGround({.Focused = true, .Hovered = true, .Disabled = true, .Invalid = true}),
       {{{"bg.control", "", 0}}, "", {}}},
  });
  // The last argument sets the least width. Unlike a field ground, this face is expected to start
  // at its cell's very edge, with an inset of 0.
  const auto face = FieldFace("42", "type.value", 120);
  EXPECT_EQ(face->MinSize().width, 120);
  Check({{"field face", face, {{{"bg.control", "border.control", 0}}, "text.primary", {}}}});
}

// The pointer and the keyboard's current row look the same, so each has a row here, alone and with
// chosen. Chosen adds the tick and a fill of its own, which turns to the hover shade when either
// of the others is set.
TEST_F(Faces, OptionTokensPerState) {
  auto o = [](std::function<void(OptionLook&)> set) {
    OptionLook l{.Name = "pesel", .Detail = "PESEL number"};
    set(l);
    return OptionFace(l);
  };
  const std::vector<std::string> tick{"check-72abff-15.svg"};
  Check({
      {"at rest", o([](auto&) {}), {{}, "", {}}},
      {"hovered", o([](auto& l) { l.Hovered = true; }), {{{"bg.hover", "", 0}}, "", {}}},
      {"current", o([](auto& l) { l.Current = true; }), {{{"bg.hover", "", 0}}, "", {}}},
      {"chosen", o([](auto& l) { l.Chosen = true; }), {{{"bg.current", "", 0}}, "", tick}},
      {"chosen and current", o([](auto& l) { l.Chosen = l.Current = true; }), {{{"bg.current-hover", "", 0}}, "", tick}},
      {"chosen and hovered", o([](auto& l) { l.Chosen = l.Hovered = true; }), {{{"bg.current-hover", "", 0}}, "", tick}},
  });
}

TEST_F(Faces, WordsOfOptionsTakeTheirInks) {
  auto ops = Draw(OptionFace({.Name = "pesel", .Detail = "PESEL number", .Note = "PL", .Chosen = true}), {300, 40});
  // Keyed by the words, so the test doesn't depend on the order in which name, detail and note are
  // drawn.
  std::map<std::string, toolkit::Color> inks;
  std::map<std::string, float> sizes;
  for (const auto& op : ops) {
    if (op.kind != Kind::Text) continue;
    inks[op.text] = op.color;
    sizes[op.text] = op.size;
  }
  EXPECT_EQ(inks["pesel"], Ink("text.accent"));
  EXPECT_EQ(inks["PESEL number"], Ink("text.secondary"));
  EXPECT_EQ(inks["PL"], Ink("text.secondary"));
  EXPECT_EQ(sizes["PL"], 11);
  // Without chosen, the same name goes back from the accent to the primary ink.
  ops = Draw(OptionFace({.Name = "pesel"}), {300, 40});
  for (const auto& op : ops) {
    if (op.kind == Kind::Text && op.text == "pesel") {
      EXPECT_EQ(op.color, Ink("text.primary"));
    }
  }
}

TEST_F(Faces, MeasuresOfTheFaces) {
  EXPECT_EQ(ButtonFace({.Label = "Go"})->MinSize().height, StandingHeight);
  EXPECT_EQ(ButtonFace({.Label = "Go", .Width = 200})->MinSize().width, 200);
  EXPECT_EQ(ChooserFace({.Value = "csv"})->MinSize().height, StandingHeight);
  // A label's button: "group" at each side; leading: "related".
  const float words = toolkit::MeasureText("Generate", 13, {}).width;
  // The 32 is 16 at each side. A leading button has 12 at each side, hence 24, and an icon adds
  // its own 15 and a gap of 8.
  EXPECT_EQ(ButtonFace({.Label = "Generate"})->MinSize().width, words + 32);
  EXPECT_EQ(ButtonFace({.Label = "Generate", .Leading = true})->MinSize().width, words + 24);
  EXPECT_EQ(ButtonFace({.Label = "Generate", .Icon = "play"})->MinSize().width, words + 32 + 15 + 8);

  // With no labels there is nothing to make room for, so the width is 0.
  EXPECT_EQ(CheckWidth({}), 0);
  const float check = CheckWidth({"csv", "A much longer label", "json"});
  // The widest label decides, wherever it stands in the list, and the result is rounded up so that
  // the label isn't short of a fraction.
  EXPECT_EQ(check, std::ceil(CheckFace({.Label = "A much longer label"})->MinSize().width));
  EXPECT_EQ(check, std::floor(check));
  // The box takes 18 and the gap before the label 8.
  EXPECT_EQ(check, std::ceil(18 + 8 + toolkit::MeasureText("A much longer label", 13, {}).width));

  const float field = FieldWidth("00-000");
  // Equal to its own floor means a whole number.
  EXPECT_EQ(field, std::floor(field));
  // The sample is measured in the monospace font, with 12 at each side.
  EXPECT_EQ(field, std::ceil(toolkit::MeasureText("00-000", 13, {.monospace = true}).width + 24));

  EXPECT_EQ(ChooserWidth({"csv", "postgresql", "sql"}), ChooserFace({.Value = "postgresql"})->MinSize().width);
  // An empty list gives the width of a chooser with an empty value, not 0 as CheckWidth does,
  // since the arrow and padding remain.
  EXPECT_EQ(ChooserWidth({}), ChooserFace({})->MinSize().width);
  EXPECT_EQ(ChooserWidth({"postgresql"}),
            toolkit::MeasureText("postgresql", 13, {}).width + 12 + 8 + 8 + 15 + 4);  // not rounded

  EXPECT_EQ(OptionNameWidth({}), 0);
  EXPECT_EQ(OptionNameWidth({"a", "first_name", "iban"}), toolkit::MeasureText("first_name", 13, {}).width);
  const OptionLook look{.Name = "iban", .Detail = "IBAN", .NameWidth = 90};
  // The name takes its column of 90, whatever its own width. With the gaps and the tick's 15 that
  // makes 141 before the detail. The tick's room counts although this option isn't chosen, so
  // choosing it needn't move anything.
  EXPECT_EQ(OptionWidth(look), 12 + 90 + 12 + toolkit::MeasureText("IBAN", 13, {}).width + 15 + 12);
  EXPECT_EQ(OptionFace(look)->MinSize().height, OptionHeight);
  EXPECT_LT(OptionFace({.Name = "iban", .Compact = true})->MinSize().height, OptionHeight);
  EXPECT_EQ(OptionInset(), 12);
  // The heading is given in small letters but measured in bold capitals at size 11.
  EXPECT_EQ(OptionHeading("people")->MinSize(),
            (toolkit::Size{12 + toolkit::MeasureText("PEOPLE", 11, {.bold = true}).width + 4,
                           16 + toolkit::MeasureText("PEOPLE", 11, {.bold = true}).height + 4}));
}

TEST_F(Faces, PanelGroundFloatsOnItsShadow) {
  const auto ops = Draw(PanelGround(), {300, 200});
  // Guards the two indexed reads below. The shadow has to be the first operation, since anything
  // drawn earlier would lie under it.
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, Kind::Shadow);
  EXPECT_EQ(ops[0].color, (toolkit::Color{0, 0, 0, 156}));
  EXPECT_EQ(ops[1].style.fill, Ink("bg.surface"));
  EXPECT_EQ(ops[1].style.stroke, Ink("line.quiet"));
  EXPECT_EQ(ops[1].style.radius, 10);
}

// Measures in the regular font, at the size of body text unless told otherwise.
float Width(std::string_view s, float size = 13) { return toolkit::MeasureText(s, size, {}).width; }

TEST_F(Faces, CutToWidthKeepsWholeCharactersAndCountsTheEllipsis) {
  const float ellipsis = Width("\u2026");
  const std::string polish = "Żółta żółw żąda ćmy";
  struct Case {
    std::string words, rung;
    float width;
    std::string want;
  };
  // The widths are measured, not written as numbers, so the cases sit right on the boundary in
  // whatever font is loaded. At the width of "Wi…" the cut keeps two letters; 0.01 less and it
  // keeps one. The last case gives that body-size width to the smaller label rung, where the whole
  // word fits.
  const Case cases[] = {
      {"fits", "type.body", Width("fits"), "fits"},          // exactly fits: unchanged, no ellipsis
      {"abc", "type.body", ellipsis - 0.01f, ""},             // not even the ellipsis
      {"abc", "type.body", ellipsis, "\u2026"},
      {"", "type.body", 0, ""},
      {"Wide", "type.title", Width("Wi\u2026", 21), "Wi\u2026"},
      {"Wide", "type.title", Width("Wi\u2026", 21) - 0.01f, "W\u2026"},
      {"Wide", "no.rung", Width("Wi\u2026"), "Wi\u2026"},  // an unknown rung measures as body text
      {"Wide", "type.label", Width("Wi\u2026"), "Wide"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutToWidth(c.words, c.rung, c.width), c.want) << c.words << " in " << c.width;

  // At every width the cut is a prefix of whole characters and "…", never
  // wider than the width, and one character more would not fit.
  for (const std::string& words : {polish, std::string("generate --seed 42 --out ./data"), std::string("ab\xff" "cd")}) {
    // The samples mix two-byte letters, plain ASCII and a byte that isn't valid UTF-8. The last
    // literal is split after \xff because the c and d following it would otherwise be read as part
    // of the hex escape.
    const float whole = Width(words);
    // The range runs past the full width, so that the uncut result is reached as well as the cuts.
    for (float w = 0; w <= whole + 1; w += 0.75f) {
      const std::string got = CutToWidth(words, "type.body", w);
      if (got == words) {
        EXPECT_LE(whole, w);
        continue;
      }
      // Nothing at all may come back only when the ellipsis alone is too wide.
      if (got.empty()) {
        EXPECT_GT(ellipsis, w);
        continue;
      }
      ASSERT_TRUE(got.ends_with("\u2026")) << got;
      // The ellipsis is three bytes in UTF-8.
      const std::string kept = got.substr(0, got.size() - 3);
      ASSERT_EQ(words.compare(0, kept.size(), kept), 0) << got;
      // Counting the kept characters and turning the count back into bytes must give the same
      // length. Half of a two-byte letter, counted as one character, would come back a byte
      // longer.
      EXPECT_EQ(text::PrefixBytes(words, text::CountRunes(kept)), kept.size()) << "a character was split: " << got;
      EXPECT_LE(Width(got), w) << got;
      // The next longer candidate, ellipsis included, has to be too wide; this catches a cut that
      // is valid but shorter than it need be.
      const std::string more = words.substr(0, text::PrefixBytes(words, text::CountRunes(kept) + 1)) + "\u2026";
      EXPECT_GT(Width(more), w) << got << " could keep one more";
    }
  }
}

// A control as the window's controls are made: its face is built from its
// look when it is refreshed, and only then.
class Faced : public toolkit::Widget, public toolkit::Hoverable {
 public:
  ButtonLook look{.Label = "Copy", .Icon = "copy"};
  void MouseIn(const toolkit::MouseEvent&) override {
    // The flag is set before Refresh, because the renderer reads the look while it rebuilds the
    // face.
    look.Hovered = true;
    Refresh();
  }
  void MouseMoved(const toolkit::MouseEvent&) override {}
  void MouseOut() override {
    look.Hovered = false;
    Refresh();
  }
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override {
    struct R : toolkit::WidgetRenderer {
      // The first face is built here, so creating the renderer counts once in FacesBuilt.
      explicit R(Faced& w) : w(w), face(ButtonFace(w.look)) {}
      void Layout(toolkit::Size size) override {
        face->Move({0, 0});
        face->Resize(size);
      }
      toolkit::Size MinSize() const override { return face->MinSize(); }
      void Refresh() override {
        face = ButtonFace(w.look);
        // The new face has no place or size of its own yet, so it is laid out at once in the
        // widget's present size.
        Layout(w.GetSize());
      }
      // The list is made from the current face at each call; a list kept from before a Refresh
      // would still hold the old one.
      std::vector<toolkit::Object> Objects() const override { return {face}; }
      // A plain reference, so the renderer mustn't be used after its widget is gone.
      Faced& w;
      toolkit::Object face;
    };
    return std::make_unique<R>(*this);
  }
};

TEST_F(Faces, AStillWindowBuildsNoFaceAndDrawsOneIconResource) {
  auto button = std::make_shared<Faced>();
  // The spacer takes the spare width and leaves the button at the left, centred in the height of
  // 200. That is why the pointer at {20, 100} further down lands on it.
  h.window->SetContent(Middle(toolkit::NewHBox({button, Spacer()})));
  h.window->Resize({400, 200});
  toolkit::RecordingSurface first;
  // Drawn once before counting, so that faces built while the window is set up aren't charged to
  // the still frames.
  ASSERT_TRUE(h.window->Draw(first));
  const auto before = FacesBuilt();
  std::set<std::string> images;
  for (int frame = 0; frame < 100; ++frame) {
    // Moves the clock by 1.6 seconds over the whole loop, which gives anything timed a chance to
    // run and rebuild a face.
    h.driver->Advance(std::chrono::milliseconds(16));
    toolkit::RecordingSurface s;
    ASSERT_TRUE(h.window->Draw(s));
    for (const auto& op : s.ops) {
      if (op.kind == Kind::Image) images.insert(op.text);
    }
  }
  EXPECT_EQ(FacesBuilt(), before);
  // Every frame asks for the same resource, which the painter's cache keeps by name.
  EXPECT_EQ(images, std::set<std::string>{"copy-72abff-15.svg"});
  // A change of state builds the face once.
  h.window->GetCanvas().PointerMove({20, 100});
  EXPECT_TRUE(button->look.Hovered);
  // Exactly one more: MouseIn refreshes once, and Refresh builds a single face.
  EXPECT_EQ(FacesBuilt(), before + 1);
}

}  // namespace
}  // namespace vesk::paint
