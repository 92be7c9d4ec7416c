#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "internal/cli/halt.h"

namespace vesk::cli {
namespace {

TEST(HaltWindows, FirstConsoleEventBecomesTheStop) {
  const struct {
    unsigned long event;
    int signal;
    fault::Kind kind;
  } cases[] = {
      {CTRL_C_EVENT, SIGINT, fault::Kind::Interrupted},
      {CTRL_BREAK_EVENT, SIGINT, fault::Kind::Interrupted},
  };
  for (const auto& c : cases) {
    auto h = watchSignals();
    ASSERT_TRUE(h->Stopped().has_value());
    EXPECT_TRUE(consoleEvent(c.event));
    for (int asked = 0; asked < 3; ++asked) {
      const auto stopped = h->Stopped();
      ASSERT_FALSE(stopped.has_value()) << c.event;
      EXPECT_EQ(stopped.error().kind(), c.kind);
      EXPECT_EQ(stopped.error().instead(), "");
    }
    // Later events are taken too, so they cannot end the tidy-up, and the
    // first stays the stop.
    EXPECT_TRUE(consoleEvent(CTRL_BREAK_EVENT));
    EXPECT_TRUE(consoleEvent(c.event));
    EXPECT_EQ(h->received(), c.signal);
    h->release();
    EXPECT_FALSE(h->Stopped().has_value());
    EXPECT_EQ(h->received(), c.signal);
  }
}

TEST(HaltWindows, ClosingTheConsoleIsTheTerminationSignal) {
  for (const unsigned long event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    auto h = watchSignals();
    // The handler holds the system off for good; it runs on a thread of its
    // own, as the system runs it.
    std::thread([event] { consoleEvent(event); }).detach();
    for (int i = 0; i < 500 && h->received() == 0; ++i) Sleep(10);
    const auto stopped = h->Stopped();
    ASSERT_FALSE(stopped.has_value()) << event;
    EXPECT_EQ(stopped.error().kind(), fault::Kind::Terminated);
    EXPECT_EQ(stopped.error().Text(),
              "stopped by the system before the dataset was complete. No output file was left behind and the "
              "temporary files this run made are gone");
    h->release();
  }
}

TEST(HaltWindows, NoEventIsTakenWithoutAListeningHalt) {
  EXPECT_FALSE(consoleEvent(CTRL_C_EVENT));
  auto h = watchSignals();
  h->release();
  EXPECT_FALSE(consoleEvent(CTRL_C_EVENT));
  EXPECT_TRUE(h->Stopped().has_value());
}

}  // namespace
}  // namespace vesk::cli
