/*
 * Checks routing number handling through one constant kABA, comparing exact results and failure
 * texts. Fixed tables cover judging, check digit repair and moving a number into a spare series;
 * the last test generates numbers from seeds, judges them with Validate and recomputes the draws
 * behind them. The literals follow the public 3-7-1 weighting: 011000015 gives 7 + 1 + 7 + 5 = 20,
 * a multiple of ten.
 */
#include "internal/adapter/provider/us/routing.h"

#include <gtest/gtest.h>

#include <set>

namespace vesk::us {
namespace {

using provider::Request;

Request At(std::string seed, int64_t row = 0) {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"banks", row, "routing", "value"}, {}};
}

// Repeats a draw outside the scheme. The suffix is appended to the purpose, so ":aba-series" is
// drawn at "value:aba-series"; a changed suffix or bound in Generate shows up as a mismatch.
int64_t DrawnAt(const Request& r, std::string_view suffix, int64_t bound) {
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose + std::string(suffix)),
                       bound);
}

const ABA kABA;

TEST(ABA, Contract) {
  EXPECT_EQ(kABA.ID(), "US.aba");
  const std::vector<capability::Name> caps = {"identifier.check-digit", "identifier.unassigned-target"};
  EXPECT_EQ(kABA.Capabilities(), caps);
  EXPECT_EQ(kABA.Masks(), std::vector<std::string>{"000000000"});
  EXPECT_TRUE(provider::Unpaired(kABA).empty());
  EXPECT_EQ(provider::As<provider::RangeAware>(kABA), nullptr);
  const std::vector<std::string> targets = {"spare_series_high", "spare_series_low", "spare_series_middle",
                                            "structurally_never_issued"};
  EXPECT_EQ(kABA.UnassignedTargets(), targets);
}

const std::string kForm = "an ABA routing number is nine digits, written 123456789 or 1234-5678-9";

TEST(ABA, Validate) {
  struct Case {
    std::string value;
    std::string reason;  // empty: valid
  };
  // 011-000-015 has the right length but its hyphens in the wrong places. The full-width five
  // takes three bytes in UTF-8, so its row is eleven bytes long, like the hyphenated form, and
  // must still be refused.
  const Case cases[] = {
      {"011000015", ""},
      {"0110-0001-5", ""},
      {"131000018", ""},  // a spare series is not looked at
      {"011000016", "the check digit is 6 and should be 5"},
      {"011000014", "the check digit is 4 and should be 5"},
      {"0110-0001-4", "the check digit is 4 and should be 5"},
      {"01100001", kForm},
      {"0110000150", kForm},
      {"011-000-015", kForm},
      {"0110-0001-", kForm},
      {"0110 0001 5", kForm},
      {"01100001x", kForm},
      {"01100001５", kForm},
      {"", kForm},
  };
  for (const Case& c : cases) {
    const provider::Verdict v = kABA.Validate(c.value);
    EXPECT_EQ(v.Valid, c.reason.empty()) << c.value;
    EXPECT_FALSE(v.Unsupported) << c.value;
    EXPECT_EQ(v.Reason, c.reason) << c.value;
  }
}

TEST(ABA, CheckDigits) {
  // Positions are offsets into the text as written, so two hyphens move the check digit from 8 to
  // 10.
  EXPECT_EQ(kABA.CheckDigits("011000015"), std::vector<size_t>{8});
  EXPECT_EQ(kABA.CheckDigits("0110-0001-5"), std::vector<size_t>{10});
  EXPECT_EQ(kABA.CheckDigits("011-000-015"), std::nullopt);
  EXPECT_EQ(kABA.WithCheckDigits("011000019"), "011000015");
  EXPECT_EQ(kABA.WithCheckDigits("0110-0001-9"), "0110-0001-5");
  const auto bad = kABA.WithCheckDigits("0110 0001 5");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text(), "aba: \"0110 0001 5\" is not nine digits");
}

TEST(ABA, WithUnassigned) {
  struct Case {
    std::string value;
    std::string target;
    std::string want;  // value, or the failure's text
    bool ok;
  };
  const std::string choices =
      "the choices are spare_series_high, spare_series_low, spare_series_middle, structurally_never_issued";
  // The first two digits become 13, 33 or 73 and the check digit is worked out again: 331000012
  // sums to 9 + 21 + 1 + 7 + 2 = 40. Moving 131000019 succeeds because its last digit changes,
  // while 131000018 would come back unchanged and is refused.
  const Case cases[] = {
      {"011000015", "structurally_never_issued", "131000018", true},
      {"011000015", "spare_series_low", "131000018", true},
      {"011000015", "spare_series_middle", "331000012", true},
      {"011000015", "spare_series_high", "731000010", true},
      {"0110-0001-5", "spare_series_middle", "3310-0001-2", true},
      {"131000019", "spare_series_low", "131000018", true},  // a wrong check digit is corrected
      {"131000018", "spare_series_low",
       "aba: 131000018 already sits in spare_series_low, so moving it there would change nothing", false},
      {"1310-0001-8", "structurally_never_issued",
       "aba: 1310-0001-8 already sits in structurally_never_issued, so moving it there would change nothing", false},
      {"011000015", "zero_area", "aba: \"zero_area\" is not a block this scheme has, " + choices, false},
      {"011000015", "", "aba: \"\" is not a block this scheme has, " + choices, false},
      {"01100001", "spare_series_low", "aba: \"01100001\" is not nine digits", false},
  };
  for (const Case& c : cases) {
    const auto got = kABA.WithUnassigned(c.value, c.target);
    ASSERT_EQ(got.has_value(), c.ok) << c.value << " " << c.target;
    if (c.ok) {
      EXPECT_EQ(*got, c.want);
      EXPECT_TRUE(kABA.Validate(*got).Valid) << *got;
    } else {
      EXPECT_EQ(got.error().Text(), c.want);
      EXPECT_FALSE(got.error().IsFault());
    }
  }
}

// Every generated number lies in series 01 to 12, is made of its two draws
// and passes its own judgement.
TEST(ABA, GeneratedNumbers) {
  std::set<int> series;
  // The seeds are fixed, so each run sees the same numbers; 2000 over twelve series is about 167
  // apiece, enough for the final count to expect all twelve.
  for (int i = 0; i < 2000; ++i) {
    const Request r = At("aba " + std::to_string(i), i);
    const auto got = kABA.Generate(r);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 9u) << *got;
    const provider::Verdict v = kABA.Validate(*got);
    EXPECT_TRUE(v.Valid) << *got << ": " << v.Reason;
    const int s = std::stoi(got->substr(0, 2));
    EXPECT_GE(s, 1) << *got;
    EXPECT_LE(s, 12) << *got;
    series.insert(s);
    if (i < 50) {
      // The series draw starts at 0, hence the added one. The body is used as drawn, and stoi
      // drops its padding, so "000042" compares as 42.
      EXPECT_EQ(s, DrawnAt(r, ":aba-series", 12) + 1) << *got;
      EXPECT_EQ(std::stoi(got->substr(2, 6)), DrawnAt(r, ":aba-body", 1000000)) << *got;
    }
  }
  EXPECT_EQ(series.size(), 12u);
}

}  // namespace
}  // namespace vesk::us
