/*
 * Checks when a tap row draws itself and with what state. The fixture's drawing function adds one
 * line to `drawn` for each call, so a test clears that list, acts on the row and compares both the
 * number of drawings and their contents. Time is moved on with Pass, which lets the confirmation
 * run to its end inside a test.
 */
#include "internal/gui/parts/taprow.h"

#include <gtest/gtest.h>

#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using namespace std::chrono_literals;

class TapRowTest : public testing::WithApp {
 protected:
  void SetUp() override {
    WithApp::SetUp();
    row = NewTapRow(Drawer("first"), [this] { ++tapped; });
    Place({row});
  }
  // A drawing function that notes what it drew.
  TapRow::DrawFn Drawer(std::string name) {
    return [this, name](bool hovered) -> toolkit::Object {
      // `row` is null until NewTapRow has returned, so a drawing made before then must not ask it
      // for its confirmation.
      drawn.push_back(name + (hovered ? " hovered" : "") + (row && row->Confirmed() ? " confirmed" : ""));
      auto r = std::make_shared<toolkit::Rectangle>();
      r->min_size = {200, 40};
      return r;
    };
  }

  std::shared_ptr<TapRow> row;
  int tapped = 0;
  std::vector<std::string> drawn;
};

TEST_F(TapRowTest, DrawsFromTheHoverStateAndRunsItsActionOnATap) {
  drawn.clear();
  Click(*row);
  EXPECT_EQ(tapped, 1);
  EXPECT_TRUE(row->Hovered());
  // One entry for the whole click: the hover drew the row, the tap itself did not.
  EXPECT_EQ(drawn, std::vector<std::string>{"first hovered"});
  // Moving inside the hovered row draws nothing.
  drawn.clear();
  const auto p = MiddleOf(*row);
  Canvas().PointerMove({p.x + 3, p.y + 1});
  Canvas().PointerMove({p.x + 6, p.y});
  EXPECT_TRUE(drawn.empty());
  Canvas().PointerMove({p.x, 500});
  EXPECT_FALSE(row->Hovered());
  EXPECT_EQ(drawn, std::vector<std::string>{"first"});
}

TEST_F(TapRowTest, TheConfirmationLastsOneLegOutAndOneBack) {
  drawn.clear();
  row->Confirm();
  EXPECT_TRUE(row->Confirmed());
  EXPECT_EQ(drawn, std::vector<std::string>{"first confirmed"});
  // 1400 ms is past the first 750 ms leg but short of the full 1500 ms; the 200 ms that follow
  // make 1600 ms and end it.
  Pass(1400ms);
  EXPECT_TRUE(row->Confirmed()) << "still on past the first leg";
  EXPECT_EQ(drawn.size(), 1u) << "the ticks between draw nothing";
  Pass(200ms);
  EXPECT_FALSE(row->Confirmed());
  EXPECT_EQ(drawn, (std::vector<std::string>{"first confirmed", "first"}));
}

TEST_F(TapRowTest, SettleEndsAtOnceAndRebindDropsHoverAndConfirmation) {
  row->Confirm();
  drawn.clear();
  row->Settle();
  EXPECT_FALSE(row->Confirmed());
  EXPECT_EQ(drawn, std::vector<std::string>{"first"});

  row->MouseIn({});
  row->Confirm();
  drawn.clear();
  int again = 0;
  row->Rebind(Drawer("second"), [&] { ++again; });
  EXPECT_FALSE(row->Hovered());
  EXPECT_FALSE(row->Confirmed());
  EXPECT_EQ(drawn, std::vector<std::string>{"second"}) << "one drawing, of the new contents";
  row->Tapped({});
  EXPECT_EQ(again, 1);
  // The fixture's count stays at 0 because Rebind replaced the action along with the drawing.
  EXPECT_EQ(tapped, 0);
  Pass(2s);
  EXPECT_EQ(drawn, std::vector<std::string>{"second"}) << "the ended confirmation draws nothing later";
}

TEST_F(TapRowTest, ARowWithoutADrawingDrawsAnEmptyStack) {
  auto bare = NewTapRow(nullptr, nullptr);
  Place({bare});
  bare->Tapped({});
  EXPECT_EQ(bare->Renderer().Objects().size(), 1u);
}

}  // namespace
}  // namespace vesk::parts
