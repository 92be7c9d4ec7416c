/*
 * Checks the postal scheme in two ways: against the embedded list, with exact counts and codes,
 * and against small registers built from lines written in the tests. The fixture's tests share the
 * one register of the process and only read it, so they can run in any order. The others pass
 * lines through postalEntriesOf and, where they need a scheme, hand it their own register.
 * Changing the embedded list means revising the figures here.
 */
#include "internal/adapter/provider/us/postal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vesk::us {
namespace {

using provider::Place;

// Figures of the embedded list (28785 entries; CA has 1700 codes).
constexpr size_t kEntries = 28785;

// The scheme member is constructed before SetUp runs and its constructor calls Register, so the
// register is built by then at the latest; StartPostal reports the result of that same build.
class PostalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartPostal().has_value()); }
  const Postal postal;
};

// Copies the views into a set to drop repeats, so its size counts different texts, not entries.
std::set<std::string> Distinct(std::span<const std::string_view> v) { return {v.begin(), v.end()}; }

TEST_F(PostalTest, RegisterAndViews) {
  const PostalRegister& reg = Register();
  ASSERT_EQ(reg.postalRegistry.size(), kEntries);
  EXPECT_EQ(reg.postalRegistry.front().code, "00601");
  EXPECT_EQ(reg.postalRegistry.front().place, (Place{"Adjuntas", "PR"}));
  EXPECT_EQ(reg.postalRegistry.back().code, "99929");
  // Every code once, in ascending order.
  EXPECT_EQ(std::ranges::adjacent_find(reg.postalRegistry, std::ranges::greater_equal{}, &postalEntry::code),
            reg.postalRegistry.end());
  EXPECT_EQ(reg.postalPlaceNames.size(), kEntries);
  EXPECT_EQ(reg.postalRegions.size(), kEntries);
  EXPECT_EQ(reg.postalCodesOfRegistry.size(), kEntries);
  // The flat list repeats a state for each of its codes, so it is reduced to distinct values here;
  // the grouped index below must arrive at the same 52 by its number of keys.
  EXPECT_EQ(Distinct(reg.postalRegions).size(), 52u);
  EXPECT_EQ(reg.postalCodesByRegion.find("TX")->texts.size(), 1734u);
  EXPECT_EQ(reg.postalCodesByRegion.size(), 52u);
  EXPECT_EQ(std::ranges::count(reg.postalPlaceNames, "New York"), 211);

  const auto springfield = RegionsOf("Springfield");
  // Repeats are kept: 50 entries carry this name, spread over 16 states, and 8 of them are in IL,
  // the same 8 codes that the agreement test lists.
  EXPECT_EQ(springfield.size(), 50u);
  EXPECT_EQ(Distinct(springfield).size(), 16u);
  EXPECT_EQ(std::ranges::count(springfield, "IL"), 8);
  EXPECT_TRUE(RegionsOf("Nowhere At All").empty());
}

TEST_F(PostalTest, Contract) {
  EXPECT_EQ(postal.ID(), "US.postal");
  EXPECT_EQ(postal.Capabilities(), std::vector<capability::Name>{"reference.postal-to-place"});
  EXPECT_EQ(postal.Masks(), std::vector<std::string>{"00000"});
  // The scheme must be reachable through the interfaces it implements, and must not pass for one
  // with check digits, which a postal code does not have.
  EXPECT_NE(provider::As<provider::PostalLinked>(postal), nullptr);
  EXPECT_NE(provider::As<provider::Shaped>(postal), nullptr);
  EXPECT_EQ(provider::As<provider::CheckDigited>(postal), nullptr);
  EXPECT_TRUE(provider::Unpaired(postal).empty());
}

