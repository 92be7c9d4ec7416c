#include "internal/gui/parts/valuelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using toolkit::ModControl;
using toolkit::ModNone;
using toolkit::ModShift;

// A row's number is padded at the left to the digits of the list's length,
// so the numbers of a list stand in one column.
TEST(ValueList, RowNumbersStandInOneColumn) {
  EXPECT_EQ(DigitsOf(10), 2);
  EXPECT_EQ(DigitsOf(100000), 6);
  struct Case {
    std::size_t at;
    int digits;
    std::string shown;
  };
  const Case cases[] = {{0, 2, " 1"}, {9, 2, "10"}, {0, 6, "     1"}};
  for (const Case& c : cases) EXPECT_EQ(RowNumber(c.at, c.digits), c.shown) << c.at << " of " << c.digits;
}

// A value list of values, each row telling its taps, in a view narrower than
// the longest value.
class ValueListTest : public testing::WithApp {
 protected:
  void Show(std::vector<std::string> values, toolkit::Size view = {300, 230}) {
    shown = std::move(values);
    list = NewValueList();
    auto root = toolkit::NewWithoutLayout({list->Framed()});
    h.window->SetContent(root);
    root->Objects().front()->Resize(view);
    const int digits = DigitsOf(shown.size());
    float width = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      width = std::max(width, RowFace(i, digits, shown[i], true, "Copied")->MinSize().width);
    }
    list->Hold(static_cast<int>(shown.size()), width, [this, digits](const toolkit::Object& row, int at) {
      auto tap = std::dynamic_pointer_cast<TapRow>(row);
      const std::string value = shown[static_cast<std::size_t>(at)];
      tap->Rebind([at, digits, value](bool hovered) { return RowFace(static_cast<std::size_t>(at), digits, value, hovered, ""); },
                  [this, at] { tapped.push_back(at); });
    });
  }
  // The rows drawn as the keyboard's, by the index each shows.
  std::vector<int> CurrentRows() const {
    std::vector<int> out;
    for (std::size_t s = 0; s < list->Built().size(); ++s) {
      auto tap = std::dynamic_pointer_cast<TapRow>(list->Built()[s]);
      if (tap && tap->Visible() && tap->Current()) out.push_back(list->Shows()[s]);
    }
    return out;
  }
  void Wheel(float dx, float dy) {
    const auto at = Canvas().AbsolutePositionOf(*list);
    ASSERT_TRUE(at.has_value());
    Canvas().Wheel({at->x + 40, at->y + 40}, dx, dy);
  }

  std::vector<std::string> shown;
  std::shared_ptr<ScrolledRows> list;
  std::vector<int> tapped;
};

TEST_F(ValueListTest, TheKeyboardsRowIsTappedAsAClickWould) {
  std::vector<std::string> values;
  for (int i = 0; i < 40; ++i) values.push_back("value-" + std::to_string(i));
  Show(values);
  EXPECT_EQ(list->Current(), -1) << "no row is the keyboard's while it is elsewhere";
  EXPECT_TRUE(CurrentRows().empty());
  Canvas().Focus(list);
  EXPECT_EQ(list->Current(), 0);
  EXPECT_EQ(CurrentRows(), std::vector<int>{0});
  struct Case {
    std::string key;
    toolkit::Modifier mods;
    int current;   // after the key
    bool tap;      // the key taps the current row
  };
  const Case cases[] = {
      {"Down", ModNone, 1, false},   {"Return", ModNone, 1, true},   {"Down", ModNone, 2, false},
      {"Space", ModNone, 2, true},   {"C", ModControl, 2, true},     {"KP_Enter", ModNone, 2, true},
      {"Up", ModNone, 1, false},     {"Up", ModNone, 0, false},      {"Up", ModNone, 0, false},
      {"Next", ModNone, 5, false},   {"End", ModNone, 39, false},    {"Return", ModNone, 39, true},
      {"Down", ModNone, 39, false},  {"Prior", ModNone, 34, false},  {"Home", ModNone, 0, false},
      {"C", ModNone, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (c.mods == ModControl ? " with Control" : ""));
    tapped.clear();
    Key(c.key, c.mods);
    EXPECT_EQ(list->Current(), c.current);
    EXPECT_EQ(CurrentRows(), std::vector<int>{c.current}) << "the current row is drawn and shows whole";
    EXPECT_EQ(tapped, c.tap ? std::vector<int>{c.current} : std::vector<int>{});
  }
  // Away from the keyboard no row is drawn as its row, and keys tap nothing.
  Canvas().Unfocus();
  EXPECT_TRUE(CurrentRows().empty());
  tapped.clear();
  list->TypedKey({"Return"});
  EXPECT_TRUE(tapped.empty());
}

TEST_F(ValueListTest, AValueWiderThanTheListIsReachedSideways) {
  const std::string sku(64, 'W');
  Show({"short", sku, "9f1c2b7e-3d4a-4b5c-8e6f-0a1b2c3d4e5f"});
  const float content = list->Content()->GetSize().width, view = list->GetSize().width;
  ASSERT_GT(content, view) << "the case needs a value wider than the list";
  EXPECT_FLOAT_EQ(list->Offset().x, 0);
  // Shift and the wheel, Right and Left, Home.
  Canvas().KeyPress("LeftShift", ModShift);
  Wheel(0, -1);
  Canvas().KeyRelease("LeftShift", ModShift);
  const float notch = list->Offset().x;
  EXPECT_GT(notch, 0);
  EXPECT_FLOAT_EQ(list->Offset().y, 0) << "a turn with Shift does not go down";
  Canvas().Focus(list);
  Key("Right");
  EXPECT_GT(list->Offset().x, notch);
  Key("Left");
  EXPECT_FLOAT_EQ(list->Offset().x, notch);
  for (int i = 0; i < 100; ++i) Key("Right");
  EXPECT_FLOAT_EQ(list->Offset().x + view, content) << "the far end of the widest row comes into view";
  // Every row is as wide as the widest, so no face is squeezed under its own.
  for (const auto& row : list->Built()) {
    if (row->Visible()) {
      EXPECT_GE(row->GetSize().width, RowFace(2, 1, sku, true, "Copied")->MinSize().width - 0.5f);
    }
  }
  Key("Home");
  EXPECT_FLOAT_EQ(list->Offset().x, 0);
}

}  // namespace
}  // namespace vesk::parts
