/*
 * Checks each layout by building a small container, resizing it and comparing its least size and
 * its objects' rectangles with numbers worked out by hand. Most layouts share one table of cases
 * run by a single loop. The separate tests cover what one resize cannot show: a grid's size over
 * several placings, objects without a layout, and boxes inside boxes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

// An object whose least size is exactly what the test asks for, so the expected numbers can be
// added up from the arguments.
std::shared_ptr<Rectangle> Box(float w, float h) {
  auto r = std::make_shared<Rectangle>();
  r->min_size = {w, h};
  return r;
}

Rect Placed(const Object& o) { return {o->Position().x, o->Position().y, o->GetSize().width, o->GetSize().height}; }

// The values in want follow the order of the probed objects, which need not be the container's
// order and may leave some out.
struct Case {
  const char* name;
  std::function<std::pair<std::shared_ptr<Container>, std::vector<Object>>()> build;  // container, probed objects
  Size size;
  Size want_min;
  std::vector<Rect> want;
};

TEST(Layouts, MinimumSizesAndPlaces) {
  const std::vector<Case> cases = {
      {"vbox with a spacer",
       [] {
         // The boxes need 20 + 5 = 25 of the 100, so the spacer takes 75 and b starts at 95.
         auto a = Box(10, 20), b = Box(30, 5);
         auto s = NewSpacer();
         return std::pair{NewVBox({a, s, b}), std::vector<Object>{a, s, b}};
       },
       {100, 100}, {30, 25}, {{0, 0, 100, 20}, {0, 20, 100, 75}, {0, 95, 100, 5}}},
      {"hbox leaves out hidden objects",
       [] {
         // Counting the hidden box would push b to 510 and raise the least size far above 40 by
         // 20.
         auto a = Box(10, 20), hidden = Box(500, 500), b = Box(30, 5);
         hidden->Hide();
         return std::pair{NewHBox({a, hidden, b}), std::vector<Object>{a, b}};
       },
       {100, 50}, {40, 20}, {{0, 0, 10, 50}, {10, 0, 30, 50}}},
      {"hbox spacers share the rest",
       [] {
         // Two spacers split 100 - 20, getting 40 each.
         Object s1 = NewSpacer(), a = Box(20, 10), s2 = NewSpacer();
         return std::pair{NewHBox({s1, a, s2}), std::vector<Object>{s1, a, s2}};
       },
       {100, 10}, {20, 10}, {{0, 0, 40, 10}, {40, 0, 20, 10}, {60, 0, 40, 10}}},
      {"stack",
       [] {
         auto a = Box(10, 40), b = Box(30, 5);
         return std::pair{NewStack({a, b}), std::vector<Object>{a, b}};
       },
       {70, 60}, {30, 40}, {{0, 0, 70, 60}, {0, 0, 70, 60}}},
      {"border",
       [] {
         // Least width 7 + 20 + 9 = 36 and height 10 + 30 + 12 = 52; the middle gets 100 - 7 - 9 =
         // 84 by 100 - 10 - 12 = 78.
         auto t = Box(5, 10), b = Box(5, 12), l = Box(7, 3), r = Box(9, 3), m = Box(20, 30);
         return std::pair{NewBorder(t, b, l, r, {m}), std::vector<Object>{t, b, l, r, m}};
       },
       {100, 100}, {36, 52}, {{0, 0, 100, 10}, {0, 88, 100, 12}, {0, 10, 7, 78}, {91, 10, 9, 78}, {7, 10, 84, 78}}},
      {"border without edges",
       [] {
         auto m = Box(20, 30);
         return std::pair{NewBorder(nullptr, nullptr, nullptr, nullptr, {m}), std::vector<Object>{m}};
       },
       {50, 40}, {20, 30}, {{0, 0, 50, 40}}},
      {"grid wraps at the width",
       [] {
         // Three cells of 30 fit into 100, so five objects take two rows and the least height is
         // 40.
         std::vector<Object> all;
         for (int i = 0; i < 5; ++i) all.push_back(Box(1, 1));
         return std::pair{NewGridWrap({30, 20}, all), all};
       },
       {100, 100}, {30, 40}, {{0, 0, 30, 20}, {30, 0, 30, 20}, {60, 0, 30, 20}, {0, 20, 30, 20}, {30, 20, 30, 20}}},
      {"grid cell below one is raised to one",
       [] {
         auto a = Box(5, 5), b = Box(5, 5);
         return std::pair{NewGridWrap({0, 30}, {a, b}), std::vector<Object>{a, b}};
       },
       {10, 30}, {1, 30}, {{0, 0, 1, 30}, {1, 0, 1, 30}}},
      {"padded",
       [] {
         // Four different insets, so that mixing up two sides shows: the object starts at 3, 1 and
         // gets 100 - 3 - 4 = 93 by 100 - 1 - 2 = 97.
         auto a = Box(10, 10);
         return std::pair{NewPadded(1, 2, 3, 4, a), std::vector<Object>{a}};
       },
       {100, 100}, {17, 13}, {{3, 1, 93, 97}}},
      {"form",
       [] {
         // The wider label sets the column to 60 for both rows; row heights are 20 and 15, each
         // from the taller of its pair.
         auto l1 = Box(40, 10), f1 = Box(50, 20), l2 = Box(60, 15), f2 = Box(30, 5);
         return std::pair{NewForm({l1, f1, l2, f2}), std::vector<Object>{l1, f1, l2, f2}};
       },
       {200, 100}, {110, 35}, {{0, 0, 60, 20}, {60, 0, 140, 20}, {0, 20, 60, 15}, {60, 20, 140, 15}}},
      {"custom",
       [] {
         auto a = Box(10, 10), b = Box(20, 20);
         auto layout = CustomLayout([](const std::vector<Object>& os) { return Size{float(os.size()) * 7, 3}; },
                                    [](const std::vector<Object>& os, Size s) {
                                      for (size_t i = 0; i < os.size(); ++i) {
                                        os[i]->Move({float(i) * s.width / 2, 0});
                                        os[i]->Resize({s.width / 2, s.height});
                                      }
                                    });
         return std::pair{std::make_shared<Container>(layout, std::vector<Object>{a, b}), std::vector<Object>{a, b}};
       },
       {80, 10}, {14, 3}, {{0, 0, 40, 10}, {40, 0, 40, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [container, probed] = c.build();
    // Resizing has to come before the least size is read, because the grid case reaches its height
    // of 40 only once placed.
    container->Resize(c.size);
    EXPECT_EQ(container->MinSize(), c.want_min);
    // Stops here on a mismatch, as the loop below indexes want by the probed objects.
    ASSERT_EQ(probed.size(), c.want.size());
    for (size_t i = 0; i < probed.size(); ++i) EXPECT_EQ(Placed(probed[i]), c.want[i]) << "object " << i;
  }
}

TEST(Layouts, GridMinimumFollowsTheRowsOfTheLastPlacing) {
  std::vector<Object> all;
  for (int i = 0; i < 4; ++i) all.push_back(Box(1, 1));
  auto grid = NewGridWrap({30, 20}, all);
  // Nothing has been placed yet, so one row is assumed.
  EXPECT_EQ(grid->MinSize(), (Size{30, 20}));
  grid->Resize({30, 100});  // one cell a row
  EXPECT_EQ(grid->MinSize(), (Size{30, 80}));
  // Six cells fit across now, so the count must fall back to one row and not stay at four.
  grid->Resize({200, 100});
  EXPECT_EQ(grid->MinSize(), (Size{30, 20}));
}

TEST(Layouts, WithoutLayoutObjectsKeepTheirPlaces) {
  auto a = Box(10, 10), b = Box(40, 5);
  a->Move({5, 6});
  a->Resize({11, 12});
  auto free = NewWithoutLayout({a, b});
  free->Resize({300, 300});
  EXPECT_EQ(Placed(a), (Rect{5, 6, 11, 12}));
  // The largest on each axis: 40 from b and 10 from a, whatever their positions.
  EXPECT_EQ(free->MinSize(), (Size{40, 10}));
}

TEST(Layouts, NestedBoxesAddNoGaps) {
  auto a = Box(10, 10), b = Box(10, 10), c = Box(10, 10);
  auto row = NewHBox({a, b});
  auto col = NewVBox({row, c});
  // The row gets its least height of 10, so c starts right below it. With no spacer, the 30 left
  // under c stays empty.
  col->Resize({50, 50});
  EXPECT_EQ(col->MinSize(), (Size{20, 20}));
  EXPECT_EQ(Placed(b), (Rect{10, 0, 10, 10}));
  EXPECT_EQ(Placed(c), (Rect{0, 10, 50, 10}));
}

}  // namespace
}  // namespace vesk::toolkit
