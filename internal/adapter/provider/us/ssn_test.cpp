/*
 * Checks social security number handling through one constant kSSN, with tables of literal values
 * and exact texts and a run of generated numbers. Validate and InReservedRange are tested side by
 * side because they answer different questions: 666-12-3456 is well formed and reserved at once.
 * The generated numbers are judged by both methods, and the first fifty are also compared with
 * draws recomputed here.
 */
#include "internal/adapter/provider/us/ssn.h"

#include <gtest/gtest.h>

namespace vesk::us {
namespace {

using provider::Request;

Request At(std::string seed, int64_t row = 0) {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"people", row, "ssn", "value"}, {}};
}

// Recomputes a draw without going through SSN, at the purpose "value" with the suffix appended. It
// pins the suffixes and bounds Generate uses, on which the number a seed gives depends.
int64_t DrawnAt(const Request& r, std::string_view suffix, int64_t bound) {
  return r.Source.IntN(seed::CoordinateRef(r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose + std::string(suffix)),
                       bound);
}

const SSN kSSN;

TEST(SSN, Contract) {
  EXPECT_EQ(kSSN.ID(), "US.ssn");
  // Spelled out instead of using the capability constants, so a change to their text fails here.
  const std::vector<capability::Name> caps = {"identifier.reserved-range", "identifier.unassigned-target"};
  EXPECT_EQ(kSSN.Capabilities(), caps);
  EXPECT_EQ(kSSN.Masks(), std::vector<std::string>{"000-00-0000"});
  EXPECT_TRUE(provider::Unpaired(kSSN).empty());
  // SSN does not derive from CheckDigited, as the number has no check digit, so the lookup gives
  // null.
  EXPECT_EQ(provider::As<provider::CheckDigited>(kSSN), nullptr);
  const std::vector<std::string> targets = {"structurally_never_issued", "zero_area", "zero_group", "zero_serial"};
  EXPECT_EQ(kSSN.UnassignedTargets(), targets);
  const std::vector<std::string> ranges = {
      "area number 000, never assigned and looks broken to any validator",
      "area number 666, never assigned and looks entirely ordinary",
      "area numbers 900 to 999, never assigned and the shape of a taxpayer identification number",
      "group number 00, which the scheme calls invalid",
      "serial number 0000, which the scheme calls invalid",
  };
  EXPECT_EQ(kSSN.ReservedRanges(), ranges);
}

const std::string kForm = "an SSN is nine digits, written 123456789 or 123-45-6789";

TEST(SSN, ValidateAndReservedRanges) {
  struct Case {
    std::string value;
    std::string reason;  // empty: valid
    bool reserved;
  };
  // 899 and 900 sit on either side of the reserved edge. The Arabic-Indic nine takes two bytes in
  // UTF-8, making that text ten bytes long, a length neither written form has.
  const Case cases[] = {
      {"123-45-6789", "", false},
      {"123456789", "", false},
      {"899-99-9999", "", false},
      {"666-12-3456", "", true},
      {"900-12-3456", "", true},
      {"999999999", "", true},
      {"000-12-3456", "the area number is 000, which is never issued", true},
      {"000-00-0000", "the area number is 000, which is never issued", true},
      {"123-00-4567", "the group number is 00, which the scheme calls invalid", true},
      {"123004567", "the group number is 00, which the scheme calls invalid", true},
      {"123-45-0000", "the serial number is 0000, which the scheme calls invalid", true},
      {"123 45 6789", kForm, false},
      {"12345678", kForm, false},
      {"123-456-789", kForm, false},
      {"1234567890", kForm, false},
      {"123-45-678x", kForm, false},
      {"12-345-6789", kForm, false},
      {"", kForm, false},
      {"12345678٩", kForm, false},  // an Arabic-Indic nine is no digit here
  };
  for (const Case& c : cases) {
    const provider::Verdict v = kSSN.Validate(c.value);
    EXPECT_EQ(v.Valid, c.reason.empty()) << c.value;
    EXPECT_FALSE(v.Unsupported) << c.value;
    EXPECT_EQ(v.Reason, c.reason) << c.value;
    // Text that cannot be read as a number lies in no reserved range, so malformed rows expect
    // false here although Validate refuses them.
    EXPECT_EQ(kSSN.InReservedRange(c.value), c.reserved) << c.value;
  }
}

