/*
 * Tests how typed parameters are read back and what the three outcome makers produce. One constant
 * set of named values, with text, signed, unsigned, fractional, boolean and empty entries, is
 * asked for its names as text and as whole numbers, and a reader must answer nothing rather than
 * convert between text and number. The outcome test stands apart from that set and compares each
 * maker's result with the flags and texts it should carry.
 */
#include "internal/domain/mutator/mutator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vesk::mutator {
namespace {

// The two large unsigned entries sit on either side of the int64_t limit: 9223372036854775807
// still has a signed form, while 9223372036854775808 has none and must come back as nothing, not
// wrapped to a negative number.
const Parameters kDefaults{
    {"mode", std::string("random")},
    {"empty_text", std::string("")},
    {"count", int64_t{5}},
    {"negative", int64_t{-3}},
    {"unsigned", uint64_t{7}},
    {"unsigned_max_signed", static_cast<uint64_t>(std::numeric_limits<int64_t>::max())},
    {"unsigned_past_signed", static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1},
    {"share", 1.5},
    {"whole_float", 5.0},
    {"five_as_text", std::string("5")},
    {"flag", true},
    {"nothing", std::monostate{}},
};

// Names are matched with their case, so "Mode" finds nothing although "mode" is present.
TEST(Parameters, TextOnlyForTexts) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"mode", "random"},
      {"empty_text", ""},  // an empty text is still a text
      {"five_as_text", "5"},
      {"count", std::nullopt},
      {"share", std::nullopt},
      {"flag", std::nullopt},
      {"nothing", std::nullopt},
      {"missing", std::nullopt},
      {"Mode", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(kDefaults.Text(name), want) << name;
}

TEST(Parameters, WholeOnlyForWholeNumbers) {
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases{
      {"count", 5},
      {"negative", -3},
      {"unsigned", 7},
      {"unsigned_max_signed", std::numeric_limits<int64_t>::max()},
      {"unsigned_past_signed", std::nullopt},
      {"share", std::nullopt},
      {"whole_float", std::nullopt},  // a number written with a point is not whole
      {"five_as_text", std::nullopt},
      {"flag", std::nullopt},
      {"nothing", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(kDefaults.Whole(name), want) << name;
}

TEST(Parameters, EmptyAndCopiesAgree) {
  const Parameters none;
  EXPECT_EQ(none.Text("mode"), std::nullopt);
  EXPECT_EQ(none.Whole("count"), std::nullopt);
  EXPECT_TRUE(none.All().empty());
  const Parameters copy = kDefaults;
  EXPECT_EQ(&copy.All(), &kDefaults.All());  // shared, not copied
  EXPECT_EQ(copy.Whole("count"), 5);
}

TEST(Outcome, TheThreeMakers) {
  struct Case {
    std::string name;
    Outcome outcome;
    bool applied, unfit;
    std::string value, reason;
  };
  const std::vector<Case> cases{
      {"done", Done("12345678902"), true, false, "12345678902", ""},
      {"done with an empty value", Done(""), true, false, "", ""},
      {"skipped", Skipped("pesel: no date"), false, false, "", "pesel: no date"},
      {"unfit", Unfit("the value has no letter"), false, true, "", "the value has no letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outcome.Applied(), c.applied);
    EXPECT_EQ(c.outcome.ValueUnfit(), c.unfit);
    EXPECT_EQ(c.outcome.Value(), c.value);
    EXPECT_EQ(c.outcome.Reason(), c.reason);
    // Both flags are false for a skipped outcome, so neither can be derived from the other; only
    // both being true at once is ruled out.
    EXPECT_FALSE(c.outcome.Applied() && c.outcome.ValueUnfit());
  }
}

}  // namespace
}  // namespace vesk::mutator
