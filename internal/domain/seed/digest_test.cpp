#include "internal/domain/seed/digest.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Batches mixing lengths of one, two and three blocks, more messages than
// the lanes take at once, and batches past the window DigestMany works in:
// each digest is the one the message has alone.
TEST(Digest, ManyAtOnceMatchEachAlone) {
  struct batch {
    const char* name;
    std::vector<size_t> lens;
  };
  std::vector<size_t> wide;
  for (size_t i = 0; i < 300; ++i) wide.push_back((i * 37) % 200);
  const std::vector<batch> batches = {
      {"none", {}},
      {"one", {80}},
      {"four alike", {70, 71, 72, 119}},
      {"five alike", {64, 90, 100, 110, 119}},
      {"seventeen alike", {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80}},
      {"mixed blocks", {0, 55, 56, 119, 120, 183, 184, 63, 64, 20}},
      {"past the window", wide},
  };
  std::mt19937 bytes(11);
  for (const auto& b : batches) {
    std::vector<std::vector<uint8_t>> msgs;
    std::vector<std::array<uint8_t, 32>> want(b.lens.size());
    for (size_t i = 0; i < b.lens.size(); ++i) {
      msgs.emplace_back(b.lens[i] + kPadRoom);
      for (size_t k = 0; k < b.lens[i]; ++k) msgs[i][k] = static_cast<uint8_t>(bytes());
      DigestNettle(msgs[i].data(), b.lens[i], want[i].data());
    }
    std::vector<uint8_t*> bufs;
    for (auto& m : msgs) bufs.push_back(m.data());
    std::vector<uint8_t> out(32 * b.lens.size() + 1);
    DigestMany(bufs.data(), b.lens.data(), b.lens.size(), reinterpret_cast<uint8_t(*)[32]>(out.data()));
    for (size_t i = 0; i < b.lens.size(); ++i) {
      std::array<uint8_t, 32> got{};
      std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(32 * i), 32, got.begin());
      EXPECT_EQ(got, want[i]) << b.name << ", message " << i << " of " << b.lens[i] << " bytes";
    }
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
