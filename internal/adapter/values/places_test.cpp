/*
 * Checks where cities and regions come from in "en-US" and "pl-PL", and that birth dates are real
 * days. Ask puts the row's agreed values in the request; regions looks there for a city and, in
 * "en-US", narrows its listing to that city. The key of a listing becomes the key of its domain,
 * so the tests check keys along with sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/provider/us/postal.h"
#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

using generate::Request;

// The map is keyed by role, such as "city". The listing tests leave the generator empty, since
// cities and regions do not read it.
Request Ask(std::string generator, int64_t row = 0, std::map<std::string, std::string> agreed = {}) {
  Request r;
  r.Generator = std::move(generator);
  r.At = seed::Coordinate{"addresses", row, "f", "value"};
  r.Unit = "characters";
  r.Agrees = provider::NewAgreement(std::move(agreed));
  return r;
}

Request Limited(Request r, int64_t limit) {
  r.MaxLength = limit;
  r.HasMaxLength = true;
  return r;
}

const Source kUS = New("en-US", "places test");
const Source kPL = New("pl-PL", "places test");

// The embedded register holds 28785 entries, TX 1734 of them and DC 57.
constexpr size_t kRegisterEntries = 28785;

TEST(Places, ListingsByLocale) {
  const struct {
    const Source* src;
    listed source;
    const char* city;  // agreed, or nullptr
    size_t size;
    const char* key;
  } cases[] = {
      {&kUS, cities, nullptr, kRegisterEntries, "cities"},
      {&kUS, regions, nullptr, kRegisterEntries, "regions"},
      {&kUS, regions, "Springfield", 50, "regions of Springfield"},
      {&kUS, regions, "No Such Place", kRegisterEntries, "regions"},
      {&kPL, cities, nullptr, 200, "cities"},
      {&kPL, regions, nullptr, 16, "regions"},
      {&kPL, regions, "Springfield", 16, "regions"},
      {&kPL, regions, "Kraków", 16, "regions"},
  };
  // A city unknown to the register falls back to the full list instead of failing. For "pl-PL" the
  // agreed city is not looked at, so the key stays "regions".
  for (const auto& c : cases) {
    std::map<std::string, std::string> agreed;
    if (c.city) agreed["city"] = c.city;
    auto l = c.source(*c.src, Ask("", 0, agreed));
    ASSERT_TRUE(l.has_value()) << c.key;
    EXPECT_EQ(l->entries.size(), c.size) << c.key;
    EXPECT_EQ(l->Key(), c.key);
  }
  auto all = regions(kUS, Ask(""));
  ASSERT_TRUE(all.has_value());
  // A region repeats once per postal code, which weights the draw: TX has 1734 of 28785 entries,
  // about 6 percent.
  EXPECT_EQ(std::count(all->entries.begin(), all->entries.end(), "TX"), 1734);
  EXPECT_EQ(std::count(all->entries.begin(), all->entries.end(), "DC"), 57);
  auto springfield = regions(kUS, Ask("", 0, {{"city", "Springfield"}}));
  EXPECT_EQ(std::count(springfield->entries.begin(), springfield->entries.end(), "MA"), 13);
}

// A region follows the row's city in "en-US": it is one in which the register
// has a place of that name.
TEST(Places, RegionAgreesWithTheCityInEnUS) {
  for (int64_t row = 0; row < 200; ++row) {
    auto city = kUS.Produce(Ask("city", row));
    ASSERT_TRUE(city.has_value());
    auto region = kUS.Produce(Ask("region", row, {{"city", *city}}));
    ASSERT_TRUE(region.has_value());
    const auto in = us::RegionsOf(*city);
    EXPECT_NE(std::find(in.begin(), in.end(), *region), in.end()) << *city << " " << *region;
  }
}

// The fitted copies of one city's regions are kept under that city's key.
TEST(Places, FittedRegionsOfACityAreTheirOwnSet) {
  // The domain keeps distinct entries, so the 50 entries for Springfield shrink to 16.
  auto d = kUS.DomainOf(Limited(Ask("region", 0, {{"city", "Springfield"}}), 2));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Key, "regions of Springfield");
  EXPECT_EQ(d->Size, 16);
  // Asked second under the same limit on purpose: if both lists shared a key in the cache, this
  // could get the 16 regions of Springfield back.
  auto all = kUS.DomainOf(Limited(Ask("region"), 2));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->Key, "regions");
  EXPECT_EQ(all->Size, 52);

  auto none = kPL.Produce(Limited(Ask("city"), 2));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind(), fault::Kind::Data);
  EXPECT_EQ(none.error().message(), "no entry of cities for pl-PL is short enough for f, which accepts 2 characters");
}

// 1930 to 2007 inclusive is 78 years, and all must turn up. February 29 is rare, about two in 3000
// rows, so a new seed text or fewer rows could make the leap day check fail.
TEST(BirthDate, DaysThatExistFrom1930To2007) {
  std::set<int> years;
  bool leapDay = false;
  for (int64_t row = 0; row < 3000; ++row) {
    auto v = kUS.Produce(Ask("birth_date", row));
    ASSERT_TRUE(v.has_value());
    auto d = text::ParseISODate(*v);
    ASSERT_TRUE(d.has_value()) << *v;
    // Writing the parsed date again must give the same text, so a looser spelling of a valid day
    // would not pass.
    EXPECT_EQ(text::FormatISODate(*d), *v);
    EXPECT_GE(d->year, 1930);
    EXPECT_LE(d->year, 2007);
    years.insert(d->year);
    if (d->month == 2 && d->day == 29) {
      leapDay = true;
      EXPECT_TRUE(text::IsLeapYear(d->year)) << *v;
    }
  }
  EXPECT_EQ(years.size(), 78u);
  EXPECT_TRUE(leapDay);
}

TEST(BirthDate, DrawsYearMonthAndDayAtTheirPurposes) {
  const seed::Source& s = kUS.Seed();
  for (int64_t row = 0; row < 20; ++row) {
    auto at = [&](const char* suffix) { return seed::Coordinate{"addresses", row, "f", std::string("value") + suffix}; };
    const int year = 1930 + static_cast<int>(s.IntN(at(":year"), 78));
    const int month = 1 + static_cast<int>(s.IntN(at(":month"), 12));
    // The day's bound depends on the year and month already drawn. Draws of 54, 1 and 28 give
    // 1984, February and, with a bound of 29, the 29th.
    const int day = 1 + static_cast<int>(s.IntN(at(":day"), text::DaysInMonth(year, month)));
    EXPECT_EQ(*kUS.Produce(Ask("birth_date", row)), text::FormatISODate(text::Date{year, month, day}));
  }
}

}  // namespace
}  // namespace vesk::values