TEST_F(PostalTest, CandidatesFollowTheAgreement) {
  const std::vector<std::string_view> springfieldIL = {"62701", "62702", "62703", "62704",
                                                       "62706", "62707", "62711", "62712"};
  struct Case {
    const char* name;
    std::map<std::string, std::string> agrees;
    size_t count;
    const char* region;  // every candidate's state, when one
  };
  // The counts show which group answered. New York with CA has no group of its own and gives the
  // 1700 codes of CA, while Springfield with ZZ finds neither pair nor state and gives the 50
  // codes of the name. A count of kEntries means that the whole register was used.
  const Case cases[] = {
      {"city and region", {{"city", "Springfield"}, {"region", "IL"}}, 8, "IL"},
      {"region only", {{"region", "DC"}}, 57, "DC"},
      {"city only", {{"city", "Springfield"}}, 50, nullptr},
      {"pair the register lacks falls back to the region", {{"city", "New York"}, {"region", "CA"}}, 1700, "CA"},
      {"unknown city", {{"city", "Atlantis"}}, kEntries, nullptr},
      {"unknown region falls back to the city", {{"city", "Springfield"}, {"region", "ZZ"}}, 50, nullptr},
      {"empty region is given", {{"region", ""}, {"city", "Springfield"}}, 50, nullptr},
      {"nothing agreed", {}, kEntries, nullptr},
      {"other roles are ignored", {{"gender", "female"}}, kEntries, nullptr},
  };
  for (const auto& c : cases) {
    // The trace puts the case's name into a failure message, since the assertions below are the
    // same for each case.
    SCOPED_TRACE(c.name);
    const auto codes = postal.codesOfPlace(provider::NewAgreement(c.agrees));
    EXPECT_EQ(codes.size(), c.count);
    if (c.region) {
      // Each candidate comes from the register, so PlaceFor finds an entry and its result can be
      // dereferenced.
      for (auto code : codes) ASSERT_EQ(postal.PlaceFor(code)->Region, c.region) << code;
    }
  }
  const auto il = postal.codesOfPlace(provider::NewAgreement({{"city", "Springfield"}, {"region", "IL"}}));
  // Compares the order as well as the contents, because Generate picks by index and another order
  // would give other codes.
  EXPECT_TRUE(std::ranges::equal(il, springfieldIL));
  const auto springfield = postal.codesOfPlace(provider::NewAgreement({{"city", "Springfield"}}));
  for (auto code : springfield) ASSERT_EQ(postal.PlaceFor(code)->Name, "Springfield") << code;
}

TEST_F(PostalTest, GenerateDrawsAmongTheCandidates) {
  const seed::Source src("postal seed");
  const auto agrees = provider::NewAgreement({{"city", "Springfield"}, {"region", "IL"}});
  const auto candidates = postal.codesOfPlace(agrees);
  std::set<std::string> seen;
  // Only the row changes between requests. 200 draws over 8 candidates are enough, with this fixed
  // seed, for each candidate to turn up, which the size of the set confirms after the loop.
  for (int64_t row = 0; row < 200; ++row) {
    const provider::Request req{src, seed::Coordinate{"people", row, "zip", "value"}, agrees};
    const auto got = postal.Generate(req);
    ASSERT_TRUE(got.has_value());
    // The draw is part of the data contract: purpose + ":postal-code", bound = candidates.
    const int64_t i = src.IntN(seed::CoordinateRef("people", row, "zip", "value:postal-code"),
                               static_cast<int64_t>(candidates.size()));
    // The expected index is drawn straight from the source, apart from Generate, so a changed
    // purpose suffix or bound shows up here as a different code.
    ASSERT_EQ(*got, candidates[static_cast<size_t>(i)]) << row;
    seen.insert(*got);
  }
  EXPECT_EQ(seen.size(), 8u);

  // An empty agreement leaves the whole register as candidates, so the code drawn must be one that
  // PlaceFor knows.
  const provider::Request anywhere{src, seed::Coordinate{"people", 3, "zip", "value"}, {}};
  const auto code = postal.Generate(anywhere);
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(postal.PlaceFor(*code).has_value());
  // Asking again with the same request must give the same code, as the draw depends on the seed
  // and coordinate and not on earlier calls.
  EXPECT_EQ(*postal.Generate(anywhere), *code);
}

