/*
 * Checks the exact bytes and the number of writes that streams and plain produce, using in-memory
 * writers instead of file descriptors. Each test drives one or more streams methods and then
 * compares the recorded writes, so both the text and its division into writes are fixed here.
 * Failure tests use a writer that starts refusing at a chosen write.
 */
#include "internal/cli/channels.h"

#include <gtest/gtest.h>

#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

using clitest::MemoryWriter;

// The UTF-8 form of U+FFFD, three bytes long, which is what plain puts in place of one character
// or invalid byte.
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(Plain, ReplacesControlsOnlyWhenThereAreAny) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      // No control character: a stray invalid byte stays as it is.
      {"bad \xFF byte", "bad \xFF byte"},
      {"two\nlines", "two" + kFFFD + "lines"},
      {"tab\there", "tab" + kFFFD + "here"},
      {"del\x7F", "del" + kFFFD},
      {"c1 \xC2\x85 and \xC2\x9F", "c1 " + kFFFD + " and " + kFFFD},
      {"\xC2\xA0 nbsp stays", "\xC2\xA0 nbsp stays"},
      // With a control character present every invalid byte goes too.
      {"\xFF\n\xFE", kFFFD + kFFFD + kFFFD},
      {"z\xC3\xB3\xC5\x82w\r", "z\xC3\xB3\xC5\x82w" + kFFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(plain(c.in), c.want) << c.in;
}

// A streams wired to two recording writers. It holds plain pointers to its own members, so a copy
// would still write to the original's writers; each test or case builds a fresh one.
struct Logged {
  MemoryWriter data, log;
  streams s;
  Logged() {
    s.data = &data;
    s.log = &log;
  }
};

TEST(Streams, ErrorBlockLayout) {
  struct Case {
    problem p;
    bool color;
    std::string want;
  };
  // An empty "what" still prints its prefix and line break, while the other fields leave out their
  // whole line when empty. In the coloured case the reset comes right after the prefix.
  const Case cases[] = {
      {{"only what", "", "", ""}, false, "error: only what\n"},
      {{"", "", "", ""}, false, "error: \n"},
      {{"w", "because", "a, b", "do this"},
       false,
       "error: w\n       because\n       allowed: a, b\n       try: do this\n"},
      {{"w", "", "", "do this"}, false, "error: w\n       try: do this\n"},
      {{"w\tx", "y\nz", "", ""}, false, "error: w" + kFFFD + "x\n       y" + kFFFD + "z\n"},
      {{"w", "because", "", "t"}, true, "\x1b[31merror: \x1b[0mw\n       because\n       try: t\n"},
  };
  for (const auto& c : cases) {
    Logged l;
    l.s.color = c.color;
    l.s.report(c.p);
    EXPECT_EQ(l.log.all(), c.want);
    EXPECT_TRUE(l.data.writes.empty());
  }
}

// All four fields are filled, so report makes four separate writes: what, why, allowed and
// instead.
TEST(Streams, EachLogLineIsOneWrite) {
  Logged l;
  l.s.report({"w", "y", "a", "t"});
  EXPECT_EQ(l.log.writes.size(), 4u);
}

TEST(Streams, QuietHidesNotesAndDetailsOnly) {
  // Normal and verbose expect the same text, since note and detail test for quiet alone; report
  // and warn ignore the level.
  const std::pair<verbosity, std::string> cases[] = {
      {verbosity::levelNormal, "error: e\nwarning: w\nnote\n       detail\n"},
      {verbosity::levelVerbose, "error: e\nwarning: w\nnote\n       detail\n"},
      {verbosity::levelQuiet, "error: e\nwarning: w\n"},
  };
  for (const auto& [level, want] : cases) {
    Logged l;
    l.s.level = level;
    l.s.report({"e", "", "", ""});
    l.s.warn("w");
    l.s.note("note");
    l.s.detail("detail");
    EXPECT_EQ(l.log.all(), want) << static_cast<int>(level);
  }
}

TEST(Streams, OnlyThePrefixesAreColoured) {
  Logged l;
  l.s.color = true;
  // The line break inside the text becomes U+FFFD, and the one that ends the line is added
  // afterwards.
  l.s.warn("careful\n");
  l.s.note("a note");
  l.s.detail("a detail");
  l.s.emit("data");
  EXPECT_EQ(l.log.all(), "\x1b[33mwarning: \x1b[0mcareful" + kFFFD + "\na note\n       a detail\n");
  EXPECT_EQ(l.data.all(), "data\n");
}

