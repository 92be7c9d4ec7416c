#include "internal/cli/halt.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace vesk::cli {
namespace {

void (*handlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(Halt, FirstSignalBecomesTheStop) {
  struct Case {
    int signal;
    fault::Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {SIGINT, fault::Kind::Interrupted,
       "stopped before the dataset was complete. No output file was left behind and the temporary files this run "
       "made are gone"},
      {SIGTERM, fault::Kind::Terminated,
       "stopped by the system before the dataset was complete. No output file was left behind and the temporary "
       "files this run made are gone"},
  };
  for (const auto& c : cases) {
    auto h = watchSignals();
    ASSERT_TRUE(h->Stopped().has_value());
    ASSERT_EQ(::raise(c.signal), 0);
    for (int asked = 0; asked < 3; ++asked) {
      const auto stopped = h->Stopped();
      ASSERT_FALSE(stopped.has_value()) << c.signal;
      EXPECT_EQ(stopped.error().kind(), c.kind);
      EXPECT_EQ(stopped.error().Text(), c.message);
      EXPECT_EQ(stopped.error().instead(), "");
    }
    h->release();
    // A released halt that was stopped still says so.
    EXPECT_FALSE(h->Stopped().has_value());
    EXPECT_EQ(h->received(), c.signal);
  }
}

TEST(Halt, ReleaseGivesBackTheEarlierHandling) {
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  struct sigaction before {};
  sigaction(SIGTERM, &ignoring, &before);
  const auto intBefore = handlerOf(SIGINT);
  {
    auto h = watchSignals();
    EXPECT_NE(handlerOf(SIGTERM), SIG_IGN);
    EXPECT_NE(handlerOf(SIGINT), intBefore);
  }  // released on the way out
  EXPECT_EQ(handlerOf(SIGTERM), SIG_IGN);
  EXPECT_EQ(handlerOf(SIGINT), intBefore);
  sigaction(SIGTERM, &before, nullptr);

  // A signal after release is not the released halt's business.
  auto later = watchSignals();
  later->release();
  EXPECT_TRUE(later->Stopped().has_value());
}

// Later signals while the halt listens land in the run's tidy-up: they must
// neither end the process nor change which signal stopped the run.
TEST(Halt, LaterSignalsWhileListeningChangeNothing) {
  struct Case {
    std::vector<int> signals;
    int stop;
  };
  const Case cases[] = {
      {{SIGINT}, SIGINT},
      {{SIGINT, SIGINT}, SIGINT},
      {{SIGINT, SIGINT, SIGINT}, SIGINT},
      {{SIGINT, SIGTERM}, SIGINT},
      {{SIGTERM, SIGINT, SIGINT}, SIGTERM},
      {{SIGTERM, SIGTERM}, SIGTERM},
  };
  for (const auto& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto h = watchSignals();
      for (const int signal : c.signals) ::raise(signal);
      if (h->Stopped().has_value()) ::_exit(3);
      h->release();
      ::_exit(h->received() == c.stop ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.signals.size() << " signals: killed by " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.signals.size() << " signals";
  }
}

// Once released, the process's earlier handling is back: by default a signal
// ends it.
TEST(Halt, ASignalAfterReleaseTakesTheDefaultAction) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      auto h = watchSignals();
      ::raise(signal);
      h->release();
      ::raise(signal);
      ::_exit(0);  // not reached when the default action ran
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

TEST(Halt, NeverStopsNeverStops) {
  NeverStops never;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(never.Stopped().has_value());
}

}  // namespace
}  // namespace vesk::cli
