/*
 * Checks the line that counts records while a run is writing. Follow hands the beat a look to run
 * on each tick; the look reads the stopper's count and shows it, and a redraw goes out when the
 * text has changed. The tests drive this by hand through a fake beat and a fake stopper, so no
 * timer or thread is involved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/damageparts/damageparts.h"
#include "internal/gui/damageparts/testing_test.h"

namespace vesk::damageparts {
namespace {

using ::testing::ElementsAre;
using testing::English;

// The frame's beat, run by hand: each Beat is one 250 ms tick.
struct FakeEvery {
  std::vector<Action> looks;
  int stops = 0;
  bool stopped = false;
  // The functions handed out hold a plain pointer to this object, so it must outlive both of them,
  // the stop action included.
  Every every() {
    return [this](Action look) -> Action {
      looks.push_back(std::move(look));
      return [this] {
        ++stops;
        stopped = true;
      };
    };
  }
  void Beat() {
    // One flag covers all looks: after any stop, none of them runs again.
    if (stopped) return;
    for (auto& l : looks) l();
  }
};

// What the window's stopper offers the line: an atomic count of records.
struct FakeStopper {
  std::atomic<int64_t> count{0};
  int64_t Written() const { return count.load(); }
};

TEST(Progress, StartsAtZeroOfTheTotal) {
  auto p = NewProgress(English(), 1200);
  EXPECT_EQ(p->OnScreen().Label.Text, "Records written so far");
  EXPECT_EQ(p->OnScreen().Value.Text, "0 of 1200");
  EXPECT_EQ(p->says(37), "37 of 1200");
}

TEST(Progress, ShowRedrawsOnlyWhenTheTextChanges) {
  auto p = NewProgress(English(), 1200);
  std::vector<std::string> drawn;
  p->Redraw([&drawn](const std::string& t) { drawn.push_back(t); });
  // The first 0 gives the text already on screen and each repeat gives the same text again, so six
  // calls lead to three redraws.
  for (int64_t n : {0, 5, 5, 1200, 1205, 1205}) p->Show(n);
  // A count beyond the total is shown as it is.
  EXPECT_THAT(drawn, ElementsAre("5 of 1200", "1200 of 1200", "1205 of 1200"));
  EXPECT_EQ(p->OnScreen().Value.Text, "1205 of 1200");
  EXPECT_EQ(p->OnScreen().Label.Text, "Records written so far");
}

TEST(Progress, FollowsTheStoppersCountOnEveryBeat) {
  FakeEvery beat;
  auto stopper = std::make_shared<FakeStopper>();
  auto p = NewProgress(English(), 300);
  std::vector<std::string> drawn;
  p->Redraw([&drawn](const std::string& t) { drawn.push_back(t); });
  Action stop = p->Follow(beat.every(), stopper);
  ASSERT_EQ(beat.looks.size(), 1u);
  EXPECT_EQ(p->OnScreen().Value.Text, "0 of 300");  // until the first beat

  stopper->count = 120;
  beat.Beat();
  beat.Beat();  // nothing moved: no redraw
  stopper->count = 300;
  beat.Beat();
  EXPECT_THAT(drawn, ElementsAre("120 of 300", "300 of 300"));

  stop();
  EXPECT_EQ(beat.stops, 1);
  // The count moves on after the stop, but the line must keep its last text.
  stopper->count = 301;
  beat.Beat();
  EXPECT_EQ(p->OnScreen().Value.Text, "300 of 300");
}

TEST(Progress, ABeatAfterTheLineWasDroppedDoesNothing) {
  FakeEvery beat;
  auto stopper = std::make_shared<FakeStopper>();
  auto p = NewProgress(English(), 10);
  Action stop = p->Follow(beat.every(), stopper);
  // The look is still registered when the line's owner lets go, so the next beat runs it with no
  // line left to update. The stop action must still reach the beat.
  p.reset();
  stopper->count = 4;
  beat.Beat();
  stop();
  EXPECT_EQ(beat.stops, 1);
}

TEST(Progress, WithoutABeatTheStopIsSafe) {
  auto p = NewProgress(English(), 10);
  // An empty Every means no beat. Follow still returns an action that can be called, even twice,
  // so callers need no check of their own.
  Action stop = p->Follow(Every(), std::make_shared<FakeStopper>());
  ASSERT_TRUE(stop);
  stop();
  stop();
  FakeEvery beat;
  // Without a stopper there is nothing to read, so the beat is not asked for at all.
  Action none = p->Follow(beat.every(), std::shared_ptr<FakeStopper>());
  ASSERT_TRUE(none);
  none();
  EXPECT_TRUE(beat.looks.empty());
  EXPECT_EQ(p->OnScreen().Value.Text, "0 of 10");
}

}  // namespace
}  // namespace vesk::damageparts
