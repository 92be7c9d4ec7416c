#include "internal/domain/seed/digest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace vesk::seed {
namespace {

// Every length across the one-, two- and three-block boundaries of the
// padding, with bytes that are not all alike.
TEST(Digest, MatchesNettleAtEveryLength) {
  std::mt19937 bytes(7);
  for (size_t len = 0; len <= 260; ++len) {
    std::vector<uint8_t> msg(len + kPadRoom);
    for (size_t i = 0; i < len; ++i) msg[i] = static_cast<uint8_t>(bytes());
    std::array<uint8_t, 32> want{}, got{};
    DigestNettle(msg.data(), len, want.data());
    DigestPadded(msg.data(), len, got.data());
    ASSERT_EQ(got, want) << "length " << len;
  }
}

TEST(Digest, KnownValueOfTheEmptyMessage) {
  uint8_t buf[kPadRoom] = {};
  std::array<uint8_t, 32> got{};
  DigestPadded(buf, 0, got.data());
  const std::array<uint8_t, 32> want = {0xe3, 0xb0, 0xc4, 0x42, 0x98, 0xfc, 0x1c, 0x14, 0x9a, 0xfb, 0xf4,
                                        0xc8, 0x99, 0x6f, 0xb9, 0x24, 0x27, 0xae, 0x41, 0xe4, 0x64, 0x9b,
                                        0x93, 0x4c, 0xa4, 0x95, 0x99, 0x1b, 0x78, 0x52, 0xb8, 0x55};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vesk::seed