TEST(Streams, DataIsNeverRewritten) {
  Logged l;
  // A tab and an invalid byte together would both be replaced by plain, so their survival shows
  // that data bypasses it.
  l.s.emit("a\tb\xFF");
  l.s.emitBatched("c\x01");
  l.s.flushBatch();
  EXPECT_EQ(l.data.writes, (std::vector<std::string>{"a\tb\xFF\n", "c\x01\n"}));
}

TEST(Streams, GathersValuesIntoWritesOfAtMost512Bytes) {
  Logged l;
  // Each value takes 101 bytes with its line break. Five make 505, and a sixth would make 606, so
  // it forces the first write.
  for (int i = 0; i < 10; ++i) l.s.emitBatched(std::string(100, 'a' + i));
  l.s.flushBatch();
  ASSERT_EQ(l.data.writes.size(), 2u);
  EXPECT_EQ(l.data.writes[0].size(), 505u);
  EXPECT_EQ(l.data.writes[1].size(), 505u);
  EXPECT_EQ(l.data.writes[0].substr(0, 101), std::string(100, 'a') + "\n");
  // Four lines of 101 bytes come before offset 404, so the rest is the tenth value, made of "j".
  EXPECT_EQ(l.data.writes[1].substr(404), std::string(100, 'j') + "\n");
}

TEST(Streams, ALongValueIsWrittenAlone) {
  Logged l;
  l.s.emitBatched("short");
  // 600 + 6 + 1 is over 512, so "short" is written first. The long value then waits in the batch
  // until the next call pushes it out.
  l.s.emitBatched(std::string(600, 'x'));
  EXPECT_EQ(l.data.writes, (std::vector<std::string>{"short\n"}));
  l.s.emitBatched("after");
  l.s.flushBatch();
  EXPECT_EQ(l.data.writes, (std::vector<std::string>{"short\n", std::string(600, 'x') + "\n", "after\n"}));
  l.s.flushBatch();  // nothing held: no empty write
  EXPECT_EQ(l.data.writes.size(), 3u);
}

TEST(Streams, ExactlyFullBatchStaysTogether) {
  Logged l;
  l.s.emitBatched(std::string(255, 'a'));
  l.s.emitBatched(std::string(255, 'b'));  // 256 + 256 = 512
  // One more value gives 1 + 512 + 1 = 514, which sends the full batch and leaves "c" for the
  // final flush.
  l.s.emitBatched("c");
  l.s.flushBatch();
  ASSERT_EQ(l.data.writes.size(), 2u);
  EXPECT_EQ(l.data.writes[0].size(), 512u);
  EXPECT_EQ(l.data.writes[1], "c\n");
}

TEST(Streams, RemembersTheFirstDataFailure) {
  // Write 0 succeeds and write 1 onwards is refused, so "one" arrives and "two" sets dataErr.
  MemoryWriter data(1), log;
  streams s;
  s.data = &data;
  s.log = &log;
  s.emit("one");
  EXPECT_FALSE(s.dataErr);
  s.emit("two");
  ASSERT_TRUE(s.dataErr);
  EXPECT_EQ(s.dataErr->Text(), "Broken pipe");
  s.emit("three");  // still attempted
  // Two refusals, "two" and "three", show that emit keeps trying after a failure, unlike
  // flushBatch.
  EXPECT_EQ(data.refused, 2u);
  s.emitBatched("four");
  s.flushBatch();  // dropped once a failure is remembered
  EXPECT_EQ(data.refused, 2u);
  EXPECT_TRUE(s.batch.empty());
  EXPECT_EQ(data.writes, (std::vector<std::string>{"one\n"}));
}

TEST(Streams, FailedLogWritesAreIgnored) {
  // The log refuses from its very first write, and dataErr must stay empty because it belongs to
  // the data channel alone.
  MemoryWriter data, log(0);
  streams s;
  s.data = &data;
  s.log = &log;
  s.report({"e", "", "", ""});
  s.warn("w");
  EXPECT_FALSE(s.dataErr);
}

}  // namespace
}  // namespace vesk::cli
