/*
 * Checks the dressed field from outside: events go through the canvas or the entry's own methods,
 * and the tests then look at which ground is visible, the note's colour and the text. ExpectGround
 * is the shared check for the grounds. Fields that need layout, pointer or focus are placed in the
 * window first, while the state taken over at dressing is tested without one.
 */
#include "internal/gui/parts/field.h"

#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::parts {
namespace {

class FieldTest : public testing::WithApp {
 public:
  // The one visible ground must be the ground of `want`.
  void ExpectGround(const FieldEntry& f, paint::FieldLook want) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(f.Grounds());
    const auto& g = *f.Grounds();
    // Counting catches two grounds shown together as well as none, which checking the wanted
    // ground alone would miss.
    int visible = 0;
    for (const auto& [look, ground] : g.each) {
      if (ground->Visible()) {
        ++visible;
        EXPECT_EQ(look, want) << "focused " << look.Focused << " hovered " << look.Hovered << " disabled "
                              << look.Disabled << " invalid " << look.Invalid;
      }
    }
    EXPECT_EQ(visible, 1);
    // The switch's own record must agree with what is visible, since the next change hides
    // whatever `current` names.
    EXPECT_EQ(g.current, g.GroundOf(want));
  }
};

TEST_F(FieldTest, ExactlyOneGroundShowsAndItFollowsEveryState) {
  auto f = NewFieldEntry();
  auto other = NewFieldEntry();
  Place({Field(f), Field(other)});
  ExpectGround(*f, {});
  struct Step {
    const char* name;
    std::function<void()> act;
    paint::FieldLook want;
  };
  // Read after Place, because the field has no position before it is laid out.
  const toolkit::Point inside = MiddleOf(*f);
  // The steps build on each other, each starting from the state the last one left, so their order
  // matters. The pointer comes back while the field is disabled, and "enabled again" expects
  // hovered, which shows that the flag was recorded behind the disabled look.
  const Step steps[] = {
      {"hovered", [&] { Canvas().PointerMove(inside); }, {.Hovered = true}},
      {"focused and hovered", [&] { Canvas().Focus(f); }, {.Focused = true, .Hovered = true}},
      {"focused", [&] { Canvas().PointerMove({700, 590}); }, {.Focused = true}},
      {"focused and refused", [&] { f->SetInvalid(true); }, {.Focused = true, .Invalid = true}},
      {"all three", [&] { Canvas().PointerMove(inside); }, {.Focused = true, .Hovered = true, .Invalid = true}},
      {"refused and hovered", [&] { Canvas().Focus(other); }, {.Hovered = true, .Invalid = true}},
      {"refused", [&] { Canvas().PointerLeave(); }, {.Invalid = true}},
      {"disabled masks refused", [&] { f->Disable(); }, {.Disabled = true}},
      {"disabled masks hovered too", [&] { Canvas().PointerMove(inside); }, {.Disabled = true}},
      {"enabled again", [&] { f->Enable(); }, {.Hovered = true, .Invalid = true}},
      {"valid", [&] { f->SetInvalid(false); }, {.Hovered = true}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    ExpectGround(*f, s.want);
  }
}

TEST_F(FieldTest, AFieldDressedBeforeItIsShownStartsFromItsState) {
  auto f = NewFieldEntry();
  // No hooks exist yet at this point, so both states can reach the grounds only through the values
  // fieldWith reads when it dresses the entry.
  f->SetInvalid(true);
  f->Disable();
  auto dressed = Field(f);
  EXPECT_EQ(Field(f), dressed) << "dressed once";
  // The null object is harmless because the kept stack is returned before the arguments are used.
  EXPECT_EQ(fieldWith(f, nullptr, paint::Clear()), dressed);
  ExpectGround(*f, {.Disabled = true});
  f->Enable();
  ExpectGround(*f, {.Invalid = true});
}

TEST_F(FieldTest, TheToolkitsOwnGroundAndEdgeAreNeverDrawn) {
  auto f = NewFieldEntry();
  Place({Field(f)});
  int shapes = 0;
  for (const auto& o : f->Renderer().Objects()) {
    if (typeid(*o) == typeid(toolkit::Rectangle)) {
      ++shapes;
      EXPECT_FALSE(o->Visible());
    }
  }
  // Makes sure the loop met at least one rectangle, or its checks would prove nothing.
  EXPECT_GT(shapes, 0);
  // Focus and the enabled state make the entry update itself, which must not bring the hidden
  // rectangles back.
  Canvas().Focus(f);
  f->Disable();
  f->Enable();
  for (const auto& o : f->Renderer().Objects()) {
    if (typeid(*o) == typeid(toolkit::Rectangle)) {
      EXPECT_FALSE(o->Visible());
    }
  }
}

TEST_F(FieldTest, TheNoteTurnsDangerOnlyWhileRefusedAndEnabled) {
  auto f = NewFieldEntry();
  auto noted = Noted(f, "Whole numbers only");
  Place({noted});
  std::shared_ptr<toolkit::Text> note;
  // Walks the whole tree and keeps the last text it meets. The note stands under the field in the
  // column, so it comes after any text inside the field.
  std::function<void(const toolkit::Object&)> find = [&](const toolkit::Object& o) {
    if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o)) note = t;
    for (const auto& c : o->Children()) find(c);
  };
  find(noted);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "Whole numbers only");
  ASSERT_TRUE(note);
  EXPECT_GE(noted->MinSize().height, paint::StandingHeight);
  const auto danger = paint::Ink("state.danger");
  const auto quiet = paint::Ink("text.secondary");
  EXPECT_EQ(note->color, quiet);
  f->SetInvalid(true);
  EXPECT_EQ(note->color, danger);
  // The field is still refused here; disabling only quiets the colour, and enabling brings danger
  // back without another SetInvalid.
  f->Disable();
  EXPECT_EQ(note->color, quiet);
  ExpectGround(*f, {.Disabled = true});
  f->Enable();
  EXPECT_EQ(note->color, danger);
  ExpectGround(*f, {.Invalid = true});
  // The same state again calls no hook: nothing asks for a frame.
  (void)toolkit::TakeRedraw();
  f->SetInvalid(true);
  EXPECT_FALSE(toolkit::TakeRedraw());
  f->SetInvalid(false);
  EXPECT_EQ(note->color, quiet);

  auto plain = WithNote(paint::Clear(), "Leave empty for a fresh seed");
  // Emptied first, so that finding nothing in the new tree cannot pass with the old note.
  note.reset();
  find(plain);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "Leave empty for a fresh seed");
  EXPECT_EQ(note->color, quiet);
}

TEST_F(FieldTest, TypingReachesTheEntryAndItsCallback) {
  auto f = NewFieldEntry();
  std::string seen;
  f->on_changed = [&](const std::string& t) { seen = t; };
  f->SetPlaceHolder("rows");
  Place({Field(f)});
  // Tab from an unfocused window reaches the entry itself, so the grounds around it take no focus
  // of their own.
  Key(toolkit::KeyTab);
  ASSERT_EQ(Canvas().Focused(), f);
  for (char32_t r : std::u32string(U"42")) Canvas().TypeRune(r);
  EXPECT_EQ(f->Text(), "42");
  EXPECT_EQ(seen, "42");
  f->Disable();
  // The character is sent through the canvas as before, so the only difference from the typing
  // above is the disabled state.
  Canvas().TypeRune(U'7');
  EXPECT_EQ(f->Text(), "42") << "a disabled field ignores typing";
}

}  // namespace
}  // namespace vesk::parts
