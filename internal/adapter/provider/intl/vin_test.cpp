/*
 * Checks the VIN and UUID providers from two sides: what they generate from a seed, and what they
 * say about hand-written values. The generation tests build a request with At, then either test
 * the shape of many rows or rebuild one value from the raw draws, which pins the purpose words,
 * the bounds and the digit order. The validation tests run tables of Want through Expect, so the
 * exact wording of a reason is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using provider::Request;
using provider::Verdict;

// Seed, row and purpose decide what is drawn, with "cars" and "id" held fixed. Draws add a suffix
// to the purpose, so the default "value" leads to words such as "value:vin-front".
Request At(std::string seed, int64_t row, std::string purpose = "value") {
  return Request{seed::Source(std::move(seed)), seed::Coordinate{"cars", row, "id", std::move(purpose)}, {}};
}

// One row of a validation table. An invalid value either breaks a rule or belongs to a form the
// provider does not judge, and the second case is the one that sets unsupported.
struct Want {
  std::string value;
  bool valid;
  bool unsupported;
  std::string reason;  // exact; empty for a valid value
};

// EXPECT and not ASSERT, so a failing row does not stop the rest of the table; the value in the
// message tells which row it was.
void Expect(const provider::Provider& p, const Want& w) {
  const Verdict v = p.Validate(w.value);
  EXPECT_EQ(v.Valid, w.valid) << p.ID() << " " << w.value << ": " << v.Reason;
  EXPECT_EQ(v.Unsupported, w.unsupported) << p.ID() << " " << w.value;
  EXPECT_EQ(v.Reason, w.reason) << p.ID() << " " << w.value;
}

// Ten digits and the letters without I, O and Q, 33 in all. The index of a character is its
// base-33 digit value, so the order matters as much as the membership.
constexpr std::string_view kVinAlphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
// The list above without 0, U and Z, which leaves 30 characters, the bound of the year draw below.
constexpr std::string_view kYearAlphabet = "123456789ABCDEFGHJKLMNPRSTVWXY";

TEST(VIN, GeneratedValues) {
  const VIN vin;
  bool sawFolded = false;
  for (int64_t row = 0; row < 1000; ++row) {
    const std::string v = *vin.Generate(At("vin seed", row));
    ASSERT_EQ(v.size(), 17u) << v;
    for (size_t i = 0; i < v.size(); ++i) {
      // Index 8 holds the check digit, which the Validate call below covers.
      if (i == 8) continue;
      EXPECT_NE(kVinAlphabet.find(v[i]), std::string_view::npos) << v << " at " << i;
    }
    EXPECT_NE(kYearAlphabet.find(v[9]), std::string_view::npos) << v;
    for (size_t i = 12; i < 17; ++i) EXPECT_TRUE(v[i] >= '0' && v[i] <= '9') << v;
    EXPECT_TRUE(vin.Validate(v).Valid) << v << ": " << vin.Validate(v).Reason;
    // X stands for a remainder of ten modulo 11, so about one row in eleven should show it and a
    // thousand rows are ample.
    sawFolded = sawFolded || v[8] == 'X';
  }
  EXPECT_TRUE(sawFolded) << "a remainder of ten is written as X";
}

// Rebuilds one VIN from the source without the provider's help. A changed purpose word, bound or
// digit order would give existing seeds different values, and this comparison would then fail.
TEST(VIN, DrawsAtItsPurposeWords) {
  const Request r = At("contract", 5);
  auto draw = [&](std::string_view purpose, int64_t bound) {
    return r.Source.IntN(seed::CoordinateRef("cars", 5, "id", purpose), bound);
  };
  // 1406408618241 is 33^8, one code for each filling of the first eight places. In the same way
  // 1089 is 33^2, for the two places after the year.
  int64_t front = draw("value:vin-front", 1406408618241);
  const int64_t year = draw("value:vin-year", 30);
  const int64_t middle = draw("value:vin-middle", 1089);
  const int64_t tail = draw("value:vin-tail", 100000);
  std::string want(17, '?');
  // Writes front in base 33 with the lowest digit at index 7, so a front of 34 would give
  // "00000011".
  for (int i = 7; i >= 0; --i) {
    want[i] = kVinAlphabet[front % 33];
    front /= 33;
  }
  want[9] = kYearAlphabet[year];
  want[10] = kVinAlphabet[middle / 33];
  want[11] = kVinAlphabet[middle % 33];
  // Adding 100000 and dropping the leading 1 keeps the zeros: a tail of 42 becomes "100042" and
  // then "00042".
  const std::string tail5 = std::to_string(100000 + tail).substr(1);
  want.replace(12, 5, tail5);
  const std::string got = *VIN().Generate(r);
  // The check digit is not drawn, so it is copied over and left out of this comparison;
  // GeneratedValues tests it.
  want[8] = got[8];
  EXPECT_EQ(got, want);
}

// With the standard weights 1M8GDM9AXKP042788 sums to 351, which is 31 * 11 + 10, so its check
// digit is X. Seventeen ones sum to 89, which leaves 1.
TEST(VIN, Validate) {
  const VIN vin;
  const std::string strange =
      " is not one of the characters this scheme uses. The letters I, O and Q are left out so that nothing can be "
      "read as a one or a nought";
  // The rows also pin which reason wins. An A at position 9 is in the alphabet and so fails as a
  // wrong check digit, while a Q there fails as a character. Positions in the reasons count from
  // 1.
  const Want cases[] = {
      {"1M8GDM9AXKP042788", true, false, ""},
      {"11111111111111111", true, false, ""},
      {"1HGCM82633A004352", true, false, ""},
      {"1M8GDM9A1KP042788", false, false, "the check digit is \"1\" and should be \"X\""},
      {"1HGCM826A3A004352", false, false, "the check digit is \"A\" and should be \"3\""},
      {"1M8GDM9AXKP04278", false, false,
       "a vehicle identification number is seventeen characters and \"1M8GDM9AXKP04278\" is 16"},
      {"", false, false, "a vehicle identification number is seventeen characters and \"\" is 0"},
      {"1m8GDM9AXKP042788", false, false, "position 2 of \"1m8GDM9AXKP042788\"" + strange},
      {"1M8GDM9AXKP0I2788", false, false, "position 13 of \"1M8GDM9AXKP0I2788\"" + strange},
      {"OM8GDM9AXKP042788", false, false, "position 1 of \"OM8GDM9AXKP042788\"" + strange},
      {"1M8GDM9AQKP042788", false, false, "position 9 of \"1M8GDM9AQKP042788\"" + strange},
      {"1M8GDM9A?KP042788", false, false, "position 9 of \"1M8GDM9A?KP042788\"" + strange},
  };
  for (const Want& w : cases) Expect(vin, w);
}

TEST(VIN, CheckDigits) {
  const VIN vin;
  // The index counts from 0, unlike the positions in the reasons, so 8 here is position 9 there.
  EXPECT_EQ(vin.CheckDigits("?????????????????"), std::vector<size_t>{8}) << "only the length is looked at";
  EXPECT_EQ(vin.CheckDigits("1M8GDM9AXKP04278"), std::nullopt);

  // Whatever alphabet character stands at the check position is replaced, and a right one comes
  // back unchanged.
  for (const std::string v : {"1M8GDM9A0KP042788", "1M8GDM9AZKP042788", "1M8GDM9AXKP042788"}) {
    const auto got = vin.WithCheckDigits(v);
    ASSERT_TRUE(got.has_value()) << v;
    EXPECT_EQ(*got, "1M8GDM9AXKP042788");
  }
  struct Bad {
    std::string value;
    std::string text;
  };
  // The first two rows show that the check position must hold a character of the alphabet even
  // though it is about to be overwritten.
  const Bad bad[] = {
      {"1M8GDM9A?KP042788",
       "vin: \"1M8GDM9A?KP042788\" carries a character this scheme does not use, so no check digit completes it"},
      {"1M8GDM9AIKP042788",
       "vin: \"1M8GDM9AIKP042788\" carries a character this scheme does not use, so no check digit completes it"},
      {"1m8GDM9AXKP042788",
       "vin: \"1m8GDM9AXKP042788\" carries a character this scheme does not use, so no check digit completes it"},
      {"1M8GDM9AXKP04278", "vin: \"1M8GDM9AXKP04278\" is not seventeen characters"},
  };
  for (const Bad& b : bad) {
    const auto got = vin.WithCheckDigits(b.value);
    ASSERT_FALSE(got.has_value()) << b.value;
    EXPECT_EQ(got.error().Text(), b.text);
  }
}

TEST(UUID, GeneratedValues) {
  const UUID uuid;
  for (int64_t row = 0; row < 500; ++row) {
    const Request r = At("uuid seed", row);
    const std::string v = *uuid.Generate(r);
    ASSERT_EQ(v.size(), 36u) << v;
    EXPECT_EQ(*uuid.Generate(r), v) << "the same seed and coordinate give the same identifier";
    for (const char c : v) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') << v;
    // Index 14 is the version digit and index 19 the variant digit, counted with the hyphens. A
    // variant of binary 10 leaves 8, 9, a or b.
    EXPECT_EQ(v[14], '4') << v;
    EXPECT_NE(std::string_view("89ab").find(v[19]), std::string_view::npos) << v;
    EXPECT_TRUE(uuid.Validate(v).Valid) << v << ": " << uuid.Validate(v).Reason;
  }
}

// Ties the identifier to the bytes drawn at "value:uuid": the first sixteen are used in order, and
// six bits are overwritten.
TEST(UUID, MadeFromTheRawDraw) {
  const Request r = At("contract", 9);
  seed::Digest raw = r.Source.Bytes(seed::CoordinateRef("cars", 9, "id", "value:uuid"));
  // The high half becomes version 4 and the low half stays random, so 0xAB turns into 0x4B.
  raw[6] = static_cast<uint8_t>((raw[6] & 0x0F) | 0x40);
  // The top two bits become 10 and six stay random, so 0xFF turns into 0xBF and 0x00 into 0x80.
  raw[8] = static_cast<uint8_t>((raw[8] & 0x3F) | 0x80);
  std::string want;
  for (int i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which makes groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) want += '-';
    // Two hexadecimal digits and the terminating zero that snprintf writes.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", raw[i]);
    want += two;
  }
  EXPECT_EQ(*UUID().Generate(r), want);
}

TEST(UUID, Validate) {
  const UUID uuid;
  const std::string ncs = " is the one kept for the old Network Computing System, which this build does not check";
  const std::string microsoft = " is the one kept for Microsoft's older identifiers, which this build does not check";
  const std::string future = " is reserved for future definition, so this build does not check it";
  // The all-zero and all-f values are accepted although their version and variant digits would
  // fail elsewhere. Changing the last digit of the first to 1 brings the variant answer, not the
  // version 0 one, so the variant is decided first. Unknown variants are unsupported, while a
  // version outside 1 to 8 is plainly invalid.
  const Want cases[] = {
      {"f47ac10b-58cc-4372-a567-0e02b2c3d479", true, false, ""},
      {"F47AC10B-58CC-4372-A567-0E02B2C3D479", true, false, ""},
      {"f47ac10b-58cc-1372-9567-0e02b2c3d479", true, false, ""},
      {"f47ac10b-58cc-8372-b567-0e02b2c3d479", true, false, ""},
      {"00000000-0000-0000-0000-000000000000", true, false, ""},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", true, false, ""},
      {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true, false, ""},
      {"fFfFfFfF-ffff-FFFF-ffff-ffffffffffff", true, false, ""},
      {"f47ac10b-58cc-4372-c567-0e02b2c3d479", false, true,
       "the variant of \"f47ac10b-58cc-4372-c567-0e02b2c3d479\"" + microsoft},
      {"f47ac10b-58cc-4372-D567-0e02b2c3d479", false, true,
       "the variant of \"f47ac10b-58cc-4372-D567-0e02b2c3d479\"" + microsoft},
      {"f47ac10b-58cc-4372-7567-0e02b2c3d479", false, true,
       "the variant of \"f47ac10b-58cc-4372-7567-0e02b2c3d479\"" + ncs},
      {"00000000-0000-0000-0000-000000000001", false, true,
       "the variant of \"00000000-0000-0000-0000-000000000001\"" + ncs},
      {"f47ac10b-58cc-4372-e567-0e02b2c3d479", false, true,
       "the variant of \"f47ac10b-58cc-4372-e567-0e02b2c3d479\"" + future},
      {"f47ac10b-58cc-4372-F567-0e02b2c3d479", false, true,
       "the variant of \"f47ac10b-58cc-4372-F567-0e02b2c3d479\"" + future},
      {"f47ac10b-58cc-0372-8567-0e02b2c3d479", false, false,
       "\"f47ac10b-58cc-0372-8567-0e02b2c3d479\" says version 0, and the versions of a UUID are 1 to 8"},
      {"f47ac10b-58cc-9372-8567-0e02b2c3d479", false, false,
       "\"f47ac10b-58cc-9372-8567-0e02b2c3d479\" says version 9, and the versions of a UUID are 1 to 8"},
      {"f47ac10b-58cc-f372-8567-0e02b2c3d479", false, false,
       "\"f47ac10b-58cc-f372-8567-0e02b2c3d479\" says version 15, and the versions of a UUID are 1 to 8"},
      {"f47ac10b-58cc-4372-a567-0e02b2c3d47", false, false,
       "a UUID is 36 characters, 32 hexadecimal digits and 4 hyphens, and \"f47ac10b-58cc-4372-a567-0e02b2c3d47\" "
       "is 35"},
      {"f47ac10b_58cc-4372-a567-0e02b2c3d479", false, false,
       "character 9 of \"f47ac10b_58cc-4372-a567-0e02b2c3d479\" should be a hyphen, which splits a UUID into "
       "groups of 8, 4, 4, 4 and 12 digits"},
      {"f47ac10b-58cc-4372-a567_0e02b2c3d479", false, false,
       "character 24 of \"f47ac10b-58cc-4372-a567_0e02b2c3d479\" should be a hyphen, which splits a UUID into "
       "groups of 8, 4, 4, 4 and 12 digits"},
      {"f47ac10b-58cc-4372-a567-0e02b2c3d4g9", false, false,
       "character 35 of \"f47ac10b-58cc-4372-a567-0e02b2c3d4g9\" is not a hexadecimal digit, 0 to 9 or a to f"},
      {"g47ac10b-58cc-4372-a567-0e02b2c3d479", false, false,
       "character 1 of \"g47ac10b-58cc-4372-a567-0e02b2c3d479\" is not a hexadecimal digit, 0 to 9 or a to f"},
      {"f47ac10b-58cc-4372-a5670-e02b2c3d479", false, false,
       "character 24 of \"f47ac10b-58cc-4372-a5670-e02b2c3d479\" should be a hyphen, which splits a UUID into "
       "groups of 8, 4, 4, 4 and 12 digits"},
  };
  for (const Want& w : cases) Expect(uuid, w);
}

TEST(UUID, Description) {
  const UUID uuid;
  EXPECT_EQ(uuid.ID(), "uuid");
  EXPECT_TRUE(uuid.Capabilities().empty());
  EXPECT_TRUE(uuid.IsUnissued());
  // The mask has the hyphens in place, so it is as long as a generated value.
  EXPECT_EQ(uuid.Masks(), std::vector<std::string>{"XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"});
  EXPECT_EQ(VIN().Masks(), std::vector<std::string>{std::string(17, 'X')});
}

}  // namespace
}  // namespace vesk::intl