TEST(SSN, WithUnassigned) {
  struct Case {
    std::string value;
    std::string target;
    std::string want;  // value, or the failure's text
    bool ok;
  };
  const std::string choices = "the choices are structurally_never_issued, zero_area, zero_group, zero_serial";
  // Only the named part is zeroed and the form is kept: 666123456 with zero_group gives 666003456.
  // An area already 000 does not stop zero_serial, since only the part asked for has to change.
  // Names match by exact case, so Zero_area is unknown.
  const Case cases[] = {
      {"666-12-3456", "structurally_never_issued", "000-12-3456", true},
      {"666-12-3456", "zero_area", "000-12-3456", true},
      {"666-12-3456", "zero_group", "666-00-3456", true},
      {"666123456", "zero_group", "666003456", true},
      {"666-12-3456", "zero_serial", "666-12-0000", true},
      {"000-12-3456", "zero_serial", "000-12-0000", true},
      {"000-12-3456", "zero_area",
       "ssn: 000-12-3456 already sits in zero_area, so moving it there would change nothing", false},
      {"000-12-3456", "structurally_never_issued",
       "ssn: 000-12-3456 already sits in structurally_never_issued, so moving it there would change nothing", false},
      {"123450000", "zero_serial", "ssn: 123450000 already sits in zero_serial, so moving it there would change nothing",
       false},
      {"666-12-3456", "spare_series_low", "ssn: \"spare_series_low\" is not a block this scheme has, " + choices,
       false},
      {"666-12-3456", "Zero_area", "ssn: \"Zero_area\" is not a block this scheme has, " + choices, false},
      {"123 45 6789", "zero_area", "ssn: \"123 45 6789\" is not nine digits", false},
  };
  for (const Case& c : cases) {
    const auto got = kSSN.WithUnassigned(c.value, c.target);
    // Asserted because the branches below read either the value or the error, and a result holds
    // just one of them.
    ASSERT_EQ(got.has_value(), c.ok) << c.value << " " << c.target;
    if (c.ok) {
      EXPECT_EQ(*got, c.want);
      EXPECT_TRUE(kSSN.InReservedRange(*got)) << *got;
    } else {
      EXPECT_EQ(got.error().Text(), c.want);
      EXPECT_FALSE(got.error().IsFault());
    }
  }
}

// Every generated number is a well-formed 666 number made of its two draws.
TEST(SSN, GeneratedNumbers) {
  for (int i = 0; i < 2000; ++i) {
    const Request r = At("ssn " + std::to_string(i), i);
    const auto got = kSSN.Generate(r);
    ASSERT_TRUE(got.has_value());
    // Fixes the length before the offsets below are used: the group starts at 4 and the serial at
    // 7.
    ASSERT_EQ(got->size(), 11u) << *got;
    EXPECT_EQ(got->substr(0, 4), "666-") << *got;
    const provider::Verdict v = kSSN.Validate(*got);
    EXPECT_TRUE(v.Valid) << *got << ": " << v.Reason;
    EXPECT_TRUE(kSSN.InReservedRange(*got)) << *got;
    if (i < 50) {
      // A group drawn as 0 is written 01; stoi drops the padding, so the comparison is between
      // plain numbers.
      EXPECT_EQ(std::stoi(got->substr(4, 2)), DrawnAt(r, ":ssn-group", 99) + 1) << *got;
      EXPECT_EQ(std::stoi(got->substr(7, 4)), DrawnAt(r, ":ssn-serial", 9999) + 1) << *got;
    }
  }
}

}  // namespace
}  // namespace vesk::us
