// The faces sheet: every control face in every state, the option rows and
// their panel, and text cut to a width, drawn through the GL painter under
// Xvfb with the window's theme and compared with the reference a person has
// looked at (testdata/faces.png; VESK_FACES_SHEET_WRITE names a file to
// write this run's picture to).
#include <gtest/gtest.h>

#include <functional>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/check.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/option.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::paint {
namespace {

using toolkit::Object;

constexpr float Width = 1000;
constexpr float Height = 960;
// Five states at 156 after the margin of 24 and the 150 of names put the last column at 798. A
// face is 12 narrower than its column, so that one ends at 942, inside the sheet's 1000.
constexpr float Cell = 156;  // a state's column
constexpr float Names = 150;  // the column of variant names

struct State {
  const char* name;
  bool hovered, pressed, focused, disabled;
};
// The pressed state is hovered too, as it is under a real pointer. The disabled state also holds
// the focus, so the picture shows what a face does with a focus mark when both are set.
constexpr State kStates[] = {
    {"rest", false, false, false, false},    {"pointer", true, false, false, false},
    {"pressed", true, true, false, false},   {"focus", false, false, true, false},
    {"disabled", false, false, true, true},
};

struct Sheet : picture::Sheet {
  // The top of the next row. Heading, StateNames and Faces place at y and then move it down, so
  // the order of the calls is the order on the page.
  float y = 16;
  void Heading(const std::string& words) {
    Place(Caption(words), {24, y, 400, 16});
    y += 22;
  }
  void StateNames() {
    for (size_t i = 0; i < std::size(kStates); ++i) {
      Place(Text(kStates[i].name, "type.label", "text.secondary"), {24 + Names + Cell * i, y, Cell, 14});
    }
    y += 18;
  }
  // One row: a variant's name, then its face in every state.
  void Faces(const std::string& variant, float height, const std::function<Object(const State&)>& face) {
    // The name's box has the row's full height, the same as the faces beside it.
    Place(Text(variant, "type.body", "text.primary"), {24, y, Names, height});
    for (size_t i = 0; i < std::size(kStates); ++i) {
      Place(face(kStates[i]), {24 + Names + Cell * i, y, Cell - 12, height});
    }
    y += height + 8;
  }
};

Object AllFaces() {
  Sheet s;
  s.Heading("Buttons");
  s.StateNames();
  struct Variant {
    const char* name;
    ButtonLook look;
  };
  const Variant buttons[] = {
      {"outlined", {.Label = "Open recipe"}},
      {"with icon", {.Label = "Copy", .Icon = "copy"}},
      {"filled", {.Label = "Generate", .Icon = "play", .Filled = true}},
      {"plain", {.Label = "Recipe", .Icon = "file-code", .Leading = true, .Plain = true}},
      {"plain, current", {.Label = "Recipe", .Icon = "file-code", .Leading = true, .Plain = true, .Current = true}},
  };
  for (const auto& v : buttons) {
    // The look is copied for each state, so that a flag set for one column doesn't carry over into
    // the next.
    s.Faces(v.name, 34, [&](const State& st) {
      ButtonLook l = v.look;
      l.Hovered = st.hovered;
      l.Pressed = st.pressed;
      l.Focused = st.focused;
      l.Disabled = st.disabled;
      return ButtonFace(l);
    });
  }

  s.y += 8;
  s.Heading("Checks");
  for (bool ticked : {false, true}) {
    s.Faces(ticked ? "ticked" : "not ticked", 24, [&](const State& st) {
      // These values go by position: label, tick, focus, disabled, hover, press. Moving a field in
      // CheckLook would change what a column shows, and bools would still compile.
      return CheckFace({"Overwrite", ticked, st.focused, st.disabled, st.hovered, st.pressed});
    });
  }

  s.y += 8;
  s.Heading("Choosers");
  for (bool unchosen : {false, true}) {
    s.Faces(unchosen ? "unchosen" : "chosen", 34, [&](const State& st) {
      return ChooserFace({unchosen ? "Choose a kind" : "first_name", 0, unchosen, st.focused, st.disabled, st.hovered,
                          st.pressed});
    });
  }

  s.y += 8;
  s.Heading("Field grounds");
  for (bool invalid : {false, true}) {
    s.Faces(invalid ? "refused" : "valid", 34, [&](const State& st) {
      auto words = Pad("hairline", "hairline", "related", "related",
                       Middle(Mono(invalid ? "12a" : "42", "type.body", st.disabled ? "text.secondary" : "text.primary")));
      return On(FieldGround({st.focused, st.hovered, st.disabled, invalid}), words);
    });
  }

  s.y += 8;
  s.Heading("Options on a floating panel");
  // One name width, taken over the names listed here, goes into each look below, so that the
  // details start in one column.
  const float names = OptionNameWidth({"first_name", "iban", "pesel", "postal_code"});
  struct Option {
    const char* state;
    OptionLook look;
  };
  const Option options[] = {
      {"rest", {"iban", "International Bank Account Number", "", names}},
      {"pointer", {"first_name", "A given name", "", names, false, false, true}},
      {"keyboard", {"postal_code", "A postal code of the country", "PL", names, false, true}},
      {"chosen", {"pesel", "PESEL number", "PL", names, true}},
      {"chosen, keyboard", {"pesel", "PESEL number", "PL", names, true, true}},
  };
  const float panel_x = 24, panel_w = 460;
  float oy = s.y + 8;
  // The panel is made here but placed only once the rows have been measured, because its height
  // depends on where they end.
  auto panel = PanelGround();
  std::vector<std::pair<Object, toolkit::Rect>> rows;
  // The height starts at 0 and is replaced by the heading's own least height on the next line. The
  // compact option below is treated the same way, while the plain options get a fixed 40.
  rows.emplace_back(OptionHeading("people"), toolkit::Rect{panel_x + 8, oy, panel_w - 16, 0});
  rows.back().second.height = rows.back().first->MinSize().height;
  oy += rows.back().second.height;
  for (const auto& o : options) {
    rows.emplace_back(OptionFace(o.look), toolkit::Rect{panel_x + 8, oy, panel_w - 16, 40});
    s.Place(Text(o.state, "type.label", "text.secondary"), {panel_x + panel_w + 16, oy + 13, 120, 14});
    oy += 40;
  }
  rows.emplace_back(OptionFace({"compact", "no least height", "", names, false, false, false, true}),
                    toolkit::Rect{panel_x + 8, oy, panel_w - 16, 0});
  rows.back().second.height = rows.back().first->MinSize().height;
  s.Place(Text("compact", "type.label", "text.secondary"), {panel_x + panel_w + 16, oy + 6, 120, 14});
  oy += rows.back().second.height;
  // The rows began 8 below s.y, so the 8 added here gives the panel the same space under its last
  // row. It is placed before the rows so that they lie on top of it.
  s.Place(panel, {panel_x, s.y, panel_w, oy + 8 - s.y});
  for (auto& [o, at] : rows) s.Place(o, at);

  // Cut to a width, beside the panel: each line's box shows the width.
  float cy = s.y;
  // s.y hasn't moved since the heading, so these lines start level with the panel's top, at 618.
  // Twelve lines in steps of 27 put the last one at 915, ending at 939 on a sheet 960 high.
  const std::string words = "vesk generate recipe.yaml --seed 42";
  const std::string polish = "Żółta żółw żąda ćmy";
  for (float w : {320.f, 200.f, 120.f, 60.f, 12.f, 6.f}) {
    for (const auto* t : {&words, &polish}) {
      // The outline starts 4 to the left of the words and is 8 wider than the cut, which leaves 4
      // on either side of the allowed width.
      s.Place(Outline("line.quiet", 0), {640, cy, w + 8, 24});
      s.Place(Middle(Text(CutToWidth(*t, "type.body", w), "type.body", "text.primary")), {644, cy, w, 24});
      cy += 27;
    }
  }
  return s.on;
}

TEST(FacesSheet, EveryFaceInEveryStateMatchesItsReference) {
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  // A picture taken at another scale has other pixels, so the comparison would say nothing about
  // the faces.
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  (*shooter)->Show(AllFaces());
  auto frame = (*shooter)->Take(1);
  ASSERT_TRUE(frame) << frame.error().Text();
  // Drawing again draws every icon from the painter's images, kept by name.
  auto& painter = *(*shooter)->Window()->GetPainter();
  // The count is read after the first picture, when the icons have been drawn once. An equal count
  // after the second shows that drawing again kept no further images.
  const auto kept = painter.KeptImages();
  ASSERT_TRUE((*shooter)->Take(0));
  EXPECT_EQ(painter.KeptImages(), kept);
  // An empty string means that the picture matches; otherwise the text returned appears in the
  // failure. The frame compared is the first one, taken before the redraw.
  EXPECT_EQ(screentest::LikeReference(*frame, "testdata/faces.png", "VESK_FACES_SHEET_WRITE", "vesk-faces-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::paint