TEST_F(PostalTest, Validate) {
  struct Case {
    const char* value;
    bool valid;
  };
  // Validity is a matter of form alone: 00000 is accepted although the register does not carry it.
  // Nine digits without a hyphen match neither length, and the full-width digits take three bytes
  // each in UTF-8, so their length is 15 and not 5.
  const Case cases[] = {
      {"12345-6789", true}, {"00000", true}, {"00601", true},     {"123456789", false}, {"1234", false},
      {" 12345", false},    {"12345 ", false}, {"12345-678", false}, {"12345-67890", false},
      {"1234a", false},     {"12345_6789", false}, {"", false},     {"１２３４５", false},
  };
  for (const auto& c : cases) {
    const auto v = postal.Validate(c.value);
    EXPECT_EQ(v.Valid, c.valid) << c.value;
    EXPECT_FALSE(v.Unsupported) << c.value;
    EXPECT_EQ(v.Reason, c.valid ? "" : "a postal code is five digits, written 12345 or 12345-6789") << c.value;
  }
}

TEST_F(PostalTest, PlaceFor) {
  struct Case {
    const char* code;
    std::optional<Place> want;
  };
  // The last three give nothing for two reasons: 00600 is well formed but has no entry, while 0060
  // and 006011234 are refused before any look-up.
  const Case cases[] = {
      {"00601", Place{"Adjuntas", "PR"}},
      {"00601-1234", Place{"Adjuntas", "PR"}},
      {"00622", Place{"Boquerón", "PR"}},
      {"10001", Place{"New York", "NY"}},
      {"99929", Place{"Wrangell", "AK"}},
      {"00600", std::nullopt},
      {"0060", std::nullopt},
      {"006011234", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(postal.PlaceFor(c.code), c.want) << c.code;
}

TEST_F(PostalTest, CodesFor) {
  EXPECT_EQ(postal.CodesFor({"Springfield", "IL"}),
            (std::vector<std::string>{"62701", "62702", "62703", "62704", "62706", "62707", "62711", "62712"}));
  EXPECT_TRUE(postal.CodesFor({"Springfield", ""}).empty());
  // Unlike codesOfPlace there is no falling back to the state, so an unknown name in IL gives no
  // codes.
  EXPECT_TRUE(postal.CodesFor({"Atlantis", "IL"}).empty());
  EXPECT_EQ(postal.CodesFor({"Adjuntas", "PR"}), std::vector<std::string>{"00601"});
}

TEST_F(PostalTest, WithDifferentPlace) {
  struct Case {
    const char* code;
    fault::Result<std::string> want;
  };
  // Success and failure cases share one table. A code that is malformed and a code that is well
  // formed but not in the register have different messages.
  const Case cases[] = {
      {"10001", "10502"},       // past the run of New York codes
      {"10001-1234", "10502"},  // the plus-four part is not carried over
      {"99929", "00601"},       // the last entry wraps round to the first
      {"00601", "00602"},
      {"00000", fault::Fail(fault::Plain("postal: the postal registry does not carry this code"))},
      {"99999", fault::Fail(fault::Plain("postal: the postal registry does not carry this code"))},
      {"1234", fault::Fail(fault::Plain("postal: the value is not a postal code"))},
      {"10001 ", fault::Fail(fault::Plain("postal: the value is not a postal code"))},
  };
  for (const auto& c : cases) {
    const auto got = postal.WithDifferentPlace(c.code);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.code;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.code;
      // Both sides are optional places; the first is filled because the code came from the
      // register, so this compares the places themselves.
      EXPECT_NE(postal.PlaceFor(*got), postal.PlaceFor(c.code));
    } else {
      EXPECT_EQ(got.error().Text(), c.want.error().Text()) << c.code;
      EXPECT_FALSE(got.error().IsFault()) << c.code;
    }
  }
}

// The registers below are built from lines, as the embedded one is.
fault::Result<std::vector<postalEntry>> From(std::vector<std::string_view> lines) {
  // No lines at all stands for a list that could not be found. The entries own copies of their
  // text, so the result does not depend on the lines afterwards.
  return postalEntriesOf(corpus::Listing{lines, !lines.empty()});
}

TEST(PostalRegistry, OnePlaceOnly) {
  auto entries = From({"01001|Agawam|MA", "01002|Agawam|MA", "01003|Agawam|MA"});
  ASSERT_TRUE(entries.has_value());
  // The scheme below keeps only a pointer to this register, so the register is declared first and
  // destroyed last.
  const PostalRegister reg(std::move(*entries));
  const Postal postal(reg);
  // From index 1 the search visits indexes 2 and 0, finds the same place in both and runs out of
  // entries.
  EXPECT_EQ(postal.WithDifferentPlace("01002").error().Text(), "postal: the postal registry holds only one place");
  // The same name in another state is another place.
  auto two = From({"01001|Agawam|MA", "01002|Agawam|MA", "01003|Agawam|CT"});
  const PostalRegister reg2(std::move(*two));
  // From index 0 it passes 01002, which shares the place, and stops at 01003 in CT. From 01003 the
  // next index is (2 + 1) % 3 = 0, which gives 01001.
  EXPECT_EQ(*Postal(reg2).WithDifferentPlace("01001"), "01003");
  EXPECT_EQ(*Postal(reg2).WithDifferentPlace("01003"), "01001");
}

TEST(PostalRegistry, LinesMustHaveThreeFields) {
  struct Case {
    std::vector<std::string_view> lines;
    std::string error;  // empty when the lines load
  };
  // Only the number of bars decides whether a line loads. One bad line fails the whole list, even
  // after a good one, and the message quotes that line.
  const Case cases[] = {
      {{"01001|Agawam|MA"}, ""},
      {{"||"}, ""},  // fields are taken as they stand
      {{" 01001 | Agawam |MA "}, ""},
      {{"01001|Agawam|MA", "01002|Agawam"},
       "us: the postal registry has a line that is not code, place and region: 01002|Agawam"},
      {{"01001|Agawam|MA|US"}, "us: the postal registry has a line that is not code, place and region: 01001|Agawam|MA|US"},
      {{"01001"}, "us: the postal registry has a line that is not code, place and region: 01001"},
      {{}, "us: the postal registry is missing from the binary"},
  };
  for (const auto& c : cases) {
    const auto got = From(c.lines);
    EXPECT_EQ(got.has_value(), c.error.empty()) << c.error;
    if (!got) {
      EXPECT_EQ(got.error().Text(), c.error);
    }
  }
  // Blanks around the fields survive loading, so the list itself has to be written without them.
  const auto kept = From({" 01001 | Agawam |MA "});
  EXPECT_EQ(kept->front().code, " 01001 ");
  EXPECT_EQ(kept->front().place, (Place{" Agawam ", "MA "}));
}

TEST(PostalRegistry, MissingListStopsTheStart) {
  // No such list is embedded for this locale, so the real loader is exercised on its not-found
  // path, where the other tests set the flag by hand.
  const auto got = postalEntriesOf(corpus::Load("pl-PL", "postal-places"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().Text(), "us: the postal registry is missing from the binary");
}

TEST(PostalRegistry, StartIsDoneOnce) {
  ASSERT_TRUE(StartPostal().has_value());
  const PostalRegister* first = &Register();
  ASSERT_TRUE(StartPostal().has_value());
  // The same address shows that the second start did not build another register, which would have
  // left existing schemes and views on the old one.
  EXPECT_EQ(&Register(), first);
  // The indexes view the register's own entries.
  EXPECT_EQ(first->postalPlaceNames.front().data(), first->postalRegistry.front().place.Name.data());
}

}  // namespace
}  // namespace vesk::us
