// The controls sheet: buttons, checks, fields, a disclosure, a question and
// the command band in their states, drawn through the GL painter under Xvfb
// with the window's theme and compared with the reference a person has
// looked at (testdata/controls.png; VESK_CONTROLS_SHEET_WRITE names a file to
// write this run's picture to).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::parts {
namespace {

using toolkit::Object;

constexpr float Width = 1000;
constexpr float Height = 1000;
// Width of the column of row names, left of the state cells.
constexpr float Names = 130;
// Distance from one state column to the next. Most controls are drawn 12 narrower, so the sixth
// column ends at 24 + 130 + 5 * 142 + 130 = 994, just inside the width of 1000.
constexpr float Cell = 142;

// Lays controls out by hand, with y as the top of the next free row. Heading and Names move y down
// past what they place; Put and Variant leave it alone, so the caller adds the row's height once
// its cells are placed.
struct Sheet : picture::Sheet {
  float y = 16;
  // At its least size.
  void Put(Object o, float x, float at_y) {
    const auto m = o->MinSize();
    Place(o, {x, at_y, m.width, m.height});
  }
  void Heading(const std::string& words) {
    Place(paint::Caption(words), {24, y, 400, 16});
    y += 22;
  }
  void Names(const std::vector<std::string>& states) {
    for (size_t i = 0; i < states.size(); ++i) {
      // The method Names hides the constant of the same name inside this struct, so the constant
      // is reached by its full path.
      Place(paint::Text(states[i], "type.label", "text.secondary"), {24 + ::vesk::parts::Names + Cell * i, y, Cell, 14});
    }
    y += 18;
  }
  void Variant(const std::string& name, float height) {
    // Centres a 16 high label on the row: beside a 34 high control it starts 9 below y.
    Place(paint::Text(name, "type.body", "text.primary"), {24, y + (height - 16) / 2, ::vesk::parts::Names, 16});
  }
  // Left edge of state column i: 154 for the first, 296 for the second.
  float Column(size_t i) const { return 24 + ::vesk::parts::Names + Cell * static_cast<float>(i); }
};

// Each state set through the control's own hooks, as the canvas would.
const std::vector<std::string> kButtonStates{"rest", "pointer", "pressed", "keyboard", "disabled", "arriving"};

// The numbers follow the order of kButtonStates, and rest changes nothing. Pressed brings the
// pointer in before the button goes down, as a real press would.
void Into(Button& b, size_t state) {
  if (state == 1 || state == 2) b.MouseIn({});
  if (state == 2) b.MouseDown({});
  if (state == 3) b.FocusGained();
  if (state == 4) b.Disable();
  if (state == 5) b.Arrive();
}

// Builds the sheet from top to bottom and returns the object that holds it. The entries,
// disclosures, question and command lines go into keep, because the locals here end with the call
// while their controls are still to be drawn.
Object AllControls(std::vector<std::shared_ptr<void>>& keep) {
  Sheet s;
  s.Heading("Buttons");
  s.Names(kButtonStates);
  struct Kind {
    const char* name;
    // A maker rather than a button, since Into changes the control it is given and each cell needs
    // a fresh one.
    std::function<std::shared_ptr<Button>()> make;
  };
  const Kind kinds[] = {
      {"outlined", [] { return NewButton("Open recipe", nullptr); }},
      {"with icon",
       [] {
         auto b = NewButton("Choose file", nullptr);
         b->Icon = "folder-open";
         return b;
       }},
      {"filled",
       [] {
         auto b = NewPrimaryButton("Generate", nullptr);
         b->Icon = "play";
         return b;
       }},
      {"sidebar",
       [] {
         auto b = NewButton("Recipe", nullptr);
         b->Icon = "file-code";
         b->Leading = b->Plain = true;
         return b;
       }},
      {"sidebar, current",
       [] {
         auto b = NewButton("Recipe", nullptr);
         b->Icon = "file-code";
         b->Leading = b->Plain = b->Current = true;
         return b;
       }},
  };
  for (const auto& k : kinds) {
    s.Variant(k.name, 34);
    for (size_t i = 0; i < kButtonStates.size(); ++i) {
      auto b = k.make();
      Into(*b, i);
      s.Place(b, {s.Column(i), s.y, Cell - 12, 34});
    }
    s.y += 42;
  }
  // The confirming button keeps its width: both drawn at their least size.
  s.Variant("confirmation", 34);
  for (bool confirming : {false, true}) {
    auto b = NewButton("Copy", nullptr);
    b->Icon = "copy";
    b->Confirmed = "Copied";
    // Confirmed before Put measures it, so a width that changed with the words would show on the
    // sheet.
    if (confirming) b->Confirm();
    s.Put(b, s.Column(confirming ? 1 : 0), s.y);
  }
  s.Place(paint::Text("one width, before and during", "type.label", "text.secondary"), {s.Column(2), s.y + 10, 300, 14});
  s.y += 50;

  s.Heading("Checks");
  const std::vector<std::string> check_states{"rest", "pointer", "pressed", "keyboard", "disabled"};
  s.Names(check_states);
  for (bool ticked : {false, true}) {
    s.Variant(ticked ? "ticked" : "not ticked", 24);
    for (size_t i = 0; i < check_states.size(); ++i) {
      auto c = NewCheck("Overwrite", nullptr);
      c->SetChecked(ticked);
      if (i == 1 || i == 2) c->MouseIn({});
      if (i == 2) c->MouseDown({});
      if (i == 3) c->FocusGained();
      if (i == 4) c->Disable();
      s.Put(c, s.Column(i), s.y);
    }
    s.y += 32;
  }
  s.y += 10;

  s.Heading("Fields");
  const std::vector<std::string> field_states{"rest", "pointer", "keyboard", "refused", "refused, keyboard",
                                              "disabled"};
  s.Names(field_states);
  for (bool empty : {false, true}) {
    s.Variant(empty ? "placeholder" : "value", 34);
    for (size_t i = 0; i < field_states.size(); ++i) {
      auto f = NewFieldEntry();
      f->SetPlaceHolder("rows");
      // The two refused states, 3 and 4, hold text that is not a number. Offset 4 below is the
      // place after the last digit of 1000.
      if (!empty) f->SetText(i >= 3 && i <= 4 ? "12a" : "1000");
      f->SetCaretOffset(4);
      auto dressed = Field(f);
      if (i == 1) f->MouseIn({});
      if (i == 2 || i == 4) f->FocusGained();
      if (i == 3 || i == 4) f->SetInvalid(true);
      if (i == 5) f->Disable();
      keep.push_back(f);
      s.Place(dressed, {s.Column(i), s.y, Cell - 12, 34});
    }
    s.y += 42;
  }
  s.Variant("with a note", 54);
  for (bool refused : {false, true}) {
    auto f = NewFieldEntry();
    f->SetText(refused ? "12a" : "1000");
    auto noted = Noted(f, "Whole numbers, 1 to 1000000");
    f->SetInvalid(refused);
    keep.push_back(f);
    // Each noted field spans two cells, 2 * 142 - 12 = 272 wide, so the refused one starts at
    // column 2: the first runs from 154 to 426, the second starts at 438.
    s.Place(noted, {s.Column(refused ? 2 : 0), s.y, 2 * Cell - 12, noted->MinSize().height});
  }
  s.y += 64;

  // The disclosures at the left, the question beside them.
  const float top = s.y;
  s.Heading("Disclosure");
  for (bool open : {false, true}) {
    auto d = NewDisclosure("What this build can generate",
                           paint::Points("•", {paint::Paragraph("first_name, last_name, email"),
                                               paint::Paragraph("iban, pesel, postal_code")}));
    // Opened before it is measured, so h covers the unfolded points and what follows starts below
    // them.
    if (open) d->Open();
    keep.push_back(d);
    const float h = d->OnScreen()->MinSize().height;
    s.Place(d->OnScreen(), {24, s.y, 400, h});
    s.y += h + 12;
  }
  const float left_end = s.y;
  // Back to the height of the Disclosure heading, so the question starts level with it on the
  // right.
  s.y = top;
  auto q = NewQuestionAbout("The recipe has changes that are not saved. Save them before opening another?",
                            paint::Text("recipes/customers.yaml", "type.body", "text.primary"),
                            {{"Cancel", nullptr}, {"Discard", nullptr}, {"Save", nullptr}});
  // No dialog is shown here, so the last reply is given its focus by hand.
  q->Buttons().back()->FocusGained();
  keep.push_back(q);
  s.Place(paint::Caption("Question"), {456, s.y, 300, 16});
  s.y += 22;
  auto ground = paint::Fill("bg.surface", 10);
  const auto qm = q->OnScreen()->MinSize();
  // The ground is placed before the face and reaches 16 past it on each side: it starts at 456,
  // the face at 472.
  s.Place(ground, {456, s.y, qm.width + 32, qm.height + 32});
  s.Place(q->OnScreen(), {472, s.y + 16, qm.width, qm.height});
  s.y = std::max(left_end, s.y + qm.height + 32) + 16;

  s.Heading("Command band");
  auto long_line = NewCommandLine("Copy", "Copied", nullptr, "Paths are shown as they are on this computer");
  long_line->SetText(
      "vesk generate --recipe recipes/customers-with-addresses.yaml --rows 100000 --seed 42 --format csv "
      "--output out/customers.csv");
  auto copied = NewCommandLine("Copy", "Copied", nullptr);
  copied->SetText("vesk quick iban --count 5");
  // Confirmed by hand, so the sheet has one band at rest with a note and one confirmed without.
  copied->Copy->Confirm();
  keep.push_back(long_line);
  keep.push_back(copied);
  for (const auto& band : {long_line, copied}) {
    const auto h = band->OnScreen()->MinSize().height;
    s.Place(band->OnScreen(), {0, s.y, Width, h});
    s.y += h + 8;
  }
  return s.on;
}

TEST(ControlsSheet, EveryControlInItsStatesMatchesItsReference) {
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  // Declared after the shooter and so destroyed before it; the last line takes the controls off
  // the window while both are still alive.
  std::vector<std::shared_ptr<void>> keep;
  (*shooter)->Show(AllControls(keep));
  auto frame = (*shooter)->Take(1);
  ASSERT_TRUE(frame) << frame.error().Text();
  EXPECT_EQ(screentest::LikeReference(*frame, "testdata/controls.png", "VESK_CONTROLS_SHEET_WRITE",
                                      "vesk-controls-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::parts
