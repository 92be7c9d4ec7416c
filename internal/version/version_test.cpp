/*
 * Checks the build's version set and the outcomes of Compatibility, first for many claims against
 * 0.2, then for unusual spoken versions.
 */
#include "internal/version/version.h"

#include <gtest/gtest.h>

namespace vesk::version {
namespace {

// The values are literals, so a change in Current() has to be repeated here.
TEST(VersionTest, CurrentSet) {
  const Set s = Current();
  EXPECT_EQ(s.Tool, "0.3.0");
  EXPECT_EQ(s.Catalog, "0.1");
  EXPECT_EQ(s.Manifest, "0.2");
  EXPECT_EQ(s.Recipe, "0.1");
}

TEST(VersionTest, CompatibilityAgainstPointTwo) {
  struct Case {
    const char* claimed;
    Reading want;
  };
  // 0.10 is Later because 10 exceeds 2 as a number. 0.02 is Later for another reason: its leading
  // zero makes the minor part unreadable, while the same flaw in the major part of 00.2 gives
  // Unreadable.
  const Case cases[] = {
      {"0.2", Reading::AsWritten},     {"  0.2\t", Reading::AsWritten},  {"0.2.0", Reading::AsWritten},
      {"0.2.0.0", Reading::AsWritten}, {"0.1", Reading::Earlier},        {"0", Reading::Earlier},
      {"0.3", Reading::Later},         {"0.10", Reading::Later},         {"0.2.1", Reading::Later},
      {"0.02", Reading::Later},        {"0.x", Reading::Later},          {"0.", Reading::Later},
      {"0.1234567890", Reading::Later}, {"0.2.", Reading::Later},        {"1.0", Reading::Unreadable},
      {"00.2", Reading::Unreadable},   {"v0.2", Reading::Unreadable},    {"1", Reading::Unreadable},
      {"", Reading::Unreadable},       {".2", Reading::Unreadable},      {"0.123456789", Reading::Later},
  };
  for (const Case& c : cases) EXPECT_EQ(Compatibility("0.2", c.claimed), c.want) << '"' << c.claimed << '"';
}

TEST(VersionTest, EdgesOfTheSpokenSide) {
  EXPECT_EQ(Compatibility("", ""), Reading::Unreadable);
  EXPECT_EQ(Compatibility(" ", "  "), Reading::Unreadable);
  // Equal texts read as written even when their minor parts could not be read.
  EXPECT_EQ(Compatibility("1.x", "1.x"), Reading::AsWritten);
  // An unreadable minor part on the spoken side gives Later too.
  EXPECT_EQ(Compatibility("1.x", "1.0"), Reading::Later);
  EXPECT_EQ(Compatibility("0.3.0", "0.3"), Reading::AsWritten);
  // The first differing part decides: 2 is below 3, so the 9 is not looked at.
  EXPECT_EQ(Compatibility("0.3.0", "0.2.9"), Reading::Earlier);
  EXPECT_EQ(Compatibility("10.1", "10.0"), Reading::Earlier);
  EXPECT_EQ(Compatibility("10.1", "1.1"), Reading::Unreadable);
}

}  // namespace
}  // namespace vesk::version
