// Every control of this module that takes the keyboard is reached with Tab,
// in page order, and works from the keyboard once there.
#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/parts/question.h"

namespace vesk::parts {
namespace {

class ReachTest : public testing::WithApp {};

// Walks the focus through one page with Tab, works each enabled control by keys alone and checks
// the trace it leaves, either in done or in the control's own state.
TEST_F(ReachTest, TabReachesEveryControlAndTheKeyboardWorksItThere) {
  std::vector<std::string> done;
  auto button = NewPrimaryButton("Generate", [&] { done.push_back("button"); });
  auto check = NewCheck("Overwrite", [&](bool on) { done.push_back(on ? "checked" : "unchecked"); });
  auto field = NewFieldEntry();
  // At most four digits: typing "12a345" below has to leave "1234", with the letter refused and
  // the 5 past the bound.
  Bounded(*field, 4, Digits, nullptr);
  auto body = paint::Space(10, 30);
  auto disclosure = NewDisclosure("More options", body);
  auto command = NewCommandLine("Copy", "Copied", [&] { done.push_back("copy"); });
  auto question = NewQuestion("Keep going?", {{"No", [&] { done.push_back("no"); }}, {"Yes", nullptr}});
  auto off = NewButton("Unavailable", [&] { done.push_back("disabled"); });
  // Placed second on the page, between button and check, so the walk would stop here if Tab did
  // not pass a disabled control.
  off->Disable();
  Place({button->OnScreen(), off->OnScreen(), check->OnScreen(), Field(field), disclosure->OnScreen(),
         question->OnScreen(), command->OnScreen()});

  struct Stop {
    toolkit::Object control;
    std::function<void()> work;
    std::string expect;
  };
  // Follows the order given to Place, not the order of creation. An empty expect marks a stop that
  // adds nothing to compare in done; the field's text and the open disclosure are read after the
  // loop.
  const Stop stops[] = {
      {button, [&] { Key(toolkit::KeyReturn); }, "button"},
      {check, [&] { Canvas().TypeRune(U' '); }, "checked"},
      {field, [&] { for (char32_t r : std::u32string(U"12a345")) Canvas().TypeRune(r); }, ""},
      {disclosure->Header(), [&] { Key(toolkit::KeyEnter); }, ""},
      {question->Buttons()[0], [&] { Key(toolkit::KeyEscape); }, "no"},
      {question->Buttons()[1], [&] { Key(toolkit::KeyReturn); }, ""},
      {command->Copy, [&] { Canvas().TypeRune(U' '); }, "copy"},
  };
  for (const auto& s : stops) {
    Key(toolkit::KeyTab);
    // Ends the test at the first wrong stop, since the keys that follow would go to the wrong
    // control.
    ASSERT_EQ(Canvas().Focused(), s.control) << "after the stop before " << s.expect;
    // Emptied at each stop so that a second, unwanted call shows up as an extra entry.
    done.clear();
    s.work();
    if (!s.expect.empty()) {
      EXPECT_EQ(done, std::vector<std::string>{s.expect});
    }
  }
  EXPECT_EQ(field->Text(), "1234");
  EXPECT_TRUE(disclosure->IsOpen());
  EXPECT_TRUE(question->Answered());
  Key(toolkit::KeyTab);
  EXPECT_EQ(Canvas().Focused(), button) << "round to the start; the disabled button is passed by";
  Key(toolkit::KeyTab, toolkit::ModShift);
  EXPECT_EQ(Canvas().Focused(), command->Copy);
}

}  // namespace
}  // namespace vesk::parts
