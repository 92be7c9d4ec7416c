/*
 * Checks how causes are cut out of raw text, where the buffer stops, and that capturing leaves the
 * former sink working. The first two tests feed ToolkitWords directly; the last goes through the
 * toolkit's real log functions and its process-wide sink.
 */
#include "cmd/vesk-gui/listening.h"

#include <gtest/gtest.h>

namespace vesk::guientry {
namespace {

TEST(ToolkitWords, CausesAreTheTrimmedWordsAfterCause) {
  ToolkitWords w;
  w.Write("toolkit error: the window system failed\n");
  w.Write("  Cause: X11: The DISPLAY environment variable is missing  \n");
  w.Write("Cause:    \n");                        // nothing after it
  w.Write("two Cause: first Cause: second\n");     // the first one counts
  w.Write("no reason here\n");
  // Neither a missing final newline nor tabs around the word may lose a cause.
  w.Write("\tCause:\tlast line without an end");
  EXPECT_EQ(w.causes(), (std::vector<std::string>{"X11: The DISPLAY environment variable is missing",
                                                   "first Cause: second", "last line without an end"}));
}

TEST(ToolkitWords, KeepsOnlyTheFirst4096Bytes) {
  ToolkitWords w;
  const std::string filler(4000, 'x');
  EXPECT_EQ(w.Write(filler + "\n"), 4001u);
  EXPECT_EQ(w.Write("  Cause: inside the bound\n"), 26u);
  // This line starts at byte 4027: its cause is cut off after "Cau".
  const std::string late = std::string(66, 'y') + "Cause: beyond\n";
  EXPECT_EQ(w.Write(late), late.size());
  // The buffer is full by now, yet the whole length is still reported as written.
  EXPECT_EQ(w.Write("Cause: far beyond\n"), 18u);
  EXPECT_EQ(w.kept().size(), toolkitWordsKept);
  EXPECT_EQ(w.causes(), (std::vector<std::string>{"inside the bound"}));
}

TEST(Listening, HearsTheToolkitsLogAndPassesItOn) {
  std::vector<std::string> before;
  // Stands in as the sink that was there before, so the test can see what is forwarded.
  auto previous = toolkit::SetLogSink([&](std::string_view line) { before.emplace_back(line); });
  {
    Listening l;
    // Logged as two lines, the second being "  Cause: no display", which is where the first cause
    // comes from.
    toolkit::LogFailure("the window cannot open", "no display");
    toolkit::LogLine("  Cause: second");
    EXPECT_EQ(l.done(), (std::vector<std::string>{"no display", "second"}));
    // Comes after done(), so it reaches only the former sink.
    toolkit::LogLine("  Cause: after the capture");
  }
  EXPECT_EQ(before, (std::vector<std::string>{"toolkit error: the window cannot open", "  Cause: no display",
                                              "  Cause: second", "  Cause: after the capture"}));
  // The sink above refers to the local vector and must not outlive it.
  toolkit::SetLogSink(previous);
}

}  // namespace
}  // namespace vesk::guientry
