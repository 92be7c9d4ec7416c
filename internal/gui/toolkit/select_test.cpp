/*
 * Drives a Select in a headless window, through key and pointer events on the canvas and through
 * direct calls. SetUp gives each test a focused select with three options whose change action
 * appends to told. The tests then compare told with the chosen value, so a missing or doubled
 * report shows as well as a wrong choice.
 */
#include "internal/gui/toolkit/select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {600, 400});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
    select = std::make_shared<Select>(std::vector<std::string>{"csv", "json", "sql"},
                                      [this](const std::string& v) { told.push_back(v); });
    // The select stands first in the box, so the tap at (5, 5) in the menu test lands on it.
    headless.window->SetContent(NewVBox({select, NewSpacer()}));
    canvas().Focus(select);
  }
  Canvas& canvas() { return headless.window->GetCanvas(); }

  Headless headless;
  std::shared_ptr<Select> select;
  std::vector<std::string> told;
};

TEST_F(SelectTest, LeftAndRightStepThroughTheOptionsAndWrapRound) {
  struct Case {
    const char* from;  // "" for nothing chosen
    const char* key;
    const char* to;
  };
  const Case cases[] = {
      {"", "Left", "sql"}, {"", "Right", "csv"},  {"csv", "Left", "sql"},
      {"sql", "Right", "csv"}, {"json", "Left", "csv"}, {"json", "Right", "sql"},
  };
  for (const auto& c : cases) {
    // A new select for each case, because a choice cannot be taken back: SetSelected ignores the
    // empty string, which is not an option here.
    auto fresh = std::make_shared<Select>(select->Options(), [this](const std::string& v) { told.push_back(v); });
    headless.window->SetContent(NewVBox({fresh}));
    canvas().Focus(fresh);
    if (*c.from) fresh->SetSelected(c.from);
    // Setting the starting value was told as well; cleared, told holds just what the key did.
    told.clear();
    canvas().KeyPress(c.key, ModNone);
    EXPECT_EQ(fresh->Selected(), c.to) << c.from << " " << c.key;
    EXPECT_EQ(told, std::vector<std::string>{c.to}) << c.from << " " << c.key;
  }
}

TEST_F(SelectTest, PlaceholderChoosingAndTheChangeAction) {
  EXPECT_EQ(select->PlaceHolder(), "(Select one)");
  EXPECT_EQ(select->Selected(), "");
  EXPECT_EQ(select->SelectedIndex(), -1);
  select->SetSelected("xml");  // not an option: nothing changes
  EXPECT_EQ(select->Selected(), "");
  EXPECT_TRUE(told.empty());
  select->SetSelected("json");
  select->SetSelected("json");  // chosen again: told again
  EXPECT_EQ(told, (std::vector<std::string>{"json", "json"}));
  EXPECT_EQ(select->SelectedIndex(), 1);
  select->SetOptions({"a", "b"});
  EXPECT_EQ(select->Selected(), "json");  // kept
  // The kept value is looked up in the new options and not found there.
  EXPECT_EQ(select->SelectedIndex(), -1);
}

TEST_F(SelectTest, KeysAndTapsOpenTheMenuWhoseTapChooses) {
  for (const char* key : {"Up", "Down", "Return", "KP_Enter"}) {
    // The menu of the round before took the keyboard, so it is given back first.
    canvas().Focus(select);
    canvas().KeyPress(key, ModNone);
    ASSERT_TRUE(select->PopUpOpen()) << key;
    canvas().KeyPress("Escape", ModNone);
    EXPECT_FALSE(select->PopUpOpen()) << key;
  }
  canvas().PointerDown({5, 5}, ButtonPrimary, ModNone);
  canvas().PointerUp({5, 5}, ButtonPrimary, ModNone);
  ASSERT_TRUE(select->PopUpOpen());
  auto menu = std::dynamic_pointer_cast<EntryMenu>(canvas().TopOverlay());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Words(), select->Options());
  const Rect sql = menu->ItemBounds(2);
  // The select holds its menu weakly: this pointer would keep the menu alive, and PopUpOpen would
  // stay true after the tap. The bounds are read before it is let go.
  menu.reset();
  canvas().PointerDown({sql.x + 2, sql.y + 2}, ButtonPrimary, ModNone);
  canvas().PointerUp({sql.x + 2, sql.y + 2}, ButtonPrimary, ModNone);
  EXPECT_FALSE(select->PopUpOpen());
  EXPECT_EQ(select->Selected(), "sql");
  // One entry in all: opening the menu and leaving it with Escape told nothing.
  EXPECT_EQ(told, std::vector<std::string>{"sql"});
}

TEST_F(SelectTest, DisabledSelectIgnoresKeysAndTaps) {
  select->Disable();
  // Called directly, so the select's own checks are what is tested: TypedKey refuses the keys, and
  // ShowPopUp refuses the space and the tap.
  select->TypedKey({"Right", ModNone});
  select->TypedKey({"Down", ModNone});
  select->TypedRune(' ');
  select->Tapped({});
  EXPECT_FALSE(select->PopUpOpen());
  EXPECT_EQ(select->Selected(), "");
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace vesk::toolkit
