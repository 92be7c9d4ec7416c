#include "internal/gui/parts/valuelist.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::parts {
namespace {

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

}  // namespace
}  // namespace vesk::parts
