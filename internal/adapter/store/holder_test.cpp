/*
 * Checks the text by which a claim marker names its holder. HolderText writes a host line and a
 * process line and ReadHolder parses them back, so two tests run the pair as a round trip, on
 * fixed values and on this process's own claim. The last test feeds ReadHolder malformed claims.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/store/disk.h"

namespace vesk::store {
namespace {

TEST(Holder, WrittenAndReadBack) {
  struct Case {
    std::string host, pid, start;
    std::string text;
  };
  const Case cases[] = {
      {"build-7", "4242", "123/456/4026531836", "host build-7\nprocess 4242 123/456/4026531836\n"},
      {"WORKSTATION", "17", "133500000000000000", "host WORKSTATION\nprocess 17 133500000000000000\n"},
      {"h", "4294967295", "?", "host h\nprocess 4294967295 ?\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HolderText(c.host, c.pid, c.start), c.text) << c.host;
    // A marker goes on with part lines once files are made, and ReadHolder must skip them.
    const Recorded r = ReadHolder(c.text + "part .data.csv.123.part\n");
    EXPECT_TRUE(r.hosted) << c.host;
    EXPECT_EQ(r.host, c.host);
    EXPECT_EQ(r.pid, c.pid);
    EXPECT_EQ(r.start, c.start);
  }
}

// This system's claims are in the one format, naming this process.
TEST(Holder, ThisProcessInTheOneFormat) {
  const std::string held = System().Holder();
  const Recorded r = ReadHolder(held);
  ASSERT_TRUE(r.hosted) << held;
  EXPECT_FALSE(r.host.empty()) << held;
  EXPECT_FALSE(r.pid.empty()) << held;
  EXPECT_FALSE(r.start.empty()) << held;
  EXPECT_EQ(HolderText(r.host, r.pid, r.start), held);
  // Set::TakeOver deletes a claim whose standing is Gone, so a live process must not read as that.
  EXPECT_EQ(System().StandingOf(held), Standing::Running);
}

TEST(Holder, WhatIsNotAHolderIsPassedOver) {
  struct Case {
    const char* what;
    std::string claim;
    bool hosted;
    std::string pid;
  };
  // Each line is judged alone: a process number over ten digits leaves pid empty but keeps the
  // host, while "host a b" has three words and only its process line counts.
  const Case cases[] = {
      {"nothing", "", false, ""},
      {"no host line", "process 12 7\n", false, "12"},
      {"a number with letters", "host h\nprocess 12a 7\n", true, ""},
      {"a number of eleven digits", "host h\nprocess 12345678901 7\n", true, ""},
      {"a process line without its start", "host h\nprocess 12\n", true, ""},
      {"a host of two words", "host a b\nprocess 12 7\n", false, "12"},
  };
  for (const auto& c : cases) {
    const Recorded r = ReadHolder(c.claim);
    EXPECT_EQ(r.hosted, c.hosted) << c.what;
    EXPECT_EQ(r.pid, c.pid) << c.what;
  }
}

}  // namespace
}  // namespace vesk::store
