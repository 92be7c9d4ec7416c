/*
 * Checks what flips the box, what OnChanged is told and what the look shows. Input goes through
 * the test canvas to a placed box, while direct SetChecked calls need no canvas. The vector `told`
 * records every OnChanged call in order, so both a missing and a repeated call fail.
 */
#include "internal/gui/parts/check.h"

#include <gtest/gtest.h>

#include "internal/gui/parts/parts_test_util.h"

namespace vesk::parts {
namespace {

class CheckTest : public testing::WithApp {};

TEST_F(CheckTest, TogglesByTapSpaceReturnAndEnterOnlyWhileEnabled) {
  struct Row {
    const char* path;
    bool disabled;
    bool toggles;
  };
  const Row rows[] = {
      {"tap", false, true},     {"space", false, true},    {"Return", false, true}, {"KP_Enter", false, true},
      {"Escape", false, false}, {"letter", false, false},  {"tap", true, false},    {"space", true, false},
      {"Return", true, false},  {"KP_Enter", true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + (row.disabled ? ", disabled" : ""));
    std::vector<bool> told;
    auto c = NewCheck("Overwrite", [&](bool on) { told.push_back(on); });
    Place({c->OnScreen()});
    Canvas().Focus(c);
    // Disabled after Focus, so that the keys still reach the box and it is Toggle() that refuses
    // them.
    if (row.disabled) c->Disable();
    const std::string path = row.path;
    if (path == "tap") Click(*c);
    if (path == "space") Canvas().TypeRune(U' ');
    if (path == "letter") Canvas().TypeRune(U'x');
    // These path names serve as the key names themselves.
    if (path == "Return" || path == "KP_Enter" || path == "Escape") Key(path);
    EXPECT_EQ(c->Checked, row.toggles);
    EXPECT_EQ(c->Look().Checked, row.toggles);
    EXPECT_EQ(told, row.toggles ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

TEST_F(CheckTest, SetCheckedTellsOnlyChangesAndWorksWhileDisabled) {
  std::vector<bool> told;
  auto c = NewCheck("Overwrite", [&](bool on) { told.push_back(on); });
  c->SetChecked(false);
  EXPECT_TRUE(told.empty());
  c->Disable();
  c->SetChecked(true);
  c->SetChecked(true);
  // Three calls, one change: false was already the value and the second true repeats the first.
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_TRUE(c->Look().Checked);
  EXPECT_TRUE(c->Look().Disabled);
}

TEST_F(CheckTest, LooksFollowThePointer) {
  auto c = NewCheck("Overwrite", nullptr);
  Place({c->OnScreen()});
  const auto p = MiddleOf(*c);
  Canvas().PointerMove(p);
  Canvas().PointerDown(p, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_TRUE(c->Look().Hovered);
  EXPECT_TRUE(c->Look().Pressed);
  EXPECT_TRUE(c->Look().Focused);
  Canvas().PointerMove({p.x, 500});
  Canvas().PointerMove(p);
  // Leaving cleared the press, and coming back restores only the hover.
  EXPECT_FALSE(c->Look().Pressed);
  EXPECT_TRUE(c->Look().Hovered);
}

}  // namespace
}  // namespace vesk::parts
